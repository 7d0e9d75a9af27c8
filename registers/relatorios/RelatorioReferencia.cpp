/*
 * Builds the report of employees and their proximity card codes in two steps joined only by a list
 * of Linha. Consulta reads the rows from the database; Monta, which never touches the database,
 * turns them into a Relatorio with titles, columns, groups and counts. Monta depends on the row
 * order that Consulta asks for.
 */
#include "registers/relatorios/RelatorioReferencia.h"

#include "core/db/ServicosBanco.h"

#include <QSqlQuery>

namespace RelatorioReferencia {

QList<Linha> Consulta(const QSqlDatabase& banco, int idempresa)
{
    // The inner join drops employees without a card code and repeats those with several. The left
    // join keeps employees without a company; their null razaosocial reads as an empty string.
    QString sql = QStringLiteral("select e.razaosocial, c.nome, c.matricula, c.pis, r.codigoref "
                                 "from tbcolaborador c "
                                 "join tbreferencia r on r.idcolaborador = c.idcolaborador "
                                 "left join tbempresa e on e.idempresa = c.idempresa");
    QVariantMap parametros;
    if (idempresa > 0) {
        sql += QStringLiteral(" where c.idempresa = :idempresa");
        parametros.insert(QStringLiteral("idempresa"), idempresa);
    }
    sql += QStringLiteral(" order by e.razaosocial, c.nome, c.matricula, r.idreferencia");
    QSqlQuery q = ExecutaSQL(banco, QStringLiteral("Colaboradores com cartão proximidade"), sql, parametros);
    QList<Linha> linhas;
    while (q.next())
        linhas.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString()});
    return linhas;
}

Relatorio Monta(const QList<Linha>& linhas, const QDateTime& emissao)
{
    Relatorio r;
    r.titulo = QStringLiteral("Colaboradores com cartão proximidade");
    r.cabecalho = {LinhaEmissao(emissao)};
    r.colunas = {{QStringLiteral("Matrícula"), 4},
                 {QStringLiteral("PIS"), 3},
                 {QStringLiteral("Nome"), 6},
                 {QStringLiteral("Cartão proximidade"), 4}};
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha& l = linhas[i];
        // Only neighbours are compared, so the rows must arrive sorted by company: A, A, B gives
        // two groups of 2 and 1 lines, while A, B, A would give three.
        if (i == 0 || l.razaosocial != linhas[i - 1].razaosocial)
            r.grupos.append({{{QString(), l.razaosocial}}, {}, {}});
        r.grupos.last().linhas.append({l.matricula, l.pis, l.nome, l.codigoref});
    }
    for (Relatorio::Grupo& grupo : r.grupos)
        grupo.rodape = QStringLiteral("Registros: %1").arg(grupo.linhas.size());
    r.sumario = QStringLiteral("Total geral: %1").arg(linhas.size());
    return r;
}

} // namespace RelatorioReferencia
