// The settings file of a 7X clock (".CF7"): any file gives its columns or is refused with
// a message.
#include "core/util/Erros.h"
#include "drivers/henry/7x/Configuracao7x.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray conteudo(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        Configuracao7x::LeArquivo(conteudo);
    } catch (const ErroSistema& erro) {
        if (erro.mensagem().isEmpty())
            std::abort();
    }
    return 0;
}
