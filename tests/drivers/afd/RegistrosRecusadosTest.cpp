/*
 * Checks how refused NSR ranges are recorded and how they change what still counts as missing,
 * using the database schema given by TesteComEsquema. The tests store punches with
 * GravaRegistrosAFD, note refusals with RegistrosRecusados::anota, then ask FaixasRecusadas,
 * NsrsFaltantes and PrimeiroNsrFaltante about the same clock. The rows in tbafd and tbafdrecusado
 * are the state these calls share, so both tables are emptied before a case begins.
 */
#include "drivers/afd/RegistrosRecusados.h"

#include "core/Globais.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The NSR is padded to nine digits, so 6 gives "000000006"; the 25 characters after it are fixed,
// and lines differ only in their NSR.
QByteArray LinhaMarcacao(int nsr)
{
    return QByteArray::number(nsr).rightJustified(9, '0') + "3010220240800012345678901";
}

} // namespace

class RegistrosRecusadosTest : public TesteComEsquema
{
protected:
    static constexpr int Relogio = 9;

    // Also called by hand between table cases, so it has to clear all rows a former case left.
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        banco().executar(QStringLiteral("delete from tbafd"));
        banco().executar(QStringLiteral("delete from tbafdrecusado"));
    }

    QTemporaryDir pasta;
};

TEST_F(RegistrosRecusadosTest, AnotaUmaVezGuardaOsBytesENaoPedeDeNovo)
{
    GravaRegistrosAFD(conexao(), Relogio).grava({{1, LinhaMarcacao(1)}, {2, LinhaMarcacao(2)}, {6, LinhaMarcacao(6)}});
    const QString arquivo = pasta.filePath(QStringLiteral("recusados9.err"));
    RegistrosRecusados recusados(conexao(), Relogio, arquivo);
    // The literal has 17 characters; length 18 takes in its closing zero byte too, so the line
    // holds bytes that are not text.
    const QByteArray bytes("000000003\x01\xff curto", 18);
    const QList<NsrRecusado> lista = {{{3, 3}, bytes, QStringLiteral("curto")},
                                      {{4, 4}, {}, QStringLiteral("não existe no equipamento")}};

    const QStringList avisos = recusados.anota(lista);
    ASSERT_EQ(avisos.size(), 2);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("NSR 3")) && avisos[0].contains(arquivo))
        << avisos[0].toStdString();
    EXPECT_TRUE(avisos[1].contains(QStringLiteral("NSR 4"))) << avisos[1].toStdString();
    EXPECT_TRUE(recusados.anota(lista).isEmpty()) << "told once";

    const QList<QByteArray> gravadas = LeArquivo(arquivo).split('\n');
    // Two lines and the empty piece after the last newline: NSR 4 came without bytes and adds no
    // line.
    ASSERT_EQ(gravadas.size(), 3);
    EXPECT_TRUE(gravadas[0].startsWith('0') && gravadas[0].endsWith(" - curto"));
    EXPECT_TRUE(gravadas[1].startsWith('1') && gravadas[1].endsWith(" - " + bytes)) << "the bytes as they came";

    EXPECT_EQ(FaixasRecusadas(conexao(), Relogio), (QList<FaixaNsr>{{3, 3}, {4, 4}}));
    // With 1, 2 and 6 stored and 3-4 refused, 5 is the first NSR neither stored nor refused.
    EXPECT_EQ(PrimeiroNsrFaltante(conexao(), Relogio), 5);
    EXPECT_EQ(NsrsFaltantes(conexao(), Relogio, 10), (QList<FaixaNsr>{{5, 5}, {7, 10}}));
    EXPECT_TRUE(FaixasRecusadas(conexao(), Relogio + 1).isEmpty());
}

TEST_F(RegistrosRecusadosTest, FaixasRecusadasSaemDosNsrsFaltantes)
{
    struct Caso
    {
        const char* nome;
        QList<int> armazenados;
        QList<FaixaNsr> recusadas;
        QList<FaixaNsr> faltantes; // up to 20
        int primeiro;
    };
    // Missing is what is left of 1-20 after taking out stored and refused NSRs: 1 and 10 stored
    // with 4-5 refused leave 2-3, 6-9 and 11-20. A refused range may pass the limit: 15-40 just
    // ends the missing range at 14.
    const Caso casos[] = {
        {"nada armazenado", {}, {{1, 3}}, {{4, 20}}, 4},
        {"recusada fecha a lacuna", {1, 2, 5}, {{3, 4}}, {{6, 20}}, 6},
        {"recusada no meio da lacuna", {1, 10}, {{4, 5}}, {{2, 3}, {6, 9}, {11, 20}}, 2},
        {"recusada depois do maior", {1, 2}, {{3, 3}, {7, 8}}, {{4, 6}, {9, 20}}, 4},
        {"recusada além do fim", {1}, {{15, 40}}, {{2, 14}}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        QList<RegistroAFD> registros;
        for (const int nsr : c.armazenados)
            registros.append({nsr, LinhaMarcacao(nsr)});
        GravaRegistrosAFD(conexao(), Relogio).grava(registros);
        QList<NsrRecusado> recusadas;
        for (const FaixaNsr& f : c.recusadas)
            recusadas.append({f, {}, QStringLiteral("lacuna")});
        RegistrosRecusados(conexao(), Relogio, pasta.filePath(QStringLiteral("x.err"))).anota(recusadas);
        EXPECT_EQ(NsrsFaltantes(conexao(), Relogio, 20), c.faltantes);
        EXPECT_EQ(PrimeiroNsrFaltante(conexao(), Relogio), c.primeiro);
    }
}
