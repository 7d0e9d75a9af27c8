/*
 * Tests the status window that runs the clock operations and shows the step in progress, against a
 * fake clock on the network. One test follows the label from step to step; the other presses the
 * cancel button while a login hangs. Both set the static status delay to zero and put it back at
 * the end, because it is shared by every window in the process.
 */
#include "drivers/vendor/controlid671/TfID671.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <utility>

TEST(TfID671, PainelDeStatusSemBordaSempreNaFrenteQueMostraCadaPasso)
{
    // EsperaStatusMs returns a reference, so exchange sets the delay to zero and hands back the
    // old value in one step.
    const int espera = std::exchange(TfID671::EsperaStatusMs(), 0);
    RelogioControlidFake relogio;
    {
        // The inner block destroys the window before the delay is restored and before the fake
        // clock goes away.
        TfID671 janela;
        EXPECT_TRUE(janela.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(janela.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                  QStringLiteral("Control ID 671"));
        EXPECT_TRUE(janela.lbStatus->text().isEmpty());
        janela.show();
        // Memo1 stays hidden even though its window is shown.
        EXPECT_FALSE(janela.Memo1->isVisible());

        janela.DefineCertificado(relogio.impressao());
        janela.Resposta =
            janela.AbreConexao(relogio.endereco(), QStringLiteral("admin"), QStringLiteral("admin"));
        EXPECT_TRUE(janela.Resposta.Sucesso);
        EXPECT_EQ(janela.Sessao, janela.Resposta.Mensagem);
        EXPECT_EQ(janela.lbStatus->text(), QStringLiteral("Login feito com sucesso!"));
        janela.Resposta = janela.RecebeAFD(QString(), janela.Sessao);
        EXPECT_TRUE(janela.Resposta.Sucesso);
        // The label keeps the text of the step after it ends; a successful read puts no message of
        // its own there.
        EXPECT_EQ(janela.lbStatus->text(), QStringLiteral("Coletando AFD..."));
        janela.Resposta = janela.RecebeDataHora();
        EXPECT_EQ(janela.lbStatus->text(), QStringLiteral("Lendo data/hora..."));
    }
    TfID671::EsperaStatusMs() = espera;
}

// Cancelling has to end the request that is waiting and also make the operations after it fail.
TEST(TfID671, CancelarDoPainelTerminaARequisicaoQueEsperaEAsSeguintes)
{
    const int espera = std::exchange(TfID671::EsperaStatusMs(), 0);
    RelogioControlidFake relogio;
    relogio.roteiro.insert(QStringLiteral("login.fcgi"), {{}, 200, true}); // never answers
    {
        TfID671 janela;
        janela.show();
        // The simulated click needs a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
        ASSERT_TRUE(janela.btCancelar->isVisible());
        janela.DefineCertificado(relogio.impressao());
        QTimer clique; // once the clock holds the request
        // The login below blocks its caller but keeps handling events, so this timer fires inside
        // that call. It waits until the clock has the request, and the enabled check stops a
        // second click.
        QObject::connect(&clique, &QTimer::timeout, [&] {
            if (!relogio.requisicoes().isEmpty() && janela.btCancelar->isEnabled())
                QTest::mouseClick(janela.btCancelar, Qt::LeftButton);
        });
        clique.start(10);
        QElapsedTimer decorrido;
        decorrido.start();
        janela.Resposta = janela.AbreConexao(relogio.endereco(), QStringLiteral("admin"), QStringLiteral("admin"));
        // In milliseconds. The clock never answers, so the return depends on the click.
        EXPECT_LT(decorrido.elapsed(), 10000);
        EXPECT_FALSE(janela.Resposta.Sucesso);
        EXPECT_FALSE(janela.btCancelar->isEnabled());
        // The operation the caller tries next fails at once, sending nothing.
        janela.Resposta = janela.RecebeDataHora();
        EXPECT_FALSE(janela.Resposta.Sucesso);
        // Compares the end alone, since other text may come before the reason.
        EXPECT_TRUE(janela.Resposta.Mensagem.endsWith(EnviaPost::CanceladaPeloOperador()))
            << janela.Resposta.Mensagem.toStdString();
        // The one request is the login; the read sent nothing.
        EXPECT_EQ(relogio.requisicoes().size(), 1);
    }
    TfID671::EsperaStatusMs() = espera;
}
