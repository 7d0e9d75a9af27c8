/*
 * Drives clock commands through the main window against three simulated vendor clocks, with the
 * simulation switched off and then on. The fixture gives each clock one punch, registers a
 * matching collector row for it and opens the window with SimulaComponentes false; simulando()
 * turns the flag on and reopens the window. Switched off, a command that needs a component must
 * end in a single warning and leave tables and clocks untouched. Switched on, a collection must
 * store the punch and mark its box as simulated. The flag, the system folder and the simulated
 * clocks are global state, so set-up and tear-down both deal with them.
 */
#include "app/ListaEquipamentos.h"
#include "app/ComandosRelogio.h"
#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "operations/coleta/TfmColetaREP.h"
#include "platform/innerrepplus/InnerRepPlusSimulado.h"
#include "platform/repcid/RepCidSimulado.h"
#include "platform/watchcomm/WatchCommSimulado.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

using ComandosRelogio::Comando;
using Mensagens::Tipo;

namespace {

const QString PisSimulado = QStringLiteral("012345678901");

// The iDClass, Top Data and Dimep clocks on the clock list, their simulated clocks
// holding punches, and the simulations turned off as sistema.ini leaves them.
class ComponentesSimuladosJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the statements below already use its database
        // and its folder.
        JanelaPrincipalTeste::SetUp();
        limpa();
        banco().executar(QStringLiteral("delete from tbafd"));
        banco().executar(QStringLiteral("delete from tbcolabrep"));
        // The trailing slash is needed because the warning text checked later puts "sistema.ini"
        // directly after this value. The old folder is kept for TearDown.
        pastaAnterior_ = std::exchange(Globais::PastaSistema, pasta.path() + QLatin1Char('/'));
        // relogio() finds a clock by address and port, so these addresses must equal the ones
        // given to the collectors below. One punch per clock is what lets the tests expect a count
        // of exactly 1 after a collection.
        RepCidSimulado::relogio(QStringLiteral("10.5.5.1"), 3000).registros = {
            "0000000013010220240800012345678900"};
        InnerRepPlusSimulado::relogio(QStringLiteral("10.5.5.2"), 3000).registros = {
            "0000000013010220240800012345678900"};
        WatchCommSimulado::relogio(QStringLiteral("10.5.5.3"), 3000).marcacoes
            << MarcacaoWatch{QStringLiteral("1"), QDateTime(QDate(2024, 3, 2), QTime(8, 0)), PisSimulado};
        for (const auto& [modelo, ip] : {std::pair{"CLASS", "10.5.5.1"}, std::pair{"TOPD", "10.5.5.2"},
                                         std::pair{"MDREP", "10.5.5.3"}}) {
            // The model name serves as the description too, which is why tests can pass "TOPD"
            // both as a caption to executa and as c.descricao in a query.
            Coletor c{QString::fromLatin1(modelo), QString::fromLatin1(modelo)};
            c.ip = QString::fromLatin1(ip);
            ligaEmpresa(e1, insereColetor(c));
        }
        banco().executar(
            QStringLiteral("update tbcoletor set loginhexa = '52998224725' where tipoequipamento = 'TOPD'"));
        // Must precede abreJanela(), so that the window starts with the simulation already off.
        SimulaComponentes = false;
        abreJanela();
    }
    void TearDown() override
    {
        // The flag outlives the fixture, so it is set back to true here rather than left off for
        // whichever test runs next. The system folder is restored last, after the base class has
        // finished its own tear-down.
        SimulaComponentes = true;
        JanelaPrincipalTeste::TearDown();
        limpa();
        Globais::PastaSistema = pastaAnterior_;
    }
    // Run before and after each test, because punches and recorded calls stay in the simulators
    // between tests. A leftover call would break the check that chamadas() is empty.
    static void limpa()
    {
        RepCidSimulado::limpa();
        InnerRepPlusSimulado::limpa();
        WatchCommSimulado::limpa();
    }
    // Every call the three simulated clocks received.
    static QStringList chamadas()
    {
        return RepCidSimulado::relogio(QStringLiteral("10.5.5.1"), 3000).chamadas +
               InnerRepPlusSimulado::relogio(QStringLiteral("10.5.5.2"), 3000).chamadas +
               WatchCommSimulado::relogio(QStringLiteral("10.5.5.3"), 3000).chamadas;
    }
    int linhas(const char* tabela) const
    {
        // The table name is spliced into the text because SQL placeholders cannot stand for a
        // table. toInt() gives 0 if the result is not a number.
        return valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))).toInt();
    }
    void executa(const QString& caption, Comando comando)
    {
        // ComandoRelogio receives only the command, so the clock must be selected in the list
        // first. An unknown caption gives index -1 and selects no row by name.
        janela->lista()->seleciona(int(captions().indexOf(caption)));
        janela->ComandoRelogio(comando);
    }
    // The main window with the simulations on, as [CONFIG] SimulaComponentes=1 starts it,
    // and no hand-over to the HR database.
    void simulando()
    {
        SimulaComponentes = true;
        gravar(dm->ArquivoIni, Chaves::IntegraNivel, 2);
        // The old window is destroyed before the new one is opened, so the two never exist side by
        // side.
        janela.reset();
        abreJanela();
    }

private:
    QString pastaAnterior_;
};

TEST_F(ComponentesSimuladosJanelaTest, WithoutTheSettingEveryClockCommandEndsWithTheMessageAndChangesNothing)
{
    const struct
    {
        const char* modelo;
        ComponenteFabricante componente;
    } relogios[] = {{"CLASS", ComponenteFabricante::RepCid},
                    {"TOPD", ComponenteFabricante::InnerRepPlus},
                    {"MDREP", ComponenteFabricante::WatchComm}};
    const Comando comandos[] = {Comando::ColetarRegistros, Comando::ListaColaborador, Comando::DataHoraAtual,
                                Comando::EnviarReceberEmpresa};
    // Counts are compared before and after rather than with zero, since only tbafd and tbcolabrep
    // are emptied in SetUp and tblogcoleta is not.
    const int afd = linhas("tbafd");
    const int colabrep = linhas("tbcolabrep");
    const int logs = linhas("tblogcoleta");
    for (const auto& relogio : relogios) {
        for (const Comando comando : comandos) {
            SCOPED_TRACE(std::string(relogio.modelo) + " " + ComandosRelogio::ItemDe(comando).nome);
            // A new script for each of the twelve clock and command pairs keeps one pair's box
            // from satisfying another's. The box is queued before executa because it appears while
            // the command runs.
            MensagensRoteirizadas mensagens;
            mensagens.espera(Tipo::Aviso, TextoComponenteIndisponivel(relogio.componente));
            executa(QString::fromLatin1(relogio.modelo), comando);
            EXPECT_EQ(mensagens.pendentes(), 0);
            // pendentes() shows that the expected box came; this shows that no second one followed
            // it.
            EXPECT_EQ(mensagens.caixas().size(), 1);
            // EXPECT_EQ does not stop the test, so the list is checked again before [0] is read.
            // The wording is spelled out for one component because the expectation above takes its
            // text from TextoComponenteIndisponivel itself and could not reveal a wrong sentence.
            if (relogio.componente == ComponenteFabricante::InnerRepPlus && !mensagens.caixas().isEmpty()) {
                // The box says where the simulation is chosen.
                EXPECT_EQ(mensagens.caixas()[0].texto,
                          QStringLiteral("O componente Inner Rep Plus (Top Data) não está disponível neste sistema.\n"
                                         "Para usar o componente simulado, informe SimulaComponentes=1 na seção "
                                         "[CONFIG] do arquivo %1sistema.ini e abra o programa de novo.")
                              .arg(Globais::PastaSistema));
            }
        }
    }
    EXPECT_EQ(linhas("tbafd"), afd);
    EXPECT_EQ(linhas("tbcolabrep"), colabrep);
    EXPECT_EQ(linhas("tblogcoleta"), logs);
    // An empty list means the commands stopped before reaching a clock, not that a call was made
    // and failed.
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_FALSE(janela->findChild<QFrame*>(QStringLiteral("Panel10"))->isVisible());
}

TEST_F(ComponentesSimuladosJanelaTest, CommandsOnTheDatabaseAloneStillRun)
{
    // Editing, deleting and (de)activating need no component: deleting asks first.
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja realmente excluir? "), Mensagens::Resposta::Sim);
    executa(QStringLiteral("TOPD"), Comando::Excluir);
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_FALSE(captions().contains(QStringLiteral("TOPD")));
}

TEST_F(ComponentesSimuladosJanelaTest, WithTheSettingTheDimepPanelAndResultSaySimulated)
{
    simulando();
    const QFrame* painel = janela->findChild<QFrame*>(QStringLiteral("Panel10"));
    // The label is read before any command runs, so the mark must be there as soon as the window
    // opens.
    EXPECT_EQ(painel->findChild<QLabel*>()->text(), QStringLiteral("Coletando, por favor aguarde... (simulado)"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta finalizada! (simulado)"));
    executa(QStringLiteral("MDREP"), Comando::ColetarRegistros);
    EXPECT_EQ(mensagens.pendentes(), 0);
    // SetUp emptied tbafd, so the single row is the punch held by the MDREP clock.
    EXPECT_EQ(linhas("tbafd"), 1);
}

// "Coletar registros" on each simulated clock, by the mouse: the iDClass and Top Data
// collection windows' "Coletar" and the Dimep collection end with their usual box marked
// "(simulado)", and the clock's punch is stored.
TEST_F(ComponentesSimuladosJanelaTest, WithTheSettingEveryCollectionEndsWithItsUsualBoxMarkedSimulated)
{
    // The REP numbers the wizard's "Status" read from the simulated clocks.
    banco().executar(QStringLiteral("update tbcoletor set codigocoletor = case tipoequipamento when 'CLASS' "
                                    "then '%1' when 'TOPD' then '%2' end")
                         .arg(RepCidSimulado::relogio(QStringLiteral("10.5.5.1"), 3000).numeroRep,
                              InnerRepPlusSimulado::relogio(QStringLiteral("10.5.5.2"), 3000).numeroSerie));
    simulando();
    const struct
    {
        const char* modelo;
        bool janelaDeColeta; // TfmColetaREP
        const char* caixa;
    } casos[] = {{"TOPD", true, "Arquivo coletado! (simulado)"},
                 {"CLASS", true, "Arquivo coletado! (simulado)"},
                 {"MDREP", false, "Coleta finalizada! (simulado)"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.modelo);
        const QString modelo = QString::fromLatin1(caso.modelo);
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QString::fromUtf8(caso.caixa));
        // Set only inside the window callback, so it stays false if the collection window never
        // opens.
        bool coletou = false;
        const QString arquivo = pasta.filePath(modelo + QStringLiteral(".txt"));
        if (caso.janelaDeColeta) {
            // The callback is registered before the menu command because that command does not
            // return while the modal window is open.
            aoAbrirModal<TfmColetaREP>(
                [&](TfmColetaREP* coleta) {
                    auto* Edit1 = coleta->findChild<QLineEdit*>(QStringLiteral("Edit1"));
                    QTest::mouseClick(Edit1, Qt::LeftButton, {}, Edit1->rect().center());
                    // Selecting everything first makes the typed path replace any text already in
                    // the field instead of being inserted into it.
                    QTest::keyClick(Edit1, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(Edit1, arquivo);
                    clicaNaBarra(coleta, QStringLiteral("actColetar"));
                    // Read before the window closes, this proves that the box came from
                    // "actColetar" and not from something later.
                    coletou = mensagens.pendentes() == 0;
                    // Closing the window lets comandoDoMenu return; without it the test would stay
                    // inside the modal window.
                    clicaNaBarra(coleta, QStringLiteral("ActSair"));
                },
                30000);
        }
        // Goes through the popup item, whereas executa calls ComandoRelogio directly, so the path
        // from menu to command is covered as well.
        comandoDoMenu(modelo, QStringLiteral("Coletarregistros1"));
        EXPECT_EQ(mensagens.pendentes(), 0) << mensagens.textos().join(u'|').toStdString();
        EXPECT_EQ(mensagens.caixas().size(), 1);
        if (caso.janelaDeColeta) {
            EXPECT_TRUE(coletou);
        }
        // tbafd is not emptied between cases and holds three rows by the last one. Joining on the
        // description counts each clock's own punch, so the answer is 1 every time.
        EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd a inner join tbcoletor c on "
                                       "c.idcoletor = a.idcoletor where c.descricao = '%1'")
                            .arg(modelo)),
                  QStringLiteral("1"));
    }
}

} // namespace
