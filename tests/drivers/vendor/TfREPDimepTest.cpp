/*
 * Tests the Dimep driver against a simulated WatchComm clock found by address and port. There is
 * no open call: SetUp fills in the connection fields and each operation uses them. Most tests put
 * punches on the clock, ask for the AFD by NSR or by date range, and compare the text lines that
 * come back; others check the configuration fields, the progress signal and the error text in MSG.
 * The simulation is global, so it is emptied after each test.
 */
#include "drivers/vendor/TfREPDimep.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "platform/watchcomm/WatchCommSimulado.h"

#include "tests/support/FusoHorario.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Twelve digits with the leading zero, just as it stands in the AFD lines.
const QString Pis = QStringLiteral("012345678901");

class TfREPDimepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to match the address and port of the relogio member below, or the driver would talk
        // to another simulated clock.
        driver.IP = QStringLiteral("10.3.3.3");
        driver.Porta = 3000;
        driver.TimeOut = 30000;
    }
    void TearDown() override { WatchCommSimulado::limpa(); }

    // Adds at the end without sorting. The clock's order is the order of these calls, which the
    // date range test depends on.
    void marca(const QString& nsr, const QDateTime& quando)
    {
        relogio.marcacoes << MarcacaoWatch{nsr, quando, Pis};
    }

    RelogioWatch& relogio = WatchCommSimulado::relogio(QStringLiteral("10.3.3.3"), 3000);
    TfREPDimep driver;
};

// NSR 7 is followed by 100, so the read must cope with a gap in the numbers and still give one
// line for each of the five punches.
TEST_F(TfREPDimepTest, WritesOnePunchLinePerPunchFromTheNsrAsked)
{
    marca(QStringLiteral("7"), QDateTime(QDate(2024, 3, 2), QTime(8, 5)));
    for (int nsr = 100; nsr <= 103; ++nsr)
        marca(QString::number(nsr), QDateTime(QDate(2024, 3, 2), QTime(8, nsr - 100)));
    QString saida;
    ASSERT_TRUE(driver.RecebeAFD(QString(), QString(), 7, saida));
    // Each line has the NSR filled to nine digits, the type 3, the date as ddMMyyyy, the time as
    // HHmm and the PIS, and ends in a bar and a single CR without LF.
    EXPECT_TRUE(saida.startsWith(QStringLiteral("000000007;3;02032024;0805;") + Pis + QStringLiteral("|\r")));
    EXPECT_EQ(saida.count(u'\r'), 5);

    // Erases the calls of the first read, so that the check below sees the second one alone.
    relogio.chamadas.clear();
    ASSERT_TRUE(driver.RecebeAFD(QString(), QString(), 101, saida));
    EXPECT_TRUE(relogio.chamadas.contains(QStringLiteral("MarcacoesDesdeNsr(101)")));
    // The output still held five lines from the first read, so it is replaced and not added to.
    // One arg call fills all three %1 markers.
    EXPECT_EQ(saida, QStringLiteral("000000101;3;02032024;0801;%1|\r000000102;3;02032024;0802;%1|\r"
                                    "000000103;3;02032024;0803;%1|\r")
                         .arg(Pis));
}

// The range includes both days in full: punches 2, at midnight, and 3, at 23:59:59, are kept.
// Punch 1 is too early and is skipped. Punch 4 is past the end and stops the read, so punch 5 is
// left out although its date, 15 March, is inside the range.
TEST_F(TfREPDimepTest, ADateRangeStopsAtTheFirstLaterPunch)
{
    marca(QStringLiteral("1"), QDateTime(QDate(2024, 2, 29), QTime(23, 0)));
    marca(QStringLiteral("2"), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    marca(QStringLiteral("3"), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
    marca(QStringLiteral("4"), QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    marca(QStringLiteral("5"), QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    QString saida;
    ASSERT_TRUE(driver.RecebeAFD(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"), 0, saida));
    EXPECT_EQ(saida.count(u'\r'), 2);
    EXPECT_TRUE(saida.startsWith(QStringLiteral("000000002;")));
    EXPECT_TRUE(saida.contains(QStringLiteral("000000003;3;31032024;2359;")));
}

// 4 November 2018 has no midnight in Sao Paulo: the range starts at the day's first moment.
TEST_F(TfREPDimepTest, ADateRangeFromADayWithoutMidnight)
{
    // Sets the time zone until the end of the test. It comes before the punches, because their
    // QDateTime values are in local time.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    marca(QStringLiteral("1"), QDateTime(QDate(2018, 11, 3), QTime(23, 30)));
    marca(QStringLiteral("2"), QDateTime(QDate(2018, 11, 4), QTime(8, 0)));
    marca(QStringLiteral("3"), QDateTime(QDate(2018, 11, 5), QTime(8, 0)));
    QString saida;
    ASSERT_TRUE(driver.RecebeAFD(QStringLiteral("04/11/2018"), QStringLiteral("04/11/2018"), 0, saida));
    EXPECT_EQ(saida, QStringLiteral("000000002;3;04112018;0800;%1|\r").arg(Pis));
}

// A failure halfway returns false but leaves the lines read so far in the output, so callers
// cannot take text in it as a sign of success.
TEST_F(TfREPDimepTest, AFailedReadKeepsTheLinesBeforeAndGivesFalseAnNsrThatIsNotANumberGoesAsItCame)
{
    for (int nsr = 1; nsr <= 12; ++nsr)
        marca(QString::number(nsr), QDateTime(QDate(2024, 3, 2), QTime(8, nsr)));
    relogio.nsrComFalha = QStringLiteral("8");
    QString saida;
    EXPECT_FALSE(driver.RecebeAFD(QString(), QString(), 1, saida));
    // The read starts at 1 and breaks at 8, which leaves the lines of 1 to 7.
    EXPECT_EQ(saida.count(u'\r'), 7);
    EXPECT_TRUE(driver.MSG.startsWith(QStringLiteral("Erro inquiryMRP ( ")));
    EXPECT_TRUE(driver.MSG.endsWith(QStringLiteral(" ) ")));

    relogio.nsrComFalha.clear();
    // Positions 4 and 5 hold NSR 5 and 6. "5A" is filled with zeros to nine characters like a
    // number. In "6;|" each separator turns into a question mark, which keeps the fields of the
    // line intact.
    relogio.marcacoes[4].nsr = QStringLiteral("5A");
    relogio.marcacoes[5].nsr = QStringLiteral("6;|");
    EXPECT_TRUE(driver.RecebeAFD(QString(), QString(), 1, saida));
    EXPECT_EQ(saida.count(u'\r'), 12);
    EXPECT_TRUE(saida.contains(QStringLiteral("|\r00000005A;3;02032024;0805;")));
    EXPECT_TRUE(saida.contains(QStringLiteral("|\r0000006??;3;02032024;0806;")));
}

TEST_F(TfREPDimepTest, ProgressGoesFromZeroToAHundredOverTheSpanOfTheLastConfiguration)
{
    for (int nsr = 1; nsr <= 4; ++nsr)
        marca(QString::number(nsr), QDateTime(QDate(2024, 3, 2), QTime(8, nsr)));
    // Runs first because it stores the clock's current NSR, 4, and the progress is measured
    // against that.
    ASSERT_TRUE(driver.RecebeConfiguracoes());
    EXPECT_EQ(driver.GetNsrAtual, QStringLiteral("4"));
    // Created after the configuration read, so it records the signals of the AFD read alone.
    QSignalSpy progresso(&driver, &TfREPDimep::progresso);
    QString saida;
    ASSERT_TRUE(driver.RecebeAFD(QString(), QString(), 0, saida));
    ASSERT_FALSE(progresso.isEmpty());
    EXPECT_EQ(progresso.first().at(0).toInt(), 0);
    EXPECT_EQ(progresso.last().at(0).toInt(), 100);
}

TEST_F(TfREPDimepTest, ConfigurationSplitsTheSerialNumberAndFailuresNameTheirStep)
{
    // Seventeen digits: the first five are the manufacturer, 00009, the next five are the model,
    // 00012, and seven are left.
    relogio.configuracao.numeroSerieCompleto = QStringLiteral("00009000120000017");
    relogio.configuracao.inicioVerao = QDateTime(QDate(2024, 10, 20), QTime(0, 0));
    relogio.empregador = {QStringLiteral(" EMPRESA "), QStringLiteral("123"), {}, {}, 2};
    ASSERT_TRUE(driver.RecebeConfiguracoes());
    EXPECT_EQ(driver.MSG, QStringLiteral("Configurações consultadas com êxito com êxito. (simulado)"));
    EXPECT_EQ(driver.GetNumeroFabricante, QStringLiteral("00009"));
    EXPECT_EQ(driver.GetNumeroModelo, QStringLiteral("00012"));
    // The date comes out as text in the form yyyyMMddHHmmss.
    EXPECT_EQ(driver.GetInicioHorarioVerao, QStringLiteral("20241020000000"));
    // The spaces around the name on the clock are removed.
    EXPECT_EQ(driver.GetEmpregador, QStringLiteral("EMPRESA"));
    EXPECT_EQ(driver.GetTipoDocumento, QStringLiteral("2"));
    EXPECT_EQ(driver.GetEnderecoIP, QStringLiteral("10.3.3.3"));

    // The employee step fails and the badge step goes on. The result is false, and MSG keeps the
    // error of the step that failed.
    relogio.falha = QStringLiteral("EnviaFuncionarios");
    EXPECT_FALSE(driver.EnviaColaboradores(Pis, QStringLiteral("ANA"), QStringLiteral("55"), 1));
    EXPECT_TRUE(driver.MSG.startsWith(QStringLiteral("Erro ao registrar funcionário \"ANA\" no relógio ( ")));
    EXPECT_EQ(relogio.crachas.value(QStringLiteral("55")), Pis); // the badge step still ran
    relogio.falha.clear();
    relogio.semComunicacao = true;
    EXPECT_FALSE(driver.EnviaDataHora(QDateTime::currentDateTime()));
    EXPECT_TRUE(driver.MSG.startsWith(QStringLiteral("Erro ao enviar data/hora para o relógio ( ")));
    EXPECT_FALSE(driver.RecebeConfiguracoes());
    // The employer is the step named here, so the configuration read stops there when the clock
    // cannot be reached.
    EXPECT_TRUE(driver.MSG.startsWith(QStringLiteral("Erro ao ler dados do empregador ( ")));
}

TEST_F(TfREPDimepTest, WithoutTheSimulationEveryOperationFailsWithOneMessageAndReachesNothing)
{
    // The four calls run in the order written, so MSG afterwards is the one left by the AFD read.
    // The flag goes back on before the results are checked.
    SimulaComponentes = false;
    QString saida;
    const bool resultados[] = {
        driver.EnviaColaboradores(Pis, QStringLiteral("ANA"), QStringLiteral("55"), 1),
        driver.EnviaDataHora(QDateTime::currentDateTime()),
        driver.RecebeConfiguracoes(),
        driver.RecebeAFD(QString(), QString(), 1, saida),
    };
    SimulaComponentes = true;
    for (const bool resultado : resultados)
        EXPECT_FALSE(resultado);
    EXPECT_EQ(driver.MSG, TextoComponenteIndisponivel(ComponenteFabricante::WatchComm));
    EXPECT_TRUE(relogio.chamadas.isEmpty());
    EXPECT_TRUE(relogio.funcionarios.isEmpty());

    // The same driver object works again once the flag is back, so availability is checked on each
    // operation and not kept from an earlier failure.
    EXPECT_TRUE(driver.EnviaDataHora(QDateTime::currentDateTime()));
    EXPECT_EQ(driver.MSG, QStringLiteral("Comando executado com êxito. (simulado)"));
}

} // namespace
