/*
 * Checks the validation of whole AFD records, where an empty text from Defeito means accepted and
 * any other text names the defect. A parameterised suite takes well-formed records, then spoils
 * each by length and by one bad byte at a time. A plain test pins the messages for the record
 * number, type, length and date.
 */
#include "drivers/afd/CamposRegistroAFD.h"

#include <gtest/gtest.h>

namespace {

const QByteArray Nsr = "000000007";
const QByteArray Dh671 = "2026-02-01T08:00:00-0300";
// The same moment in both layouts: 12 bytes here, day first and without separators, against 24
// bytes in Dh671. This difference helps tell the layouts apart by length.
const QByteArray Dh1510 = "010220260800";

// Pads with blanks on the right but does not cut: a text longer than tamanho would make the whole
// record too long.
QByteArray Texto(const char* texto, qsizetype tamanho)
{
    return QByteArray(texto).leftJustified(tamanho, ' ');
}

struct Caso
{
    const char* nome;
    QByteArray linha;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Caso;
// failures then show the case name instead of raw bytes.
void PrintTo(const Caso& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

class RegistroInteiroTest : public ::testing::TestWithParam<Caso>
{
};

// One whole record of every type in each layout it has.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RegistroInteiroTest,
    ::testing::Values(
        Caso{"empregador1510", Nsr + '2' + Dh1510 + '1' + "12345678000190" + QByteArray(12, ' ') +
                                   Texto("EMPRESA", 150) + Texto("LOCAL", 100)},
        Caso{"marcacao1510", Nsr + '3' + Dh1510 + "012345678901"},
        Caso{"ajuste1510", Nsr + '4' + Dh1510 + "020220260900"},
        Caso{"empregado1510", Nsr + '5' + Dh1510 + 'E' + "012345678901" + Texto("FULANO DE TAL", 52)},
        Caso{"empregador671", Nsr + '2' + Dh671 + "00012345678901" + '1' + "12345678000190" + QByteArray(14, '0') +
                                  Texto("EMPRESA \xC7", 150) + Texto("LOCAL", 100) + "ABCD"},
        Caso{"marcacao671", Nsr + '3' + Dh671 + "012345678901" + "0f3e"},
        Caso{"ajuste671", Nsr + '4' + Dh671 + "2026-12-31T23:59:59+0000" + "12345678901" + "0000"},
        Caso{"empregado671", Nsr + '5' + Dh671 + 'A' + "012345678901" + Texto("FULANO", 52) + "    " +
                                 "12345678901" + "FFFF"},
        Caso{"evento671", Nsr + '6' + Dh671 + "07"},
        Caso{"marcacaoREPP671", Nsr + '7' + Dh671 + "012345678901" + Dh671 + "01" + "1" + QByteArray(64, 'a')}));

TEST_P(RegistroInteiroTest, AceitoECadaCampoEstragadoRecusado)
{
    const QByteArray& linha = GetParam().linha;
    EXPECT_EQ(CamposRegistroAFD::Defeito(linha), QString());
    const auto tamanhos = CamposRegistroAFD::TamanhosDoTipo(linha.at(9));
    ASSERT_TRUE(tamanhos);
    // One type can have two valid lengths. For type 3 they are 9+1+12+12 = 34 and 9+1+24+12+4 =
    // 50.
    EXPECT_TRUE(linha.size() == tamanhos->portaria1510 || linha.size() == tamanhos->portaria671);
    EXPECT_NE(CamposRegistroAFD::Defeito(linha.chopped(1)), QString());
    EXPECT_NE(CamposRegistroAFD::Defeito(linha + ' '), QString());
    // A control character anywhere past the type spoils the record.
    for (qsizetype i = 10; i < linha.size(); ++i) {
        // A fresh copy each round, so exactly one byte is wrong and no earlier damage can cause
        // the refusal.
        QByteArray estragada = linha;
        estragada[i] = '\x01';
        EXPECT_NE(CamposRegistroAFD::Defeito(estragada), QString()) << "posição " << i + 1;
    }
}

TEST(CamposRegistroAFDTest, NsrETipo)
{
    const QByteArray corpo = '3' + Dh1510 + "012345678901";
    EXPECT_EQ(CamposRegistroAFD::Defeito("999999998" + corpo), QString());
    // Zero and 999999999 are refused while 999999998 passes; a blank or a sign is refused even
    // though the field is nine bytes wide.
    for (const QByteArray& nsr : {QByteArray("000000000"), QByteArray("999999999"), QByteArray("00000001 "),
                                  QByteArray("-00000001")})
        EXPECT_EQ(CamposRegistroAFD::Defeito(nsr + corpo), QStringLiteral("sem NSR válido")) << nsr.constData();
    EXPECT_EQ(CamposRegistroAFD::Defeito(Nsr), QStringLiteral("sem o tipo do registro"));
    EXPECT_EQ(CamposRegistroAFD::Defeito(Nsr + '8' + corpo.mid(1)), QStringLiteral("tipo de registro inválido"));
    EXPECT_EQ(CamposRegistroAFD::Defeito(Nsr + '3' + QByteArray(20, '0')),
              QStringLiteral("registro do tipo 3 com 30 caracteres; o tipo tem 34 (Portaria 1510) ou 50 (Portaria 671)"));
    // 2025 has no 29 February. The line has the right 34 bytes, so the length check passes and the
    // date is what fails.
    EXPECT_EQ(CamposRegistroAFD::Defeito(Nsr + '3' + "290220250800012345678901"),
              QStringLiteral("registro do tipo 3 (Portaria 1510) com o campo data inválido"));
    EXPECT_EQ(CamposRegistroAFD::Defeito(Nsr + '3' + "290220240800012345678901"), QString()); // a leap day
}

} // namespace
