/*
 * Checks the window that runs the REP operations and shows their progress, with the same fake
 * clock as the operation tests. A test first starts an operation, then mostra runs the window
 * modally, and its event loop lets the exchange go on until the window closes itself. After that
 * the result is read from Globais::RetornoREP and the last state from the labels.
 */
#include "drivers/vendor/serialrep/TfREP.h"
#include "tests/drivers/vendor/serialrep/LinhaREPTeste.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

class TfREPTest : public ::testing::Test, public LinhaREPTeste
{
protected:
    void SetUp() override { preparaDados(QStringLiteral("ConexaoBD_tfrep")); }

    // Shows the window modally until it closes itself; a window left open fails.
    static void mostra(TfREP& janela)
    {
        bool fechadaPeloTeste = false;
        // exec would block for good if the window failed to close, so after 20 s this timer closes
        // it and sets the flag that makes the test fail.
        QTimer::singleShot(20000, &janela, [&] {
            fechadaPeloTeste = true;
            janela.reject();
        });
        janela.exec();
        EXPECT_FALSE(fechadaPeloTeste);
        EXPECT_FALSE(janela.isVisible());
    }
};

TEST_F(TfREPTest, PainelSemBordaQueMostraOPassoEFechaNoFim)
{
    TfREP janela(*dm);
    EXPECT_TRUE(janela.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(janela.Label16->text(), QStringLiteral("Comunicação com REP - V1.0"));
    janela.LeStatus(Porta);
    // The title and the step name are set within the call, before the window is shown.
    EXPECT_EQ(janela.Label16->text(), QStringLiteral("Comunicação com REP - V1.0  -  COM7"));
    EXPECT_EQ(janela.lbComando->text(), QStringLiteral("Status"));
    mostra(janela);
    EXPECT_EQ(Globais::RetornoREP.left(2), QStringLiteral("0;"));
    EXPECT_EQ(janela.lbStatus->text(), QStringLiteral("Fim da comunicação"));
    EXPECT_FALSE(janela.ProgressBar1->isVisible());

    // A second operation on the same window.
    janela.EnviaDataHora(Porta, QStringLiteral("14"), QStringLiteral("01"), QStringLiteral("2025"),
                         QStringLiteral("15"), QStringLiteral("30"), QStringLiteral("00"));
    EXPECT_EQ(janela.lbComando->text(), QStringLiteral("Envio de data/hora"));
    mostra(janela);
    EXPECT_EQ(Globais::RetornoREP, QStringLiteral("0;Data/Hora acertadas"));
}

TEST_F(TfREPTest, RelogioMudoFechaAJanelaComResultadoVazio)
{
    relogio.falha(RelogioSerialFake::Falha::Silencio, RelogioSerialFake::Sempre);
    TfREP janela(*dm);
    janela.LeStatus(Porta);
    mostra(janela);
    EXPECT_EQ(Globais::RetornoREP, QString());
    EXPECT_EQ(janela.lbStatus->text(), QStringLiteral("Fim da comunicação - Sem resposta do terminal"));
    // The count is that of a single exchange, so the window does not start the operation again
    // after the failure.
    EXPECT_EQ(relogio.recebidos(), QByteArray(TrocaREP::Expiracoes, '#'));
}

TEST_F(TfREPTest, PortaQueNaoAbreFechaAJanela)
{
    dm->ArquivoIni.gravarTexto(QStringLiteral("PORTAS"), QStringLiteral("COM12"),
                               pasta.filePath(QStringLiteral("ttyNada")));
    TfREP janela(*dm);
    janela.LeStatus(12);
    // A close asked for before exec would not end it, so the window has to close once exec runs,
    // however early the port fails.
    mostra(janela);
    EXPECT_TRUE(Globais::RetornoREP.startsWith(
        QStringLiteral("1;Não foi possível abrir a porta de comunicação. Mensagem: ")));
}

} // namespace
