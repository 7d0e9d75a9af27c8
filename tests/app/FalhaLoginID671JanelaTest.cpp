/*
 * Cancels a login that hangs, through the windows an operator would use, and checks the message
 * and the state left behind. A local fake clock takes the login request and holds it without an
 * answer. The click that starts the login returns once it is over, so a timer started earlier has
 * to press the cancel button from inside that wait. The scripted boxes must be set up before that
 * click as well.
 */
#include "drivers/vendor/controlid671/TfID671.h"
#include "operations/coleta/ColetaID671.h"
#include "platform/controlid671/EnviaPost.h"
#include "tests/app/AssistenteNovoRelTeste.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/PortasSeriaisFixas.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace AssistenteNovoRelTeste;
using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

class FalhaLoginID671JanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // EsperaStatusMs gives a reference to shared state, so the old value is kept for TearDown;
        // otherwise later tests would run with a wait of zero.
        espera_ = std::exchange(TfID671::EsperaStatusMs(), 0);
    }
    void TearDown() override
    {
        TfID671::EsperaStatusMs() = espera_;
        JanelaPrincipalTeste::TearDown();
    }

    PortasSeriaisFixas portas{QStringList{QStringLiteral("/dev/ttyS2")}};

private:
    int espera_ = 0;
};

// Gives null until the panel is on screen; a timer tick that comes too early then does nothing.
TfID671* PainelMostrado()
{
    for (QWidget* janela : QApplication::topLevelWidgets()) {
        if (auto* painel = qobject_cast<TfID671*>(janela); painel && painel->isVisible())
            return painel;
    }
    return nullptr;
}

} // namespace

// "Cancelar" on the panel while a Control iD clock keeps silent at the login: the operator
// is told that the login failed because he cancelled it, not the failure twice.
TEST_F(FalhaLoginID671JanelaTest, CancelarDuranteOLoginDizQueFoiCanceladoPeloOperador)
{
    RelogioControlidFake relogio;
    relogio.roteiro.insert(QStringLiteral("login.fcgi"), {{}, 200, true}); // never answers
    TfmNovoRel j(*dm, portas);
    j.show();
    escolheModelo(j, QStringLiteral("ID Class 671"));
    digita(j.JvIPAddress1, QStringLiteral("127.0.0.1"));
    digita(j.Edit1, QString::number(relogio.porta()));
    clica(j.btAvancar);

    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Pergunta,
                     TextoConfirmaCertificado(EnviaPost::ImpressaoLegivel(relogio.impressao())),
                     Resposta::Sim);
    mensagens.espera(Tipo::Erro,
                     QStringLiteral("Falha ao realizar login. \nOperação cancelada pelo operador."));
    QTimer clique; // once the clock holds the login
    QObject::connect(&clique, &QTimer::timeout, [&] {
        TfID671* painel = PainelMostrado();
        if (painel && !relogio.requisicoes().isEmpty() && painel->btCancelar->isEnabled())
            clica(painel->btCancelar);
    });
    clique.start(10);
    clica(j.SpeedButton1);
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_TRUE(j.edNumREPip->text().isEmpty());
    // One request: the cancelled login isn't tried again.
    EXPECT_EQ(relogio.requisicoes().size(), 1);
}
