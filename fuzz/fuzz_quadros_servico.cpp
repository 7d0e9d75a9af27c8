// The clock service's byte stream: whatever arrives, in chunks of any size, before or after
// the peer's admission, every frame taken is exactly the frame of its payload and within
// the bound, the buffer never passes the bound (one identification answer before the
// admission, the largest frame after) and always has room once its frames are taken;
// frames that follow the noise once the peer is admitted and the buffer empty come out
// whole and in order.
#include "service/QuadrosRecebidos.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QList>

#include <cstdlib>

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

// Takes every frame there is, checking each one and the room left.
qsizetype TomaQuadros(QuadrosRecebidos& quadros, QList<QByteArray>* payloads)
{
    qsizetype tomados = 0;
    while (const std::optional<QuadrosRecebidos::Quadro> quadro = quadros.proximo()) {
        Verifica(Prisma::MontaPacote(quadro->payload) == quadro->bytes);
        Verifica(quadro->bytes.size() <= quadros.limite());
        Verifica(!quadros.acimaDoLimite() || quadros.limite() == QuadrosRecebidos::MaiorIdentificacao);
        if (payloads)
            payloads->append(quadro->payload);
        ++tomados;
    }
    Verifica(!quadros.acimaDoLimite() || quadros.limite() == QuadrosRecebidos::MaiorIdentificacao);
    Verifica(quadros.espaco() > 0);
    Verifica(quadros.tamanho() <= quadros.limite());
    return tomados;
}

// Feeds `bytes` in chunks the input chooses, each at most the room there is.
void Alimenta(QuadrosRecebidos& quadros, FuzzedDataProvider& dados, const QByteArray& bytes,
              QList<QByteArray>* payloads)
{
    qsizetype posicao = 0;
    while (posicao < bytes.size()) {
        const qsizetype maximo = qMin(quadros.espaco(), bytes.size() - posicao);
        const qsizetype pedaco = dados.ConsumeIntegralInRange<qsizetype>(1, maximo);
        quadros.acrescenta(bytes.mid(posicao, pedaco));
        posicao += pedaco;
        TomaQuadros(quadros, payloads);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    QuadrosRecebidos quadros;
    if (dados.ConsumeBool())
        quadros.admite();

    const std::string ruido = dados.ConsumeRandomLengthString(70000);
    Alimenta(quadros, dados, QByteArray(ruido.data(), static_cast<qsizetype>(ruido.size())), nullptr);

    quadros.limpa();
    quadros.admite();
    QList<QByteArray> enviados;
    QByteArray fluxo;
    while (dados.remaining_bytes() > 0 && enviados.size() < 8) {
        const std::string payload = dados.ConsumeRandomLengthString(512);
        enviados.append(QByteArray(payload.data(), static_cast<qsizetype>(payload.size())));
        fluxo += Prisma::MontaPacote(enviados.last());
    }
    QList<QByteArray> recebidos;
    Alimenta(quadros, dados, fluxo, &recebidos);
    Verifica(recebidos == enviados);
    Verifica(quadros.tamanho() == 0);
    return 0;
}
