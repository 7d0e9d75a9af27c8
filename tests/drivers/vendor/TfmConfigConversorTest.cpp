/*
 * Operates the converter dialog with mouse and key events over a simulated list of converters.
 * Choosing an entry in the drop-down reads that converter, the toolbar's OK writes the port back,
 * and changing the address starts a new search that the tests poll for. The checks read the
 * simulated store as well as the widgets, so a value that is shown but not written would be
 * caught. Answers to modal dialogs and expected messages are registered before the step that
 * brings them up. The last two tests go through EscolheConversor, which opens the dialog itself.
 */
#include "drivers/vendor/conversor/TfmConfigConversor.h"

#include "core/Globais.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/conversor/TfmNovoIP.h"
#include "platform/dsm/DsmSimulado.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

// The dialog over simulated converters: 10.0.0.5 on port 3000, 10.0.0.6 on port 3001
// and, when `comSenha`, 10.0.0.7 guarded by the password "segredo".
class TfmConfigConversorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old folder is kept for TearDown because PastaSistema is global. The slash is added
        // since QTemporaryDir gives its path without one.
        anterior_ = std::exchange(Globais::PastaSistema, pasta_.path() + u'/');
        DsmSimulado::gravaConversores({conversor(1, 3000), conversor(2, 3001)});
    }
    void TearDown() override { Globais::PastaSistema = anterior_; }

    static DsmSimulado::Conversor conversor(int n, int porta, const QString& senha = {})
    {
        DsmSimulado::Conversor c;
        c.mac = QStringLiteral("0.36.%1.%1.%1.%1").arg(n);
        c.ip = QStringLiteral("10.0.0.%1").arg(4 + n);
        c.dono = QStringLiteral("Loja");
        c.dispositivo = QStringLiteral("Ponto %1").arg(n);
        c.porta = c.porta2 = porta;
        c.senha = senha;
        return c;
    }
    std::unique_ptr<TfmConfigConversor> abre()
    {
        // Shown and not executed, so the test keeps control and can read result() after the dialog
        // closes. The 20 ms keep the polling tests short.
        auto janela = std::make_unique<TfmConfigConversor>(dsm, nullptr, std::chrono::milliseconds(20));
        janela->show();
        return janela;
    }
    // Down arrow `vezes` on the closed drop-down, as an operator picks an entry.
    static void escolhe(TfmConfigConversor& janela, int vezes)
    {
        // With nothing chosen the index is -1, so one press lands on the first entry and `vezes`
        // counts from 1. Reaching the second passes through the first, which is chosen on the way.
        janela.ComboBox1->setFocus();
        for (int i = 0; i < vezes; ++i)
            QTest::keyClick(janela.ComboBox1, Qt::Key_Down);
    }
    static void clica(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    static void clica(TfmConfigConversor& janela, QAction* acao)
    {
        // An action has no area of its own to click, so the click goes to its button. The action
        // must be in ToolBar1; otherwise widgetForAction gives null and the click would
        // dereference it.
        auto* barra = janela.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        clica(barra->widgetForAction(acao));
    }
    static void abaAvancado(TfmConfigConversor& janela)
    {
        QTabBar* abas = janela.PageControl1->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
        // An ASSERT inside a helper leaves only the helper; the calling test goes on after the
        // failure is recorded.
        ASSERT_EQ(janela.PageControl1->currentIndex(), 1);
    }
    static void digita(QLineEdit* edit, const QString& texto)
    {
        // Typed key by key, so validators and edit signals act as they do for an operator, which
        // setText would not reproduce in full.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, texto);
    }
    static void respondeNovoIP(std::function<void(TfmNovoIP*)> acao)
    {
        // Has to be called before the click or key that opens the dialog, because that step does
        // not return until the dialog is closed.
        aoAbrirModal<TfmNovoIP>(std::move(acao));
    }

    QTemporaryDir pasta_;
    // The windows are locals of the test bodies, so they are destroyed before this component,
    // which they work on.
    DsmSimulado dsm;

private:
    QString anterior_;
};

} // namespace

TEST_F(TfmConfigConversorTest, OKGravaAPortaDaCaixaEDevolveAGravada)
{
    struct Caso
    {
        int setas;            // the entry chosen
        bool configurada;     // "Configurar porta" as read
        const char* digitada; // nullptr: left as read
        int gravada;
    };
    // Port 3000 is read as not configured: the box stays unticked and OK keeps 3000. Port 3001
    // ticks the box, and the 3005 typed over it is what gets stored.
    for (const Caso& caso : {Caso{1, false, nullptr, 3000}, Caso{2, true, "3005", 3005}}) {
        auto janela = abre();
        ASSERT_EQ(janela->ComboBox1->count(), 2);
        EXPECT_EQ(janela->ComboBox1->currentIndex(), -1); // found, none chosen
        EXPECT_FALSE(janela->btPiscaLED->isEnabled());
        EXPECT_FALSE(janela->actOK->isEnabled());
        escolhe(*janela, caso.setas);
        EXPECT_TRUE(janela->actOK->isEnabled());
        EXPECT_EQ(janela->Edit2->text(), QStringLiteral("Ponto %1").arg(caso.setas));
        EXPECT_TRUE(janela->btMudaIP->isEnabled());
        EXPECT_EQ(janela->CheckBox2->isChecked(), caso.configurada);
        // Edit4 sits on the second tab and would report itself hidden until that tab is open,
        // whatever the box says.
        abaAvancado(*janela);
        EXPECT_EQ(janela->Edit4->isVisible(), caso.configurada);
        if (caso.digitada)
            digita(janela->Edit4, QString::fromLatin1(caso.digitada));
        clica(*janela, janela->actOK);

        EXPECT_EQ(janela->result(), QDialog::Accepted) << caso.setas;
        // Read from the simulated store, with the 1-based arrow count turned into an index. Both
        // port fields must receive the same value.
        const DsmSimulado::Conversor gravado = DsmSimulado::conversores().at(caso.setas - 1);
        EXPECT_EQ(gravado.porta, caso.gravada);
        EXPECT_EQ(gravado.porta2, caso.gravada);
        EXPECT_EQ(janela->escolhido().ip, QStringLiteral("10.0.0.%1").arg(4 + caso.setas));
        EXPECT_EQ(janela->escolhido().porta, caso.gravada);
    }
}

TEST_F(TfmConfigConversorTest, SenhaErradaAvisaENaoLePorta)
{
    // Replaces the two converters from SetUp, so the guarded one is the first entry and one arrow
    // press reaches it.
    DsmSimulado::gravaConversores({conversor(3, 3001, QStringLiteral("segredo"))});
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Senha inválida!"));
    auto janela = abre();
    bool modoSenha = false;
    respondeNovoIP([&](TfmNovoIP* dialogo) {
        // The same dialog class serves for the address and for the password. Its look is captured
        // here, while it is open, and checked once the choice has returned.
        modoSenha = dialogo->windowTitle() == QStringLiteral("Senha do conversor") &&
                    dialogo->Label1->text() == QStringLiteral("Senha:") &&
                    !dialogo->JvIPAddress1->isVisible() && dialogo->Edit1->isVisible() &&
                    dialogo->Edit1->echoMode() == QLineEdit::Password;
        QTest::keyClicks(dialogo->Edit1, QStringLiteral("errada"));
        clica(dialogo->findChild<QPushButton*>(QStringLiteral("btOK")));
    });
    escolhe(*janela, 1);
    EXPECT_TRUE(modoSenha);
    EXPECT_EQ(mensagens.pendentes(), 0);
    // The converter does have a port, 3001; it stays unread because the password was refused.
    EXPECT_TRUE(janela->Porta().isEmpty());
    EXPECT_EQ(janela->Edit3->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(janela->CheckBox1->isChecked()); // a password in the box
    // The password typed must not be repeated in a message shown to the operator.
    for (const QString& texto : mensagens.textos())
        EXPECT_FALSE(texto.contains(QStringLiteral("errada")));
}

TEST_F(TfmConfigConversorTest, MudarIPCanceladoProcuraDeNovoAposAEspera)
{
    MensagensRoteirizadas mensagens;
    auto janela = abre();
    escolhe(*janela, 1);
    // The third converter is added after the first search, so a count of 3 below can come only
    // from a new one.
    DsmSimulado::gravaConversores(
        {conversor(1, 3000), conversor(2, 3001), conversor(3, 3000)}); // one more answers now
    QString campo;
    respondeNovoIP([&](TfmNovoIP* dialogo) {
        campo = dialogo->windowTitle() + u'|' + dialogo->JvIPAddress1->text();
        clica(dialogo->findChild<QPushButton*>(QStringLiteral("btCancelar")));
    });
    clica(janela->btMudaIP);
    EXPECT_EQ(campo, QStringLiteral("Novo IP|0.0.0.0"));
    EXPECT_EQ(janela->ComboBox1->count(), 0); // emptied at once
    QTRY_COMPARE(janela->ComboBox1->count(), 3);
    EXPECT_EQ(DsmSimulado::conversores().at(0).ip, QStringLiteral("10.0.0.5"));

    // Without a converter chosen: the message, then the same new search.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Selecione um conversor"));
    // The new search leaves no entry chosen, which is what brings up this message.
    clica(janela->btMudaIP);
    EXPECT_EQ(janela->ComboBox1->count(), 0);
    QTRY_COMPARE(janela->ComboBox1->count(), 3);
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(TfmConfigConversorTest, MudarIPConfirmadoMudaOEnderecoEncontrado)
{
    auto janela = abre();
    escolhe(*janela, 2);
    respondeNovoIP([&](TfmNovoIP* dialogo) {
        digita(dialogo->JvIPAddress1, QStringLiteral("10.0.0.60"));
        clica(dialogo->findChild<QPushButton*>(QStringLiteral("btOK")));
    });
    clica(janela->btMudaIP);
    // The click empties the list at once, so these two entries come from the new search; the old
    // ones would have met the count as well.
    QTRY_COMPARE(janela->ComboBox1->count(), 2);
    EXPECT_EQ(janela->ComboBox1->itemText(1), QStringLiteral("10.0.0.60 - Loja/Ponto 2"));
}

TEST_F(TfmConfigConversorTest, GravacaoRecusadaAvisaEDeixaAJanelaAberta)
{
    // Makes the write fail by the name of the call; reading, the connection test and the LED go on
    // working.
    DsmSimulado::defineFalhas({QStringLiteral("GravaConfiguracao")});
    MensagensRoteirizadas mensagens;
    auto janela = abre();
    EXPECT_FALSE(janela->actOK->isEnabled()); // until a converter is chosen
    escolhe(*janela, 1);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Status: Ok"));
    clica(janela->btConexao);
    clica(janela->btPiscaLED);
    EXPECT_EQ(DsmSimulado::conversores().at(0).piscadas, 1);

    mensagens.espera(Tipo::Informacao, QStringLiteral("O conversor não aceitou a configuração!"));
    clica(*janela, janela->actOK);
    EXPECT_EQ(mensagens.pendentes(), 0);
    // A refused write must leave the operator able to try again: window open, both actions enabled
    // and the component still open.
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->actOK->isEnabled());
    EXPECT_TRUE(janela->actCancelar->isEnabled());
    EXPECT_TRUE(dsm.aberto());

    mensagens.espera(Tipo::Informacao, QStringLiteral("Informe uma porta de 1 a 65535!"));
    // The simulated failure is lifted first, so it is the port check that stops this OK and not
    // the converter.
    DsmSimulado::defineFalhas({});
    abaAvancado(*janela);
    // A check box reacts only over its indicator and label, and the centre of a wide one may fall
    // outside them, so the click goes near the left edge.
    QTest::mouseClick(janela->CheckBox2, Qt::LeftButton, {}, QPoint(8, janela->CheckBox2->height() / 2));
    digita(janela->Edit4, QStringLiteral("70000"));
    clica(*janela, janela->actOK);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(DsmSimulado::conversores().at(0).porta, 3000);

    QTest::keyClick(janela.get(), Qt::Key_Escape);
    EXPECT_EQ(janela->result(), QDialog::Rejected);
    janela.reset();
    EXPECT_FALSE(dsm.aberto()); // closed with the window
}

TEST_F(TfmConfigConversorTest, WithoutTheComponentNothingIsSearchedOrShown)
{
    SimulaComponentes = false;
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, TextoComponenteIndisponivel(ComponenteFabricante::Dsm));
    // No modal answer is registered: the call has to return by itself after the message, without
    // opening the dialog.
    const std::optional<ConversorEscolhido> escolhido = EscolheConversor(nullptr);
    SimulaComponentes = true;
    EXPECT_FALSE(escolhido);
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(TfmConfigConversorTest, TheSimulatedComponentSaysSoInTheTitle)
{
    std::optional<QString> titulo;
    aoAbrirModal<TfmConfigConversor>([&titulo](TfmConfigConversor* janela) {
        titulo = janela->windowTitle();
        janela->reject();
    });
    EXPECT_FALSE(EscolheConversor(nullptr));
    // An empty value would mean that the dialog never opened; checking it first also guards the
    // dereference below.
    ASSERT_TRUE(titulo);
    EXPECT_TRUE(titulo->endsWith(QStringLiteral(" (simulado)"))) << titulo->toStdString();
}
