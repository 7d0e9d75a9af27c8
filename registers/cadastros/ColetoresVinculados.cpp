#include "registers/cadastros/ColetoresVinculados.h"

#include "core/db/ErroBanco.h"
#include "core/db/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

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

const QString CondicaoPermitidos =
    QStringLiteral("idcoletor in (select er.idcoletor from tbempresarep er inner join tbempresapermisso ep on "
                   "ep.idempresa = er.idempresa where ep.idpermisso = %1)");

// " and <the clocks of the operator's companies>" with its parameter, or nothing.
QString SoPermitidos(const SessaoLista& sessao, QVariantMap& valores)
{
    if (sessao.acessoTodasEmpresas)
        return {};
    valores.insert(QStringLiteral("pidpermisso"), sessao.idPermisso);
    return QStringLiteral(" and ") + CondicaoPermitidos.arg(QStringLiteral(":pidpermisso"));
}

} // namespace

ColetoresVinculados::ColetoresVinculados(QString tabela, QString colunaMestre)
    : tabela_(std::move(tabela)), colunaMestre_(std::move(colunaMestre))
{
}

QList<ColetoresVinculados::Coletor> ColetoresVinculados::Coletores(QSqlDatabase db, int idMestre) const
{
    QSqlQuery q = Executa(db,
                          QStringLiteral("select c.idcoletor, c.descricao from %1 v inner join tbcoletor c on "
                                         "c.idcoletor = v.idcoletor where v.%2 = :pid and c.ativo = 'S' order by "
                                         "c.descricao")
                              .arg(tabela_, colunaMestre_),
                          {{QStringLiteral("pid"), idMestre}}, QStringLiteral("Lendo os coletores"));
    QList<Coletor> coletores;
    while (q.next())
        coletores.append({q.value(0).toInt(), q.value(1).toString()});
    return coletores;
}

void ColetoresVinculados::Adiciona(QSqlDatabase db, int idMestre, int idColetor) const
{
    const QVariantMap valores{{QStringLiteral("pid"), idMestre}, {QStringLiteral("pidcoletor"), idColetor}};
    Transacao transacao(db, QStringLiteral("inclusão do coletor"));
    QSqlQuery existe = Executa(db,
                               QStringLiteral("select count(*) from %1 where %2 = :pid and idcoletor = :pidcoletor")
                                   .arg(tabela_, colunaMestre_),
                               valores, QStringLiteral("Procurando o coletor"));
    if (existe.next() && existe.value(0).toInt() == 0)
        Executa(db,
                QStringLiteral("insert into %1 (%2, idcoletor) values (:pid, :pidcoletor)").arg(tabela_, colunaMestre_),
                valores, QStringLiteral("Adicionando o coletor"));
    transacao.confirma();
}

void ColetoresVinculados::Remove(QSqlDatabase db, int idMestre, int idColetor) const
{
    Executa(db, QStringLiteral("delete from %1 where %2 = :pid and idcoletor = :pidcoletor").arg(tabela_, colunaMestre_),
            {{QStringLiteral("pid"), idMestre}, {QStringLiteral("pidcoletor"), idColetor}},
            QStringLiteral("Removendo o coletor"));
}

void ColetoresVinculados::AdicionaTodos(QSqlDatabase db, int idMestre, const SessaoLista& sessao) const
{
    QVariantMap valores{{QStringLiteral("pid"), idMestre}};
    const QString permitidos = SoPermitidos(sessao, valores);
    Transacao transacao(db, QStringLiteral("inclusão dos coletores"));
    Executa(db, QStringLiteral("delete from %1 where %2 = :pid").arg(tabela_, colunaMestre_) + permitidos, valores,
            QStringLiteral("Removendo os coletores"));
    Executa(db,
            QStringLiteral("insert into %1 (%2, idcoletor) select :pid, idcoletor from tbcoletor where ativo = 'S'")
                    .arg(tabela_, colunaMestre_) +
                permitidos,
            valores, QStringLiteral("Adicionando os coletores"));
    transacao.confirma();
}

void ColetoresVinculados::RemoveTodos(QSqlDatabase db, int idMestre, const SessaoLista& sessao) const
{
    QVariantMap valores{{QStringLiteral("pid"), idMestre}};
    const QString permitidos = SoPermitidos(sessao, valores);
    Executa(db, QStringLiteral("delete from %1 where %2 = :pid").arg(tabela_, colunaMestre_) + permitidos, valores,
            QStringLiteral("Removendo os coletores"));
}

QString ColetoresVinculados::FiltroPesquisa(const SessaoLista& sessao)
{
    QString filtro = QStringLiteral("(ativo='S')");
    if (!sessao.acessoTodasEmpresas)
        filtro += QStringLiteral(" and ") + CondicaoPermitidos.arg(sessao.idPermisso);
    return filtro;
}
