/*
 * Carries out the family's default steps by handing each to a free function of namespace Prisma
 * or, for the document sent, reading the employee's row. The class has no fields, so the single
 * instance made on the first call of Padrao can be shared between exchanges.
 */
#include "drivers/henry/prisma/FamiliaPrisma.h"

#include "core/data/Dataset.h"
#include "drivers/henry/prisma/ColaboradoresPrisma.h"
#include "drivers/henry/prisma/DigitaisPrisma.h"

const FamiliaPrisma& FamiliaPrisma::Padrao()
{
    static const FamiliaPrisma prisma;
    return prisma;
}

Prisma::StatusPrisma FamiliaPrisma::LeStatus(const QByteArray& dados) const
{
    // The qualifier is needed: a bare LeStatus would find this member and call itself without end.
    return Prisma::LeStatus(dados);
}

void FamiliaPrisma::GravaColaborador(TdmDados& dados, int idColetor, int idEmpresa,
                                     const Prisma::ColaboradorPrisma& recebido, const QDateTime& agora) const
{
    Prisma::GravaColaboradorRecebido(dados, idColetor, idEmpresa, recebido, agora);
}

void FamiliaPrisma::GravaDigitais(TdmDados& dados, int idColetor,
                                  const Prisma::DigitaisColaborador& recebidas) const
{
    Prisma::GravaDigitaisRecebidas(dados, idColetor, recebidas);
}

QString FamiliaPrisma::DocumentoEnviado(TdmDados&, const Dataset& colaborador) const
{
    return colaborador.texto(QStringLiteral("pis"));
}
