/*
 * Maintains the links between an export schedule and its clocks, and lists the active ones. The
 * statements all run through Executa, which binds the values and turns a failure into ErroBanco.
 * Both ways of adding clocks first delete with Remove and then write with Insere in a single
 * transaction, so repeating them does not pile up rows.
 */
#include "registers/agenda/AgendaExporta.h"

#include "core/db/ErroBanco.h"
#include "core/db/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

#include <optional>

namespace AgendaExporta {

namespace {

// The keys of `valores` carry no colon, since it is added when binding: "pid" fills :pid. The
// query comes back executed but not yet on a row, so a reader must call next() first.
QSqlQuery Executa(const QSqlDatabase& db, const QString& sql, const QVariantMap& valores, const QString& passo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (auto i = valores.constBegin(); i != valores.constEnd(); ++i)
        q.bindValue(u':' + i.key(), i.value());
    if (!q.exec())
        throw ErroBanco(passo, q.lastError());
    return q;
}

// With a clock id one link goes; with nullopt the schedule loses all of them. Matching no row is
// not an error.
void Remove(const QSqlDatabase& db, int idAgendaExporta, const std::optional<int>& idColetor)
{
    QString sql = QStringLiteral("delete from tbagendaexportarep where idagendaexporta = :pid");
    QVariantMap valores{{QStringLiteral("pid"), idAgendaExporta}};
    if (idColetor) {
        sql += QStringLiteral(" and idcoletor = :pidcoletor");
        valores.insert(QStringLiteral("pidcoletor"), *idColetor);
    }
    Executa(db, sql, valores, QStringLiteral("Removendo coletores do agendamento"));
}

void Insere(const QSqlDatabase& db, int idAgendaExporta, int idColetor)
{
    Executa(db,
            QStringLiteral("insert into tbagendaexportarep (idagendaexporta, idcoletor) values (:pid, :pidcoletor)"),
            {{QStringLiteral("pid"), idAgendaExporta}, {QStringLiteral("pidcoletor"), idColetor}},
            QStringLiteral("Adicionando coletor ao agendamento"));
}

} // namespace

QList<ColetorAgenda> Coletores(QSqlDatabase db, int idAgendaExporta)
{
    // A clock that is no longer active keeps its link in the table but is left out of this list.
    QSqlQuery q = Executa(db,
                          QStringLiteral("select c.idcoletor, c.descricao from tbagendaexportarep a inner join "
                                         "tbcoletor c on c.idcoletor = a.idcoletor where a.idagendaexporta = :pid "
                                         "and c.ativo = 'S' order by c.descricao"),
                          {{QStringLiteral("pid"), idAgendaExporta}}, QStringLiteral("Lendo os coletores a exportar"));
    QList<ColetorAgenda> coletores;
    while (q.next())
        coletores.append({q.value(0).toInt(), q.value(1).toString()});
    return coletores;
}

void AdicionaColetor(QSqlDatabase db, int idAgendaExporta, int idColetor)
{
    // Deleting before inserting lets a clock that is already linked be added again and still end
    // with one row.
    Transacao transacao(db, QStringLiteral("inclusão do coletor no agendamento"));
    Remove(db, idAgendaExporta, idColetor);
    Insere(db, idAgendaExporta, idColetor);
    transacao.confirma();
}

void RemoveColetor(QSqlDatabase db, int idAgendaExporta, int idColetor)
{
    Remove(db, idAgendaExporta, idColetor);
}

void AdicionaTodos(QSqlDatabase db, int idAgendaExporta, const SessaoLista& sessao)
{
    const ComandoLista comando = SqlListas::coletores(sessao, {}, {});
    // The ids are copied out and the reading query is destroyed at the end of the block, before
    // the transaction starts writing on the same connection.
    QList<int> ids;
    {
        QSqlQuery q = Executa(db, comando.sql, comando.parametros, QStringLiteral("Lendo os coletores"));
        while (q.next())
            ids.append(q.value(0).toInt());
    }
    Transacao transacao(db, QStringLiteral("inclusão dos coletores no agendamento"));
    Remove(db, idAgendaExporta, std::nullopt);
    // With no clocks in `ids` the schedule is left without links, as the delete has already run.
    for (const int id : std::as_const(ids))
        Insere(db, idAgendaExporta, id);
    transacao.confirma();
}

void RemoveTodos(QSqlDatabase db, int idAgendaExporta)
{
    Remove(db, idAgendaExporta, std::nullopt);
}

} // namespace AgendaExporta
