#include "drivers/vendor/controlid671/TfID671.h"
#include "operations/relogios/EntradasREP.h"
#include "tests/app/AssistenteNovoRelTeste.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"
#include "tests/support/Modal.h"
#include "tests/support/PortasSeriaisFixas.h"
#include "tests/support/TelaComGerenciador.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace AssistenteNovoRelTeste;

namespace {

const QString CasoNaTela =
    QStringLiteral("CertificadoNaTelaTest.StatusDoControlIDPerguntaSobreOPainelEOSimRecebeOClique");

// The new-clock wizard on the screen TelaComGerenciador starts, with the status panels'
// pauses off; skipped anywhere else.
class CertificadoNaTelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        if (!TelaComGerenciador::NaTela())
            GTEST_SKIP() << "roda na tela que CertificadoNaTela.SimAlcancadoPeloMouse inicia";
        JanelaPrincipalTeste::SetUp();
        espera_ = std::exchange(TfID671::EsperaStatusMs(), 0);
    }
    void TearDown() override
    {
        if (!TelaComGerenciador::NaTela())
            return;
        TfID671::EsperaStatusMs() = espera_;
        JanelaPrincipalTeste::TearDown();
    }

    PortasSeriaisFixas portas{QStringList{QStringLiteral("/dev/ttyS2")}};

private:
    int espera_ = 0;
};

} // namespace

// A real screen, where the window manager stacks the windows: the question about a
// Control iD clock's certificate, asked by "Status" of the new-clock wizard while the
// driver's panel waits, is where the operator sees it.
TEST(CertificadoNaTela, SimAlcancadoPeloMouse)
{
    TelaComGerenciador tela;
    if (!tela.pronta())
        GTEST_SKIP() << tela.motivo().toStdString()
                     << ": a pergunta do certificado não foi verificada sob um gerenciador de janelas";
    QString saida;
    EXPECT_TRUE(tela.executa(CasoNaTela, saida)) << saida.toStdString();
}

// A click of the mouse at "Sim" reaches "Sim" (nothing covers it), the panel with its
// "Cancelar" stays out of the way while the question waits, and the login goes on.
TEST_F(CertificadoNaTelaTest, StatusDoControlIDPerguntaSobreOPainelEOSimRecebeOClique)
{
    RelogioControlidFake relogio;
    relogio.senha = QStringLiteral("velka");
    TfmNovoRel j(*dm, portas);
    j.AbreREP = [this](int porta, QWidget* pai) { return EntradasREP::AbreREP(*dm, porta, pai); };
    j.setWindowModality(Qt::ApplicationModal); // as the main window runs it
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    escolheModelo(j, QStringLiteral("ID Class 671"));
    digita(j.JvIPAddress1, QStringLiteral("127.0.0.1"));
    digita(j.Edit1, QString::number(relogio.porta()));
    clica(j.btAvancar);
    digita(j.Edit2, QStringLiteral("CONTROL"));

    bool perguntou = false;
    aoAbrirModal<QMessageBox>([&](QMessageBox* caixa) {
        perguntou = true;
        // A click that misses "Sim" leaves the question open: "Não" ends it then, and the
        // failure told next.
        QTimer::singleShot(5000, caixa, [caixa] {
            ADD_FAILURE() << "o clique em \"Sim\" não chegou à caixa";
            aoAbrirModal<QMessageBox>([](QMessageBox* falha) { falha->button(QMessageBox::Ok)->click(); });
            caixa->button(QMessageBox::No)->click();
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(caixa));
        QTest::qWait(500); // the window manager stacks the windows
        QAbstractButton* sim = caixa->button(QMessageBox::Yes);
        ASSERT_NE(sim, nullptr);
        EXPECT_EQ(sim->text(), QStringLiteral("&Sim"));
        const QPoint ponto = sim->mapToGlobal(sim->rect().center());
        const QWidget* sobOMouse = QApplication::widgetAt(ponto);
        EXPECT_EQ(sobOMouse, sim) << "sob o mouse: "
                                  << (sobOMouse ? sobOMouse->window()->objectName().toStdString() : "nada");
        for (const QWidget* janela : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<const TfID671*>(janela) && janela->isVisible())
                << "o painel do relógio aparece durante a pergunta";
        ASSERT_TRUE(TelaComGerenciador::Clica(ponto));
    });
    clica(j.SpeedButton1);
    EXPECT_TRUE(perguntou);
    EXPECT_EQ(j.edNumREPip->text(), relogio.numeroSerie);
}
