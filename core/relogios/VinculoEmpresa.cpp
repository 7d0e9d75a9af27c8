/*
 * Writes the company links of a clock as single statements that join the caller's transaction, and
 * combines them into a replacement with its own.
 */
#include "core/relogios/VinculoEmpresa.h"

#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"

namespace VinculoEmpresa {

void Apaga(const QSqlDatabase& db, int idcoletor)
{
    ExecutaSQL(db, QStringLiteral("Apagar vínculos do relógio"),
               QStringLiteral("delete from tbempresarep where idcoletor = :pidcoletor"),
               {{"pidcoletor", idcoletor}});
}

void Vincula(const QSqlDatabase& db, int idcoletor, int idempresa)
{
    ExecutaSQL(
        db, QStringLiteral("Vincular empresa ao relógio"),
        QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (:pidempresa, :pidcoletor)"),
        {{"pidempresa", idempresa}, {"pidcoletor", idcoletor}});
}

void Substitui(const QSqlDatabase& db, int idcoletor, int idempresa)
{
    // If the insert throws, confirma() is not reached and the delete does not stand, so the clock
    // keeps its former links.
    Transacao transacao(db, QStringLiteral("Empresa do relógio"));
    Apaga(db, idcoletor);
    Vincula(db, idcoletor, idempresa);
    transacao.confirma();
}

} // namespace VinculoEmpresa
