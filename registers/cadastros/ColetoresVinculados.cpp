/*
 * Keeps the pairs of master and clock in a table whose name and master column come from the
 * constructor, so the same statements serve several registers. Those two names are written into
 * the SQL text, while the ids of a pair go as bound parameters. What an operator may touch is
 * decided by SoPermitidos and regras_, and Onde joins the resulting conditions. AdicionaTodos
 * builds on RemoveTodos inside its own transaction. FiltroPesquisa states the same offer as text
 * for the search window.
 */
#include "registers/cadastros/ColetoresVinculados.h"

#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// The %1 takes either a parameter name, in the statements run here, or the id itself, in
// FiltroPesquisa.
const QString CondicaoPermitidos = QStringLiteral(
    "idcoletor in (select er.idcoletor from tbempresarep er inner join tbempresapermisso ep on "
    "ep.idempresa = er.idempresa where ep.idpermisso = %1)");

// The clocks of the operator's companies, with its parameter, or nothing.
QString SoPermitidos(const SessaoLista& sessao, QVariantMap& valores)
{
    // The parameter goes into `valores` only together with the condition that names it, so the
    // bound values match the statement in both cases.
    if (sessao.acessoTodasEmpresas)
        return {};
    valores.insert(QStringLiteral("pidpermisso"), sessao.idPermisso);
    return CondicaoPermitidos.arg(QStringLiteral(":pidpermisso"));
}

// " where " + the conditions that are not empty, or nothing.
QString Onde(const QStringList& condicoes)
{
    // An empty condition means no restriction and must not leave a stray "and". {"", "ativo =
    // 'S'"} gives " where ativo = 'S'"; the leading space lets callers append the result straight
    // to a table name.
    QStringList validas;
    for (const QString& c : condicoes)
        if (!c.isEmpty())
            validas << c;
    return validas.isEmpty() ? QString() : QStringLiteral(" where ") + validas.join(QStringLiteral(" and "));
}

} // namespace

ColetoresVinculados::ColetoresVinculados(QString tabela, QString colunaMestre, Regras regras)
    : tabela_(std::move(tabela)), colunaMestre_(std::move(colunaMestre)), regras_(regras)
{
}

QList<ColetoresVinculados::Coletor> ColetoresVinculados::Coletores(QSqlDatabase db, int idMestre) const
{
    QSqlQuery q =
        ExecutaSQL(db, QStringLiteral("Lendo os coletores"),
                   QStringLiteral("select c.idcoletor, c.descricao from %1 v inner join tbcoletor c on "
                                  "c.idcoletor = v.idcoletor where v.%2 = :pid and c.ativo = 'S' order by "
                                  "c.descricao")
                       .arg(tabela_, colunaMestre_),
                   {{QStringLiteral("pid"), idMestre}});
    QList<Coletor> coletores;
    while (q.next())
        coletores.append({q.value(0).toInt(), q.value(1).toString()});
    return coletores;
}

void ColetoresVinculados::Adiciona(QSqlDatabase db, int idMestre, int idColetor) const
{
    const QVariantMap valores{{QStringLiteral("pid"), idMestre}, {QStringLiteral("pidcoletor"), idColetor}};
    Transacao transacao(db, QStringLiteral("inclusão do coletor"));
    QSqlQuery existe =
        ExecutaSQL(db, QStringLiteral("Procurando o coletor"),
                   QStringLiteral("select count(*) from %1 where %2 = :pid and idcoletor = :pidcoletor")
                       .arg(tabela_, colunaMestre_),
                   valores);
    // An existing pair is left alone and the transaction is still confirmed, so adding a clock
    // twice is no error.
    if (existe.next() && existe.value(0).toInt() == 0)
        ExecutaSQL(db, QStringLiteral("Adicionando o coletor"),
                   QStringLiteral("insert into %1 (%2, idcoletor) values (:pid, :pidcoletor)")
                       .arg(tabela_, colunaMestre_),
                   valores);
    transacao.confirma();
}

void ColetoresVinculados::Remove(QSqlDatabase db, int idMestre, int idColetor) const
{
    ExecutaSQL(db, QStringLiteral("Removendo o coletor"),
               QStringLiteral("delete from %1 where %2 = :pid and idcoletor = :pidcoletor")
                   .arg(tabela_, colunaMestre_),
               {{QStringLiteral("pid"), idMestre}, {QStringLiteral("pidcoletor"), idColetor}});
}

// The delete comes first so that the insert does not repeat pairs. Say the master has clocks 2
// (inactive) and 9, and the operator may see 1 (active) and 2. With both default rules, 2 is
// deleted, 9 is kept as hidden and 1 is inserted, leaving 1 and 9.
void ColetoresVinculados::AdicionaTodos(QSqlDatabase db, int idMestre, const SessaoLista& sessao) const
{
    QVariantMap valores{{QStringLiteral("pid"), idMestre}};
    const QString oferecidos =
        Onde({regras_.soAtivos ? QStringLiteral("ativo = 'S'") : QString(), SoPermitidos(sessao, valores)});
    // RemoveTodos opens no transaction of its own, so its delete belongs to this one. confirma is
    // reached only when both statements have succeeded.
    Transacao transacao(db, QStringLiteral("inclusão dos coletores"));
    RemoveTodos(db, idMestre, sessao);
    ExecutaSQL(db, QStringLiteral("Adicionando os coletores"),
               QStringLiteral("insert into %1 (%2, idcoletor) select :pid, idcoletor from tbcoletor")
                       .arg(tabela_, colunaMestre_) +
                   oferecidos,
               valores);
    transacao.confirma();
}

void ColetoresVinculados::RemoveTodos(QSqlDatabase db, int idMestre, const SessaoLista& sessao) const
{
    QVariantMap valores{{QStringLiteral("pid"), idMestre}};
    // Without preservaOcultos SoPermitidos is not called at all: the delete then has the master as
    // its only condition and takes the hidden clocks' rows too.
    const QString ocultos = regras_.preservaOcultos ? SoPermitidos(sessao, valores) : QString();
    ExecutaSQL(db, QStringLiteral("Removendo os coletores"),
               QStringLiteral("delete from %1").arg(tabela_) +
                   Onde({QStringLiteral("%1 = :pid").arg(colunaMestre_), ocultos}),
               valores);
}

QString ColetoresVinculados::FiltroPesquisa(const SessaoLista& sessao, const Regras& regras)
{
    QStringList condicoes;
    if (regras.soAtivos)
        condicoes << QStringLiteral("(ativo='S')");
    // The result is plain text with no values to bind beside it, so the id is written in directly.
    // It carries no "where" and is empty when neither rule applies.
    if (!sessao.acessoTodasEmpresas)
        condicoes << CondicaoPermitidos.arg(sessao.idPermisso);
    return condicoes.join(QStringLiteral(" and "));
}
