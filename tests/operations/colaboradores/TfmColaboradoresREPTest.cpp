/*
 * Drives the window that sends employees to the clocks, mostly through mouse and key events sent
 * to its widgets, and checks the row operations, the tick boxes, the search and the sending. Tests
 * open it through abre, which waits for the first build of the list; after that the list is
 * rebuilt on a search or a filter change, and Construcoes counts the builds. Row numbers hold just
 * until the next build, so the tests look rows up by name again. The rule that turns a popup
 * command into an operation is also tested by itself, with a table of cases.
 */
#include "operations/colaboradores/TfmColaboradoresREP.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using Mensagens::Tipo;

TEST(OperacaoDoComando, RegrasDoPopup)
{
    const QString I = QStringLiteral("Inclusão"), E = QStringLiteral("Edição"),
                  X = QStringLiteral("Exclusão"), N = QString();
    const struct
    {
        QString comando, atual;
        bool todos, shift, temPis;
        QString esperado;
    } casos[] = {
        {I, X, false, true, true, E},   {I, X, false, true, false, I},  {I, X, false, false, true, X},
        {I, X, false, false, false, I}, {E, I, false, false, true, E},  {E, I, false, true, false, I},
        {X, E, false, false, true, X},  {X, I, false, false, false, I}, {I, N, true, false, false, I},
        {E, N, true, false, false, E},  {X, N, true, true, false, X},
    };
    for (const auto& c : casos)
        EXPECT_EQ(OperacaoDoComando(c.comando, c.atual, c.todos, c.shift, c.temPis), c.esperado)
            << c.comando.toStdString() << " " << c.atual.toStdString() << c.todos << c.shift << c.temPis;
}

class TfmColaboradoresREPTest : public ColaboradoresREPTeste
{
protected:
    void SetUp() override
    {
        ColaboradoresREPTeste::SetUp();
        posiciona(idRelogio);
    }

    // Opens the window for one clock, or for all of them when the id is 0. The ids and the short
    // pause are set before show, as the list is built after it. Later waits count on from this
    // first build, so a search ends with build 2. The check is not a fatal one because those
    // cannot be used in a function that returns a value.
    std::unique_ptr<TfmColaboradoresREP> abre(int idColetor, QList<ItemRelogio> relogios = {})
    {
        auto janela = std::make_unique<TfmColaboradoresREP>(
            ServicosColaboradores{}, [this](QProgressBar* barra) { barras << barra; }, relogios);
        janela->IdColetor = idColetor;
        janela->IdEmpresa = idEmpresa;
        janela->PausaEnvioMs = 1;
        janela->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return janela->Construcoes() == 1; }, 3000));
        return janela;
    }

    static QTreeWidget& lista(TfmColaboradoresREP& j) { return *j.lvColaboradoresRep; }

    // Row whose first column is this name, or -1 when it is not listed. Call it again after a
    // build, which may move the rows.
    static int linhaDe(TfmColaboradoresREP& j, const QString& nome)
    {
        for (int i = 0; i < lista(j).topLevelItemCount(); ++i)
            if (lista(j).topLevelItem(i)->text(0) == nome)
                return i;
        return -1;
    }

    // Middle of the row's first column in coordinates of the viewport, which is why the mouse
    // events are sent to the viewport and not to the tree itself.
    static QPoint centro(TfmColaboradoresREP& j, int linha)
    {
        QTreeWidget& l = lista(j);
        return l.visualRect(l.model()->index(linha, 0)).center();
    }

    // A click on the row's text (not its box).
    static void clica(TfmColaboradoresREP& j, int linha, Qt::KeyboardModifiers teclas = {})
    {
        QTest::mouseClick(lista(j).viewport(), Qt::LeftButton, teclas, centro(j, linha));
    }

    // Selects the row and toggles its box with the space bar.
    static void marca(TfmColaboradoresREP& j, int linha)
    {
        // The click makes the row current, which the space bar needs. The box is toggled and not
        // set, so the result depends on the state before.
        clica(j, linha);
        QTest::keyClick(&lista(j), Qt::Key_Space);
    }

    static bool marcada(TfmColaboradoresREP& j, int linha)
    {
        return lista(j).topLevelItem(linha)->checkState(0) == Qt::Checked;
    }

    // Opens the rows' popup over a row and runs the item with this text (in a submenu
    // when `submenu` is given).
    static void popup(TfmColaboradoresREP& j, int linha, const QString& texto, const QString& submenu = {})
    {
        const QPoint local = centro(j, linha);
        QContextMenuEvent evento(QContextMenuEvent::Mouse, local, lista(j).viewport()->mapToGlobal(local));
        // QTest's mouse clicks do not produce a context menu event, so it is sent by hand. The
        // call returns with the menu still open; a menu that ran its own loop would block the test
        // here.
        QApplication::sendEvent(lista(j).viewport(), &evento);
        QMenu* menu = j.pmColaboradores;
        ASSERT_TRUE(menu->isVisible());
        QMenu* alvo = menu;
        if (!submenu.isEmpty()) {
            // Cleared so that a submenu that is not found fails the check below instead of
            // searching the main menu.
            alvo = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == submenu)
                    alvo = a->menu();
        }
        ASSERT_NE(alvo, nullptr);
        for (QAction* a : alvo->actions())
            if (a->text() == texto) {
                // The menu is closed first, as it would be after a real click, because trigger
                // runs the command before it returns.
                menu->hide();
                a->trigger();
                return;
            }
        FAIL() << "sem item " << texto.toStdString();
    }

    // The name must be in the list, since the row is used without a check for -1.
    static QString operacao(TfmColaboradoresREP& j, const QString& nome)
    {
        return lista(j).topLevelItem(linhaDe(j, nome))->text(6);
    }

    // Progress bars that the window handed to its owner, in order. A closing window hands over a
    // null pointer, so that the owner does not keep a bar that is about to vanish.
    QList<QProgressBar*> barras;
};

TEST_F(TfmColaboradoresREPTest, ModosEscondemEquipamentosEReceber)
{
    const QList<ItemRelogio> relogios = {
        {QStringLiteral("RELOGIO"), QStringLiteral("TCP/IP"), {}, idRelogio},
        {QStringLiteral("OUTRO"), QStringLiteral("TCP/IP"), {}, idRelogio + 100}};
    {
        // With one clock given, the tab of clocks is hidden and only that clock is ticked. The
        // block ends the window's life before the next mode is opened.
        auto j = abre(idRelogio, relogios);
        EXPECT_FALSE(j->PageControl1->isTabVisible(0));
        EXPECT_EQ(j->PageControl1->currentIndex(), 1);
        EXPECT_TRUE(j->btReceber->isVisible());
        ASSERT_EQ(j->lvRelogios->topLevelItemCount(), 2);
        EXPECT_EQ(j->lvRelogios->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(j->lvRelogios->topLevelItem(1)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(barras, QList<QProgressBar*>{j->ProgressBar2});
        j->close();
        EXPECT_EQ(barras.last(), nullptr);
    }
    {
        // With id 0 the tab of clocks is shown and the second clock is ticked as well.
        auto j = abre(0, relogios);
        EXPECT_TRUE(j->PageControl1->isTabVisible(0));
        EXPECT_EQ(j->lvRelogios->topLevelItem(1)->checkState(0), Qt::Checked);
        // The company list: every row unchecked and without an operation.
        EXPECT_GT(lista(*j).topLevelItemCount(), 0);
        EXPECT_FALSE(marcada(*j, 0));
        EXPECT_TRUE(operacao(*j, QStringLiteral("ANA")).isEmpty());
        // An employee left out for his proximity code is named.
        EXPECT_EQ(linhaDe(*j, QStringLiteral("LUIS")), -1);
        EXPECT_EQ(j->lbStatus->text(), QStringLiteral("Proximidade inválida: LUIS"));
    }
    insere(QStringLiteral("update tbcoletor set tipoequipamento = 'MDREP' where idcoletor = :pc"),
           {{QStringLiteral("pc"), idRelogio}});
    posiciona(idRelogio);
    {
        // For the model MDREP the window can send but offers no receive.
        auto j = abre(idRelogio, relogios);
        EXPECT_FALSE(j->btReceber->isVisible());
        EXPECT_TRUE(j->btEnviar->isVisible());
    }
}

TEST_F(TfmColaboradoresREPTest, ShiftInclusaoNasMarcadasDaEdicaoOndeORelogioTemOPis)
{
    auto j = abre(idRelogio);
    const int bruno = linhaDe(*j, QStringLiteral("BRUNO"));
    ASSERT_GE(bruno, 0);
    // Without Shift, on the selected row only: the clock holds BRUNO, so "Inclusão" keeps his.
    clica(*j, bruno);
    popup(*j, bruno, QStringLiteral("Exclusão"), QStringLiteral("Operação"));
    EXPECT_EQ(operacao(*j, QStringLiteral("BRUNO")), QStringLiteral("Exclusão"));
    popup(*j, bruno, QStringLiteral("Inclusão"), QStringLiteral("Operação"));
    EXPECT_EQ(operacao(*j, QStringLiteral("BRUNO")), QStringLiteral("Exclusão"));

    // Three checked rows (ANA and DANIEL start checked, BRUNO, a change, does not).
    for (int i = 0; i < lista(*j).topLevelItemCount(); ++i)
        if (marcada(*j, i))
            marca(*j, i);
    for (const char* nome : {"ANA", "BRUNO", "DANIEL"})
        marca(*j, linhaDe(*j, QLatin1String(nome)));
    // The context menu event carries no keys, so Shift reaches the command through the window's
    // ShiftPressionado, which the key press sets and the release clears. The popup has to run
    // between the two.
    QTest::keyPress(lista(*j).viewport(), Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_TRUE(j->ShiftPressionado);
    popup(*j, bruno, QStringLiteral("Inclusão"), QStringLiteral("Operação"));
    QTest::keyRelease(lista(*j).viewport(), Qt::Key_Shift);
    EXPECT_FALSE(j->ShiftPressionado);
    // With Shift the command goes to the ticked rows and not just to the selected one. Whoever is
    // already on the clock gets Edição, and ANA, who is not, gets Inclusão.
    EXPECT_EQ(operacao(*j, QStringLiteral("ANA")), QStringLiteral("Inclusão"));
    EXPECT_EQ(operacao(*j, QStringLiteral("BRUNO")), QStringLiteral("Edição"));
    EXPECT_EQ(operacao(*j, QStringLiteral("DANIEL")), QStringLiteral("Edição"));
    EXPECT_EQ(operacao(*j, QStringLiteral("CARLA")), QStringLiteral("Inclusão"));
}

TEST_F(TfmColaboradoresREPTest, ShiftCliqueInverteDaUltimaLinhaAteAClicadaNosDoisSentidos)
{
    auto j = abre(idRelogio);
    // The range covers rows 1 to 4, so six rows leave at least one untouched row on either side of
    // it.
    ASSERT_GE(lista(*j).topLevelItemCount(), 6);
    const struct
    {
        // The same range from below and from above. The plain click only marks where the range
        // starts and does not toggle; the click with Shift then inverts rows 1 to 4, both ends
        // included. The state is read again in each turn, because the first turn leaves its
        // changes behind.
        int primeira, segunda;
    } casos[] = {{4, 1}, {1, 4}};
    for (const auto& c : casos) {
        QList<bool> antes;
        for (int i = 0; i < lista(*j).topLevelItemCount(); ++i)
            antes << marcada(*j, i);
        clica(*j, c.primeira);
        QTest::keyPress(lista(*j).viewport(), Qt::Key_Shift, Qt::ShiftModifier);
        clica(*j, c.segunda, Qt::ShiftModifier);
        QTest::keyRelease(lista(*j).viewport(), Qt::Key_Shift);
        for (int i = 0; i < lista(*j).topLevelItemCount(); ++i)
            EXPECT_EQ(marcada(*j, i), (i >= 1 && i <= 4) ? !antes[i] : antes[i])
                << c.primeira << " linha " << i;
        EXPECT_EQ(j->UltimaLinha, c.segunda);
    }
}

TEST_F(TfmColaboradoresREPTest, SelecionarTodosSobreviveAPesquisaMarcaClicadaNao)
{
    auto j = abre(idRelogio);
    popup(*j, 0, QStringLiteral("Selecionar todos"));
    const int bruno = linhaDe(*j, QStringLiteral("BRUNO"));
    EXPECT_TRUE(marcada(*j, bruno));
    // The letters typed here and below make N and then NO, and BRUNO matches both, so the row is
    // still listed after each build and its box can be compared.
    QTest::keyClicks(j->edPesquisa, QStringLiteral("N"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return j->Construcoes() == 2; }, 3000));
    ASSERT_GE(linhaDe(*j, QStringLiteral("BRUNO")), 0);
    EXPECT_TRUE(marcada(*j, linhaDe(*j, QStringLiteral("BRUNO"))));

    // A box clicked off is back on after the next build.
    marca(*j, linhaDe(*j, QStringLiteral("BRUNO")));
    EXPECT_FALSE(marcada(*j, linhaDe(*j, QStringLiteral("BRUNO"))));
    QTest::keyClicks(j->edPesquisa, QStringLiteral("O"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return j->Construcoes() == 3; }, 3000));
    EXPECT_TRUE(marcada(*j, linhaDe(*j, QStringLiteral("BRUNO"))));
}

TEST_F(TfmColaboradoresREPTest, DigitarDepressaFazUmaSoConstrucao)
{
    auto j = abre(idRelogio);
    QTest::keyClicks(j->edPesquisa, QStringLiteral("MARIA"));
    // Five keys typed quickly must end in a single build. The wait that follows gives a late
    // second build time to show up before the count is checked again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return j->Construcoes() == 2; }, 3000));
    QTest::qWait(400);
    EXPECT_EQ(j->Construcoes(), 2);
    EXPECT_EQ(lista(*j).topLevelItemCount(), 2);
    // A filter box builds at once.
    QTest::mouseClick(j->ckInclusao, Qt::LeftButton, {}, QPoint(5, j->ckInclusao->height() / 2));
    EXPECT_EQ(j->Construcoes(), 3);
    EXPECT_EQ(lista(*j).topLevelItemCount(), 0);
}

TEST_F(TfmColaboradoresREPTest, GradeDeReferenciasSoComCodigos)
{
    insere(QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (:pi, 'R77')"),
           {{QStringLiteral("pi"), ids.value(QStringLiteral("BRUNO"))}});
    auto j = abre(idRelogio);
    clica(*j, linhaDe(*j, QStringLiteral("BRUNO")));
    ASSERT_TRUE(j->gdReferencias->isVisible());
    ASSERT_EQ(j->gdReferencias->rowCount(), 1);
    EXPECT_EQ(j->gdReferencias->item(0, 0)->text(), QStringLiteral("R77"));
    // Selecting somebody without codes must hide the grid again, not leave it with the rows of the
    // one before.
    clica(*j, linhaDe(*j, QStringLiteral("ANA")));
    EXPECT_FALSE(j->gdReferencias->isVisible());
}

TEST_F(TfmColaboradoresREPTest, DuploCliqueEmPesquisaGravaSqlSql)
{
    auto j = abre(idRelogio);
    dm->qySQL->setSql(QStringLiteral("select 1 from tbcoletor"));
    // The double click on the search label writes the text of the shared query to a file in the
    // system folder. The folder is joined to the file name without a separator, so its path has to
    // end in one.
    QTest::mouseDClick(j->findChild<QLabel*>(QStringLiteral("lbPesquisa")), Qt::LeftButton);
    QFile arquivo(Globais::PastaSistema + QStringLiteral("sql.sql"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("select 1 from tbcoletor"));
}

TEST_F(TfmColaboradoresREPTest, EnvioEmTodosOsRelogiosEscreveOHistoricoQueSobrevive)
{
    RelogioPrismaFake relogio;
    insere(QStringLiteral("update tbcoletor set portaip = :pp where idcoletor = :pc"),
           {{QStringLiteral("pp"), QString::number(relogio.porta())}, {QStringLiteral("pc"), idRelogio}});
    posiciona(idRelogio);
    QPlainTextEdit* memo = nullptr;
    {
        auto j = abre(0, {{QStringLiteral("RELOGIO"), QStringLiteral("TCP/IP"), {}, idRelogio}});
        const int ana = linhaDe(*j, QStringLiteral("ANA"));
        clica(*j, ana);
        // In the list for all clocks the rows start with no operation and no tick, so both are
        // given to ANA before sending.
        popup(*j, ana, QStringLiteral("Inclusão"), QStringLiteral("Operação"));
        marca(*j, ana);
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Informacao, QStringLiteral("Operação de envio de funcionários foi concluída!"));
        QTest::mouseClick(j->btEnviar, Qt::LeftButton);
        EXPECT_EQ(caixas.pendentes(), 0);
        EXPECT_EQ(lista(*j).topLevelItem(ana)->text(7), QStringLiteral("OK"));
        // Taken while the window is alive and used after it is destroyed. The history must
        // therefore not belong to the window, or the pointer would be dead by the time its text is
        // read.
        memo = TfHstEnvio::Instancia(*j).Memo1;
        EXPECT_TRUE(j->btEnviar->isEnabled());
    }
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("Enviando: Inclusão - ANA")))
        << memo->toPlainText().toStdString();
    ASSERT_EQ(relogio.memoria.colaboradores.size(), 1);
}

} // namespace

// CARLA of the other company gets BRUNO's matricula. Her inclusion starts ticked and his
// edition unticked, each by the employee's own mark; "Inverter seleção" and a new build
// keep each row's own mark.
TEST_F(TfmColaboradoresREPTest, MarcasDeMesmaMatriculaSaoDeCadaColaborador)
{
    // Makes two employees share a matricula, so that marks kept by that number would mix the two
    // rows up.
    banco().executar(QStringLiteral("update tbcolaborador set matricula = '%1' where idcolaborador = %2")
                         .arg(matricula(QStringLiteral("BRUNO")))
                         .arg(ids.value(QStringLiteral("CARLA"))));
    auto j = abre(idRelogio);
    // Gives each row's operation followed by + when it is ticked and - when not. It looks the rows
    // up by name on every call, so it still works after a build.
    const auto marcas = [&] {
        return QStringList{operacao(*j, QStringLiteral("BRUNO")) +
                               (marcada(*j, linhaDe(*j, QStringLiteral("BRUNO"))) ? u'+' : u'-'),
                           operacao(*j, QStringLiteral("CARLA")) +
                               (marcada(*j, linhaDe(*j, QStringLiteral("CARLA"))) ? u'+' : u'-')};
    };
    EXPECT_EQ(marcas(), (QStringList{QStringLiteral("Edição-"), QStringLiteral("Inclusão+")}));
    popup(*j, 0, QStringLiteral("Inverter seleção"));
    EXPECT_EQ(marcas(), (QStringList{QStringLiteral("Edição+"), QStringLiteral("Inclusão-")}));
    // Both names contain R, so both rows are still there after the search, and the inverted marks
    // must have survived the build.
    QTest::keyClicks(j->edPesquisa, QStringLiteral("R"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return j->Construcoes() == 2; }, 3000));
    EXPECT_EQ(marcas(), (QStringList{QStringLiteral("Edição+"), QStringLiteral("Inclusão-")}));
}
