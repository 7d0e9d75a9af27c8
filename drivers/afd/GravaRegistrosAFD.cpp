#include "drivers/afd/GravaRegistrosAFD.h"

#include "core/db/ErroBanco.h"

#include <QSet>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

namespace {

const QString Colunas = QStringLiteral("idcoletor, nsr, conteudo, datahoracoleta");
const QString NaoArmazenado = QStringLiteral(
    " where not exists (select 1 from tbafd t where t.idcoletor = v.idcoletor and t.nsr = v.nsr)");

QSqlQuery Consulta(const QSqlDatabase& db, const QString& sql, int idColetor, const QString& passo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        throw ErroBanco(q.lastError(), passo);
    return q;
}

int Inteiro(const QSqlDatabase& db, const QString& sql, int idColetor, const QString& passo)
{
    QSqlQuery q = Consulta(db, sql, idColetor, passo);
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

GravaRegistrosAFD::GravaRegistrosAFD(QSqlDatabase db, int idColetor, int tipoBanco)
    : db_(std::move(db)), idColetor_(idColetor), tipoBanco_(tipoBanco)
{
}

int GravaRegistrosAFD::LinhasPorInsercao(int tipoBanco)
{
    return tipoBanco == TiposBanco::MySQL ? 1000 : 500;
}

QString GravaRegistrosAFD::SqlInsercao(int tipoBanco, int linhas)
{
    const QString inicio = QStringLiteral("insert into tbafd (") + Colunas + QStringLiteral(") ");
    QStringList valores;
    if (tipoBanco == TiposBanco::MySQL) {
        for (int i = 0; i < linhas; ++i)
            valores << QStringLiteral("(?, ?, ?, ?)");
        return inicio + QStringLiteral("values ") + valores.join(QStringLiteral(", ")) +
               QStringLiteral(" on duplicate key update nsr = nsr");
    }
    const QString selecao = QStringLiteral("select v.idcoletor, v.nsr, v.conteudo, v.datahoracoleta from (");
    if (tipoBanco == TiposBanco::SqlServer) {
        for (int i = 0; i < linhas; ++i)
            valores << QStringLiteral("(?, ?, ?, ?)");
        return inicio + selecao + QStringLiteral("values ") + valores.join(QStringLiteral(", ")) +
               QStringLiteral(") as v (") + Colunas + u')' + NaoArmazenado;
    }
    for (int i = 0; i < linhas; ++i)
        valores << QStringLiteral("select ? idcoletor, ? nsr, ? conteudo, ? datahoracoleta from dual");
    return inicio + selecao + valores.join(QStringLiteral(" union all ")) + QStringLiteral(") v") +
           NaoArmazenado;
}

QSqlQuery& GravaRegistrosAFD::insercao(int linhas)
{
    auto it = insercoes_.find(linhas);
    if (it != insercoes_.end())
        return it->second;
    QSqlQuery q(db_);
    if (!q.prepare(SqlInsercao(tipoBanco_, linhas)))
        throw ErroBanco(q.lastError(), QStringLiteral("Preparando a gravação dos registros"));
    return insercoes_.emplace(linhas, std::move(q)).first->second;
}

ResultadoGravacaoAFD GravaRegistrosAFD::grava(const QList<RegistroAFD>& registros,
                                              const QDateTime& coletadoEm)
{
    QList<const RegistroAFD*> novos;
    novos.reserve(registros.size());
    QSet<int> vistos;
    for (const RegistroAFD& r : registros) {
        if (r.nsr < 1)
            return {-1, QStringLiteral("Registro com NSR inválido (%1).").arg(r.nsr)};
        if (!vistos.contains(r.nsr)) {
            vistos.insert(r.nsr);
            novos.append(&r);
        }
    }
    if (novos.isEmpty())
        return {};

    const int porInsercao = LinhasPorInsercao(tipoBanco_);
    // One statement is a transaction of its own; several share one.
    const bool transacao = novos.size() > porInsercao;
    try {
        if (transacao && !db_.transaction())
            throw ErroBanco(db_.lastError(), QStringLiteral("Iniciando a gravação dos registros"));
        for (qsizetype inicio = 0; inicio < novos.size(); inicio += porInsercao) {
            const int linhas = static_cast<int>(qMin<qsizetype>(porInsercao, novos.size() - inicio));
            QSqlQuery& q = insercao(linhas);
            int parametro = 0;
            for (int i = 0; i < linhas; ++i) {
                const RegistroAFD& r = *novos[inicio + i];
                q.bindValue(parametro++, idColetor_);
                q.bindValue(parametro++, r.nsr);
                q.bindValue(parametro++, QString::fromLatin1(r.linha));
                q.bindValue(parametro++, coletadoEm);
            }
            if (!q.exec()) {
                throw ErroBanco(q.lastError(), QStringLiteral("Gravando os registros do NSR %1 ao %2")
                                                   .arg(novos[inicio]->nsr)
                                                   .arg(novos[inicio + linhas - 1]->nsr));
            }
        }
        if (transacao && !db_.commit())
            throw ErroBanco(db_.lastError(), QStringLiteral("Confirmando a gravação dos registros"));
    } catch (const ErroBanco& e) {
        if (transacao)
            db_.rollback();
        return {-1, e.mensagem()};
    }
    return {};
}

int MaiorNsrArmazenado(const QSqlDatabase& db, int idColetor)
{
    return Inteiro(db, QStringLiteral("select max(nsr) as maximo from tbafd where idcoletor = :pidcoletor"),
                   idColetor, QStringLiteral("Lendo o último NSR armazenado"));
}

int PrimeiroNsrFaltante(const QSqlDatabase& db, int idColetor)
{
    const QString passo = QStringLiteral("Lendo o primeiro NSR não armazenado");
    QSqlQuery q = Consulta(
        db, QStringLiteral("select count(*), min(nsr), max(nsr) from tbafd where idcoletor = :pidcoletor"),
        idColetor, passo);
    if (!q.next() || q.value(0).toLongLong() == 0 || q.value(1).toInt() > 1)
        return 1;
    // NSRs are unique per clock: as many rows as the highest NSR means no gap.
    if (q.value(0).toLongLong() == q.value(2).toLongLong())
        return q.value(2).toInt() + 1;
    return Inteiro(
        db,
        QStringLiteral("select min(a.nsr) + 1 from tbafd a where a.idcoletor = :pidcoletor and not "
                       "exists (select 1 from tbafd b where b.idcoletor = a.idcoletor and b.nsr = "
                       "a.nsr + 1)"),
        idColetor, passo);
}

QList<QByteArray> LinhasArmazenadas(const QSqlDatabase& db, int idColetor)
{
    QSqlQuery q =
        Consulta(db, QStringLiteral("select conteudo from tbafd where idcoletor = :pidcoletor order by nsr"),
                 idColetor, QStringLiteral("Lendo os registros armazenados"));
    QList<QByteArray> linhas;
    while (q.next())
        linhas.append(q.value(0).toString().toLatin1());
    return linhas;
}
