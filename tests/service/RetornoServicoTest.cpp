/*
 * Checks the service's text and time conversions by example: return codes and command numbers to
 * names, minutes to an hh:mm:ss text, and such a text to milliseconds. Input outside what they
 * know gives a fallback value.
 */
#include "service/RetornoServico.h"

#include <gtest/gtest.h>

TEST(RetornoServico, TextoDoCodigo)
{
    // Codes with no text, here 123, 150 and -1, still give the bracketed number and its trailing
    // space.
    const struct
    {
        int codigo;
        const char* texto;
    } casos[] = {
        {0, "[0] Comunicação OK!"},
        {1, "[1] Não há dados"},
        {33, "[33] Tipo de operação do usuário é inválida"},
        {70, "[70] Reservado (70)"},
        {122, "[122] Colaborador sem digital"},
        {123, "[123] "},
        {150, "[150] "},
        {-1, "[-1] "},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoRetorno(c.codigo), QString::fromUtf8(c.texto)) << c.codigo;
}

TEST(RetornoServico, NomeDoEstado)
{
    EXPECT_EQ(NomeComando(CMD_STATUS), QStringLiteral("CMD_STATUS"));
    EXPECT_EQ(NomeComando(CMD_NUMEROREP), QStringLiteral("CMD_NUMEROREP"));
    EXPECT_EQ(NomeComando(CMD_RECEBESINAL), QStringLiteral("CMD_RECEBESINAL"));
    EXPECT_EQ(NomeComando(CMD_ENVIADIGITAIS), QStringLiteral("CMD_ENVIADIGITAIS"));
    EXPECT_EQ(NomeComando(17), QStringLiteral(" ??? "));
    EXPECT_EQ(NomeComando(-1), QStringLiteral(" ??? "));
}

TEST(RetornoServico, IntervaloEmHoras)
{
    EXPECT_EQ(TempoSincronismo(90), QStringLiteral("01:30:00"));
    EXPECT_EQ(TempoSincronismo(20), QStringLiteral("00:20:00"));
    EXPECT_EQ(TempoSincronismo(0), QStringLiteral("00:00:00"));
    // Whole days drop out: 1505 minutes are 25 h 5 min, given as 01:05:00.
    EXPECT_EQ(TempoSincronismo(25 * 60 + 5), QStringLiteral("01:05:00"));
    EXPECT_EQ(MilissegundosDe(QStringLiteral("01:30:00")), 90 * 60 * 1000);
    EXPECT_EQ(MilissegundosDe(QStringLiteral("00:00:20")), 20 * 1000);
    // Unreadable text gives 0, the same result as 00:00:00.
    EXPECT_EQ(MilissegundosDe(QStringLiteral("x")), 0);
}
