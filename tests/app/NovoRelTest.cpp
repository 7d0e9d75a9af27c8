/*
 * Drives the new-clock wizard through its own widgets with GoogleTest, checking the pages it
 * takes, the messages it shows and the rows its choices produce in tbcoletor. A test builds the
 * wizard over a fixed list of serial ports, or opens it from the main window, then picks a model,
 * fills the pages and clicks on to the end. An accepted wizard only hands over dados(); when it
 * was built directly, the test itself passes them to CadastroRelogios::NovoRelogio and reads the
 * row back. "Status" is answered by simulated or fake clocks, and expected message boxes are
 * queued before the click that raises them.
 */
#include "core/Globais.h"
#include "core/relogios/CadastroRelogios.h"
#include "core/settings/ChavesIni.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "operations/coleta/ColetaID671.h"
#include "operations/relogios/EntradasREP.h"
#include "platform/controlid671/EnviaPost.h"
#include "platform/innerrepplus/InnerRepPlusSimulado.h"
#include "platform/repcid/RepCidSimulado.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "drivers/vendor/serialrep/TrocaREP.h"
#include "tests/app/AssistenteNovoRelTeste.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"
#include "tests/fakes/serialrep/RelogioSerialFake.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"
#include "tests/support/PortasSeriaisFixas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace AssistenteNovoRelTeste;
using Mensagens::Resposta;
using Mensagens::Tipo;
using NovoRel::Pagina;

namespace {

// Restores the process-wide settings it touches, so that one test does not change the timing or
// the simulated components seen by the next. The wizards themselves are locals of the tests and
// end before the fixture does, which the callback set in assistente() relies on because it
// captures this.
class NovoRelTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // Simulated clocks are reached through static calls by address and port, and tests alter
        // them in place, for example with resultadoConexao = 3. Clearing comes before any test
        // body takes a reference to one.
        InnerRepPlusSimulado::limpa();
        RepCidSimulado::limpa();
        // EsperaStatusMs() yields a reference to a shared value: exchange sets it to 0, so the
        // tests do not sit through the wait, and keeps the previous value for TearDown.
        esperaID671_ = std::exchange(TfID671::EsperaStatusMs(), 0);
    }
    void TearDown() override
    {
        TfID671::EsperaStatusMs() = esperaID671_;
        // GoogleTest runs TearDown even after a failed ASSERT, so the flag comes back on although
        // a test that turned it off ended early.
        SimulaComponentes = true;
        JanelaPrincipalTeste::TearDown();
    }
    // The wizard on a computer whose serial devices are these, shown.
    std::unique_ptr<TfmNovoRel> assistente(const QStringList& dispositivos = {QStringLiteral("/dev/ttyS2")})
    {
        // Kept in a member because the wizard is built from this object and goes on being used
        // after the function returns.
        portas_ = std::make_unique<PortasSeriaisFixas>(dispositivos);
        auto j = std::make_unique<TfmNovoRel>(*dm, *portas_);
        // Opening a serial REP goes through this callback. It reads the fixture's members when
        // called, not when set, so the wizard must not outlive the fixture.
        j->AbreREP = [this](int porta, QWidget* pai) { return EntradasREP::AbreREP(*dm, porta, pai); };
        j->show();
        return j;
    }
    // Fills the TCP/IP page and goes on.
    static void endereco(TfmNovoRel& j, const QString& ip, const QString& porta)
    {
        // The wizard must already be on the TCP/IP page: the last click advances from whatever
        // page is current, and nothing here checks which one that is.
        digita(j.JvIPAddress1, ip);
        digita(j.Edit1, porta);
        clica(j.btAvancar);
    }
    int coletores() const { return valor(QStringLiteral("select count(*) from tbcoletor")).toInt(); }
    // The "(simulado)" shown on the page of the name, if any.
    static const QLabel* marcaSimulado(const TfmNovoRel& j)
    {
        // Only the name page is searched, at any depth. Because isVisible() also needs the page to
        // be current and the window shown, the result is null while the wizard is on another page.
        for (const QLabel* rotulo : j.Paginas->widget(int(Pagina::NomeEquip))->findChildren<QLabel*>())
            if (rotulo->isVisible() && rotulo->text() == QStringLiteral("(simulado)"))
                return rotulo;
        return nullptr;
    }

private:
    std::unique_ptr<PortasSeriaisFixas> portas_;
    int esperaID671_ = 0;
};

} // namespace

// Each model button: the page that follows it, what it proposes and shows, and the row
// the choices make.
TEST_F(NovoRelTest, CadaModeloLevaASuaPaginaComSeusPadroesEGravaSuaLinha)
{
    // Written before any wizard is built, as this is where the login expected in the "ID Class
    // 671" row comes from.
    gravar(dm->ArquivoIni, Chaves::LoginPadraoCI671, QStringLiteral("suporte"));
    const struct
    {
        // Captions carry accents and are read as UTF-8; the remaining strings of the table are
        // plain ASCII, so Latin-1 is enough for them.
        const char* legenda;
        // A pointer to member, because the table is built once while every row gets its own
        // wizard; it is applied to that wizard later. Null means that the model page does not lead
        // to the link page.
        QRadioButton* TfmNovoRel::*ligacao; // chosen on the link page (7X only)
        Pagina pagina;                       // after the model page
        const char* porta;                   // the port box then
        const char* login;
        const char* senha;
        bool numeroREP, loginSenha, ipDinamico, conversor, url;
        const char* tipoequipamento;
        // Follows the link chosen: "T" for rbTcp, "U" for rbUSB and "4" for rbSerial485. Models
        // without a link page have a fixed value, which is "2" for REPip and "T" for the others.
        const char* tipocomunicacao;
        const char* com;
        const char* catraca;
    } casos[] = {
        {"Relógio 7x", &TfmNovoRel::rbTcp, Pagina::TipoCom, "3000", "", "", false, false, true, true, true, "7X", "T", "3", "N"},
        {"Relógio 7x", &TfmNovoRel::rbUSB, Pagina::TipoCom, "3000", "", "", false, false, true, true, true, "7X", "U", "3", "N"},
        {"Catraca 7x", &TfmNovoRel::rbSerial485, Pagina::TipoCom, "3000", "", "", false, false, true, true, true, "7X", "4", "3", "S"},
        {"Primme", nullptr, Pagina::Tcp, "3000", "", "", false, false, false, false, true, "PRISMA", "T", "3", "N"},
        {"Primme 671", nullptr, Pagina::Tcp, "3000", "", "", false, false, false, false, true, "REPSUP671", "T", "3", "N"},
        {"Superfácil", nullptr, Pagina::Tcp, "3000", "", "", false, false, false, false, true, "REPSUP", "T", "3", "N"},
        {"Hexa", nullptr, Pagina::Tcp, "3000", "", "", false, true, false, false, true, "HEXA", "T", "3", "N"},
        {"Morvenza", nullptr, Pagina::Tcp, "3000", "", "", false, true, false, false, true, "COMPAC", "T", "3", "N"},
        {"Prisma SF Adv", nullptr, Pagina::Tcp, "3000", "", "", false, true, false, false, true, "SFADV", "T", "3", "N"},
        {"REPip", nullptr, Pagina::Serial, "3000", "", "", true, false, false, false, true, "REPIP", "2", "3", "N"},
        {"MD REP", nullptr, Pagina::Tcp, "3000", "", "", false, false, false, false, false, "MDREP", "T", "3", "N"},
        {"ID Class iDX", nullptr, Pagina::Tcp, "443", "", "", true, true, true, false, true, "CLASS", "T", "3", "N"},
        {"Top Data", nullptr, Pagina::Tcp, "51000", "", "VORMESTIPLUQ", true, true, false, false, true, "TOPD", "T", "3", "N"},
        {"ID Class 671", nullptr, Pagina::Tcp, "443", "suporte", "velka", true, true, false, false, true, "CI671", "T", "3", "N"},
    };
    {
        // Boxes take no more than their columns hold.
        auto j = assistente();
        EXPECT_EQ(j->Edit2->maxLength(), 50);
        // Five characters are enough for 65535 but also let 70000 in, so the length alone does not
        // keep the port in range; the page has to refuse it.
        EXPECT_EQ(j->Edit1->maxLength(), 5);
        // Fifteen characters are the longest dotted IPv4 address, as in 255.255.255.255.
        EXPECT_EQ(j->JvIPAddress1->maxLength(), 15);
        EXPECT_EQ(j->edNumREPip->maxLength(), 20);
        EXPECT_EQ(j->edSenha->maxLength(), 20);
        EXPECT_EQ(j->edURL->maxLength(), 200);
    }
    // Makes the address, name and REP number differ from row to row. The rows written stay in the
    // table during the loop, and a repeated IP and port or REP number would be refused. The trace
    // shows the count before the increment, so trace 0 belongs to "RELOGIO 1" at 10.1.1.1.
    int n = 0;
    for (const auto& caso : casos) {
        const QString legenda = QString::fromUtf8(caso.legenda);
        SCOPED_TRACE(legenda.toStdString() + " " + std::to_string(n));
        ++n;
        auto j = assistente();
        j->BuscaConversor = [](QWidget*) { return std::optional<ConversorEscolhido>(); };
        escolheModelo(*j, legenda);
        // Fatal, since the clicks that follow make sense only from the expected page; a failure
        // here also leaves the remaining rows untried.
        ASSERT_EQ(j->pagina(), caso.pagina);
        EXPECT_EQ(j->Edit1->text(), QLatin1String(caso.porta));
        EXPECT_EQ(j->edLogin->text(), QLatin1String(caso.login));
        EXPECT_EQ(j->edSenha->text(), QLatin1String(caso.senha));
        EXPECT_EQ(j->edSenha->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(j->edSenha->styleSheet().contains(QStringLiteral("lineedit-password-character: 42")));
        // These boxes sit on pages that are not current yet, where isVisible() would be false for
        // all of them. isHidden() reports only whether the widget itself was hidden, which is what
        // the choice of model decides.
        EXPECT_EQ(!j->edNumREPip->isHidden(), caso.numeroREP);
        EXPECT_EQ(!j->SpeedButton1->isHidden(), caso.numeroREP);
        EXPECT_EQ(!j->edLogin->isHidden(), caso.loginSenha);
        EXPECT_EQ(!j->ckIPDinamico->isHidden(), caso.ipDinamico);
        EXPECT_EQ(!j->SpeedButton6->isHidden(), caso.conversor);
        EXPECT_EQ(!j->edURL->isHidden(), caso.url);
        EXPECT_EQ(j->rbSerial232->isEnabled(), legenda == QLatin1String("REPip"));
        // "MD REP" has this button disabled and still goes to the TCP/IP page and stores "T", so
        // the button's state does not tell which link a model uses.
        EXPECT_EQ(j->rbTcp->isEnabled(), legenda != QLatin1String("REPip") && legenda != QLatin1String("MD REP"));
        EXPECT_EQ(!j->cbNumRel->isHidden(), legenda != QLatin1String("REPip"));
        // Top Data uses the ordinary login and password boxes for its CPF and key, which is why
        // its values end up in loginhexa and senhahexa.
        EXPECT_EQ(j->lbLogin->text(), legenda == QLatin1String("Top Data") ? "CPF:" : "Login");
        EXPECT_EQ(j->lbSenha->text(), legenda == QLatin1String("Top Data") ? "Chave:" : "Senha");

        if (caso.ligacao) {
            clica(j.get()->*caso.ligacao);
            clica(j->btAvancar);
        }
        // The path depends on the link: TCP/IP needs an address, the serial page of REPip is
        // passed with what it proposes, and a link that leads straight to the name page needs no
        // further click. An extra click there would try to finish with no name.
        if (j->pagina() == Pagina::Tcp)
            endereco(*j, QStringLiteral("10.1.%1.1").arg(n), QString::fromLatin1(caso.porta));
        else if (j->pagina() != Pagina::NomeEquip)
            clica(j->btAvancar);
        ASSERT_EQ(j->pagina(), Pagina::NomeEquip);
        EXPECT_EQ(j->btAvancar->text(), QStringLiteral("Concluir"));
        digita(j->Edit2, QStringLiteral("RELOGIO %1").arg(n));
        // The counter is padded to four digits after a fixed prefix of thirteen, which gives
        // seventeen digits: REPip is the tenth row and gets 00004000000000010. That fits the box,
        // which takes twenty.
        if (caso.numeroREP)
            digita(j->edNumREPip, QStringLiteral("0000400000000%1").arg(n, 4, 10, QChar(u'0')));
        // Only Top Data refuses to finish without a valid CPF. An empty value here leaves the
        // proposed login alone and makes the check of loginhexa fall back to the table.
        const QString cpf = legenda == QLatin1String("Top Data") ? QStringLiteral("52998224725") : QString();
        if (!cpf.isEmpty())
            digita(j->edLogin, cpf);
        // On the name page the same button finishes the wizard; the result is checked before
        // dados() is used.
        clica(j->btAvancar);
        ASSERT_EQ(j->result(), QDialog::Accepted);

        const int id = CadastroRelogios::NovoRelogio(*dm, j->dados());
        // The column name is put into the text because SQL cannot bind an identifier as a
        // parameter. Trimming keeps padding around a stored value from upsetting the comparison.
        const auto coluna = [&](const char* nome) {
            return valor(QStringLiteral("select %1 from tbcoletor where idcoletor = %2")
                             .arg(QLatin1String(nome))
                             .arg(id))
                .trimmed();
        };
        EXPECT_EQ(coluna("descricao"), QStringLiteral("RELOGIO %1").arg(n));
        EXPECT_EQ(coluna("tipoequipamento"), QLatin1String(caso.tipoequipamento));
        EXPECT_EQ(coluna("tipocomunicacao"), QLatin1String(caso.tipocomunicacao));
        EXPECT_EQ(coluna("com"), QLatin1String(caso.com));
        EXPECT_EQ(coluna("catraca"), QLatin1String(caso.catraca));
        EXPECT_EQ(coluna("modocom"), "1");
        EXPECT_EQ(coluna("recebeuconfig"), "N");
        // The code must be filled exactly when the model shows the REP number box, so a number
        // leaking into another model fails as well as a missing one.
        EXPECT_EQ(coluna("codigocoletor").isEmpty(), !caso.numeroREP);
        EXPECT_EQ(coluna("loginhexa"), cpf.isEmpty() ? QLatin1String(caso.login) : cpf);
        EXPECT_EQ(coluna("senhahexa"), QLatin1String(caso.senha));
        if (caso.pagina == Pagina::Tcp) {
            EXPECT_EQ(coluna("portaip"), QLatin1String(caso.porta));
        }
    }
}

// A refused page keeps the wizard where it was, with the operator sent to the box at
// fault, and nothing is written.
TEST_F(NovoRelTest, PaginaRecusadaFicaComAMensagemENadaGrava)
{
    Coletor existente{QStringLiteral("EXISTENTE"), QStringLiteral("PRISMA")}; // 10.0.0.1:3000
    insereColetor(existente);
    Coletor classe{QStringLiteral("CLASSE"), QStringLiteral("CLASS")};
    classe.ip = QStringLiteral("10.0.0.2");
    const int idClasse = insereColetor(classe);
    // Gives the CLASS clock the number that the last case types for a Top Data, so that the
    // refusal is seen to cross equipment types.
    banco().executar(
        QStringLiteral("update tbcoletor set codigocoletor = '00004004330054321' where idcoletor = %1").arg(idClasse));
    // These two texts are also compared further down to find the box that should have the focus,
    // so the table and that choice must share them.
    const QString jaExiste = QStringLiteral("Já existe equipamento cadastrado com este IP/Porta. Favor verificar");
    const QString porta = QStringLiteral("Informe uma porta entre 1 e 65535!");

    const struct
    {
        const char* caso;
        const char* legenda;
        const char* ip;
        const char* porta;
        bool ipDinamico;
        // An empty string is not the same as nullptr: the wizard does reach the name page, and is
        // refused there because the name is blank.
        const char* nome; // nullptr: refused on the TCP/IP page
        const char* numeroREP;
        QString mensagem;
    } casos[] = {
        {"mesmo IP e porta", "Primme", "10.0.0.1", "3000", false, nullptr, "", jaExiste},
        {"mesmo IP e porta, dinâmico", "Relógio 7x", "10.0.0.1", "3000", true, nullptr, "", jaExiste},
        {"dinâmico sem URL", "Relógio 7x", "10.0.0.9", "3000", true, nullptr, "", QStringLiteral("Favor informar a URL!")},
        {"porta com letra", "Primme", "10.0.0.9", "30a0", false, nullptr, "", porta},
        {"porta acima de 65535", "Primme", "10.0.0.9", "70000", false, nullptr, "", porta},
        {"porta zero", "Primme", "10.0.0.9", "0", false, nullptr, "", porta},
        {"sem nome", "Primme", "10.0.0.9", "3000", false, "", "", QStringLiteral("Informe o nome do equipamento!")},
        {"sem número do REP", "ID Class iDX", "10.0.0.9", "443", false, "NOVO", "",
         QStringLiteral("Informe o número do REP, utilizando o botão de Status!")},
        {"número de um iDClass num Top Data", "Top Data", "10.0.0.9", "51000", false, "NOVO", "00004004330054321",
         QStringLiteral("Já existe este REP cadastrado no sistema. Não é possível recadastrar!")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        auto j = assistente();
        escolheModelo(*j, QString::fromUtf8(caso.legenda));
        // Only the 7x model stops at the link page; the link it proposes leads on to the TCP/IP
        // page without any choice.
        if (j->pagina() == Pagina::TipoCom)
            clica(j->btAvancar); // TCP/IP
        ASSERT_EQ(j->pagina(), Pagina::Tcp);
        digita(j->JvIPAddress1, QString::fromLatin1(caso.ip));
        digita(j->Edit1, QString::fromLatin1(caso.porta));
        if (caso.ipDinamico)
            clica(j->ckIPDinamico);
        const Pagina esperada = caso.nome ? Pagina::NomeEquip : Pagina::Tcp;
        MensagensRoteirizadas mensagens;
        if (caso.nome) {
            clica(j->btAvancar);
            ASSERT_EQ(j->pagina(), Pagina::NomeEquip);
            digita(j->Edit2, QString::fromLatin1(caso.nome));
            // isVisible() serves here because the name page is current. Primme has no number box,
            // so its case types nothing into it.
            if (j->edNumREPip->isVisible())
                digita(j->edNumREPip, QString::fromLatin1(caso.numeroREP));
        }
        // Queued right before the click under test, because the box comes up during that click.
        // The count of pending messages is then zero only if the expected one was shown.
        mensagens.espera(Tipo::Informacao, caso.mensagem);
        clica(j->btAvancar);
        EXPECT_EQ(mensagens.pendentes(), 0);
        EXPECT_EQ(j->pagina(), esperada);
        EXPECT_TRUE(j->isVisible());
        // A QDialog starts with this result, so it shows only that the wizard was not accepted;
        // that it is still open is shown by isVisible().
        EXPECT_EQ(j->result(), QDialog::Rejected);
        EXPECT_EQ(coletores(), 2);
        // The order matters, since nome may be null and is indexed only after that has been ruled
        // out. With nome "" the first character is the terminator and the choice falls to Edit2;
        // with "NOVO" it is edNumREPip; with nullptr and neither shared text it is edURL.
        QWidget* foco = caso.mensagem == jaExiste ? j->JvIPAddress1
                        : caso.mensagem == porta  ? j->Edit1
                        : !caso.nome              ? j->edURL
                        : caso.nome[0]            ? j->edNumREPip
                                                  : j->Edit2;
        // Asking the window for its focus widget works even when the window is not the active one,
        // so the check does not depend on the desktop.
        EXPECT_EQ(j->focusWidget(), foco);
    }
}

// "Anterior" goes back to the model page from any later page, and to the welcome page from there.
TEST_F(NovoRelTest, AnteriorVoltaAoModeloEDeleAoInicio)
{
    auto j = assistente();
    EXPECT_FALSE(j->btAnterior->isVisible());
    escolheModelo(*j, QStringLiteral("Relógio 7x"));
    clica(j->rbModem);
    clica(j->btAvancar);
    ASSERT_EQ(j->pagina(), Pagina::Modem);
    // The modem page was reached by way of the link page, and one click skips that page on the way
    // back.
    clica(j->btAnterior);
    EXPECT_EQ(j->pagina(), Pagina::Tipoequip);
    clica(j->btAnterior);
    EXPECT_EQ(j->pagina(), Pagina::Bemvindo);
    EXPECT_FALSE(j->btAnterior->isVisible());
}

// The converter search puts the chosen converter's address and port into the boxes; a
// cancelled search leaves them; with no search to offer the button is disabled.
TEST_F(NovoRelTest, BuscaDeConversorPreencheEnderecoEPorta)
{
    auto j = assistente();
    // Captured by reference, so the test changes the outcome of the search between clicks without
    // setting the callback again: empty stands for a cancelled search.
    std::optional<ConversorEscolhido> escolhido;
    j->BuscaConversor = [&](QWidget* pai) {
        EXPECT_EQ(pai, j.get());
        return escolhido;
    };
    escolheModelo(*j, QStringLiteral("Catraca 7x"));
    clica(j->btAvancar); // TCP/IP
    ASSERT_EQ(j->pagina(), Pagina::Tcp);
    ASSERT_TRUE(j->SpeedButton6->isEnabled());
    clica(j->SpeedButton6);
    // Nothing has been typed yet, so these are the values the page starts with, and the port
    // chosen next is 3005 so that it differs from the proposed 3000.
    EXPECT_EQ(j->JvIPAddress1->text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(j->Edit1->text(), QStringLiteral("3000"));
    escolhido = ConversorEscolhido{QStringLiteral("192.168.0.50"), 3005};
    clica(j->SpeedButton6);
    EXPECT_EQ(j->JvIPAddress1->text(), QStringLiteral("192.168.0.50"));
    EXPECT_EQ(j->Edit1->text(), QStringLiteral("3005"));

    // BuscaConversor is left unset on this second wizard, which is the only difference that
    // matters to the button.
    auto semBusca = assistente();
    escolheModelo(*semBusca, QStringLiteral("Relógio 7x"));
    EXPECT_FALSE(semBusca->SpeedButton6->isEnabled());
}

// "&Novo" on the main window, Esc: the question; No keeps the wizard, Yes closes it and
// nothing is written.
TEST_F(NovoRelTest, EscEConfirmacaoFechamSemGravar)
{
    abreJanela();
    // Starts false so that the test also fails if the wizard never opens and the handler never
    // runs.
    bool aberto = false;
    // The handler must be in place before the action is triggered, because the checks after the
    // trigger count on a wizard that has already been opened, answered and closed.
    aoAbrirModal<TfmNovoRel>([&](TfmNovoRel* j) {
        escolheModelo(*j, QStringLiteral("Primme"));
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja cancelar o assistente?"), Resposta::Nao);
        QTest::keyClick(j, Qt::Key_Escape);
        // Read between the two keys, as the answer to the second question closes the wizard.
        aberto = j->isVisible();
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja cancelar o assistente?"), Resposta::Sim);
        QTest::keyClick(j, Qt::Key_Escape);
        EXPECT_EQ(mensagens.pendentes(), 0);
    });
    acao(QStringLiteral("m21"))->trigger();
    EXPECT_TRUE(aberto);
    EXPECT_EQ(coletores(), 0);
    EXPECT_TRUE(captions().isEmpty());
}

// "&Novo" with a Primme on 127.0.0.1:3001 named "Portaria": listed, linked to the
// company and to every export schedule.
TEST_F(NovoRelTest, NovoPelaJanelaPrincipalListaERelacionaORelogio)
{
    // Existing schedules are removed so that the two inserted here are the only ones, which makes
    // the final count of links exactly 2.
    banco().executar(QStringLiteral("delete from tbagendaexporta"));
    banco().executar(QStringLiteral("insert into tbagendaexporta (descricao) values ('A'), ('B')"));
    Globais::IdEmpresaAtual = e1;
    abreJanela();
    aoAbrirModal<TfmNovoRel>([](TfmNovoRel* j) {
        escolheModelo(*j, QStringLiteral("Primme"));
        endereco(*j, QStringLiteral("127.0.0.1"), QStringLiteral("3001"));
        digita(j->Edit2, QStringLiteral("Portaria"));
        clica(j->btAvancar);
    });
    // Opens the wizard from the button, whereas the Esc test uses the menu action. No call to
    // NovoRelogio follows, so the row has to be written by the main window.
    QTest::mouseClick(janela->findChild<QToolButton*>(QStringLiteral("bm7")), Qt::LeftButton);
    EXPECT_EQ(captions(), QStringList{QStringLiteral("Portaria")});
    const QString id = valor(QStringLiteral("select idcoletor from tbcoletor where descricao = 'Portaria'"));
    EXPECT_EQ(valor(QStringLiteral("select concat(tipoequipamento, ' ', ip, ':', portaip) from tbcoletor "
                                   "where idcoletor = ") + id),
              "PRISMA 127.0.0.1:3001");
    EXPECT_EQ(valor(QStringLiteral("select idempresa from tbempresarep where idcoletor = ") + id),
              QString::number(e1));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbagendaexportarep where idcoletor = ") + id), "2");
}

// "Status" of a REPip asks the serial REP on the chosen port ([PORTAS] COM7); a REP that
// does not answer leaves the box as it was, with no box beyond the driver's window.
TEST_F(NovoRelTest, StatusDoREPipLeONumeroPelaPortaSerial)
{
    // Shortens a shared interval so that the silent REP is given up on quickly. TearDown does not
    // cover this value; the last statement of the test puts it back.
    const int intervalo = std::exchange(TrocaREP::IntervaloPadraoMs(), 100);
    RelogioSerialFake rep;
    // Maps the fake's device to COM7 before the wizard is built, so that the port box offers that
    // name instead of the device path.
    dm->ArquivoIni.gravarTexto(QStringLiteral("PORTAS"), QStringLiteral("COM7"), rep.dispositivo());
    auto j = assistente({rep.dispositivo()});
    escolheModelo(*j, QStringLiteral("REPip"));
    ASSERT_EQ(j->cbPortaSerial->currentText(), QStringLiteral("COM7"));
    clica(j->btAvancar);
    {
        MensagensRoteirizadas mensagens;
        clica(j->SpeedButton1);
        EXPECT_EQ(j->edNumREPip->text(), QString::fromLatin1(rep.memoria.serie));
    }
    // A value that the clock could not have supplied, so that a cleared or refilled box would be
    // noticed after the failed read.
    digita(j->edNumREPip, QStringLiteral("ANTERIOR"));
    rep.falha(RelogioSerialFake::Falha::Silencio, RelogioSerialFake::Sempre);
    {
        MensagensRoteirizadas mensagens;
        clica(j->SpeedButton1);
        EXPECT_TRUE(mensagens.caixas().isEmpty());
    }
    EXPECT_EQ(j->edNumREPip->text(), QStringLiteral("ANTERIOR"));
    TrocaREP::IntervaloPadraoMs() = intervalo;
}

// Top Data: the CPF is required; the simulated clock's number fills the box; a typed key
// is kept by "Concluir"; a refused connection is told.
TEST_F(NovoRelTest, StatusDoTopDataPedeOCPFELeONumero)
{
    // A reference to the clock at the address typed below, so that changing its fields later
    // alters what the next "Status" gets.
    RelogioInner& relogio = InnerRepPlusSimulado::relogio(QStringLiteral("10.0.0.5"), 51000);
    auto j = assistente();
    escolheModelo(*j, QStringLiteral("Top Data"));
    endereco(*j, QStringLiteral("10.0.0.5"), QStringLiteral("51000"));
    digita(j->Edit2, QStringLiteral("TOP"));
    MensagensRoteirizadas mensagens;
    // "Status" raises this text as a warning, while "Concluir" raises the same words as
    // information; the scripted type has to match the button.
    mensagens.espera(Tipo::Aviso, QStringLiteral("Favor informar o CPF!"));
    clica(j->SpeedButton1);
    EXPECT_TRUE(j->edNumREPip->text().isEmpty());

    digita(j->edLogin, QStringLiteral("52998224725"));
    clica(j->SpeedButton1);
    EXPECT_EQ(j->edNumREPip->text(), relogio.numeroSerie);

    digita(j->edSenha, QStringLiteral("OUTRACHAVE"));
    // The code returned by the connection appears in the message, so 3 here gives "(3)" there.
    relogio.resultadoConexao = 3;
    digita(j->edNumREPip, QStringLiteral("00014003750099999"));
    mensagens.espera(Tipo::Erro, QStringLiteral("Falha: Falha ao conectar com o REP (3)"));
    clica(j->SpeedButton1);
    EXPECT_EQ(j->edNumREPip->text(), QStringLiteral("00014003750099999"));
    EXPECT_EQ(mensagens.pendentes(), 0);

    // The failed "Status" does not block finishing: the name, the CPF and a typed number are
    // enough.
    clica(j->btAvancar);
    ASSERT_EQ(j->result(), QDialog::Accepted);
    EXPECT_EQ(j->dados().senha, QStringLiteral("OUTRACHAVE"));
}

// Top Data: "Concluir" keeps the wizard on its page, with the operator sent to the CPF
// box, while it holds no valid CPF; the row then gets the CPF as typed.
TEST_F(NovoRelTest, TopDataSoConcluiComUmCPFValido)
{
    auto j = assistente();
    escolheModelo(*j, QStringLiteral("Top Data"));
    endereco(*j, QStringLiteral("10.0.0.7"), QStringLiteral("51000"));
    ASSERT_EQ(j->pagina(), Pagina::NomeEquip);
    digita(j->Edit2, QStringLiteral("TOP"));
    digita(j->edNumREPip, QStringLiteral("00014003750012345"));
    // The second number has a wrong last digit. The check digits of 529982247 are 2 and 5: the
    // weighted sums are 295 and 347, and ten times each leaves 2 and 5 when divided by 11. An
    // ending of 26 is therefore refused.
    const struct
    {
        const char* cpf;
        const char* caixa;
    } recusados[] = {{"", "Favor informar o CPF!"}, {"52998224726", "Informe um CPF válido!"}};
    for (const auto& caso : recusados) {
        SCOPED_TRACE(caso.cpf);
        digita(j->edLogin, QString::fromLatin1(caso.cpf));
        // With the focus moved here first, finding it on the CPF box afterwards shows that the
        // refusal put it there.
        QTest::mouseClick(j->Edit2, Qt::LeftButton, {}, j->Edit2->rect().center()); // away from the CPF box
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QString::fromUtf8(caso.caixa));
        clica(j->btAvancar);
        EXPECT_EQ(mensagens.pendentes(), 0);
        EXPECT_EQ(j->pagina(), Pagina::NomeEquip);
        EXPECT_TRUE(j->isVisible());
        EXPECT_EQ(j->result(), QDialog::Rejected);
        EXPECT_EQ(j->focusWidget(), j->edLogin);
    }
    // The punctuation is accepted by the validation and is not stripped, so the row holds all
    // fourteen characters.
    digita(j->edLogin, QStringLiteral("529.982.247-25"));
    MensagensRoteirizadas nenhuma;
    clica(j->btAvancar);
    EXPECT_TRUE(nenhuma.caixas().isEmpty());
    ASSERT_EQ(j->result(), QDialog::Accepted);
    const int id = CadastroRelogios::NovoRelogio(*dm, j->dados());
    EXPECT_EQ(valor(QStringLiteral("select loginhexa from tbcoletor where idcoletor = %1").arg(id)),
              QStringLiteral("529.982.247-25"));
}

// "Status" on a simulated Top Data or iDClass clock: the number read fills the box, marked
// "(simulado)" beside it while the box holds it; the row gets the bare number.
TEST_F(NovoRelTest, StatusSimuladoMarcaONumeroLido)
{
    // The expected numbers are taken from the simulated clocks at the same addresses the wizard
    // will ask, so no number is written twice.
    const struct
    {
        const char* legenda;
        const char* ip;
        const char* porta;
        QString numero;
    } casos[] = {
        {"Top Data", "10.0.0.5", "51000",
         InnerRepPlusSimulado::relogio(QStringLiteral("10.0.0.5"), 51000).numeroSerie},
        {"ID Class iDX", "10.0.0.6", "443", RepCidSimulado::relogio(QStringLiteral("10.0.0.6"), 443).numeroRep},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.legenda);
        auto j = assistente();
        escolheModelo(*j, QString::fromUtf8(caso.legenda));
        endereco(*j, QString::fromLatin1(caso.ip), QString::fromLatin1(caso.porta));
        digita(j->Edit2, QStringLiteral("NOVO"));
        // Compared as QByteArray because == between two char pointers would compare addresses, not
        // text. Without a CPF, "Status" of a Top Data stops at a warning.
        if (QByteArray(caso.legenda) == "Top Data")
            digita(j->edLogin, QStringLiteral("52998224725"));
        EXPECT_FALSE(marcaSimulado(*j));
        MensagensRoteirizadas mensagens;
        clica(j->SpeedButton1);
        EXPECT_TRUE(mensagens.caixas().isEmpty());
        EXPECT_EQ(j->edNumREPip->text(), caso.numero);
        const QLabel* marca = marcaSimulado(*j);
        ASSERT_TRUE(marca);
        // Geometry is relative to the parent, so these comparisons count on the box and the mark
        // having the same one.
        const QRect caixa = j->edNumREPip->geometry();
        EXPECT_GE(marca->geometry().left(), caixa.right()); // just after the number
        // The whole number in view, with room for one more digit.
        EXPECT_GT(caixa.width(), j->edNumREPip->fontMetrics().horizontalAdvance(caso.numero + u'0'));
        // The point takes its x from the box itself, so only the height is tested: the middle of
        // the mark must fall within the box.
        EXPECT_TRUE(caixa.contains(QPoint(caixa.center().x(), marca->geometry().center().y())));

        // Typing over the number drops the mark, since the value no longer comes from a simulated
        // clock; reading again brings it back.
        digita(j->edNumREPip, QStringLiteral("00014003750099999"));
        EXPECT_FALSE(marcaSimulado(*j));
        clica(j->SpeedButton1);
        EXPECT_TRUE(marcaSimulado(*j));
        clica(j->btAvancar);
        ASSERT_EQ(j->result(), QDialog::Accepted);
        const int id = CadastroRelogios::NovoRelogio(*dm, j->dados());
        // Shows that the mark is a separate label and never part of the text that is stored.
        EXPECT_EQ(valor(QStringLiteral("select codigocoletor from tbcoletor where idcoletor = %1").arg(id)),
                  caso.numero);
    }
}

// iDClass: the simulated clock's number fills the box; a refused connection leaves it.
TEST_F(NovoRelTest, StatusDoIDClassLeONumeroOuDizQueNaoConectou)
{
    RelogioRepCid& relogio = RepCidSimulado::relogio(QStringLiteral("10.0.0.6"), 443);
    auto j = assistente();
    escolheModelo(*j, QStringLiteral("ID Class iDX"));
    endereco(*j, QStringLiteral("10.0.0.6"), QStringLiteral("443"));
    MensagensRoteirizadas mensagens;
    clica(j->SpeedButton1);
    EXPECT_EQ(j->edNumREPip->text(), relogio.numeroRep);

    digita(j->edNumREPip, QStringLiteral("ANTERIOR"));
    // Changes the same clock that answered a moment ago, so the second click differs from the
    // first only in the refusal.
    relogio.recusaConexao = true;
    mensagens.espera(Tipo::Aviso, QStringLiteral("Falha ao conectar com o REP"));
    clica(j->SpeedButton1);
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(j->edNumREPip->text(), QStringLiteral("ANTERIOR"));
}

// Without the makers' components "Status" says so and asks no clock.
TEST_F(NovoRelTest, StatusSemOComponenteDoFabricanteDizQueNaoEstaDisponivel)
{
    const struct
    {
        const char* botao;
        ComponenteFabricante componente;
    } casos[] = {{"Top Data", ComponenteFabricante::InnerRepPlus}, {"ID Class iDX", ComponenteFabricante::RepCid}};
    SimulaComponentes = false;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.botao);
        auto j = assistente();
        escolheModelo(*j, QString::fromUtf8(caso.botao));
        // Both models use the same address and port, so the two checks after the loop look exactly
        // where a call would have landed.
        endereco(*j, QStringLiteral("10.0.0.9"), QStringLiteral("443"));
        // Gets Top Data past its demand for a CPF, so that the warning seen can only be the one
        // about the component.
        digita(j->edLogin, QStringLiteral("52998224725"));
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Aviso, TextoComponenteIndisponivel(caso.componente));
        clica(j->SpeedButton1);
        EXPECT_EQ(mensagens.pendentes(), 0);
        EXPECT_TRUE(j->edNumREPip->text().isEmpty());
    }
    SimulaComponentes = true;
    EXPECT_TRUE(InnerRepPlusSimulado::relogio(QStringLiteral("10.0.0.9"), 443).chamadas.isEmpty());
    EXPECT_TRUE(RepCidSimulado::relogio(QStringLiteral("10.0.0.9"), 443).chamadas.isEmpty());
}

// Control iD 671: the clock's certificate is offered once; a wrong password is told with
// the clock's reason; the serial number fills the box and the confirmed certificate is
// pinned with the new row.
TEST_F(NovoRelTest, StatusDoControlIDConfirmaOCertificadoQueFicaComALinha)
{
    RelogioControlidFake relogio;
    // Differs from the password the wizard proposes for this model, so the first login is refused.
    relogio.senha = QStringLiteral("outra");
    auto j = assistente();
    escolheModelo(*j, QStringLiteral("ID Class 671"));
    endereco(*j, QStringLiteral("127.0.0.1"), QString::number(relogio.porta()));
    digita(j->Edit2, QStringLiteral("CONTROL"));
    MensagensRoteirizadas mensagens;
    // The order of the script is part of the check: the certificate is confirmed before the login
    // is tried, so the question comes first and the refusal second.
    mensagens.espera(Tipo::Pergunta, TextoConfirmaCertificado(EnviaPost::ImpressaoLegivel(relogio.impressao())),
                     Resposta::Sim);
    mensagens.espera(Tipo::Erro, QStringLiteral("Falha ao realizar login. \nUsuário ou senha inválidos"));
    clica(j->SpeedButton1);
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_TRUE(j->edNumREPip->text().isEmpty());

    // Now matches the password the wizard proposed. No question is queued for the second click,
    // because the certificate confirmed on the first is kept although that login failed.
    relogio.senha = QStringLiteral("velka");
    clica(j->SpeedButton1);
    EXPECT_EQ(j->edNumREPip->text(), relogio.numeroSerie);
    EXPECT_FALSE(marcaSimulado(*j)); // no simulated component: the clock itself answered
    clica(j->btAvancar);
    ASSERT_EQ(j->result(), QDialog::Accepted);
    const int id = CadastroRelogios::NovoRelogio(*dm, j->dados());
    // The fingerprint travels from the confirmation through dados() to the row, and must equal the
    // one the clock presents.
    EXPECT_EQ(valor(QStringLiteral("select impressaocertificado from tbcoletor where idcoletor = %1").arg(id)),
              relogio.impressao());
}
