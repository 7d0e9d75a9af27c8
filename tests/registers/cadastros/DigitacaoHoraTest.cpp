#include "registers/cadastros/DigitacaoHora.h"

#include <gtest/gtest.h>

namespace {

// Keys typed one after another at the caret of an empty field ("<" is backspace):
// what the field holds, where the caret is, the keys refused (by position) and
// whether the last key accepted filled the field.
struct Caso
{
    const char* teclas;
    const char* texto;
    const char* recusadas;
    bool avanca;
};

void PrintTo(const Caso& caso, std::ostream* os)
{
    *os << '"' << caso.teclas << '"';
}

class DigitacaoHoraTest : public testing::TestWithParam<Caso>
{
};

} // namespace

TEST_P(DigitacaoHoraTest, TeclasNumCampoVazio)
{
    const Caso& caso = GetParam();
    QString texto;
    int cursor = 0;
    QString recusadas;
    bool avanca = false;
    const QString teclas = QString::fromUtf8(caso.teclas);
    for (int i = 0; i < teclas.size(); ++i) {
        const QChar tecla = teclas[i] == u'<' ? QChar(u'\b') : teclas[i];
        const DigitacaoHora r = DigitacaoHora::Digita(texto, cursor, tecla);
        if (!r.aceita) {
            EXPECT_EQ(r.texto, texto);
            recusadas += QString::number(i);
            continue;
        }
        texto = r.texto;
        cursor = r.cursor;
        avanca = r.avanca;
        EXPECT_EQ(cursor, texto.size()) << "typing at the end leaves the caret at the end";
    }
    EXPECT_EQ(texto, QString::fromUtf8(caso.texto));
    EXPECT_EQ(recusadas, QString::fromUtf8(caso.recusadas));
    EXPECT_EQ(avanca, caso.avanca);
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, DigitacaoHoraTest,
    testing::Values(Caso{"0830", "08:30", "", true},   // the colon comes by itself
                    Caso{"08:30", "08:30", "2", true}, // a typed colon after it is refused
                    Caso{"8:", "8", "1", false},       // too early for a colon
                    Caso{":", "", "0", false},
                    Caso{"0a8b-3 0", "08:30", "1346", true}, // only digits and colon
                    Caso{"083012", "08:30", "45", true},     // a full field takes no more
                    Caso{"08<", "08", "", false},            // backspace takes the colon only
                    Caso{"08<<", "0", "", false}, Caso{"08<3", "08:3", "", false}, // digits after a bare hour
                    Caso{"<<", "", "", false}));

TEST(DigitacaoHora, TeclasNoMeioDoTexto)
{
    // A digit typed in the middle of a time without its colon puts the colon back.
    DigitacaoHora r = DigitacaoHora::Digita(QStringLiteral("0830"), 1, u'9');
    EXPECT_TRUE(r.aceita);
    EXPECT_EQ(r.texto, QStringLiteral("09:83"));
    EXPECT_TRUE(r.avanca);
    // Backspace before the colon.
    r = DigitacaoHora::Digita(QStringLiteral("08:30"), 2, u'\b');
    EXPECT_EQ(r.texto, QStringLiteral("0:30"));
    EXPECT_EQ(r.cursor, 1);
    EXPECT_FALSE(r.avanca);
    // A second colon is refused wherever the caret is.
    EXPECT_FALSE(DigitacaoHora::Digita(QStringLiteral("08:3"), 4, u':').aceita);
}
