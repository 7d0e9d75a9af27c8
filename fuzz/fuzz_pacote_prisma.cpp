// The Prisma frame: a frame built from any payload and fed in chunks of any size is
// incomplete until its last byte and then reads back as that payload; any bytes read as
// a frame either wait for more, are refused with a reason, or give a payload whose frame
// is exactly the bytes read; the reply reader takes any payload.
#include "drivers/henry/prisma/PacotePrisma.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using namespace Prisma;

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

void ReconstroiEmPedacos(FuzzedDataProvider& dados)
{
    const std::string bruto = dados.ConsumeRandomLengthString(4096);
    const QByteArray payload(bruto.data(), static_cast<qsizetype>(bruto.size()));
    const QByteArray pacote = MontaPacote(payload);
    Verifica(pacote.size() == payload.size() + BytesMoldura);

    QByteArray recebido;
    qsizetype posicao = 0;
    while (posicao < pacote.size()) {
        const qsizetype pedaco = dados.ConsumeIntegralInRange<qsizetype>(1, pacote.size() - posicao);
        recebido += pacote.mid(posicao, pedaco);
        posicao += pedaco;
        const LeituraPacote leitura = LePacote(recebido);
        if (posicao < pacote.size()) {
            Verifica(leitura.estado == EstadoPacote::Incompleto);
        } else {
            Verifica(leitura.estado == EstadoPacote::Completo);
            Verifica(leitura.tamanho == pacote.size());
            Verifica(leitura.payload == payload);
        }
    }
}

void LeBytesQuaisquer(const QByteArray& bytes)
{
    const LeituraPacote leitura = LePacote(bytes);
    switch (leitura.estado) {
    case EstadoPacote::Completo:
        Verifica(leitura.tamanho == leitura.payload.size() + BytesMoldura);
        Verifica(MontaPacote(leitura.payload) == bytes.left(leitura.tamanho));
        break;
    case EstadoPacote::Invalido:
        Verifica(!leitura.motivo.isEmpty());
        break;
    case EstadoPacote::Incompleto:
        break;
    }
    LeResposta(bytes, 2);
    LeResposta(bytes, 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LeBytesQuaisquer(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    FuzzedDataProvider dados(data, size);
    ReconstroiEmPedacos(dados);
    return 0;
}
