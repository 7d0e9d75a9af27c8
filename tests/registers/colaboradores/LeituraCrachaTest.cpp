/*
 * Checks how a badge code is cut out of what a reader delivers: the serial number in an iButton
 * ROM, or the raw bytes of a proximity reader.
 */
#include "registers/colaboradores/LeituraCracha.h"

#include <gtest/gtest.h>

TEST(LeituraCrachaTest, CodigoDoIbuttonPelaSerie)
{
    const Tmex::Rom rom = TmexSimulado::RomDe(0x01, QStringLiteral("00000A1B2C3D"));
    EXPECT_EQ(LeituraCracha::TextoRom(rom), QStringLiteral("A500000A1B2C3D01")); // CRC first, family last
    struct Caso
    {
        int inicio;
        int tamanho;
        QString codigo;
    };
    // The start counts from 1 within the 12 serial digits: 7 with length 6 gives 1B2C3D, and 11
    // with length 6 stops at the end with 3D.
    const Caso casos[] = {{7, 6, "1B2C3D"}, {1, 12, "00000A1B2C3D"}, {11, 6, "3D"}};
    for (const Caso& c : casos)
        EXPECT_EQ(LeituraCracha::CodigoIbutton(rom, c.inicio, c.tamanho), std::optional<QString>(c.codigo))
            << c.inicio << ' ' << c.tamanho;
    EXPECT_FALSE(LeituraCracha::CodigoIbutton(TmexSimulado::RomDe(0x81, QStringLiteral("00000A1B2C3D")), 7, 6));
}

TEST(LeituraCrachaTest, SoDigitosHexadecimaisDoLeitorDeProximidade)
{
    // The literal is split because \x would otherwise take the hexadecimal digits after 02 into
    // the same escape.
    EXPECT_EQ(LeituraCracha::Hexadecimais(QByteArray("\x02" "12ab34\r\n\x03 xyZ")), QStringLiteral("12ab34"));
    // Only the last six digits count; a shorter text stays whole.
    EXPECT_EQ(LeituraCracha::CodigoProximidade(QStringLiteral("12AB3456CD78")), QStringLiteral("56CD78"));
    EXPECT_EQ(LeituraCracha::CodigoProximidade(QStringLiteral("4F")), QStringLiteral("4F"));
}
