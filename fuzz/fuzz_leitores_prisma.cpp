// What a Prisma-family clock answers, as the drivers and drennic read it and log it: every
// reader takes any data; the ranges a log omits lie inside the payload, in order, without
// overlap; and the part of a punch record past its NSR and type never reaches a log.
#include "core/util/Erros.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "drivers/henry/prisma/RedacaoPrisma.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using namespace Prisma;

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

void Le(const QByteArray& dados)
{
    LeConfiguracoes(dados);
    LeEmpregador(dados);
    LeDataHora(dados);
    LeStatus(dados);
    LeColaborador(dados);
    LeListaDigitais(dados);
    LeRegistros(dados);
    try {
        for (const DigitaisColaborador& colaborador : LeDigitais(dados))
            for (const DigitalPrisma& digital : colaborador.digitais)
                Verifica(digital.modelo.size() == TamanhoDigital);
    } catch (const ErroSistema& erro) {
        Verifica(!erro.mensagem().isEmpty());
    }
}

void Omite(const QByteArray& payload)
{
    qsizetype fim = 0;
    for (const Trecho& t : TrechosSigilosos(payload)) {
        Verifica(t.inicio >= fim && t.tamanho > 0 && t.inicio + t.tamanho <= payload.size());
        fim = t.inicio + t.tamanho;
    }
    const QByteArray pacote = MontaPacote(payload);
    HexaParaLog(pacote);
    BytesParaLog(pacote);
    TextoParaLog(pacote.left(pacote.size() / 2)); // a frame still arriving
}

// An RR answer whose records end in "Z": no "Z" may reach a log.
void RegistrosOmitidos(FuzzedDataProvider& dados)
{
    QByteArray payload = "00+RR+000+" + QByteArray::number(dados.ConsumeIntegral<quint16>()) + ']';
    const int quantidade = dados.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < quantidade; ++i) {
        QByteArray visivel = QByteArray::fromStdString(dados.ConsumeRandomLengthString(10));
        visivel.replace('\r', '0').replace('\n', '0').replace('Z', '0');
        payload += visivel.leftJustified(10, '0') + QByteArray(dados.ConsumeIntegralInRange(1, 40), 'Z') + "\r\n";
    }
    // Every "Z" of the records lies in a range the log omits.
    QByteArray visto = payload;
    for (const Trecho& t : TrechosSigilosos(payload))
        visto.replace(t.inicio, t.tamanho, QByteArray(t.tamanho, '-'));
    Verifica(!visto.contains('Z'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    const std::string bruto = dados.ConsumeRandomLengthString(8192);
    const QByteArray payload(bruto.data(), static_cast<qsizetype>(bruto.size()));
    Le(payload);
    Le(LeResposta(payload, 3).dados);
    Omite(payload);
    RegistrosOmitidos(dados);
    return 0;
}
