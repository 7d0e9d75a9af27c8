/*
 * Checks what is left of requests and replies when they go to the log: a secret gives way to a
 * count of the bytes left out, while the fields around it stay readable. One table feeds both
 * functions, with pedido choosing RequisicaoParaLog or RespostaParaLog.
 */
#include "drivers/henry/hexa/RedacaoHexa.h"

#include <gtest/gtest.h>

using namespace Hexa;

TEST(RedacaoHexa, OmiteSegredosDePedidosERespostas)
{
    const QByteArray modelo(384, '\x55');
    // Stands for the zero padding at the end of a reply. It is dropped from the logged text, but
    // the records case counts it: 34 characters, CR LF and 5 zeros make the 41 bytes omitted.
    const QByteArray zeros(5, '\0');
    struct Caso
    {
        const char* nome;
        bool pedido;
        QByteArray texto;
        QString esperado;
    };
    const Caso casos[] = {
        {"RH", true, "01+RH+00", "01+RH+00"},
        {"login", true, "01+EA+00+QUJDRA==", "01+EA+00+<8 bytes omitidos>"},
        {"employee", true, "01+EU+00+1+I[012345678901[ANA[1[1[7",
         "01+EU+00+1+I[<12 bytes omitidos>[ANA[1[1[7"},
        {"templates", true, "01+ED+00+D]7}1}0{" + modelo, "01+ED+00+D]7}1}0{<384 bytes omitidos>"},
        {"finger template", true, "01+ED+00+T]7}B}B}0}4{AB12", "01+ED+00+T]7}B}B}0}4{<4 bytes omitidos>"},
        {"settings", true, "01+EC+00+IP[1.2.3.4]SENHA_MENU[123]",
         "01+EC+00+IP[1.2.3.4]SENHA_MENU[<3 bytes omitidos>]"},
        {"RH reply", false, "01+RH+00+01/02/24 10:20:30]00/00/00]00/00/00" + zeros,
         "01+RH+00+01/02/24 10:20:30]00/00/00]00/00/00"},
        {"users", false, "01+RU+00+2+012345678901[ANA[1[1[7]98765432100[RUI[0[1[8" + zeros,
         "01+RU+00+2+<12 bytes omitidos>[ANA[1[1[7]<11 bytes omitidos>[RUI[0[1[8"},
        {"records", false, "01+RR+00+N]0000000013010220240801012345678901\r\n" + zeros,
         "01+RR+00+N]<41 bytes omitidos>"},
        {"templates reply", false, "01+RD+00+D]7}1}0{" + QByteArray(384, '\x03'),
         "01+RD+00+D]7}1}0{<384 bytes omitidos>"},
        {"finger template reply", false, "01+RD+00+T]7}B}B}0}4{AB12",
         "01+RD+00+T]7}B}B}0}4{<4 bytes omitidos>"},
        {"settings reply", false, "01+RC+00+LOGIN[rep]IP[1.2.3.4]",
         "01+RC+00+LOGIN[<3 bytes omitidos>]IP[1.2.3.4]"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(caso.pedido ? RequisicaoParaLog(caso.texto) : RespostaParaLog(caso.texto), caso.esperado)
            << caso.nome;
    // The second argument is where the logged text starts: 9 skips "01+RU+00+", yet the command in
    // that prefix still decides which fields are hidden.
    EXPECT_EQ(RespostaParaLog("01+RU+00+1+012345678901[ANA[1[1[7", 9),
              QStringLiteral("1+<12 bytes omitidos>[ANA[1[1[7"));
}
