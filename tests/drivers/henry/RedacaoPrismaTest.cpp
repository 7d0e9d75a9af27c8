#include "drivers/henry/prisma/RedacaoPrisma.h"
#include "drivers/henry/prisma/PacotePrisma.h"

#include <gtest/gtest.h>

using namespace Prisma;

namespace {

// The payload with every omitted range written "<n>".
QByteArray redigido(const QByteArray& payload)
{
    QByteArray texto;
    qsizetype i = 0;
    for (const Trecho& t : TrechosSigilosos(payload)) {
        texto += payload.mid(i, t.inicio - i) + '<' + QByteArray::number(t.tamanho) + '>';
        i = t.inicio + t.tamanho;
    }
    return texto + payload.mid(i);
}

const QByteArray M(384, '\x03');

} // namespace

TEST(RedacaoPrisma, TrechosSigilosos)
{
    struct Caso
    {
        QByteArray payload;
        QByteArray esperado;
    } casos[] = {
        {"0+ED+00+D]00000000000000000042}2}0{" + M + "1{" + M,
         "0+ED+00+D]00000000000000000042}2}0{<384>1{<384>"},
        {"01+RD+00+D]00000000000000000042}1}0{" + M + "D]00000000000000000043}1}0{" + M,
         "01+RD+00+D]00000000000000000042}1}0{<384>D]00000000000000000043}1}0{<384>"},
        {"01+RD+000+D]42}1}0{" + M, "01+RD+000+D]42}1}0{<384>"}, // three-digit code
        // Cut short: the part of the template that is in is omitted.
        {"01+RD+00+D]00000000000000000042}1}0{" + M.left(10), "01+RD+00+D]00000000000000000042}1}0{<10>"},
        // A record whose layout breaks off is omitted to the end.
        {"01+RD+00+D]42}1}0{" + M + "XYZ", "01+RD+00+D]42}1}0{<384><3>"},
        {"01+RD+00+D]42}x}secret", "01+RD+00+D]42}x}<6>"},
        {"01+RD+00+L]0042]0042]0043", "01+RD+00+L]0042]0042]0043"},
        {"0+ED+00+E]00000000000000000042", "0+ED+00+E]00000000000000000042"},
        {"0+EU+00+1+I[012345678901[ANA[1[2[0042}77", "0+EU+00+1+I[<12>[ANA[1[2[0042}77"},
        {"01+RU+00+1+012345678901[ANA[1[1[0042", "01+RU+00+1+<12>[ANA[1[1[0042"},
        {"01+RU+00+1+0123456", "01+RU+00+1+<7>"},
        {"4+EC+00+NR_EQUIP[1]SENHA_MENU[123456]LOGIN[admin]VOLUME[5]",
         "4+EC+00+NR_EQUIP[1]SENHA_MENU[<6>]LOGIN[<5>]VOLUME[5]"},
        {"01+RC+00+SENHA_MENU[123456]VOLUME[5", "01+RC+00+SENHA_MENU[<6>]VOLUME[5"},
        {"01+RC+00+senha_menu[12", "01+RC+00+senha_menu[<2>"},
        {"0+RC+00+SENHA_MENU]VOLUME", "0+RC+00+SENHA_MENU]VOLUME"},
        // Punch records keep their NSR and type; the rest (a PIS or CPF, an employer's
        // document) is omitted, line by line, also in a reply cut short.
        {"01+RR+00+N]0000000013010220240801012345678900\r\n0000000023010220240802012345678900\r\n",
         "01+RR+00+N]0000000013<24>\r\n0000000023<24>\r\n"},
        {"01+RR+000+N]0000000013010220240801012345678900\r\n00000000230102",
         "01+RR+000+N]0000000013<24>\r\n0000000023<4>"},
        {"01+RR+00+0000000013010220240801012345678900", "01+RR+00+0000000013<24>"},
        {"01+RR+00+N]000000001", "01+RR+00+N]000000001"},
        {"01+RR+28+", "01+RR+28+"},
        {"0+RR+00+N]10]1", "0+RR+00+N]10]1"},
        {"0+RH+0", "0+RH+0"},
        {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(redigido(c.payload), c.esperado) << c.payload.left(60).toStdString();
}

TEST(RedacaoPrisma, FormasDoLog)
{
    const QByteArray pacote = MontaPacote("0+EU+00+1+I[012345678901[ANA[0[1[7");
    const QString hexa = HexaParaLog(pacote);
    EXPECT_TRUE(hexa.startsWith(
        QStringLiteral("02 22 00 30 2B 45 55 2B 30 30 2B 31 2B 49 5B <12 bytes omitidos> 5B 41 4E 41 ")))
        << hexa.toStdString();
    EXPECT_TRUE(hexa.endsWith(QStringLiteral(" 03 ")));
    EXPECT_EQ(TextoParaLog(pacote).mid(3, 12), QStringLiteral("0+EU+00+1+I["));
    EXPECT_TRUE(TextoParaLog(pacote).contains(QStringLiteral("I[<12 bytes omitidos>[ANA[")));

    // Received bytes before a time-out, cut inside a template.
    const QByteArray parcial = MontaPacote("01+RD+00+D]7}1}0{" + M).left(30);
    const QStringList linhas = BytesParaLog(parcial);
    EXPECT_EQ(linhas.first(), QStringLiteral("2 - \x02"));
    EXPECT_EQ(linhas.last(), QStringLiteral("<10 bytes omitidos>"));
    EXPECT_EQ(linhas.size(), 20 + 1);
    // Bytes that do not start a frame are shown as they are.
    EXPECT_EQ(BytesParaLog("AB"), (QStringList{QStringLiteral("65 - A"), QStringLiteral("66 - B")}));
}
