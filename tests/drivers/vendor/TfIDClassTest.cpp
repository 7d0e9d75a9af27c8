/*
 * Tests the id Class driver on top of a simulated RepCid component, whose clock object records the
 * calls and holds employees, fingerprints and punches. The fixture points the global folder,
 * settings and data module at temporary ones, then opens the connection, so each test starts
 * connected. Tests set the clock's state, call the driver, and read the result from mmDados,
 * Digitais, a file or the clock. TearDown undoes the globals, as other tests in the process use
 * them too.
 */
#include "drivers/vendor/TfIDClass.h"
#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/ServicosDriver.h"
#include "platform/repcid/RepCidSimulado.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TfIDClassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Takes the driver's waits out of the tests; TearDown puts back 100.
        EscalaEsperas = 0;
        // The slash at the end is part of the value, and the log of the component is later looked
        // for in this folder.
        anterior_ = std::exchange(Globais::PastaSistema, pasta_.path() + u'/');
        dm_ = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_idclass"));
        dm_->ArquivoIni = IniFile(pasta_.filePath(QStringLiteral("sistema.ini")));
        // The global is a plain pointer and dm_ keeps the ownership. It is set before the
        // connection opens, so the driver finds these settings.
        dmDados = dm_.get();
        ASSERT_TRUE(driver.AbreConexao(QStringLiteral("10.1.1.1"), 1818, QStringLiteral("admin"),
                                       QStringLiteral("admin")));
    }
    void TearDown() override
    {
        // Closes first, while the settings and the folder are still in place, because closing
        // reads the debug setting to decide whether the log stays. The global pointer is cleared
        // before dm_ is destroyed with the fixture.
        driver.FechaConexao();
        dmDados = nullptr;
        Globais::PastaSistema = anterior_;
        RepCidSimulado::limpa();
        EscalaEsperas = 100;
    }

    // The simulation finds a clock by address and port, so these must match the ones given to
    // AbreConexao.
    RelogioRepCid& relogio = RepCidSimulado::relogio(QStringLiteral("10.1.1.1"), 1818);
    TfIDClass driver;
    QTemporaryDir pasta_;
    // Declared after pasta_, so it is destroyed before the temporary folder is deleted.
    std::unique_ptr<TdmDados> dm_;

private:
    QString anterior_;
};

// Follows the codes as typed to the numbers the clock gets. A bad iButton stops the send, while a
// bad proximity code becomes 0 and the employee is still sent.
TEST_F(TfIDClassTest, SendsAnEmployeeWithTheCodesAsTheComponentTakesThem)
{
    struct Caso
    {
        const char* ibutton;
        const char* proximidade;
        bool gravado;
        qint64 ibuttonEnviado;
        qint32 proximidadeEnviada;
        qint32 proximidade2Enviada;
    };
    // "00-77" loses the dash and the leading zeros and arrives as 77. The proximity code goes out
    // twice, read in two ways: "34" gives 34 both times, "12A" gives 12 and 0, and "X" gives 0 and
    // 0.
    const Caso casos[] = {
        {"ABC", "12", false, 0, 0, 0}, // iButton without digits: never reaches the clock
        {"", "12", false, 0, 0, 0},
        {"00-77", "12A", true, 77, 12, 0}, // "12A": 12 as digits, 0 as a number
        {"77", "34", true, 77, 34, 34},
        {"77", "X", true, 77, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ibutton + std::string("/") + c.proximidade);
        // Both lists are emptied, so that the checks below speak of this case alone.
        relogio.colaboradores.clear();
        relogio.chamadas.clear();
        const QString ibutton = QString::fromLatin1(c.ibutton);
        const QString proximidade = QString::fromLatin1(c.proximidade);
        // Each code is passed twice, and the clock ends up with the iButton both as a number and
        // as the text that was typed.
        EXPECT_EQ(driver.EnviaColaboradores(QStringLiteral("123.45678.90-1"), QStringLiteral("ANA"), ibutton,
                                            proximidade, QString(), ibutton, proximidade),
                  c.gravado);
        EXPECT_EQ(relogio.chamadas.contains(QStringLiteral("GravaColaborador")), c.gravado);
        if (!c.gravado)
            continue;
        ASSERT_EQ(relogio.colaboradores.size(), 1);
        const RelogioRepCid::Colaborador& g = relogio.colaboradores.at(0);
        // The PIS was sent with dots and a dash; its digits alone reach the clock.
        EXPECT_EQ(g.pis, 12345678901);
        EXPECT_EQ(g.ibutton, c.ibuttonEnviado);
        EXPECT_EQ(g.proximidade, c.proximidadeEnviada);
        EXPECT_EQ(g.proximidade2, c.proximidade2Enviada);
        EXPECT_EQ(g.ibuttonTexto, ibutton);
        // The password used while the settings have no SenhaPadraoIDClass.
        EXPECT_EQ(g.senha, QStringLiteral("926"));
    }
    dm_->ArquivoIni.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("SenhaPadraoIDClass"),
                                QStringLiteral("55"));
    EXPECT_TRUE(driver.EnviaColaboradores(QStringLiteral("12345678901"), QStringLiteral("ANA"),
                                          QStringLiteral("1"), QString(), QString(), QString(), QString()));
    // The last case left the same PIS here with password 926, so this also shows that sending a
    // PIS again replaces the record at position 0.
    EXPECT_EQ(relogio.colaboradores.at(0).senha, QStringLiteral("55"));
    // A PIS without digits raises an error instead of returning false, so callers have to catch
    // it.
    EXPECT_THROW(driver.ExcluiColaboradores(QStringLiteral("sem dígitos")), ErroSistema);
}

TEST_F(TfIDClassTest, ListsEmployeesAndReadsEmployerInfoAndTemplates)
{
    // A clock without employees is a successful read with an empty list, not a failure.
    EXPECT_TRUE(driver.RecebeColaboradores());
    EXPECT_TRUE(driver.mmDados.isEmpty());

    relogio.colaboradores = {{1234567890, QStringLiteral("ANA"), 7, 55, {}, {}, 0}};
    relogio.digitais[1234567890] = {QStringLiteral("T1"), QStringLiteral("T2")};
    EXPECT_TRUE(driver.RecebeColaboradores());
    // The PIS is filled with zeros to 12 digits, then come a running number, the name and the 55
    // of the record; its 7 is not in the line.
    EXPECT_EQ(driver.mmDados, QStringList{QStringLiteral("001234567890;1;ANA;55")});
    EXPECT_TRUE(driver.RecebeDigitais(QStringLiteral("1234567890")));
    EXPECT_EQ(driver.Digitais, (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
    EXPECT_FALSE(driver.RecebeDigitais(QStringLiteral("999")));

    // False means that the clock has no employer yet; a component failure is an exception, as the
    // end of this test shows.
    EXPECT_FALSE(driver.RecebeEmpregador());
    EXPECT_TRUE(driver.EnviaEmpregador(QStringLiteral("12345678000199"), QStringLiteral("0"),
                                       QStringLiteral("EMPRESA"), QStringLiteral("LOCAL"), 1));
    EXPECT_TRUE(driver.RecebeEmpregador());
    // The order differs from the sending call: its last argument, 1, comes back second, and its
    // second, "0", comes back last.
    EXPECT_EQ(driver.mmDados,
              (QStringList{QStringLiteral("12345678000199"), QStringLiteral("1"), QStringLiteral("EMPRESA"),
                           QStringLiteral("LOCAL"), QStringLiteral("0")}));
    EXPECT_TRUE(driver.LeInfoREP());
    EXPECT_EQ(driver.mmDados.value(0), relogio.numeroRep);

    // Names the component call that is to fail. RecebeColaboradores turns the failure into false,
    // but RecebeEmpregador lets ErroRepCid through.
    relogio.falha = QStringLiteral("ProximoColaborador");
    EXPECT_FALSE(driver.RecebeColaboradores());
    relogio.falha = QStringLiteral("LeEmpregador");
    EXPECT_THROW(driver.RecebeEmpregador(), ErroRepCid);
}

// Names with %1 or %2 would be damaged if the line were built with chained QString::arg calls,
// since a later call replaces markers brought in by an earlier one.
TEST_F(TfIDClassTest, EmployeeLinesKeepTheClockTextAsItCame)
{
    relogio.colaboradores = {{1234567890, QStringLiteral("ANA %1 X"), 7, 55, {}, {}, 0},
                             {1234567891, QStringLiteral("BIA %2%3"), 7, 66, {}, {}, 0}};
    EXPECT_TRUE(driver.RecebeColaboradores());
    EXPECT_EQ(driver.mmDados, (QStringList{QStringLiteral("001234567890;1;ANA %1 X;55"),
                                           QStringLiteral("001234567891;2;BIA %2%3;66")}));
}

TEST_F(TfIDClassTest, TheWindowSaysTheComponentIsSimulated)
{
    EXPECT_EQ(driver.findChild<QLabel*>()->text(), QStringLiteral("Comunicação id Class (simulado)"));
}

// With the simulation off, a new window must report the component as unavailable and fail each
// operation, and the simulated clock must see no call at all.
TEST_F(TfIDClassTest, WithoutTheSimulationNothingReachesTheClock)
{
    // The fixture's own connection is closed and its calls are erased, so that the empty list at
    // the end speaks of the second driver.
    driver.FechaConexao();
    relogio.chamadas.clear();
    SimulaComponentes = false;
    TfIDClass semComponente;
    const bool conectado =
        semComponente.AbreConexao(QStringLiteral("10.1.1.1"), 1818, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(semComponente.lbStatus->text(), TextoComponenteIndisponivel(ComponenteFabricante::RepCid));
    // Sending may fail by returning false or by throwing, and both count as not sent. Catching
    // here also makes sure that the flag is put back below.
    const bool enviada = [&] {
        try {
            return semComponente.EnviaDataHora(QDateTime::currentDateTime());
        } catch (const ErroSistema&) {
            return false;
        }
    }();
    SimulaComponentes = true;
    EXPECT_FALSE(conectado);
    EXPECT_FALSE(enviada);
    // The simulation is on again, yet this still fails, because the window never got a connection.
    EXPECT_FALSE(semComponente.RecebeAFD(pasta_.filePath(QStringLiteral("afd.txt"))));
    EXPECT_EQ(semComponente.findChild<QLabel*>()->text(), QStringLiteral("Comunicação id Class"));
    EXPECT_TRUE(relogio.chamadas.isEmpty());
}

// The log exists while the connection is open, and closing deletes it unless debug is on in the
// settings.
TEST_F(TfIDClassTest, TheComponentLogStaysOnlyWithDebugOn)
{
    const QString log = pasta_.filePath(QStringLiteral("log-RepCID-iDClass.txt"));
    EXPECT_TRUE(QFile::exists(log));
    driver.FechaConexao();
    EXPECT_FALSE(QFile::exists(log));

    dm_->ArquivoIni.gravarBooleano(QStringLiteral("CONFIG"), QStringLiteral("debug"), true);
    ASSERT_TRUE(
        driver.AbreConexao(QStringLiteral("10.1.1.1"), 1818, QStringLiteral("a"), QStringLiteral("b")));
    driver.FechaConexao();
    EXPECT_TRUE(QFile::exists(log));
}

TEST_F(TfIDClassTest, SavesTheAfdTextAndFailsWithoutConnection)
{
    relogio.registros = {"0000000013010220240800012345678900"};
    const QString arquivo = pasta_.filePath(QStringLiteral("afd.txt"));
    ASSERT_TRUE(driver.RecebeAFD(arquivo));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_EQ(linhas.size(), 4); // header, record, trailer, nothing after the last line end
    // The lines end in CR LF and the split is made at LF, so the CR stays on the record.
    EXPECT_EQ(linhas.at(1), QByteArray("0000000013010220240800012345678900\r"));

    // A refused connection also ends the one opened in SetUp: the driver does not fall back to it,
    // and the AFD read fails.
    relogio.recusaConexao = true;
    EXPECT_FALSE(
        driver.AbreConexao(QStringLiteral("10.1.1.1"), 1818, QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(driver.RecebeAFD(arquivo));
}

} // namespace
