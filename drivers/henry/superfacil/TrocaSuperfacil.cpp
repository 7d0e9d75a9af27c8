/*
 * Holds what differs in the Superfacil packet exchange: the settings applied to a TrocaPrisma
 * before use, and the check made on its last packets afterwards. Both rely on the same code
 * length, so a change to it reaches the reading and the check together.
 */
#include "drivers/henry/superfacil/TrocaSuperfacil.h"

#include "drivers/henry/prisma/TrocaPrisma.h"

namespace Superfacil {

namespace {

constexpr int DigitosCodigo = 3;

} // namespace

void ConfiguraTroca(TrocaPrisma& troca)
{
    troca.defineDigitosCodigo(DigitosCodigo);
    troca.defineTextoSemTabela({});
    troca.defineRecepcaoReiniciaEnvios(true);
}

QString ErroCodigoNaoNumerico(const TrocaPrisma& troca)
{
    // A result of -1 is not enough: the reply must also be a complete packet whose code cannot be
    // read, or no message is given.
    if (troca.CodigoRetorno() != -1)
        return {};
    const Prisma::LeituraPacote resposta = Prisma::LePacote(troca.PacoteRecepcao());
    if (resposta.estado != Prisma::EstadoPacote::Completo ||
        Prisma::LeResposta(resposta.payload, DigitosCodigo).codigo)
        return {};
    // The command is the second field of the sent payload: "01+EU+00" gives "EU". Without a '+'
    // the value is empty and no message is chosen.
    const QByteArray comando = Prisma::LePacote(troca.PacoteEnvio()).payload.split('+').value(1);
    if (comando == "ED")
        return QStringLiteral("erro 4");
    if (comando == "EC" || comando == "EE" || comando == "EH")
        return QStringLiteral("erro 5");
    if (comando == "EU")
        return QStringLiteral("erro 6");
    if (comando == "RR")
        return QStringLiteral("erro 7");
    return {};
}

} // namespace Superfacil
