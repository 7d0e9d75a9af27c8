#pragma once

#include "tests/fakes/hexa/MemoriaHexa.h"
#include "tests/fakes/prisma/ProtocoloPrismaFake.h"

#include <optional>

// The Hexa-family command set on the clock's side: requests "01+" command "+00"
// with data, replies "01+" command "+" code "+" data. Where the data match the
// Prisma family (settings, employer, date and time, status, template list and
// templates, employees) the Prisma clock's handling answers; the record batches
// (RR "N+" count "]" first NSR; code 113 from an NSR it lacks), the user pages (RU "30]" start) and the per-finger
// templates (RD and ED with "Q]" and "T]") are the Hexa family's own.
class ProtocoloHexaFake : public ProtocoloPrismaFake
{
public:
    explicit ProtocoloHexaFake(MemoriaHexa& memoria) : ProtocoloPrismaFake(memoria), hexa_(memoria) {}

    static constexpr int UsuariosPorPagina = 30;
    // Templates of the per-finger form ("Q]" and "T]" in RD and ED): Morvenza clocks have
    // none and answer those requests with code 10 (unknown command).
    bool digitaisPorDedo = true;
    // An RR from an NSR the memory lacks is answered with an empty batch instead of code 113.
    bool loteVazioSemRegistro = false;

protected:
    Resposta trata(const Pedido& pedido) override;

private:
    Resposta leRegistros(const QByteArray& dados);
    Resposta leUsuarios(const QByteArray& dados);
    Resposta leQuantidadeDedos(const QByteArray& dados);
    Resposta leDigitalPorDedo(const QByteArray& dados);
    Resposta gravaDigitalPorDedo(const QByteArray& dados);

    MemoriaHexa& hexa_;
};
