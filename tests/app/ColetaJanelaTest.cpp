/*
 * Collects records from clocks through the main window's menu and checks what reaches the output
 * file, the database, the messages and the progress bar. A typical test registers a clock that
 * points at a fake's port, opens the main window, selects the clock, scripts the expected messages
 * and arms a callback for the collection window. Triggering the menu action opens that window as a
 * modal one, and the callback fills in the file name, collects and closes it before the trigger
 * returns. Scripts and callbacks must therefore be in place before the action, and results are
 * read after it.
 */
#include "core/Globais.h"
#include "app/ListaEquipamentos.h"
#include "core/settings/ChavesIni.h"
#include "operations/coleta/TfmColetaREP.h"
#include "registers/tarvelon/TfNotasImportacao.h"
#include "tests/support/BancoTarvelonTeste.h"
#include "tests/app/AssistenteNovoRelTeste.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "drivers/vendor/controlid671/CertificadoID671.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/Arquivos.h"
#include "tests/support/CaixasClicadas.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using Mensagens::Tipo;

namespace {

// Calls `aoMostrar` with every window shown while it lives.
class VigiaExibicao : public QObject
{
public:
    explicit VigiaExibicao(std::function<void(QWidget*)> aoMostrar) : aoMostrar_(std::move(aoMostrar))
    {
        // A filter on the application object sees the events of widgets created later too, so
        // windows that do not exist yet are covered. Qt drops the filter when this object is
        // destroyed, which ends the watch with its scope.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // Child widgets receive Show events as well, so isWindow() keeps only top-level windows.
        // The isWidgetType() test has to come before the static_cast, because the filter is also
        // called for objects that are not widgets.
        if (evento->type() == QEvent::Show && objeto->isWidgetType() && static_cast<QWidget*>(objeto)->isWindow())
            aoMostrar_(static_cast<QWidget*>(objeto));
        // Returning false passes the event on; true would swallow it and the window would not
        // handle its own show.
        return false;
    }

private:
    std::function<void(QWidget*)> aoMostrar_;
};

// The collections the clock list starts, down to the clock.
class ColetaJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, before the database and the temporary folder are used here.
        JanelaPrincipalTeste::SetUp();
        // Emptied so that counts over a whole table hold whatever ran before: one test expects
        // exactly 1 row in tbbackupafd and another exactly 9 in tbafd.
        for (const char* tabela : {"tbafd", "tblogcoleta", "tbbackupafd", "tbconfigprisma"})
            banco().executar(QStringLiteral("delete from ") + QLatin1String(tabela));
        // PastaSistema is a process-wide global, so its old value is kept for TearDown. The
        // trailing slash belongs to the value, since the proposed file name is the folder and
        // "AFD" joined with nothing between them.
        pastaAnterior_ = Globais::PastaSistema;
        Globais::PastaSistema = pasta.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        // The base tear-down runs while the global still names the temporary folder; only then
        // does the old folder come back.
        JanelaPrincipalTeste::TearDown();
        Globais::PastaSistema = pastaAnterior_;
    }
    // A Prisma clock at `porta` of "EMPRESA UM", its REP number stored; its id.
    int cadastraPrisma(quint16 porta, const QString& caption = QStringLiteral("PRIMME"),
                       const QString& numeroREP = QStringLiteral("00004004330054321"),
                       const QString& modelo = QStringLiteral("PRISMA"))
    {
        // The model is a parameter, so the same helper also registers the Hexa and CI671 clocks of
        // the panel test. The tbconfigprisma row is written for those models too.
        Coletor c{caption, modelo};
        c.ip = QStringLiteral("127.0.0.1");
        c.portaip = QString::number(porta);
        const int id = insereColetor(c);
        // Collecting from a clock with no company is refused with a message, so the link is part
        // of a clock that can be collected.
        ligaEmpresa(e1, id);
        banco().executar(QStringLiteral("insert into tbconfigprisma (idcoletor, nr_rep) values (%1, '%2')")
                             .arg(id)
                             .arg(numeroREP));
        return id;
    }
    void seleciona(const QString& caption) const
    {
        // The place of the caption in captions() is used as the position in the list. A failed
        // ASSERT returns from this helper only, not from the test that called it.
        const int i = int(captions().indexOf(caption));
        ASSERT_GE(i, 0);
        janela->lista()->seleciona(i);
    }
    struct Progresso
    {
        // Both start at -1, so a callback that never ran cannot pass for a bar that reached 25 of
        // 25.
        int valor = -1;
        int maximo = -1;
        bool daJanela = false; // the main window's progress bar is the collection window's
    };
    // Runs "&Coletar" on the collection window into `arquivo` and waits for the end of
    // a 7X download before closing it; `progresso` takes the main window's progress bar
    // as the collection left it.
    void coletaEm(const QString& arquivo, QString* proposto = nullptr, Progresso* progresso = nullptr)
    {
        // Nothing is collected by this call itself: it arms a callback and returns, and the work
        // happens once the caller triggers the menu action. The lambda copies the pointers, so the
        // variables behind `proposto` and `progresso` must live until that trigger returns.
        TfmMain* principal = janela.get();
        aoAbrirModal<TfmColetaREP>([=](TfmColetaREP* coleta) {
            auto* Edit1 = coleta->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            if (proposto)
                *proposto = Edit1->text();
            // The proposed name has to be read before this line overwrites it.
            Edit1->setText(arquivo);
            // With interval 0 the window's timer fires as soon as the event loop is free, so the
            // wait below does not last for the timer's own delay.
            coleta->findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(0);
            coleta->findChild<QAction*>(QStringLiteral("actColetar"))->trigger();
            auto* sair = coleta->findChild<QAction*>(QStringLiteral("ActSair"));
            // A 7X download is not over when the trigger returns. The window counts as finished
            // only when "ActSair" is enabled again and the timer has stopped, and the timer can
            // only fire while events are processed here.
            while (!sair->isEnabled() || coleta->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // Read before the window is closed, because the bar in use may belong to the
            // collection window itself, which is what `daJanela` records.
            if (progresso) {
                const QProgressBar* barra = principal->BarraProgresso();
                *progresso = {barra->value(), barra->maximum(), barra == coleta->ProgressBar1};
            }
            sair->trigger();
        });
    }

    TemposCurtos tempos;

private:
    QString pastaAnterior_;
};

// Suite and test name joined by a dot, as GoogleTest names a test. Renaming the fixture or its
// test means changing this string too, since the test that starts the screen finds the case by it.
const QString CasoColetaNaTela =
    QStringLiteral("ColetaNaTelaTest.PerguntaAntesDeSubstituirRespondidaPeloMouse");

// The collection window on the screen TelaComGerenciador starts; skipped anywhere else.
class ColetaNaTelaTest : public ColetaJanelaTest
{
protected:
    void SetUp() override
    {
        // The check comes before the base set-up, so a run on another screen prepares no database
        // and opens no window. GTEST_SKIP returns from SetUp and the test body is then not run.
        if (!TelaComGerenciador::NaTela())
            GTEST_SKIP() << "roda na tela que ColetaNaTela.PerguntaDeSubstituirAlcancadaPeloMouse inicia";
        ColetaJanelaTest::SetUp();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skip in SetUp, so the same condition is repeated:
        // what was not set up must not be torn down.
        if (TelaComGerenciador::NaTela())
            ColetaJanelaTest::TearDown();
    }
};

// A click on the collection window's "&Coletar" button.
void ClicaColetar(TfmColetaREP* coleta)
{
    // The click goes to the button the toolbar made for the action, as the operator's would,
    // instead of triggering the action directly. If the action is not in the toolbar there is no
    // such button, and the second ASSERT stops the helper.
    auto* barra = coleta->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(barra, nullptr);
    auto* coletar = qobject_cast<QToolButton*>(barra->widgetForAction(coleta->actColetar));
    ASSERT_NE(coletar, nullptr);
    QTest::mouseClick(coletar, Qt::LeftButton, {}, coletar->rect().center());
}

} // namespace

TEST_F(ColetaJanelaTest, ColetarRegistrosDeUmPrismaTrazOsRegistrosDoRelogio)
{
    RelogioPrismaFake relogio;
    // The 25 punches are the number to follow: the bar must end at 25 of 25, tbafd must gain 25
    // rows and the file must have 27 lines.
    relogio.memoria.adicionaMarcacoes(25);
    const int id = cadastraPrisma(relogio.porta());
    abreJanela();
    seleciona(QStringLiteral("PRIMME"));

    const QString arquivo = pasta.filePath(QStringLiteral("AFD_PRIMME.txt"));
    QString proposto;
    Progresso progresso;
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    // Armed before the action below, which does not return until the collection window has been
    // closed by this callback.
    coletaEm(arquivo, &proposto, &progresso);
    acao(QStringLiteral("Coletarregistros1"))->trigger();

    EXPECT_EQ(mensagens.pendentes(), 0);
    // During the collection the main window must report progress on the collection window's bar,
    // not on its own.
    EXPECT_TRUE(progresso.daJanela);
    EXPECT_EQ(progresso.maximo, 25);
    EXPECT_EQ(progresso.valor, 25);
    // Only the start and the end of the proposal are compared, because the part between them
    // changes with the time of the collection.
    EXPECT_TRUE(proposto.startsWith(Globais::PastaSistema + QStringLiteral("AFD"))) << proposto.toStdString();
    EXPECT_TRUE(proposto.endsWith(QStringLiteral(".TXT")));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(id)), "25");
    QFile afd(arquivo);
    ASSERT_TRUE(afd.open(QIODevice::ReadOnly));
    EXPECT_EQ(afd.readAll().count('\n'), 25 + 2); // header, the records, trailer
    EXPECT_TRUE(relogio.comandos().contains("RR"));
}

// A Primme registered through "&Novo" on the fake clock's port collects at once.
TEST_F(ColetaJanelaTest, PrimmeNovoPeloAssistenteColeta)
{
    using namespace AssistenteNovoRelTeste;
    RelogioPrismaFake relogio;
    relogio.memoria.adicionaMarcacoes(5);
    // This number exists only in the fake clock's configuration. Unlike cadastraPrisma, the test
    // writes nothing to tbconfigprisma, so finding it in the file shows that it came from the
    // clock.
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330040000"));
    // The wizard links the new clock to the current company, and without a link the collection
    // below would be refused.
    Globais::IdEmpresaAtual = e1;
    abreJanela();
    // Fills the wizard's pages in order: model, address and port first, then the description. The
    // description becomes the caption by which the clock is selected afterwards.
    aoAbrirModal<TfmNovoRel>([&relogio](TfmNovoRel* j) {
        escolheModelo(*j, QStringLiteral("Primme"));
        digita(j->JvIPAddress1, QStringLiteral("127.0.0.1"));
        digita(j->Edit1, QString::number(relogio.porta()));
        clica(j->btAvancar);
        digita(j->Edit2, QStringLiteral("Portaria"));
        clica(j->btAvancar);
    });
    acao(QStringLiteral("m21"))->trigger();
    seleciona(QStringLiteral("Portaria"));

    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    coletaEm(pasta.filePath(QStringLiteral("AFD_PORTARIA.txt")));
    acao(QStringLiteral("Coletarregistros1"))->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd a inner join tbcoletor c on c.idcoletor = "
                                   "a.idcoletor where c.descricao = 'Portaria'")),
              "5");
    // The settings were never received: the first file still carries the clock's REP number.
    const QByteArray arquivo = LeArquivo(pasta.filePath(QStringLiteral("AFD_PORTARIA.txt")));
    // Skips the first 187 bytes of the header line and takes the next 17, where the REP number
    // stands. The other tests use the same slice to tell whose file they are looking at.
    EXPECT_EQ(arquivo.mid(187, 17), "00004004330040000");
}

// With the HR product's database present, the collection window shows the import notes
// of the collected file without a question; [INTEGRA] NIVEL 2 keeps them closed.
TEST_F(ColetaJanelaTest, ColetaPrismaMostraAsNotasDeImportacaoDoRH)
{
    BancoTarvelonTeste rh;
    const QString numero = BancoTarvelonTeste::numeroEmpresa(1);
    rh.cadastraEmpresa(numero, QStringLiteral("11.111.111/0001-91"), QString());
    rh.criaBancoEmpresa(numero);
    // The settings file names the HR database before the main window opens, so the collections
    // below find it.
    gravar(dm->ArquivoIni, Chaves::NomeBancoTarvelon, rh.nomeCentral());
    RelogioPrismaFake relogio;
    relogio.memoria.adicionaMarcacoes(3);
    cadastraPrisma(relogio.porta());
    abreJanela();
    seleciona(QStringLiteral("PRIMME"));

    // Level 0 must show the notes with the import button enabled; level 2 must not show them.
    // `importar` stays false when no notes window appears, so the same condition `nivel != 2` fits
    // both checks.
    for (const int nivel : {0, 2}) {
        SCOPED_TRACE(nivel);
        // The main window is already open and stays open for both passes, so the test relies on
        // the level being read again for each collection.
        gravar(dm->ArquivoIni, Chaves::IntegraNivel, nivel);
        bool notas = false;
        bool importar = false;
        // The driver's window is modal first: the notes window is looked for until the
        // collection window is closed.
        QTimer procura;
        procura.setInterval(10);
        QObject::connect(&procura, &QTimer::timeout, [&] {
            // The cast gives null while another modal window is in front, such as the driver's or
            // the collection window, and that tick then does nothing. Timers keep firing inside
            // the event loops of modal windows, so the search goes on meanwhile.
            if (auto* janelaNotas = qobject_cast<TfNotasImportacao*>(QApplication::activeModalWidget())) {
                notas = true;
                importar = janelaNotas->SpeedButton1->isEnabled();
                janelaNotas->SpeedButton2->click();
            }
        });
        procura.start();
        aoAbrirModal<TfmColetaREP>([&](TfmColetaREP* coleta) {
            // Each level gets its own file name. With a shared one, the second pass would meet an
            // existing file and the question about replacing it, which is not scripted here.
            coleta->Edit1->setText(pasta.filePath(QStringLiteral("AFD_RH%1.txt").arg(nivel)));
            // The Prisma collection is over when the trigger returns, so the window can be closed
            // at once, without the wait of coletaEm.
            coleta->actColetar->trigger();
            coleta->ActSair->trigger();
        });
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
        acao(QStringLiteral("Coletarregistros1"))->trigger();
        EXPECT_EQ(mensagens.pendentes(), 0);
        EXPECT_EQ(notas, nivel != 2);
        EXPECT_EQ(importar, nivel != 2);
    }
}

TEST_F(ColetaJanelaTest, Coleta7XTerminaNoEventoDoKernelEGuardaOArquivo)
{
    Coletor relogio7x{QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")};
    // Board 3 is what makes the menu offer "ColetarRegistrosREP1", the action used below.
    relogio7x.placa = 3;
    const int id = insereColetor(relogio7x);
    ligaEmpresa(e1, id);
    abreJanela();
    seleciona(QStringLiteral("RELOGIO 7X"));
    // Position in the list and index in the kernel are separate numbers, so the index is read from
    // the selected clock's entry.
    const int indice = janela->Relogios().at(janela->lista()->selecionado()).IndiceKernel;
    // Gives one punch a day going back from now: i = 1 is yesterday and i = 3 is three days ago.
    for (int i = 1; i <= 3; ++i)
        kernel->relogio(indice)->marca(QStringLiteral("%1").arg(i), QDateTime::currentDateTime().addDays(-i));
    // The spy is connected before the command, so the signal cannot be missed. Exactly one is
    // expected, and its second argument is the success flag that tblogcoleta must show as "S".
    QSignalSpy fim(kernel, &Kernel7x::OnColetaEventos);

    const QString arquivo = pasta.filePath(QStringLiteral("AFD_7X.txt"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta do AFD concluída!"));
    coletaEm(arquivo);
    acao(QStringLiteral("ColetarRegistrosREP1"))->trigger();

    EXPECT_EQ(mensagens.pendentes(), 0);
    ASSERT_EQ(fim.size(), 1);
    EXPECT_TRUE(fim.at(0).at(1).toBool());
    // The global that holds the open collection window has to be null again once the window is
    // closed.
    EXPECT_EQ(fmColetaREP, nullptr);
    EXPECT_EQ(valor(QStringLiteral("select sucesso from tblogcoleta where idcoletor = %1").arg(id)), "S");
    EXPECT_FALSE(
        valor(QStringLiteral("select datahorafim from tblogcoleta where idcoletor = %1").arg(id)).isEmpty());
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbbackupafd")), "1");
    EXPECT_TRUE(QFile::exists(arquivo));
}

TEST_F(ColetaJanelaTest, EventosDoKernelNoHistoricoENaBarraDeProgresso)
{
    insereColetor({QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")});
    abreJanela();
    const int indice = janela->Relogios().at(0).IndiceKernel;
    auto* historico = janela->findChild<QTextEdit*>(QStringLiteral("reStatus"));

    ASSERT_TRUE(kernel->marcaOnline(indice, QStringLiteral("4321")));
    // Lets what the kernel posted reach the main window before the history is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(historico->toPlainText().endsWith(QStringLiteral(" - 4321")))
        << historico->toPlainText().toStdString();
    EXPECT_TRUE(kernel->chamadas().contains(QStringLiteral("EnviaResposta(%1)").arg(indice)));
    // One online punch must bring exactly one answer, sent to the same kernel index; the fake
    // keeps the answers it received in `respostas`.
    ASSERT_EQ(kernel->relogio(indice)->respostas.size(), 1);
    const SResposta resposta = kernel->relogio(indice)->respostas.at(0);
    EXPECT_EQ(resposta.codigo, 129);
    EXPECT_EQ(resposta.texto, QStringLiteral("Liberado"));
    EXPECT_EQ(resposta.valor, 3);

    ASSERT_TRUE(kernel->avisaRegistrosOff(indice));
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        historico->toPlainText().endsWith(QStringLiteral("Existe registros off line. Favor coletar")));

    auto* propria = janela->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    // Emitted by hand and checked at once, with no events processed between, so the bar must
    // change within the emit itself. 40 of 100 shows the bar with those values; 100 of 100 hides
    // it again.
    emit kernel->OnProgresso(indice, 40, 100, 0, 0);
    EXPECT_EQ(propria->maximum(), 100);
    EXPECT_EQ(propria->value(), 40);
    EXPECT_FALSE(propria->isHidden());
    emit kernel->OnProgresso(indice, 100, 100, 0, 0);
    EXPECT_TRUE(propria->isHidden());

    QProgressBar outra;
    // From here progress goes to the bar handed over: 7 of 9 must show on `outra` while the
    // window's own bar stays hidden.
    janela->DefineProgresso(&outra);
    emit kernel->OnProgresso(indice, 7, 9, 0, 0);
    EXPECT_EQ(outra.value(), 7);
    EXPECT_TRUE(propria->isHidden());
    // `outra` is a local of this test and the main window outlives it, so the pointer is taken
    // back before the bar is destroyed.
    janela->DefineProgresso(nullptr);

    // The end of a download with no collection window open changes nothing.
    const QString antes = historico->toPlainText();
    emit kernel->OnColetaEventos(indice, true, 3, QStringLiteral("/tmp/AFD.txt"));
    EXPECT_EQ(historico->toPlainText(), antes);
}

// Two clocks collected in the same minute get the same proposed name: the second asks
// before it replaces the first one's file. "Não" collects nothing and leaves the operator
// in the name to change it; "Sim" replaces the file.
TEST_F(ColetaJanelaTest, DoisRelogiosNoMesmoNomeSoSubstituemOArquivoComSim)
{
    RelogioPrismaFake relogioA, relogioB;
    // Different record counts and REP numbers let the checks tell the two clocks' files and rows
    // apart.
    relogioA.memoria.adicionaMarcacoes(25);
    relogioB.memoria.adicionaMarcacoes(10);
    cadastraPrisma(relogioA.porta(), QStringLiteral("PRIMME A"), QStringLiteral("00004004330011111"));
    const int b = cadastraPrisma(relogioB.porta(), QStringLiteral("PRIMME B"), QStringLiteral("00004004330022222"));
    abreJanela();
    const QString coletado = QStringLiteral("Arquivo coletado!");

    seleciona(QStringLiteral("PRIMME A"));
    QString proposto;
    {
        // The script lists each expected box with the button to press. It lives in its own block,
        // so it is gone before the next collection brings its own script.
        CaixasClicadas caixas({{coletado, QMessageBox::Ok}});
        aoAbrirModal<TfmColetaREP>([&](TfmColetaREP* coleta) {
            // Unlike the other tests, this one collects into the proposed name unchanged. The file
            // still lands in the temporary folder, because the fixture points PastaSistema there.
            proposto = coleta->Edit1->text();
            ClicaColetar(coleta);
            coleta->ActSair->trigger();
        });
        acao(QStringLiteral("Coletarregistros1"))->trigger();
        EXPECT_EQ(caixas.textos(), QStringList({coletado}));
    }
    const QByteArray doA = LeArquivo(proposto);
    ASSERT_EQ(doA.mid(187, 17), "00004004330011111");

    // The same minute for B: the name A's file took.
    const QString pergunta = QStringLiteral("O arquivo %1 já existe. Substituir?").arg(proposto);
    const QString outro = pasta.filePath(QStringLiteral("AFD_B.TXT"));
    seleciona(QStringLiteral("PRIMME B"));
    {
        CaixasClicadas caixas({{pergunta, QMessageBox::No}, {coletado, QMessageBox::Ok}});
        aoAbrirModal<TfmColetaREP>([&](TfmColetaREP* coleta) {
            // Set by hand, because the minute may have turned since A's collection and the window
            // would then propose a different name.
            coleta->Edit1->setText(proposto);
            ClicaColetar(coleta);
            // Checked while the window is still open, straight after "Não": B has no rows yet and
            // A's file is the same byte for byte.
            EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(b)), "0");
            EXPECT_EQ(LeArquivo(proposto), doA);
            EXPECT_EQ(coleta->focusWidget(), coleta->Edit1);
            // The whole name must be selected, or the keys typed next would be added to the old
            // name instead of replacing it.
            EXPECT_EQ(coleta->Edit1->selectedText(), proposto);
            QTest::keyClicks(coleta->Edit1, outro); // over the selected name
            ClicaColetar(coleta);
            coleta->ActSair->trigger();
        });
        acao(QStringLiteral("Coletarregistros1"))->trigger();
        EXPECT_EQ(caixas.textos(), QStringList({pergunta, coletado}));
        EXPECT_EQ(caixas.pendentes(), 0);
    }
    EXPECT_EQ(LeArquivo(proposto), doA);
    EXPECT_EQ(LeArquivo(outro).mid(187, 17), "00004004330022222");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(b)), "10");

    // B now holds 10 + 3 = 13 records. The new file must carry all 13, with header and trailer 15
    // lines, while tbafd ends at 13 rows and not 10 + 13 = 23: records already stored are not
    // stored twice.
    relogioB.memoria.adicionaMarcacoes(3);
    {
        CaixasClicadas caixas({{pergunta, QMessageBox::Yes}, {coletado, QMessageBox::Ok}});
        aoAbrirModal<TfmColetaREP>([&](TfmColetaREP* coleta) {
            coleta->Edit1->setText(proposto);
            ClicaColetar(coleta);
            coleta->ActSair->trigger();
        });
        acao(QStringLiteral("Coletarregistros1"))->trigger();
        EXPECT_EQ(caixas.textos(), QStringList({pergunta, coletado}));
    }
    const QByteArray substituido = LeArquivo(proposto);
    EXPECT_EQ(substituido.mid(187, 17), "00004004330022222");
    EXPECT_EQ(substituido.count('\n'), 13 + 2); // B's records, header and trailer
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(b)), "13");
}

// A real screen, where the window manager stacks the windows: the question before a
// collection replaces an existing file is where the operator sees it, and his mouse
// answers it.
TEST(ColetaNaTela, PerguntaDeSubstituirAlcancadaPeloMouse)
{
    // Starts a screen and runs the case named by CasoColetaNaTela on it, with that run's output as
    // the failure text. In an ordinary run the case itself skips, so this test is the way it gets
    // executed.
    TelaComGerenciador tela;
    if (!tela.pronta())
        GTEST_SKIP()
            << tela.motivo().toStdString()
            << ": a pergunta antes de substituir o arquivo não foi verificada sob um gerenciador de janelas";
    QString saida;
    EXPECT_TRUE(tela.executa(CasoColetaNaTela, saida)) << saida.toStdString();
}

TEST_F(ColetaNaTelaTest, PerguntaAntesDeSubstituirRespondidaPeloMouse)
{
    RelogioPrismaFake relogio;
    relogio.memoria.adicionaMarcacoes(5);
    const int id = cadastraPrisma(relogio.porta());
    const QString arquivo = pasta.filePath(QStringLiteral("AFD_OUTRO.TXT"));
    // Text no clock would produce, so after "Não" a byte comparison shows whether the file was
    // touched.
    const QByteArray alheio("AFD DE OUTRO RELOGIO\r\n");
    {
        // The block closes the file, and so writes it out, before the collection window looks at
        // it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(alheio);
    }
    abreJanela();
    seleciona(QStringLiteral("PRIMME"));
    const QString pergunta = QStringLiteral("O arquivo %1 já existe. Substituir?").arg(arquivo);

    aoAbrirModal<TfmColetaREP>([&](TfmColetaREP* coleta) {
        coleta->Edit1->setText(arquivo);
        {
            // Both answers are given within one opening of the window: after "Não" it has to stay
            // usable, with the name selected, for the second click. Each script ends with its
            // block, so its texts cover a single click.
            CaixasClicadas caixas({{pergunta, QMessageBox::No}}, true);
            ClicaColetar(coleta);
            EXPECT_EQ(caixas.textos(), QStringList({pergunta}));
        }
        EXPECT_EQ(LeArquivo(arquivo), alheio);
        EXPECT_EQ(coleta->Edit1->selectedText(), arquivo);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(id)), "0");
        {
            CaixasClicadas caixas(
                {{pergunta, QMessageBox::Yes}, {QStringLiteral("Arquivo coletado!"), QMessageBox::Ok}}, true);
            ClicaColetar(coleta);
            EXPECT_EQ(caixas.textos(), QStringList({pergunta, QStringLiteral("Arquivo coletado!")}));
        }
        coleta->ActSair->trigger();
    });
    acao(QStringLiteral("Coletarregistros1"))->trigger();
    const QByteArray coletado = LeArquivo(arquivo);
    EXPECT_EQ(coletado.mid(187, 17), "00004004330054321");
    EXPECT_EQ(coletado.count('\n'), 5 + 2);
}

// The driver's panel of a Prisma, a Hexa or a Control iD ("Comunicando...", "Importando
// para o banco de dados...", "Cancelar"), shown while "Coletar" runs, stands beside the
// collection window, hiding none of its fields, on the screen.
TEST_F(ColetaJanelaTest, PainelDoRelogioNaoCobreAJanelaDaColeta)
{
    TemposCurtosHexa temposHexa;
    // EsperaStatusMs() returns a reference to a value shared by the whole program. The old value
    // is kept here and put back on the last line of the test.
    const int esperaID671 = std::exchange(TfID671::EsperaStatusMs(), 0);
    RelogioPrismaFake primme;
    primme.memoria.adicionaMarcacoes(3);
    RelogioHexaFake hexa;
    hexa.memoria.adicionaMarcacoes(3);
    hexa.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330040000"));
    RelogioControlidFake controlid;
    // The same login and password are written to the clocks' rows below; the two places must
    // change together.
    controlid.login = QStringLiteral("rep");
    controlid.senha = QStringLiteral("1234");
    // For nsr = 1 the record is "000000001", "3", "2024-03-01T08:01:00-0300" and "012345678909",
    // 46 characters, filled with zeros to 50. nsr is also the last digit of the minute, so it has
    // to stay below 10.
    for (int nsr = 1; nsr <= 3; ++nsr) // punches of the 671 layout
        controlid.registros.insert(nsr, (QByteArray::number(nsr).rightJustified(9, '0') + "32024-03-01T08:0" +
                                         QByteArray::number(nsr) + ":00-0300012345678909")
                                            .leftJustified(50, '0'));
    // `painel` is the object name of the driver's window, by which the watch below recognises it.
    // The ports come from fakes that already exist at this point.
    const struct
    {
        const char* caption;
        const char* modelo;
        quint16 porta;
        const char* painel;
    } casos[] = {{"PRIMME", "PRISMA", primme.porta(), "fmPrisma"},
                 {"HEXA", "HEXA", hexa.porta(), "fHexa"},
                 {"CONTROLID", "CI671", controlid.porta(), "fID671"}};
    for (const auto& c : casos) {
        const int id = cadastraPrisma(c.porta, QString::fromLatin1(c.caption), QStringLiteral("00004004330054321"),
                                      QString::fromLatin1(c.modelo));
        banco().executar(
            QStringLiteral("update tbcoletor set loginhexa = 'rep', senhahexa = '1234' where idcoletor = %1").arg(id));
        // Only this model also gets the fake's serial number as codigocoletor and a certificate
        // entry for its id.
        if (QLatin1String(c.modelo) == QLatin1String("CI671")) {
            banco().executar(QStringLiteral("update tbcoletor set codigocoletor = '%1' where idcoletor = %2")
                                 .arg(controlid.numeroSerie)
                                 .arg(id));
            FixaCertificado(conexao(), id, controlid.impressao());
        }
    }
    abreJanela();

    for (const auto& c : casos) {
        SCOPED_TRACE(c.caption);
        QString painelVisto;
        QRect painel, coleta, tela;
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
        // The panel as it is shown, however short the exchange.
        VigiaExibicao vigia([&](QWidget* p) {
            // The collection window and the message box are shown while the watch lives too, so
            // other names are passed over.
            if (p->objectName() != QLatin1String(c.painel))
                return;
            painelVisto = p->objectName();
            // Measured at the moment of showing, since the panel is gone by the time of the
            // checks. frameGeometry() includes the frame and uses screen coordinates, so it can be
            // compared with the collection window's.
            painel = p->frameGeometry();
            tela = p->screen()->availableGeometry();
        });
        aoAbrirModal<TfmColetaREP>([&](TfmColetaREP* w) {
            auto* Edit1 = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            Edit1->setText(pasta.filePath(QStringLiteral("AFD_%1.txt").arg(QLatin1String(c.caption))));
            // Taken before the clicks, because the second one closes the window.
            coleta = w->frameGeometry();
            clicaNaBarra(w, QStringLiteral("actColetar"));
            clicaNaBarra(w, QStringLiteral("ActSair"));
        });
        comandoDoMenu(QString::fromLatin1(c.caption), QStringLiteral("Coletarregistros1"));
        EXPECT_EQ(mensagens.pendentes(), 0) << mensagens.textos().join(u'|').toStdString();
        // This has to stop the test: if no panel was seen, `painel` is a null rectangle, which
        // intersects nothing, and the next check would pass without proving anything.
        ASSERT_EQ(painelVisto, QString::fromLatin1(c.painel));
        EXPECT_FALSE(painel.intersects(coleta)) << "painel " << painel.y() << ".." << painel.bottom() << ", coleta "
                                                << coleta.y() << ".." << coleta.bottom();
        EXPECT_TRUE(tela.contains(painel));
    }
    // Three clocks with three records each.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd")), "9");
    TfID671::EsperaStatusMs() = esperaID671;
}
