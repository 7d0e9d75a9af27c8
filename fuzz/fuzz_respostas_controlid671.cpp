// The answers of a Control iD 671 clock: any status and body give a success with code 0
// or a failure, never a crash; a login succeeds only with a session.
#include "drivers/vendor/controlid671/RespostaControlid671.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

void Coerente(const TRespostaControlid671& resposta)
{
    Verifica(!resposta.Sucesso || resposta.Codigo == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    RespostaPost resposta;
    resposta.estado = RespostaPost::Estado::Resposta;
    resposta.statusHttp = dados.ConsumeIntegralInRange(0, 999);
    const std::string corpo = dados.ConsumeRemainingBytesAsString();
    resposta.corpo = QByteArray(corpo.data(), static_cast<qsizetype>(corpo.size()));

    const TRespostaControlid671 login = Controlid671::RegraLogin(resposta);
    Coerente(login);
    Verifica(!login.Sucesso || !login.Mensagem.isEmpty());
    Coerente(Controlid671::RegraLeitura(resposta));
    const TRespostaControlid671 escrita = Controlid671::RegraEscrita(resposta);
    Coerente(escrita);
    Verifica(!escrita.Sucesso || resposta.corpo == "{}");
    Coerente(Controlid671::RegraAFD(resposta));
    return 0;
}
