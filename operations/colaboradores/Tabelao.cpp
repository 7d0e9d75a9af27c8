/*
 * Builds, for one clock, the list of employees with the operation each still needs there. The
 * query pairs the employees with that clock, works out two S/N marks per pair and filters on them;
 * MontaTabelao then walks the result and lets Operacao turn the two marks into the text of the
 * operation. The choice of rows is made wholly in SQL and the C++ side only names what it gets, so
 * a change to the filter must keep to the cases Operacao knows.
 */
#include "operations/colaboradores/Tabelao.h"

#include "core/db/ServicosBanco.h"

namespace {

// The four sets, each pair marked with estanorelogio and suspensopararelogio, restricted
// to the one clock; the first three keep the pairs not suspended, the fourth the
// suspended ones the clock holds.
const char* const Sql = R"(select distinct pis, matricula, nome, idcoletor, descricao, iddepto, proximidade,
  usadigital, demitido, estanorelogio, suspensopararelogio, idcolaborador
from (
  select tbcolaborador.idcolaborador, tbcolaborador.idempresa, tbcolaborador.pis, tbcolaborador.matricula,
    tbcolaborador.nome, tbcoletor.idcoletor, tbcoletor.descricao, tbcolaborador.iddepto,
    tbcoletor.iddepto as deptocoletor, tbcolaborador.proximidade, tbcolaborador.usadigital,
    tbcolaborador.demitido,
    case when exists (select 1 from tbcolabrep where tbcolabrep.pis = tbcolaborador.pis
      and tbcolabrep.codigocoletor = :pcodigocoletor) then 'S' else 'N' end as estanorelogio,
    case when exists (select 1 from tbcolabcoletorbloq
      where tbcolabcoletorbloq.idcolaborador = tbcolaborador.idcolaborador
      and tbcolabcoletorbloq.idcoletor = tbcoletor.idcoletor) then 'S' else 'N' end as suspensopararelogio
  from tbcolaborador inner join tbcoletor on (tbcoletor.idcoletor = :pidcoletor and tbcoletor.ativo = 'S')
) pares
where ((suspensopararelogio = 'N' and (
    /*Mesma Empresa*/
    pares.idempresa in (select tbempresarep.idempresa from tbempresarep
      where tbempresarep.idcoletor = pares.idcoletor)
    /*Outra Empresa, mas no relogio*/
    or (estanorelogio = 'S' and exists (select 1 from tbempresarep
      where tbempresarep.idcoletor = pares.idcoletor and tbempresarep.idempresa <> pares.idempresa))
    /*Autorizados no coletor*/
    or exists (select 1 from tbcolabcoletor where tbcolabcoletor.idcolaborador = pares.idcolaborador
      and tbcolabcoletor.idcoletor = pares.idcoletor)))
  /*Bloqueados no coletor*/
  or (suspensopararelogio = 'S' and estanorelogio = 'S'))
  and (not exists (select 1 from tbdepto where tbdepto.iddepto = pares.deptocoletor)
    or pares.iddepto = pares.deptocoletor)
order by nome)";

// Suspension is tested first because it outranks presence: the marks S and S give "Exclusão", S
// and N "Edição", N and N "Inclusão". N and S would give "Exclusão" too, but the query does not
// return that pair, since a suspended employee passes only when the clock holds him.
QString Operacao(const QString& estanorelogio, const QString& suspensopararelogio)
{
    if (suspensopararelogio == u"S")
        return QStringLiteral("Exclusão");
    return estanorelogio == u"S" ? QStringLiteral("Edição") : QStringLiteral("Inclusão");
}

} // namespace

QList<LinhaTabelao> MontaTabelao(const QSqlDatabase& banco, int idColetor)
{
    // The same number is bound twice, as an integer for idcoletor and as text for codigocoletor.
    QSqlQuery q = ExecutaSQL(banco, QStringLiteral("Colaboradores do relógio"), QString::fromUtf8(Sql),
                             {{"pidcoletor", idColetor}, {"pcodigocoletor", QString::number(idColetor)}});
    QList<LinhaTabelao> linhas;
    while (q.next()) {
        const auto texto = [&q](const char* campo) { return q.value(QLatin1String(campo)).toString(); };
        // Filled by position, so the order must follow the fields of LinhaTabelao; two swapped
        // texts would still compile. A NULL column becomes an empty text or 0.
        linhas.append({texto("pis"), texto("matricula"), texto("nome"),
                       q.value(QStringLiteral("idcoletor")).toInt(), texto("descricao"),
                       q.value(QStringLiteral("iddepto")).toInt(), texto("proximidade"), texto("usadigital"),
                       Operacao(texto("estanorelogio"), texto("suspensopararelogio")), texto("demitido"),
                       q.value(QStringLiteral("idcolaborador")).toInt()});
    }
    return linhas;
}
