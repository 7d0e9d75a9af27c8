/*
 * Reads the punches of a period and turns them into a report grouped by employee. Consulta builds
 * the statement from the filter and returns rows with date and time already formatted. Monta then
 * makes the groups in a single pass, relying on the order of those rows. RazaoSocial supplies a
 * company name that can be given to Monta for the page footer.
 */
#include "registers/relatorios/RelatorioPontos.h"

#include "core/db/MomentoArmazenado.h"
#include "core/db/ServicosBanco.h"

#include <QSqlQuery>

namespace RelatorioPontos {

QList<Linha> Consulta(const QSqlDatabase& banco, const Filtro& filtro)
{
    // The loop below reads the columns by position, 0 to 5 with the time at 3, so a change in this
    // list must be made there too.
    QString sql = QStringLiteral("select r.idcolaborador, c.nome, c.matricula, ") +
                  MomentoComoTexto(QStringLiteral("r.datahora")) +
                  QStringLiteral(", t.descricao, u.descricao as nomeunidade "
                                 "from tbregistro r "
                                 "join tbcolaborador c on c.idcolaborador = r.idcolaborador "
                                 "join tbcoletor t on t.idcoletor = r.idcoletor "
                                 "join tbunidade u on u.idunidade = t.idunidade "
                                 "where r.datahora >= :inicio and r.datahora < :fim");
    // The end is the day after `fim` and is excluded: for a period up to the 31st, a punch at
    // 23:59:59 that day counts and one at 00:00 on the 1st does not.
    QVariantMap parametros{{QStringLiteral("inicio"), filtro.inicio},
                           {QStringLiteral("fim"), filtro.fim.addDays(1)}};
    if (filtro.coletores != Coletores::Todos) {
        sql += QStringLiteral(" and t.ativo = :ativo");
        parametros.insert(QStringLiteral("ativo"),
                          filtro.coletores == Coletores::Ativos ? QStringLiteral("S") : QStringLiteral("N"));
    }
    if (filtro.idColaborador > 0) {
        sql += QStringLiteral(" and r.idcolaborador = :idcolaborador");
        parametros.insert(QStringLiteral("idcolaborador"), filtro.idColaborador);
    }
    if (filtro.idColetor > 0) {
        sql += QStringLiteral(" and r.idcoletor = :idcoletor");
        parametros.insert(QStringLiteral("idcoletor"), filtro.idColetor);
    }
    // Monta needs an employee's rows next to each other, which this order provides by sorting on
    // name and matricula before time.
    sql += QStringLiteral(" order by c.nome, c.matricula, r.datahora, t.descricao");
    QSqlQuery q = ExecutaSQL(banco, QStringLiteral("Registros de pontos"), sql, parametros);
    QList<Linha> linhas;
    while (q.next()) {
        const QDateTime datahora = MomentoArmazenado(q.value(3));
        linhas.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                       datahora.toString(QStringLiteral("dd/MM/yyyy")),
                       datahora.toString(QStringLiteral("HH:mm")), q.value(4).toString(),
                       q.value(5).toString()});
    }
    return linhas;
}

// Takes only the period from the filter, for the header lines; the rows are expected to be
// filtered already. An empty list gives a report without groups.
Relatorio Monta(const QList<Linha>& linhas, const Filtro& filtro, const QDateTime& emissao,
                const QString& empresa)
{
    Relatorio r;
    r.titulo = QStringLiteral("Registros de pontos por coletor/colaborador");
    const QString formato = QStringLiteral("dd/MM/yyyy");
    r.cabecalho = {LinhaEmissao(emissao), QStringLiteral("Período: ") + filtro.inicio.toString(formato) +
                                              QStringLiteral(" a ") + filtro.fim.toString(formato)};
    r.colunas = {{QStringLiteral("Data"), 2},
                 {QStringLiteral("Horário"), 2},
                 {QStringLiteral("Coletor"), 5},
                 {QStringLiteral("Unidade"), 5}};
    r.zebrado = true;
    r.empresa = empresa;
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha& l = linhas[i];
        // A change of id from the row before opens a group: ids 7, 7, 9 give one group of two
        // lines and one of one. Testing i == 0 first keeps linhas[i - 1] within the list.
        if (i == 0 || l.idcolaborador != linhas[i - 1].idcolaborador)
            r.grupos.append(
                {{{QStringLiteral("Colaborador:"), l.nome}, {QStringLiteral("Matrícula:"), l.matricula}},
                 {},
                 {}});
        // The texts follow the order of r.colunas, since cells are matched to columns by position.
        r.grupos.last().linhas.append({l.dia, l.hora, l.descricao, l.nomeunidade});
    }
    return r;
}

QString RazaoSocial(const QSqlDatabase& banco, int idempresa)
{
    QSqlQuery q = ExecutaSQL(banco, QStringLiteral("Empresa atual"),
                             QStringLiteral("select razaosocial from tbempresa where idempresa = :idempresa"),
                             {{"idempresa", idempresa}});
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace RelatorioPontos
