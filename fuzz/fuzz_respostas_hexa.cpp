// The Hexa-family replies: any reply text splits or is set aside, every data reader takes
// any data or refuses it with a message, and the clock's public key is read only when it
// is long and strong enough.
#include "core/util/Erros.h"
#include "drivers/henry/hexa/CriptoHexa.h"
#include "drivers/henry/hexa/RedacaoHexa.h"
#include "drivers/henry/hexa/RespostaHexa.h"

#include <cstdlib>

using namespace Hexa;

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

template <typename F>
void AceitaOuRecusa(F&& leitura)
{
    try {
        leitura();
    } catch (const ErroSistema& erro) {
        Verifica(!erro.mensagem().isEmpty());
    }
}

void LeDados(const QByteArray& dados)
{
    Linha(dados);
    Aparado(dados);
    LeListaRetorno(dados);
    LeConfiguracoes(dados);
    LeUsuarios(dados);
    LeDonosDigitais(dados);
    LeQuantidadeDedos(dados);
    LeRegistros(dados);
    AceitaOuRecusa([&] {
        const int contagem = LeContagem(dados);
        Verifica(contagem >= 0 && contagem <= MaximoContagem);
    });
    AceitaOuRecusa([&] { LeDigitais(dados); });
    AceitaOuRecusa([&] { LeDigitalPorDedo(dados); });
    AceitaOuRecusa([&] {
        const ChavePublica chave = LeChavePublica(dados);
        Verifica(chave.bits() >= BitsMinimosChave);
        chave.impressaoDigital();
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray texto(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    RequisicaoParaLog(texto);
    RespostaParaLog(texto);
    const auto resposta = SeparaResposta(texto);
    if (resposta) {
        Verifica(resposta->texto == texto);
        Verifica(texto.mid(resposta->inicioDados) == resposta->dados || !resposta->temDados);
        RespostaParaLog(texto, resposta->inicioDados);
        LeDados(resposta->dados);
    }
    LeDados(texto);
    return 0;
}
