/*
 * Drives the template windows and the biometrics queue from the main window by mouse and key,
 * against a fake Prisma clock or the simulated 7X clocks. A test writes its clocks and employees
 * to the database, selects a clock where the action works on the selection, gives aoAbrirModal a
 * handler and then triggers the action. The handler does the work while trigger() waits for the
 * modal window, so it must be registered first and must close the window itself. Results are then
 * read from the widgets, the scripted message boxes and the clock's memory.
 */
#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "operations/biometria/JanelaFilaBiometria.h"
#include "operations/digitais/TfmDigital.h"
#include "operations/digitais/TfmDigitalPrisma.h"
#include "platform/kernel7x/Relogio7xSimulado.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Adds to the main window fixture the two tables these windows use and a system folder of the
// test's own. Both are put back in TearDown, because the database and the global outlive one test.
class DigitaisJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        // Runs before the base SetUp, so rows left by an earlier test are gone before the fixture
        // prepares its own data. It needs banco() to work already at this point.
        limpa();
        JanelaPrincipalTeste::SetUp();
        // The old folder is saved before the global is replaced, and TearDown restores it;
        // otherwise a later test would go on using this test's folder.
        pastaAnterior_ = Globais::PastaSistema;
        Globais::PastaSistema = pasta.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        JanelaPrincipalTeste::TearDown();
        limpa(); // the other suites empty tbcolaborador
        Globais::PastaSistema = pastaAnterior_;
    }

    // Clicks the action's button on the window's tool bar.
    static void clica(QWidget* janela, QAction* acao)
    {
        // A window may have several tool bars and widgetForAction gives null on a bar that does
        // not hold the action, so the first bar that has it gets the click. When none has it the
        // test is marked failed but goes on.
        for (QToolBar* barra : janela->findChildren<QToolBar*>())
            if (QWidget* botao = barra->widgetForAction(acao)) {
                QTest::mouseClick(botao, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "sem botão para " << acao->text().toStdString();
    }

    // Right-clicks the list and clicks the menu item of this text.
    static void menu(QTreeWidget* lista, QMenu* popup, const QString& texto)
    {
        // The point is the centre of the first row in viewport coordinates, so the list must hold
        // at least one row. The menu acts on the whole list in these tests, so which row is
        // clicked does not matter.
        const QPoint ponto = lista->visualItemRect(lista->topLevelItem(0)).center();
        QTest::mouseClick(lista->viewport(), Qt::RightButton, {}, ponto);
        // The simulated click delivers a press and a release; the request for the menu is a
        // separate event and is sent by hand, with both the viewport and the screen position.
        QContextMenuEvent pedido(QContextMenuEvent::Mouse, ponto, lista->viewport()->mapToGlobal(ponto));
        QApplication::sendEvent(lista->viewport(), &pedido);
        // sendEvent returns after the handler has run, so the popup must be open by now without
        // blocking. A failed ASSERT leaves this helper, not the calling test.
        ASSERT_TRUE(popup->isVisible());
        for (QAction* a : popup->actions())
            if (a->text() == texto) {
                // actionGeometry is in the menu's own coordinates, so the click goes to the menu
                // itself. The text must match the item exactly.
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
                return;
            }
        ADD_FAILURE() << "sem item " << texto.toStdString();
    }

    static void limpa()
    {
        banco().executar(QStringLiteral("delete from tbdigitais"));
        banco().executar(QStringLiteral("delete from tbcolabrep"));
    }

    // The tick box of a row.
    static void clicaMarca(QTreeWidget* lista, int linha)
    {
        // Ten pixels from the left edge of the row falls on the check box of column 0; a click
        // further right would hit the text and leave the tick as it was. A click toggles, so
        // callers must know the state before it.
        const QRect r = lista->visualItemRect(lista->topLevelItem(linha));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
    }

private:
    QString pastaAnterior_;
    // Held as a member so that it stays in force from before SetUp until after TearDown.
    TemposCurtos tempos_;
};

// "Digitais" on a Prisma clock opens the template window with the clock's caption; its
// device tab asks the clock: three templates of one employee are rows 1 to 3, a matricula
// no employee has reads "NÃO CADASTRADO" with icon 5 and is the one row that "Marcar
// somente não autorizadas" ticks.
TEST_F(DigitaisJanelaTest, DispositivoPrismaENaoAutorizadas)
{
    RelogioPrismaFake relogio;
    Coletor c{QStringLiteral("PRIMME"), QStringLiteral("PRISMA")};
    c.ip = QStringLiteral("127.0.0.1");
    // The fake supplies its own port, so the clock's row is written after the fake exists and
    // before the main window opens.
    c.portaip = QString::number(relogio.porta());
    const int id = insereColetor(c);
    ligaEmpresa(e1, id);
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "insert into tbcolaborador (matricula, nome, usadigital, pis, idempresa) values "
        "('00000000000000000002', 'BRUNO', 'S', '10000000024', %1)")
                           .arg(e1)));
    // One stored template, for finger 1 and with other bytes than the clock's, is enough for all
    // three of BRUNO's rows to count as not new further down.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) "
                                      "select idcolaborador, 1, 'PRISMA', 'AB' from tbcolaborador where "
                                      "matricula = '00000000000000000002'")));
    // The clock's key is the bare "2" while the table holds the matricula with leading zeros; the
    // names expected below show that the two are matched. Three templates here and one for "77"
    // make the four rows.
    relogio.memoria.digitais.insert(QStringLiteral("2"), {QByteArray(384, 'a'), QByteArray(384, 'b'),
                                                          QByteArray(384, 'c')});
    relogio.memoria.digitais.insert(QStringLiteral("77"), {QByteArray(384, 'd')});
    abreJanela();
    // The list is selected by position, so the caption is first turned into its index.
    janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("PRIMME"))));

    bool aberta = false;
    aoAbrirModal<TfmDigitalPrisma>([&](TfmDigitalPrisma* w) {
        aberta = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Digitais - PRIMME"));
        EXPECT_TRUE(w->actEnviar->isVisible());
        EXPECT_FALSE(w->actReceber->isVisible());
        QTabBar* abas = w->PageControl1->tabBar();
        // The second tab is the device tab. The rows are checked right after the click, so the
        // reading must finish inside it.
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
        EXPECT_FALSE(w->actEnviar->isVisible());
        EXPECT_TRUE(w->actReceber->isVisible());
        EXPECT_TRUE(w->actExcluir->isVisible());
        QTreeWidget* lista = w->lvDigitaisEquipamento;
        ASSERT_EQ(lista->topLevelItemCount(), 4);
        QStringList linhas;
        for (int i = 0; i < 4; ++i)
            linhas << lista->topLevelItem(i)->text(0) + u'|' + lista->topLevelItem(i)->text(2);
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("BRUNO|1"), QStringLiteral("BRUNO|2"),
                                       QStringLiteral("BRUNO|3"), QStringLiteral("NÃO CADASTRADO|1")}));
        EXPECT_EQ(w->Label3->text(), QStringLiteral("Digitais no equipamento: 4"));
        // The clock names BRUNO "2"; his stored template keeps his rows out of the new ones.
        menu(lista, w->pmEquipamento, QStringLiteral("Marcar somente as novas digitais"));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lista->topLevelItem(i)->checkState(0) == Qt::Checked, i == 3) << i;
        // Row 3 is already the one ticked row, so the next item would pass even if it did nothing.
        // Ticking all four first makes it prove that it also clears rows 0 to 2.
        menu(lista, w->pmEquipamento, QStringLiteral("Selecionar todos"));
        menu(lista, w->pmEquipamento, QStringLiteral("Marcar somente não autorizadas"));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lista->topLevelItem(i)->checkState(0) == Qt::Checked, i == 3) << i;
        // A receive keeps the clock's name in the title.
        w->transferencia().PausaMs = 1;
        // Row 0 was clear, so this ticks it beside row 3: the receive runs with one row of a known
        // employee and one of nobody.
        clicaMarca(lista, 0);
        MensagensRoteirizadas caixas;
        caixas.aceitaQualquer(Mensagens::Resposta::Sim);
        clica(w, w->actReceber);
        EXPECT_FALSE(caixas.caixas().isEmpty());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Digitais - PRIMME"));
        clica(w, w->actFechar);
    });
    acao(QStringLiteral("Digitais1"))->trigger();
    // Without this check a window that did not open would let the test pass, since the
    // expectations above sit in its handler.
    EXPECT_TRUE(aberta);
}

// On the device tab of a Prisma clock, a row ticked with the mouse and "Excluir"
// confirmed deletes that employee's templates in the clock; the tab is then read again.
TEST_F(DigitaisJanelaTest, DispositivoPrismaExcluiAMarcadaERelista)
{
    RelogioPrismaFake relogio;
    Coletor c{QStringLiteral("PRIMME"), QStringLiteral("PRISMA")};
    c.ip = QStringLiteral("127.0.0.1");
    c.portaip = QString::number(relogio.porta());
    ligaEmpresa(e1, insereColetor(c));
    // Two templates for "2" and one for "77" give three rows, and the last, index 2, is the one of
    // "77". No employee is inserted here: the deletion works on what the clock holds.
    relogio.memoria.digitais.insert(QStringLiteral("2"), {QByteArray(384, 'a'), QByteArray(384, 'b')});
    relogio.memoria.digitais.insert(QStringLiteral("77"), {QByteArray(384, 'd')});
    abreJanela();
    janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("PRIMME"))));

    bool aberta = false;
    aoAbrirModal<TfmDigitalPrisma>([&](TfmDigitalPrisma* w) {
        aberta = true;
        w->transferencia().PausaMs = 1;
        QTabBar* abas = w->PageControl1->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
        QTreeWidget* lista = w->lvDigitaisEquipamento;
        ASSERT_EQ(lista->topLevelItemCount(), 3);
        clicaMarca(lista, 2);
        MensagensRoteirizadas caixas;
        caixas.espera(Mensagens::Tipo::Pergunta, QStringLiteral("Deseja excluir as digitais selecionadas?"),
                      Mensagens::Resposta::Sim);
        clica(w, w->actExcluir);
        EXPECT_EQ(caixas.pendentes(), 0);
        // The fake's memory is read as soon as the click returns, so the deletion is complete by
        // then. Key "77" is gone and both templates of "2" remain.
        EXPECT_EQ(relogio.memoria.digitais.keys(), QStringList{QStringLiteral("2")});
        // Three rows less the deleted one; the list and its label both have to follow the clock.
        EXPECT_EQ(lista->topLevelItemCount(), 2);
        EXPECT_EQ(w->Label3->text(), QStringLiteral("Digitais no equipamento: 2"));
        clica(w, w->actFechar);
    });
    acao(QStringLiteral("Digitais1"))->trigger();
    EXPECT_TRUE(aberta);
}

// "Digitais" on a 7X clock opens the 7X template window with the main window's clocks;
// a clock ticked besides the selected one brings one question, then the template goes to
// both clocks; "Fechar" clicked while the send runs does nothing.
TEST_F(DigitaisJanelaTest, SeteXDoisRelogiosUmaPerguntaEFecharNoEnvioNaoFecha)
{
    Coletor a{QStringLiteral("RELOGIO A"), QStringLiteral("7X")};
    Coletor b{QStringLiteral("RELOGIO B"), QStringLiteral("7X")};
    b.ip = QStringLiteral("10.0.0.2");
    const int idA = insereColetor(a);
    ligaEmpresa(e1, idA);
    ligaEmpresa(e1, insereColetor(b));
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcolaborador (matricula, nome, usadigital, pis, idempresa) "
                                      "values ('00000000000000000002', 'BRUNO', 'S', '10000000024', %1)")
                           .arg(e1)));
    const int idBruno = q.lastInsertId().toInt();
    // BRUNO is linked to clock A alone, yet the end of the test expects his template in B too: the
    // tick in the window decides where it goes.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values ('10000000024', '%1')")
                           .arg(idA)));
    // Templates are stored as hexadecimal text, so 384 bytes become 768 characters. The row is of
    // type 'PRISMA' and is still offered to the 7X clocks.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) "
                                      "values (%1, 1, 'PRISMA', '%2')")
                           .arg(idBruno)
                           .arg(QString::fromLatin1(QByteArray(384, 'a').toHex()))));
    abreJanela();
    janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("RELOGIO A"))));

    bool aberta = false;
    aoAbrirModal<TfmDigital>([&](TfmDigital* w) {
        aberta = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Digitais - RELOGIO A"));
        QTabBar* abas = w->PageControl1->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(0).center());
        ASSERT_EQ(w->lvEquip->topLevelItemCount(), 2);
        // The clock selected in the main window comes ticked already. One click on row 1 therefore
        // gives two clocks, while a click on row 0 would untick the first.
        EXPECT_EQ(w->lvEquip->topLevelItem(0)->checkState(0), Qt::Checked);
        clicaMarca(w->lvEquip, 1);
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
        ASSERT_EQ(w->lvDigitaisBanco->topLevelItemCount(), 1);
        clicaMarca(w->lvDigitaisBanco, 0);
        MensagensRoteirizadas caixas;
        caixas.espera(Mensagens::Tipo::Pergunta,
                      QStringLiteral("Você selecionou mais de um relógio para enviar as digitais. \r"
                                     "Este processo poderá demorar algumas horas, dependendo da quantidade de "
                                     "digitais.\rTem certeza que deseja prosseguir?"),
                      Mensagens::Resposta::Sim);
        // Starts as true so that the check after the send fails if the timer callback did not run.
        bool fechouNoEnvio = true;
        // The zero timer cannot fire until events are processed, which here happens inside the
        // send started by the click below. The callback uses locals of this handler by reference,
        // so it must run before the handler ends.
        QTimer::singleShot(0, w, [&] {
            EXPECT_TRUE(w->Processando());
            clica(w, w->actFechar);
            fechouNoEnvio = !w->isVisible();
        });
        clica(w, w->actEnviar);
        EXPECT_FALSE(fechouNoEnvio);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(caixas.pendentes(), 0);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Digitais - RELOGIO A")); // the name stays after the send
        clica(w, w->actFechar);
    });
    acao(QStringLiteral("Digitais1"))->trigger();
    EXPECT_TRUE(aberta);
    for (int i = 0; i < 2; ++i) {
        const Relogio7xSimulado* relogio = kernel->relogio(janela->Relogios().at(i).IndiceKernel);
        ASSERT_NE(relogio, nullptr);
        ASSERT_EQ(relogio->digitais.size(), 1) << i;
        // The owner is the matricula as a number: its leading zeros are dropped and 2 is left.
        EXPECT_EQ(relogio->digitais[0].dono, 2u);
    }
}

// The hidden "Recebimento de biometrias (REP)" refuses a 7X clock after the search and
// opens the "RECOLHER" queue of a Prisma clock.
TEST_F(DigitaisJanelaTest, RecebimentoDeBiometriasOcultoRecusa7X)
{
    abreJanela();
    QAction* oculto = acao(QStringLiteral("Recebimentodebiometrias1"));
    ASSERT_NE(oculto, nullptr);
    EXPECT_FALSE(oculto->isVisible());
    // The search holds the one clock of the table.
    const auto escolhe = [](std::function<void()> depois) {
        // Must be called before each trigger. The callback is copied, because the handler runs
        // after escolhe has returned. It is called before Return is pressed, so that a handler for
        // the next window is in place when the search closes.
        aoAbrirModal<TfPesquisa>([depois](TfPesquisa* d) {
            auto* edita = d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
            depois();
            QTest::keyClick(edita, Qt::Key_Return);
        });
    };

    // Inserted after the main window was opened: the search has to find the clock in the table as
    // it is now.
    insereColetor({QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")});
    MensagensRoteirizadas caixas;
    caixas.espera(Mensagens::Tipo::Informacao, QStringLiteral("Opção não disponível para esse modelo de equipamento"));
    escolhe([] {});
    oculto->trigger();
    EXPECT_EQ(caixas.pendentes(), 0);

    // The 7X clock is removed so that the search again holds a single clock and Return can pick no
    // other.
    banco().executar(QStringLiteral("delete from tbcoletor"));
    const int id = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    bool aberta = false;
    escolhe([&] {
        aoAbrirModal<TfColaboradorBiometria>([&](TfColaboradorBiometria* w) {
            aberta = true;
            EXPECT_EQ(w->ModoBiometria, QStringLiteral("RECOLHER"));
            EXPECT_EQ(w->IdColetor, id);
            EXPECT_EQ(w->Label8->text(), QStringLiteral("Coletor: PRIMME"));
            // It stands on the light end of the title band: a dark text, readable there.
            EXPECT_LT(w->Label8->palette().color(w->Label8->foregroundRole()).lightness(), 128);
            QTest::mouseClick(w->btFechar, Qt::LeftButton);
        });
    });
    oculto->trigger();
    EXPECT_TRUE(aberta);
}

} // namespace
