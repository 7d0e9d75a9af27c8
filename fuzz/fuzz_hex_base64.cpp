// The low-level byte routines: Base64 of any bytes decodes back to them, and any text
// either decodes strictly or gives nothing; hexadecimal text either converts or is
// refused with a message; buffer addresses out of range are refused, never read.
#include "core/util/Base64.h"
#include "core/util/Erros.h"
#include "core/util/LowLevel.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

QByteArray Bytes(const std::string& texto)
{
    return QByteArray(texto.data(), static_cast<qsizetype>(texto.size()));
}

void Base64(const QByteArray& bytes)
{
    Verifica(DecodificaBase64(CodificaBase64(bytes)) == bytes);
    const QByteArray decodificado = DecodificaBase64(bytes);
    if (!decodificado.isEmpty()) {
        Verifica(bytes.size() % 4 == 0);
        Verifica(CodificaBase64(decodificado).size() == bytes.size());
    }
    TextoDeBytes(bytes);
}

bool SoHexadecimal(const QString& texto)
{
    for (const QChar c : texto) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

template <typename F>
void AceitaOuRecusa(F&& chamada)
{
    try {
        chamada();
    } catch (const ErroSistema& erro) {
        Verifica(!erro.mensagem().isEmpty());
    }
}

void Hexadecimal(FuzzedDataProvider& dados)
{
    const QString hex = QString::fromLatin1(Bytes(dados.ConsumeRandomLengthString(256)));
    // Text of fewer than two digits is refused, like any other that is not hexadecimal.
    if (SoHexadecimal(hex) && hex.size() >= 2 && hex.size() % 2 == 0)
        Verifica(lowlevel::HexToStr(hex) == QByteArray::fromHex(hex.toLatin1()));
    else
        AceitaOuRecusa([&] { Verifica(lowlevel::HexToStr(hex).size() == hex.size() / 2); });

    QByteArray buffer = Bytes(dados.ConsumeRandomLengthString(64));
    const QByteArray original = buffer;
    const int primeiro = dados.ConsumeIntegral<int>();
    const int ultimo = dados.ConsumeIntegral<int>();
    AceitaOuRecusa([&] {
        const QByteArray trecho = lowlevel::BuftoChr(buffer, primeiro, ultimo);
        Verifica(trecho == (ultimo < primeiro ? QByteArray() : buffer.mid(primeiro, ultimo - primeiro + 1)));
    });
    AceitaOuRecusa([&] { lowlevel::HexToBuf(hex, buffer, ultimo, primeiro); });
    Verifica(buffer.size() == original.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Base64(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    FuzzedDataProvider dados(data, size);
    Hexadecimal(dados);
    return 0;
}
