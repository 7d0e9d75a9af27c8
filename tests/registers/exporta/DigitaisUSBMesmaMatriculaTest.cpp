#include "core/db/MotorBanco.h"
#include "registers/exporta/ArquivosUSB.h"
#include "tests/registers/exporta/ColaboradoresUSBTeste.h"

#include <gtest/gtest.h>

namespace {

// Ana's matricula is also that of another company's employee, registered after her,
// with templates of her own.
class DigitaisUSBMesmaMatriculaTest : public ColaboradoresUSBTeste
{
protected:
    void SetUp() override
    {
        ColaboradoresUSBTeste::SetUp();
        const int outra = insere(QStringLiteral(
            "insert into tbcolaborador (nome, matricula, pis, cpf, proximidade, usadigital, demitido) values "
            "('Outra Ana', '00000000000000012345', '022222222222', '22222222222', '', 'S', 'N')"));
        digital(outra, QStringLiteral("PRISMA"), 3, QByteArray(384, '\xEE').toHex().toUpper());
        digital(outra, QStringLiteral("CLASS"), 1, QByteArrayLiteral("T1VUUkE="));
    }
};

} // namespace

// The files of the other employee carry her templates alone, in every format.
TEST_F(DigitaisUSBMesmaMatriculaTest, CadaColaboradorLevaSoAsSuasDigitais)
{
    ColaboradorUSB outra;
    for (const ColaboradorUSB& c :
         LeColaboradoresUSB(conexao(), MotorBanco::exige(0), FiltroUSB{QStringLiteral("Outra")}))
        outra = c;
    ASSERT_EQ(outra.nome, QStringLiteral("Outra Ana"));
    for (const FormatoUSB& formato : FormatosUSB()) {
        SCOPED_TRACE(formato.item.toStdString());
        const ExportacaoUSB exportacao =
            MontaArquivosUSB(conexao(), formato, QStringLiteral("/tmp/"), {outra}, QStringLiteral("1234"));
        QByteArray tudo;
        for (const ArquivoUSB& a : exportacao.arquivos)
            tudo += a.conteudo;
        const bool henry = formato.familia == FamiliaUSB::Henry;
        EXPECT_TRUE(tudo.contains(henry ? QByteArray(384, '\xEE') : QByteArrayLiteral("T1VUUkE=")))
            << tudo.toStdString();
        // None of Ana's: her PRISMA bytes start 00 01 02, her 7X text "ABCD", her iDClass "QUJDRA==".
        EXPECT_FALSE(tudo.contains(QByteArray::fromHex("000102030405")));
        EXPECT_FALSE(tudo.contains("ABCDEFGHIJ"));
        EXPECT_FALSE(tudo.contains("QUJDRA=="));
    }
}
