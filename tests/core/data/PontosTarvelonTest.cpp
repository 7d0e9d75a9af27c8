/*
 * Checks that ImportaPontosTarvelon reads a 1510 punch file, finds the employer's company database
 * through the central one and stores each accepted punch once. SetUp registers companies and
 * employees chosen to meet different rules, grava writes the lines to a temporary folder, and
 * importa runs the import with a callback that notes which company database is opened. The tests
 * then compare the returned counts and the rows of pontos with what the punches should give.
 */
#include "core/data/Tarvelon.h"

#include "core/db/MotorBanco.h"
#include "tests/support/BancoTarvelonTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Seventeen digits, the width of this header field. The expected rows repeat the number, which
// shows that it travels from the header into the stored punches.
const QString Rep = QStringLiteral("00004000000012345");

// A 1510 header of the employer document and the REP number above.
QByteArray Cabecalho(const QString& documento)
{
    // Fixed widths without separators, so the padding counts: 9 + 1 + 1 + 14 + 12 + 150 characters
    // put Rep at offset 187.
    const QString linha = QStringLiteral("000000000") + u'1' + u'1' + documento.rightJustified(14, u'0') +
                          QString(12, u' ') + QStringLiteral("EMPRESA").leftJustified(150) + Rep +
                          QStringLiteral("010120240101202401012024080000");
    return linha.toLatin1();
}

QByteArray Marcacao(int nsr, const QString& dataHora, const QString& pis)
{
    // Nine digits of sequence number, record type 3, ddMMyyyyHHmm and a 12-digit PIS. Number 2
    // with 100120240801 gives 0000000023100120240801 before the PIS and is stored as 2024-01-10,
    // 08:01.
    return (QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0')) + u'3' + dataHora + pis).toLatin1();
}

class PontosTarvelonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // The first company of the same digits has no whole number: it is passed over.
        rh.cadastraEmpresa(QStringLiteral("99"), QStringLiteral("11.111.111/0001-11"), QString());
        rh.cadastraEmpresa(QStringLiteral("A1"), QStringLiteral("12345678000190"), QString());
        // Registered with punctuation while the header carries bare digits, so the match has to
        // work on digits.
        rh.cadastraEmpresa(numero, QStringLiteral("12.345.678/0001-90"), QString());
        banco = rh.criaBancoEmpresa(numero);
        rh.executaNaEmpresa(
            banco, QStringLiteral(
                       "insert into arquivo (pis, des_docto, ativo, dta_cadastro, demissao) values "
                       // active, registered before the punches
                       "('123.45678.90-1', '501', 0, '2023-01-01', null),"
                       // an older registration of the same PIS comes second
                       "('12345678901', '400', 0, '2020-01-01', '2022-12-31'),"
                       // dismissed before the punch
                       "('22222222222', '502', 0, '2020-01-01', '2024-01-09'),"
                       // inactive
                       "('33333333333', '503', 1, '2020-01-01', null),"
                       // registered after the punch
                       "('44444444444', '504', 0, '2024-02-01', null)"));
    }
    // The connection name is the same in each test, so it leaves Qt's connection list before the
    // next test uses it again.
    void TearDown() override { QSqlDatabase::removeDatabase(QStringLiteral("teste_pontos_empresa")); }

    QString grava(const QList<QByteArray>& linhas)
    {
        const QString caminho = pasta.filePath(QStringLiteral("coleta.txt"));
        // The destructor flushes and closes the file when grava returns, before importa reads it.
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QByteArray& l : linhas)
            f.write(l + "\r\n");
        return caminho;
    }

    PontosEntreguesTarvelon importa(const QString& arquivo)
    {
        return ImportaPontosTarvelon(arquivo, rh.central().conexao(), *MotorBanco::para(0),
                                     [this](const QString& nome) {
                                         // Noted before opening, so an attempt is visible even if
                                         // the opening fails.
                                         bancosAbertos.append(nome);
                                         return rh.conexaoEmpresa(nome, QStringLiteral("teste_pontos_empresa"));
                                     });
    }

    QTemporaryDir pasta;
    BancoTarvelonTeste rh;
    QString numero = BancoTarvelonTeste::numeroEmpresa(3);
    QString banco;
    QStringList bancosAbertos;
};

} // namespace

TEST_F(PontosTarvelonTest, PontosDosColaboradoresAtivosEntramUmaVez)
{
    const QString arquivo = grava({
        Cabecalho(QStringLiteral("12345678000190")),
        Marcacao(2, QStringLiteral("100120240801"), QStringLiteral("012345678901")),
        Marcacao(3, QStringLiteral("100120240802"), QStringLiteral("022222222222")),
        Marcacao(4, QStringLiteral("100120240803"), QStringLiteral("033333333333")),
        Marcacao(5, QStringLiteral("100120240804"), QStringLiteral("044444444444")),
        Marcacao(6, QStringLiteral("110120241730"), QStringLiteral("012345678901")),
        "9999999999000000000000000005000000000000",
    });

    const PontosEntreguesTarvelon primeira = importa(arquivo);
    EXPECT_EQ(primeira.banco, banco);
    EXPECT_EQ(bancosAbertos, QStringList({banco}));
    EXPECT_EQ(primeira.gravados, 2);
    // Number 3 falls one day after the dismissal, 4 belongs to an inactive employee (ativo 1) and
    // 5 precedes the registration. Header and trailer lines are not counted.
    EXPECT_EQ(primeira.ignorados, 3);
    const QString sql = QStringLiteral("select matricula, dia, horabatida, controle, ccusttrab, rep, nsr, "
                                       "origemcontrole from pontos order by nsr");
    const QStringList esperado = {
        QStringLiteral("501|2024-01-10|08:01|O||%1|000000002|O").arg(Rep),
        QStringLiteral("501|2024-01-11|17:30|O||%1|000000006|O").arg(Rep),
    };
    EXPECT_EQ(rh.linhasDaEmpresa(banco, sql), esperado);

    // The same file again: both punches are found in the table, so they count as existentes and no
    // row is added.
    const PontosEntreguesTarvelon segunda = importa(arquivo);
    EXPECT_EQ(segunda.gravados, 0);
    EXPECT_EQ(segunda.existentes, 2);
    EXPECT_EQ(rh.linhasDaEmpresa(banco, sql), esperado);
}

TEST_F(PontosTarvelonTest, EmpregadorSemEmpresaNoProdutoRHNaoEntregaNada)
{
    const QString arquivo = grava({
        Cabecalho(QStringLiteral("55555555000155")),
        Marcacao(2, QStringLiteral("100120240801"), QStringLiteral("012345678901")),
    });
    const PontosEntreguesTarvelon entregues = importa(arquivo);
    EXPECT_TRUE(entregues.banco.isEmpty());
    // Without a matching company the callback must not run at all.
    EXPECT_TRUE(bancosAbertos.isEmpty());
    EXPECT_EQ(entregues.gravados, 0);
    EXPECT_TRUE(rh.linhasDaEmpresa(banco, QStringLiteral("select nsr from pontos")).isEmpty());
}

TEST_F(PontosTarvelonTest, ArquivoAusenteNaoEntregaNada)
{
    const PontosEntreguesTarvelon entregues = importa(pasta.filePath(QStringLiteral("nao-existe.txt")));
    EXPECT_TRUE(entregues.banco.isEmpty());
    EXPECT_TRUE(bancosAbertos.isEmpty());
}
