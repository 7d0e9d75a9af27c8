// A record line from a clock either passes, keeping its NSR and bytes, or is refused
// with a message.
#include "core/util/Erros.h"
#include "drivers/afd/RegistroRecebido.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    const int nsrDoLote = dados.ConsumeIntegral<int>();
    const std::string resto = dados.ConsumeRemainingBytesAsString();
    const QByteArray linha(resto.data(), static_cast<qsizetype>(resto.size()));
    try {
        const RegistroAFD registro = RegistroRecebido(linha, nsrDoLote);
        if (registro.nsr < 1 || registro.nsr != linha.left(9).toInt() || registro.linha != linha)
            std::abort();
    } catch (const ErroSistema& erro) {
        if (erro.mensagem().isEmpty())
            std::abort();
    }
    return 0;
}
