// The serial REP line: bytes read from it come back unchanged through the text they make,
// and any result text gives the operator a message. Then what the callers make of an
// answer: any result text gives the status fields and an employer or none, and a status
// or employer block read from the line, in the result text the driver leaves, is read
// back by the callers field for field.
#include "drivers/vendor/serialrep/ComandosREP.h"
#include "drivers/vendor/serialrep/MensagemRetornoREP.h"
#include "operations/empresa/EmpregadorRelogio.h"
#include "operations/relogios/InfoREP.h"

#include <cstdlib>

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString texto = ComandosREP::DaLinha(bytes);
    Verifica(ComandosREP::ParaLinha(texto) == bytes);
    Verifica(!MensagemRetornoREP(texto).isEmpty());

    const InfoREP info = InfoREP::De(texto);
    Verifica(info.espacoLivre() == InfoREP::Capacidade - info.espacoUsado());
    if (const std::optional<DadosEmpregador> lido = EmpregadorRelogio::RecebidoREPSerial(texto))
        Verifica(lido->tipopessoafj == u"J" || lido->tipopessoafj == u"F");

    if (const std::optional<ComandosREP::StatusREP> status = ComandosREP::LeStatus(bytes)) {
        const InfoREP lidoStatus = InfoREP::De(ComandosREP::RetornoStatus(*status));
        Verifica(lidoStatus.dataHora == status->dataHora && lidoStatus.nsr == status->nsr &&
                 lidoStatus.numeroSerie == status->serie);
    }
    if (const std::optional<ComandosREP::EmpregadorREP> empregador = ComandosREP::LeEmpregador(bytes)) {
        const std::optional<DadosEmpregador> lido =
            EmpregadorRelogio::RecebidoREPSerial(ComandosREP::RetornoEmpregador(*empregador));
        Verifica(lido && lido->razaosocial == empregador->razaoSocial.trimmed() &&
                 lido->cpfcnpj == empregador->cpfCnpj && lido->cei == empregador->cei &&
                 lido->localtrabalho == empregador->local.trimmed() &&
                 lido->tipopessoafj == (empregador->tipo == 1 ? u"J" : u"F"));
    }
    return 0;
}
