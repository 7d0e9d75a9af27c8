#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"

#include <optional>

// A line whose tenth character is not a digit has no type. The Superfacil clocks send such
// lines and their file writes them: there they are taken as they came; from any other
// clock they are refused.
enum class RegistroSemTipo
{
    Recusado,
    Aceito,
};

// The record a clock sent as one AFD line, checked on receipt so that every line kept in
// tbafd holds the fields of its type: characters 1-9 an NSR from 1 on, character 10 a
// type of the AFD (2 to 7), the line exactly as long as that type is in the 1510 or the
// 671 layout, and its dates and times ones that exist. Throws ErroSistema naming the
// record and what is wrong with it; `nsrDoLote`, the first NSR of the batch asked for,
// places a line without NSR.
RegistroAFD RegistroRecebido(const QByteArray& linha, int nsrDoLote,
                             RegistroSemTipo semTipo = RegistroSemTipo::Recusado);

// The NSR of characters 1-9 of a line: nine digits, from 1 on; nothing otherwise.
std::optional<int> NsrDaLinha(const QByteArray& linha);
