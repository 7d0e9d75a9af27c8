/*
 * Checks that the text coding can be undone, that it varies from call to call, and how the decoder
 * treats damaged input. The encoder turns each character into four uppercase hexadecimal digits,
 * so the tests cut, pad or spoil an encoded text at known positions.
 */
#include "drivers/henry/superfacil/EmbaralhaTexto.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(EmbaralhaTexto, CadaTextoVoltaIgualEDuasCodificacoesDiferem)
{
    for (const QString& texto :
         {QString(), QStringLiteral("NR_REP=00004004330040000"), QStringLiteral("EMPRESA=D'ÁVILA LTDA"),
          QStringLiteral("MAC=00:1A:2B:3C:4D:5E")}) {
        const QString primeira = EmbaralhaTexto(texto);
        // The MAC text has 21 characters, so 84 digits are expected.
        EXPECT_EQ(primeira.size(), texto.size() * 4) << texto.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(primeira).hasMatch());
        EXPECT_EQ(DesembaralhaTexto(primeira), texto) << texto.toStdString();
        EXPECT_EQ(DesembaralhaTexto(primeira + QStringLiteral("\r\n")), texto);
        if (texto.size() > 8) {
            // 8 random bits per character: two encodings agree with chance 2^-(8n).
            EXPECT_NE(EmbaralhaTexto(texto), primeira) << texto.toStdString();
        }
    }
    EXPECT_TRUE(EmbaralhaTexto(QString()).isEmpty());
}

TEST(EmbaralhaTexto, ParQueNaoEHexadecimalDaTextoVazio)
{
    const QString valida = EmbaralhaTexto(QStringLiteral("NR_REP=1"));
    // Valid text has 32 digits here. One bad pair, a lone last digit or a blank in fifth place
    // empties the whole result.
    for (const QString& entrada :
         {QStringLiteral("G0") + valida, valida + QStringLiteral("0Z"), valida + QStringLiteral("1"),
          valida.left(4) + QStringLiteral(" ") + valida.mid(5)}) {
        EXPECT_TRUE(DesembaralhaTexto(entrada).isEmpty()) << entrada.toStdString();
    }
}

TEST(EmbaralhaTexto, BitsAcimaDoOitavoCaemEGrupoCurtoDaUmCaractere)
{
    // 0x20AC & 0xFF leaves 0xAC, so the original character is lost.
    EXPECT_EQ(DesembaralhaTexto(EmbaralhaTexto(QStringLiteral("€"))), QString(QChar(0x20AC & 0xFF)));
    const QString duas = EmbaralhaTexto(QStringLiteral("AB"));
    // Six of eight digits are one full group and half of the next, which still counts as a
    // character.
    EXPECT_EQ(DesembaralhaTexto(duas.left(6)).size(), 2);
    EXPECT_EQ(DesembaralhaTexto(duas.left(6)).at(0), QChar(u'A'));
}
