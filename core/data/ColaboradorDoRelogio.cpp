/*
 * Finds which employee a time clock means by a matricula, PIS or CPF that several registrations
 * may share. Both public lookups run one query through Candidatos, which sorts the matching ids
 * into three lists; unico then picks from them. SqlDonoDoPis answers a similar question for a PIS
 * inside a larger statement, as an SQL expression.
 */
#include "core/data/ColaboradorDoRelogio.h"

#include "core/db/ErroBanco.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

std::optional<int> CandidatosMatricula::unico() const
{
    for (const QList<int>* ids : {&todos, &noRelogio, &daEmpresa}) {
        if (ids->size() == 1)
            return ids->first();
    }
    return std::nullopt;
}

namespace {

// `coluna` is one of the code's own column names, never an outside value.
CandidatosMatricula Candidatos(const QSqlDatabase& db, int idColetor, const QString& coluna, const QString& valor)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "select c.idcolaborador, (select count(*) from tbcolabrep r where r.pis = c.pis and "
        "r.codigocoletor = :pcodigocoletor), (select count(*) from tbempresarep e where e.idempresa = "
        "c.idempresa and e.idcoletor = :pidcoletor) from tbcolaborador c where c.%1 = :pvalor").arg(coluna));
    // The same clock id is bound twice: as text for tbcolabrep.codigocoletor, as a number for
    // tbempresarep.idcoletor.
    q.bindValue(QStringLiteral(":pcodigocoletor"), QString::number(idColetor));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    q.bindValue(QStringLiteral(":pvalor"), valor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Localizando o colaborador"), q.lastError());
    CandidatosMatricula c;
    while (q.next()) {
        const int id = q.value(0).toInt();
        c.todos << id;
        if (q.value(1).toInt() > 0)
            c.noRelogio << id;
        if (q.value(2).toInt() > 0)
            c.daEmpresa << id;
    }
    return c;
}

} // namespace

CandidatosMatricula CandidatosDaMatricula(const QSqlDatabase& db, int idColetor, const QString& matricula)
{
    return Candidatos(db, idColetor, QStringLiteral("matricula"), matricula);
}

CandidatosMatricula CandidatosDoDocumento(const QSqlDatabase& db, int idColetor, bool porCpf,
                                          const QString& documento)
{
    return Candidatos(db, idColetor, porCpf ? QStringLiteral("cpf") : QStringLiteral("pis"), documento);
}

QString SqlDonoDoPis(const QString& colaborador, const QString& coletor)
{
    // The branches must keep this order: the last test is reached only when exactly one employee
    // with the PIS belongs to a linked company, so 'S' or 'N' is then certain.
    return QStringLiteral(
               "(case when (select count(*) from tbcolaborador dp where dp.pis = %1.pis) = 1 then 'S' "
               "when (select count(*) from tbcolaborador dp inner join tbempresarep de on de.idempresa = "
               "dp.idempresa and de.idcoletor = %2 where dp.pis = %1.pis) <> 1 then 'A' "
               "when exists (select 1 from tbempresarep de where de.idempresa = %1.idempresa and "
               "de.idcoletor = %2) then 'S' else 'N' end)")
        .arg(colaborador, coletor);
}
