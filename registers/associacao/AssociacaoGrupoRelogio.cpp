/*
 * Keeps a set of marked employees for each login and writes the links between employees and
 * clocks. The marks live in tbselecaocolaborador under login_, not in memory, so each call reads
 * or changes what the database holds at that moment. The listing, counting and bulk marking share
 * the conditions built by ativosPermitidos. Helpers that return SQL also add the values it needs
 * to the caller's map, so the text and its map must be run together. The association methods take
 * an employee id and do not consult the marks.
 */
#include "registers/associacao/AssociacaoGrupoRelogio.h"

#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

AssociacaoGrupoRelogio::AssociacaoGrupoRelogio(QSqlDatabase db, SessaoLista sessao, QString login)
    : db_(std::move(db)), sessao_(std::move(sessao)), login_(std::move(login))
{
}

// The condition names the alias c, so any statement using it must call tbcolaborador c. A null
// `demitido` counts as not dismissed. The parentheses around each "or" matter: callers append
// further "and" terms, which would otherwise bind to the last alternative alone. The company
// values enter the map only when the text refers to them.
QString AssociacaoGrupoRelogio::ativosPermitidos(QVariantMap& valores) const
{
    QString sql = QStringLiteral("(c.demitido = 'N' or c.demitido is null)");
    if (!sessao_.acessoTodasEmpresas) {
        sql += QStringLiteral(" and (c.idempresa = :pidempresaatual or c.idempresa in (select idempresa from "
                              "tbempresapermisso where idpermisso = :pidpermisso))");
        valores.insert(QStringLiteral("pidempresaatual"), sessao_.idEmpresaAtual);
        valores.insert(QStringLiteral("pidpermisso"), sessao_.idPermisso);
    }
    return sql;
}

QString AssociacaoGrupoRelogio::condicoes(const Filtro& filtro, QVariantMap& valores) const
{
    QString sql = ativosPermitidos(valores);
    const std::pair<const char*, int> filtros[] = {
        {"idempresa", filtro.idEmpresa}, {"iddepto", filtro.idDepto}, {"idccusto", filtro.idCCusto}};
    // An id of 0 or less means no filter on that column. With idDepto 5 and the others 0, the loop
    // adds "and c.iddepto = :piddepto" and binds 5. The column names come from the fixed table
    // above, while the ids are bound.
    for (const auto& [coluna, id] : filtros) {
        if (id <= 0)
            continue;
        const QString nome = QLatin1String(coluna);
        sql += QStringLiteral(" and c.%1 = :p%1").arg(nome);
        valores.insert(u'p' + nome, id);
    }
    const MotorBanco& motor = MotorBanco::exige(sessao_.tipoBanco);
    const QString escape = motor.clausulaEscape();
    // The typed text is escaped before the wildcards are joined to it, so the % signs added below
    // keep their meaning. For "ana" the name must begin with it, whereas the matricula may contain
    // it anywhere. Both comparisons need the escape clause.
    const QString texto = motor.escapaLike(filtro.texto);
    sql += QStringLiteral(" and (c.nome like :pinicio%1 or c.matricula like :pcontem%1)").arg(escape);
    valores.insert(QStringLiteral("pinicio"), texto + u'%');
    valores.insert(QStringLiteral("pcontem"), u'%' + texto + u'%');
    return sql;
}

QList<AssociacaoGrupoRelogio::Linha> AssociacaoGrupoRelogio::Lista(const Filtro& filtro) const
{
    QVariantMap valores{{QStringLiteral("plogin"), login_}};
    const QString onde = condicoes(filtro, valores);
    // The login test belongs to the join, not to the where: in the left join it keeps employees
    // without a mark, who come back with a null s.idcolaborador. Moving it to the where would drop
    // them. The inner join leaves the marked ones. The conditions are appended after arg(), so
    // their text is not searched for place markers.
    const QString sql =
        QStringLiteral(
            "select c.idcolaborador, c.matricula, c.nome, e.razaosocial, d.nomedepto, cc.nomeccusto, "
            "s.idcolaborador from tbcolaborador c%1 left join tbempresa e%1 on e.idempresa = c.idempresa left "
            "join tbdepto d%1 on d.iddepto = c.iddepto left join tbccusto cc%1 on cc.idccusto = c.idccusto %2 "
            "join tbselecaocolaborador s%1 on s.idcolaborador = c.idcolaborador and s.login = :plogin where ")
            .arg(sessao_.sufixoNoLock,
                 filtro.somenteSelecionados ? QStringLiteral("inner") : QStringLiteral("left")) +
        onde + QStringLiteral(" order by c.nome");
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Lendo os colaboradores"), sql, valores);
    QList<Linha> linhas;
    // The seventh column comes from the mark's table, so not being null is what tells a marked
    // employee.
    while (q.next())
        linhas.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString(), q.value(5).toString(), !q.value(6).isNull()});
    return linhas;
}

// Joins the marks of this login with the usual conditions. Someone marked earlier who was since
// dismissed, or whose company is no longer permitted, keeps the mark but is left out. The count
// and the id list both start from this text, so they follow the same rules.
QString AssociacaoGrupoRelogio::selecionados(const QString& colunas, QVariantMap& valores) const
{
    valores.insert(QStringLiteral("plogin"), login_);
    return QStringLiteral("select %1 from tbcolaborador c inner join tbselecaocolaborador s on s.idcolaborador = "
                          "c.idcolaborador and s.login = :plogin where ")
               .arg(colunas) +
           ativosPermitidos(valores);
}

int AssociacaoGrupoRelogio::ContaSelecionados() const
{
    QVariantMap valores;
    const QString sql = selecionados(QStringLiteral("count(*)"), valores);
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Contando os selecionados"), sql, valores);
    return q.next() ? q.value(0).toInt() : 0;
}

// Zero and one have their own wording; 3 gives "Selecionados: 3 colaboradores".
QString AssociacaoGrupoRelogio::TextoContagem(int selecionados)
{
    if (selecionados == 0)
        return QStringLiteral("Nenhum colaborador selecionado");
    if (selecionados == 1)
        return QStringLiteral("Selecionados: 1 colaborador");
    return QStringLiteral("Selecionados: %1 colaboradores").arg(selecionados);
}

void AssociacaoGrupoRelogio::Alterna(int idColaborador) const
{
    const QVariantMap valores{{QStringLiteral("plogin"), login_}, {QStringLiteral("pidcolaborador"), idColaborador}};
    // Looking for the mark and reversing it form one transaction: a marked employee loses the
    // mark, an unmarked one gains it. Both statements use the same two parameters, so one map
    // serves whichever is chosen.
    Transacao transacao(db_, QStringLiteral("marcação do colaborador"));
    QSqlQuery existe = ExecutaSQL(db_, QStringLiteral("Procurando a marcação"),
                                  QStringLiteral("select count(*) from tbselecaocolaborador where login = :plogin "
                                                 "and idcolaborador = :pidcolaborador"),
                                  valores);
    const bool marcado = existe.next() && existe.value(0).toInt() > 0;
    ExecutaSQL(db_, QStringLiteral("Marcando o colaborador"),
               marcado ? QStringLiteral("delete from tbselecaocolaborador where login = :plogin and idcolaborador "
                                        "= :pidcolaborador")
                       : QStringLiteral("insert into tbselecaocolaborador (login, idcolaborador) values (:plogin, "
                                        ":pidcolaborador)"),
               valores);
    transacao.confirma();
}

void AssociacaoGrupoRelogio::DesmarcaTodos() const
{
    // Goes by login alone, so marks on employees that a filter or the permissions hide are removed
    // as well.
    ExecutaSQL(db_, QStringLiteral("Desmarcando os colaboradores"),
               QStringLiteral("delete from tbselecaocolaborador where login = :plogin"), {{"plogin", login_}});
}

void AssociacaoGrupoRelogio::SelecionaTodos(const Filtro& filtro) const
{
    QVariantMap valores{{QStringLiteral("plogin"), login_}};
    // condicoes fills `valores` while the text is being built, so this must come before the map is
    // used below.
    const QString sql =
        QStringLiteral("insert into tbselecaocolaborador (login, idcolaborador) select :plogin, c.idcolaborador "
                       "from tbcolaborador c where ") +
        condicoes(filtro, valores);
    Transacao transacao(db_, QStringLiteral("seleção dos colaboradores"));
    // The filter's result replaces the earlier marks and is not added to them: someone marked
    // before who does not match the filter ends unmarked. Clearing inside the transaction ties it
    // to the insert that follows.
    DesmarcaTodos();
    ExecutaSQL(db_, QStringLiteral("Selecionando os colaboradores"), sql, valores);
    transacao.confirma();
}

QList<int> AssociacaoGrupoRelogio::Selecionados() const
{
    QVariantMap valores;
    // Sorting by id gives callers the same order for the same marks.
    const QString sql = selecionados(QStringLiteral("c.idcolaborador"), valores) +
                        QStringLiteral(" order by c.idcolaborador");
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Lendo os selecionados"), sql, valores);
    QList<int> ids;
    while (q.next())
        ids.append(q.value(0).toInt());
    return ids;
}

void AssociacaoGrupoRelogio::AssociaColetor(int idColaborador, int idColetor) const
{
    // Removing the pair first means that associating the same clock twice still leaves one link.
    Transacao transacao(db_, QStringLiteral("associação ao coletor"));
    ExecutaSQL(
        db_, QStringLiteral("Removendo a associação"),
        QStringLiteral("delete from tbcolabcoletor where idcolaborador = :pidcolaborador and idcoletor = "
                       ":pidcoletor"),
        {{"pidcolaborador", idColaborador}, {"pidcoletor", idColetor}});
    ExecutaSQL(
        db_, QStringLiteral("Associando ao coletor"),
        QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (:pidcolaborador, "
                       ":pidcoletor)"),
        {{"pidcolaborador", idColaborador}, {"pidcoletor", idColetor}});
    transacao.confirma();
}

void AssociacaoGrupoRelogio::AssociaGrupo(int idColaborador, int idGrupoRelogio) const
{
    // Links to clocks outside the group are kept. If the employee has clocks 1 and 2 and the group
    // holds 2 and 3, the delete removes 2 and the insert adds 2 and 3, leaving 1, 2 and 3. An
    // empty group changes nothing.
    Transacao transacao(db_, QStringLiteral("associação ao grupo de relógios"));
    ExecutaSQL(
        db_, QStringLiteral("Removendo a associação"),
        QStringLiteral("delete from tbcolabcoletor where idcolaborador = :pidcolaborador and idcoletor in "
                       "(select idcoletor from tbgruporelogiocoletor where idgruporelogio = :pidgrupo)"),
        {{"pidcolaborador", idColaborador}, {"pidgrupo", idGrupoRelogio}});
    // "distinct" yields one link even if the group lists a clock more than once. The group's
    // clocks are read by the database in the same statement, so no list of ids passes through the
    // program.
    ExecutaSQL(
        db_, QStringLiteral("Associando ao grupo de relógios"),
        QStringLiteral("insert into tbcolabcoletor (idcoletor, idcolaborador) select distinct idcoletor, "
                       ":pidcolaborador from tbgruporelogiocoletor where idgruporelogio = :pidgrupo"),
        {{"pidcolaborador", idColaborador}, {"pidgrupo", idGrupoRelogio}});
    transacao.confirma();
}
