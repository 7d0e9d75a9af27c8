// The serial REP line: bytes read from it come back unchanged through the text they make,
// and any result text gives the operator a message.
#include "drivers/vendor/serialrep/ComandosREP.h"
#include "drivers/vendor/serialrep/MensagemRetornoREP.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString texto = ComandosREP::DaLinha(bytes);
    if (ComandosREP::ParaLinha(texto) != bytes)
        std::abort();
    if (MensagemRetornoREP(texto).isEmpty())
        std::abort();
    return 0;
}
