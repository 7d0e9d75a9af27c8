/*
 * Drives the clock-related windows as a user would, from the main window's actions, and checks
 * both what they show and what they leave in the database or in the ini file. A test inserts its
 * clocks, opens the main window, registers a callback with aoAbrirModal and then triggers the
 * action; the callback works the modal window and must see that it ends. Expected message boxes
 * are scripted beforehand in MensagensRoteirizadas, and pendentes() at zero shows that they
 * appeared. AlteraRelogioTest wraps the selection, the callback and the trigger for the edit
 * window.
 */
#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "core/settings/ChavesIni.h"
#include "drivers/vendor/conversor/TfmConfigConversor.h"
#include "operations/relogios/TfLogEnviaFunc.h"
#include "operations/relogios/TfTrocaBobina.h"
#include "operations/relogios/TfmAltera.h"
#include "platform/dsm/DsmSimulado.h"
#include "registers/afd/TfImportaAFD.h"
#include "registers/afd/TfReemissao.h"
#include "registers/importa/TfmImporta.h"
#include "registers/tarvelon/TfIntegracao.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// The clock windows the main menu opens.
class JanelasRelogiosTest : public JanelaPrincipalTeste
{
protected:
    // Clicks the middle of the row's first cell. The click goes to the viewport because visualRect
    // gives viewport coordinates.
    static void clicaLinha(QTableView* grade, int linha)
    {
        const QRect retangulo = grade->visualRect(grade->model()->index(linha, 0));
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, retangulo.center());
    }
    static void clica(QWidget* botao)
    {
        QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
    }
    // Turns each row into its cells' display text joined by '|'. It reads the model rather than
    // the screen, so hidden columns count too, and an empty last cell leaves a trailing '|'.
    static QStringList linhas(const QTableView* grade)
    {
        QStringList resultado;
        for (int l = 0; l < grade->model()->rowCount(); ++l) {
            QStringList colunas;
            for (int c = 0; c < grade->model()->columnCount(); ++c)
                colunas << grade->model()->index(l, c).data().toString();
            resultado << colunas.join(u'|');
        }
        return resultado;
    }
    // Runs a statement on the test's connection. A failure is recorded against the test, which
    // still goes on.
    void executa(const QString& sql) const
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
};

} // namespace

TEST_F(JanelasRelogiosTest, TrocaDeBobinaSoNoRelogioEscolhido)
{
    const int portaria = insereColetor({QStringLiteral("PORTARIA"), QStringLiteral("PRISMA")});
    const int fabrica = insereColetor({QStringLiteral("FABRICA"), QStringLiteral("PRISMA")});
    Coletor inativo{QStringLiteral("ANTIGO"), QStringLiteral("PRISMA")};
    // An inactive clock, there to show that the window's grid leaves it out.
    inativo.ativo = QStringLiteral("N");
    insereColetor(inativo);
    // Gives the clocks the same known start, 100/40, so that a change to the wrong one would show.
    executa(QStringLiteral("update tbcoletor set qtdrecibo = 100, qtdreciboatual = 40"));
    abreJanela();

    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Confirma a troca da bobina?"), Resposta::Sim);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Troca da bobina confirmada!"));
    QStringList listados;
    // The parameter hides the fixture's member of the same name: inside the callback janela is the
    // dialog, not the main window.
    aoAbrirModal<TfTrocaBobina>([&](TfTrocaBobina* janela) {
        listados = linhas(janela->DBGrid1);
        EXPECT_EQ(janela->Edit1->text(), QStringLiteral("300"));
        QTest::keyClicks(janela->Edit1, QStringLiteral("a")); // only digits go in
        EXPECT_EQ(janela->Edit1->text(), QStringLiteral("300"));
        clicaLinha(janela->DBGrid1, 1); // PORTARIA
        clica(janela->Button1);
        // The confirmation does not end the dialog, so the callback closes it to let trigger
        // return.
        janela->reject();
    });
    acao(QStringLiteral("Confirmartrocadebobina1"))->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // In order of name, not of insertion, and without the inactive ANTIGO. This is why row 1 above
    // is PORTARIA.
    EXPECT_EQ(listados, (QStringList{QStringLiteral("FABRICA"), QStringLiteral("PORTARIA")}));
    // The 300 left in the box ends up as 8400 in qtdrecibo, 28 times as much, and qtdreciboatual
    // goes from 40 back to 0.
    EXPECT_EQ(valor(QStringLiteral(
                        "select concat(qtdrecibo, '/', qtdreciboatual) from tbcoletor where idcoletor = %1")
                        .arg(portaria)),
              QStringLiteral("8400/0"));
    EXPECT_EQ(valor(QStringLiteral(
                        "select concat(qtdrecibo, '/', qtdreciboatual) from tbcoletor where idcoletor = %1")
                        .arg(fabrica)),
              QStringLiteral("100/40"));

    // "No" changes nothing.
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Confirma a troca da bobina?"), Resposta::Nao);
    // No row is clicked this time, so the check below looks at FABRICA, the first row, which the
    // first round left at 100.
    aoAbrirModal<TfTrocaBobina>([&](TfTrocaBobina* janela) {
        clica(janela->Button1);
        janela->reject();
    });
    acao(QStringLiteral("Confirmartrocadebobina1"))->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(valor(QStringLiteral("select qtdrecibo from tbcoletor where idcoletor = %1").arg(fabrica)),
              QStringLiteral("100"));
}

// An empty size box is no length: an error, nothing saved, no confirmation.
TEST_F(JanelasRelogiosTest, TrocaDeBobinaSemTamanhoNaoGrava)
{
    const int portaria = insereColetor({QStringLiteral("PORTARIA"), QStringLiteral("PRISMA")});
    executa(QStringLiteral("update tbcoletor set qtdrecibo = 100, qtdreciboatual = 40"));
    abreJanela();

    MensagensRoteirizadas mensagens;
    // The question is still asked and answered with yes; the error follows it and quotes the empty
    // text between the apostrophes.
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Confirma a troca da bobina?"), Resposta::Sim);
    mensagens.espera(Tipo::Erro, QStringLiteral("'' não é um valor inteiro válido"));
    aoAbrirModal<TfTrocaBobina>([&](TfTrocaBobina* janela) {
        // Selecting the text first lets one Backspace remove the whole default value.
        janela->Edit1->selectAll();
        QTest::keyClick(janela->Edit1, Qt::Key_Backspace);
        ASSERT_TRUE(janela->Edit1->text().isEmpty());
        clica(janela->Button1);
        janela->reject();
    });
    acao(QStringLiteral("Confirmartrocadebobina1"))->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // Both columns keep their starting values, so neither the size nor the reset of the count was
    // written.
    EXPECT_EQ(valor(QStringLiteral(
                        "select concat(qtdrecibo, '/', qtdreciboatual) from tbcoletor where idcoletor = %1")
                        .arg(portaria)),
              QStringLiteral("100/40"));
}

TEST_F(JanelasRelogiosTest, HistoricoDeEnvioPorRelogioEPeriodo)
{
    const int portaria = insereColetor({QStringLiteral("PORTARIA"), QStringLiteral("PRISMA")});
    const int fabrica = insereColetor({QStringLiteral("FABRICA"), QStringLiteral("PRISMA")});
    executa(QStringLiteral("insert into tbcolaborador (matricula, nome, idempresa) values "
                           "('00000000000000000057', 'ANA', %1)")
                .arg(e1));
    // Kept as text, because it is only pasted into the SQL of the log rows.
    const QString ana = valor(QStringLiteral("select idcolaborador from tbcolaborador where nome = 'ANA'"));
    // Adds one log row. quando is pasted unquoted so that the server evaluates it as an expression
    // such as now(), while acao is quoted as text. motivo is left empty.
    const auto log = [&](int coletor, const QString& quando, const QString& acao) {
        executa(QStringLiteral(
                    "insert into tblogenviafunc (datahora, idcoletor, idcolaborador, acao, status, motivo) "
                    "values (%1, %2, %3, '%4', 'OK', '')")
                    .arg(quando)
                    .arg(coletor)
                    .arg(ana, acao));
    };
    // PORTARIA gets one entry today and one yesterday, FABRICA one today, so clock and period can
    // each be told apart by the rows that come back.
    log(portaria, QStringLiteral("now()"), QStringLiteral("Inclusão"));
    log(portaria, QStringLiteral("now() - interval 1 day"), QStringLiteral("Exclusão"));
    log(fabrica, QStringLiteral("now()"), QStringLiteral("Alteração"));
    abreJanela();

    QStringList antes, hojeFabrica, hojePortaria, doisDias;
    aoAbrirModal<TfLogEnviaFunc>([&](TfLogEnviaFunc* janela) {
        // Read before any click, to show that the log grid starts empty until a search is made.
        antes = linhas(janela->DBGrid2);
        clica(janela->Button1); // FABRICA, first by name
        hojeFabrica = linhas(janela->DBGrid2);
        // Choosing another clock refreshes the log grid by itself; the button is not pressed again
        // before the rows are read.
        clicaLinha(janela->DBGrid1, 1);
        hojePortaria = linhas(janela->DBGrid2);
        // Moves the start back to yesterday and leaves the end as it was, so the period grows from
        // one day to two.
        janela->edDe->clear();
        QTest::keyClicks(janela->edDe,
                         QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
        clica(janela->Button1);
        doisDias = linhas(janela->DBGrid2);
        janela->edAte->clear();
        QTest::keyClicks(janela->edAte, QStringLiteral("31/02/2026")); // not a date: nothing happens
        clica(janela->Button1);
        EXPECT_EQ(linhas(janela->DBGrid2), doisDias);
        // Ends the modal window; the rows gathered in the four lists are checked after trigger
        // returns.
        clica(janela->btFechar);
    });
    acao(QStringLiteral("m43"))->trigger();
    EXPECT_TRUE(antes.isEmpty());
    ASSERT_EQ(hojeFabrica.size(), 1);
    // The final '|' is followed by the empty motivo, the last column.
    EXPECT_TRUE(hojeFabrica.at(0).endsWith(QStringLiteral("|00000000000000000057|ANA|Alteração|OK|")))
        << hojeFabrica.at(0).toStdString();
    EXPECT_TRUE(hojeFabrica.at(0).startsWith(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy "))))
        << hojeFabrica.at(0).toStdString();
    // One row, although PORTARIA has two: yesterday's Exclusão lies outside the initial period,
    // which covers today alone.
    ASSERT_EQ(hojePortaria.size(), 1);
    EXPECT_TRUE(hojePortaria.at(0).contains(QStringLiteral("Inclusão")));
    ASSERT_EQ(doisDias.size(), 2);
    // Yesterday's entry comes first, so the rows run from oldest to newest.
    EXPECT_TRUE(doisDias.at(0).contains(QStringLiteral("Exclusão")));
}

// Needs neither database nor window, hence a plain TEST without the fixture. De takes the two
// texts and gives no value when either of them is not a date.
TEST(PeriodoLog, DoInicioDoPrimeiroDiaAoInicioDoDiaSeguinteAoUltimo)
{
    const auto periodo = PeriodoLog::De(QStringLiteral("01/03/2026"), QStringLiteral(" 02/03/2026 "));
    ASSERT_TRUE(periodo);
    EXPECT_EQ(periodo->inicio, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    // The end is midnight after the last day: 02/03 becomes 3 March at 00:00, so the whole of 2
    // March lies before it. The spaces around the second text are ignored.
    EXPECT_EQ(periodo->fim, QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
    EXPECT_FALSE(PeriodoLog::De(QStringLiteral("31/02/2026"), QStringLiteral("01/03/2026")));
    EXPECT_FALSE(PeriodoLog::De(QStringLiteral("01/03/2026"), QString()));
}

namespace {

// "Alterar" on a clock of the list, `acao` run on the edit window.
class AlteraRelogioTest : public JanelasRelogiosTest
{
protected:
    // Opens the main window on first use and reuses it later, so a test can call this several
    // times in a row. The clock is found by its caption, which must match descricao. The callback
    // has to be registered before the trigger, because it runs while the edit window is open.
    void altera(const QString& descricao, std::function<void(TfmAltera*)> acao)
    {
        if (!janela)
            abreJanela();
        janela->lista()->seleciona(int(captions().indexOf(descricao)));
        aoAbrirModal<TfmAltera>(std::move(acao));
        // this-> is needed because the parameter acao hides the fixture's method of that name.
        this->acao(QStringLiteral("Alterar1"))->trigger();
    }
    // Presses the toolbar button of actOK. The window can stay open afterwards if it refuses the
    // data, and the callback then has to close it.
    static void ok(TfmAltera* janela)
    {
        auto* barra = janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        auto* botao = qobject_cast<QToolButton*>(
            barra->widgetForAction(janela->findChild<QAction*>(QStringLiteral("actOK"))));
        clica(botao);
    }
    QString linha(int id) const
    {
        return valor(
            QStringLiteral("select concat_ws('|', descricao, tipocomunicacao, ip, recebeuconfig, ipdinamico) "
                           "from tbcoletor where idcoletor = %1")
                .arg(id));
    }
};

} // namespace

TEST_F(AlteraRelogioTest, SoGravaOQueMudouEMarcaAsConfiguracoesParaReceber)
{
    const int prisma = insereColetor({QStringLiteral("PORTARIA"), QStringLiteral("PRISMA")});
    // insereColetor stores 'N' by default; starting from 'S' makes it visible when saving resets
    // the flag.
    executa(QStringLiteral("update tbcoletor set recebeuconfig = 'S'"));
    // Starts as true so that the EXPECT_FALSE below also fails if the callback never ran.
    bool loginVisivel = true;
    altera(QStringLiteral("PORTARIA"), [&](TfmAltera* janela) {
        loginVisivel = janela->edLogin->isVisible();
        EXPECT_FALSE(janela->JvDBComboBox1->isEnabled()); // 7X only
        ok(janela);
    });
    EXPECT_FALSE(loginVisivel);
    EXPECT_EQ(linha(prisma), QStringLiteral("PORTARIA|T|10.0.0.1|S|N")); // unchanged: nothing written

    altera(QStringLiteral("PORTARIA"), [&](TfmAltera* janela) {
        janela->edDescricao->clear();
        QTest::keyClicks(janela->edDescricao, QStringLiteral("RECEPÇÃO"));
        ok(janela);
    });
    // A real change of the name is saved and turns recebeuconfig from 'S' to 'N'; the other
    // columns stay.
    EXPECT_EQ(linha(prisma), QStringLiteral("RECEPÇÃO|T|10.0.0.1|N|N"));
}

// A cancelled "Alterar" leaves the list in its order, so the next right click hits the
// clock it did before; a confirmed one rebuilds it.
TEST_F(AlteraRelogioTest, CancelarDeixaAListaNaMesmaOrdem)
{
    insereColetor({QStringLiteral("PORTARIA"), QStringLiteral("PRISMA")});
    abreJanela();
    // Inserted once the window is open, so that the list ends up out of name order. Were it
    // already sorted, a rebuild would not show and the two cases below would look alike.
    insereColetor({QStringLiteral("ALMOXARIFADO"), QStringLiteral("PRISMA")});
    janela->AtualizaRelogios(); // a clock registered since: added at the end
    const QStringList antes = captions();
    ASSERT_EQ(antes, QStringList({"PORTARIA", "ALMOXARIFADO"}));
    altera(QStringLiteral("PORTARIA"), [](TfmAltera* janela) {
        auto* barra = janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        clica(qobject_cast<QToolButton*>(
            barra->widgetForAction(janela->findChild<QAction*>(QStringLiteral("actCancelar")))));
    });
    EXPECT_EQ(captions(), antes);
    // Nothing is edited here: pressing OK is enough to rebuild the list, which now comes back in
    // name order.
    altera(QStringLiteral("PORTARIA"), [](TfmAltera* janela) { ok(janela); });
    EXPECT_EQ(captions(), QStringList({"ALMOXARIFADO", "PORTARIA"}));
}

TEST_F(AlteraRelogioTest, LigacaoMudaAPaginaEAUrlFaltandoSegura)
{
    const int m7x = insereColetor({QStringLiteral("CATRACA"), QStringLiteral("7X")});
    const int hexa = insereColetor({QStringLiteral("HEXA"), QStringLiteral("HEXA")});
    executa(QStringLiteral("update tbcoletor set recebeuconfig = 'S'"));
    MensagensRoteirizadas mensagens;
    altera(QStringLiteral("CATRACA"), [&](TfmAltera* janela) {
        EXPECT_TRUE(janela->JvDBComboBox1->isEnabled());
        // The combo needs the focus for the arrow keys; two steps down change the connection and
        // bring up the page with cbPortaModem.
        janela->JvDBComboBox1->setFocus();
        QTest::keyClick(janela->JvDBComboBox1, Qt::Key_Down); // USB
        QTest::keyClick(janela->JvDBComboBox1, Qt::Key_Down); // Modem
        EXPECT_EQ(janela->JvDBComboBox1->currentText(), QStringLiteral("Modem"));
        EXPECT_TRUE(janela->cbPortaModem->isVisible());
        ok(janela);
    });
    // Changing the connection from T to M also clears recebeuconfig.
    EXPECT_EQ(linha(m7x), QStringLiteral("CATRACA|M|10.0.0.1|N|N")); // the IP kept

    bool aberta = false;
    mensagens.espera(Mensagens::Tipo::Informacao, QStringLiteral("Favor informar a URL!"));
    altera(QStringLiteral("HEXA"), [&](TfmAltera* janela) {
        EXPECT_TRUE(janela->edLogin->isVisible());
        // Clicks near the left edge, on the box itself, since the middle of a wide check box may
        // lie beyond its clickable area.
        QTest::mouseClick(janela->ckIPDinamico, Qt::LeftButton, {},
                          QPoint(8, janela->ckIPDinamico->height() / 2));
        ok(janela);
        // Read before reject, to prove that the missing URL kept the window open after OK.
        aberta = janela->isVisible();
        janela->reject();
    });
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_TRUE(aberta);
    // The dynamic IP tick is dropped with the window: ipdinamico is still N and recebeuconfig
    // still S.
    EXPECT_EQ(linha(hexa), QStringLiteral("HEXA|T|10.0.0.1|S|N")); // nothing written
}

TEST_F(JanelasRelogiosTest, ImportarAFDEReemitirAFDAbremSuasJanelas)
{
    insereColetor({QStringLiteral("PORTARIA"), QStringLiteral("PRISMA")});
    abreJanela();
    bool importacao = false;
    // The import is opened without selecting a clock first. The title is compared inside the
    // callback, and the window's own exit action then ends it.
    aoAbrirModal<TfImportaAFD>([&](TfImportaAFD* janela) {
        importacao = janela->windowTitle() == QStringLiteral("Importar AFD");
        janela->ActSair->trigger();
    });
    acao(QStringLiteral("ImportarAFD1"))->trigger();
    EXPECT_TRUE(importacao);

    // Unlike the import, this window works on the selected clock and shows its name in Label6.
    janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("PORTARIA"))));
    QString coletor;
    aoAbrirModal<TfReemissao>([&](TfReemissao* janela) {
        coletor = janela->Label6->text();
        janela->actFechar->trigger();
    });
    acao(QStringLiteral("ReemitirAFD1"))->trigger();
    EXPECT_EQ(coletor, QStringLiteral("PORTARIA"));
}

TEST_F(JanelasRelogiosTest, ImportarColaboradoresAbreSuaJanela)
{
    abreJanela();
    // Written after the main window is open and before the import window is, so the 35 expected
    // below shows that the import window picks up the setting when it opens.
    gravar(dm->ArquivoIni, Chaves::ImportaTN, QStringLiteral("35"));
    QString cabecalho;
    QString tamanhoNome;
    aoAbrirModal<TfmImporta>([&](TfmImporta* janela) {
        cabecalho = janela->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        tamanhoNome = janela->edTN->text();
        janela->actFechar->trigger();
    });
    acao(QStringLiteral("m32"))->trigger();
    EXPECT_EQ(cabecalho, QStringLiteral("Importar colaboradores"));
    EXPECT_EQ(tamanhoNome, QStringLiteral("35"));
}

TEST_F(JanelasRelogiosTest, IntegracaoGravaNivelEExibicaoSoNoOK)
{
    abreJanela();
    // A reference, so the window's writes to the data module's ini are seen by the reads below.
    IniFile& ini = dm->ArquivoIni;
    gravar(ini, Chaves::IntegraNivel, 1);
    gravar(ini, Chaves::IntegraExibir, true);
    // Checks the state on opening, changes both controls and presses the named button. It runs
    // twice, so the second opening also shows that the cancelled choices were not kept: level 1 is
    // rbPergunte again and the box is ticked.
    const auto escolhe = [](TfIntegracao* janela, const char* botao) {
        EXPECT_TRUE(janela->rbPergunte->isChecked());
        EXPECT_TRUE(janela->CheckBox1->isChecked());
        QTest::mouseClick(janela->rbNunca, Qt::LeftButton, {}, QPoint(8, janela->rbNunca->height() / 2));
        QTest::mouseClick(janela->CheckBox1, Qt::LeftButton, {}, QPoint(8, janela->CheckBox1->height() / 2));
        clica(janela->findChild<QPushButton*>(QLatin1String(botao)));
    };
    aoAbrirModal<TfIntegracao>([&](TfIntegracao* janela) { escolhe(janela, "btnCancelar"); });
    acao(QStringLiteral("m35"))->trigger();
    // Cancelled: the level is still 1 and the display flag still true.
    EXPECT_EQ(ler(ini, Chaves::IntegraNivel), 1);
    EXPECT_TRUE(ler(ini, Chaves::IntegraExibir));

    aoAbrirModal<TfIntegracao>([&](TfIntegracao* janela) { escolhe(janela, "btnOK"); });
    acao(QStringLiteral("m35"))->trigger();
    // With OK, rbNunca is stored as level 2 and the cleared box as false.
    EXPECT_EQ(ler(ini, Chaves::IntegraNivel), 2);
    EXPECT_FALSE(ler(ini, Chaves::IntegraExibir));
}

TEST_F(AlteraRelogioTest, ConversorEscolhidoPreencheIPEPortaDoRelogio)
{
    QTemporaryDir pasta;
    // Points the system folder at a temporary one for this test and keeps the old value, which the
    // last line puts back. The local pasta hides the fixture's folder of the same name.
    const QString anterior = std::exchange(Globais::PastaSistema, pasta.path() + u'/');
    DsmSimulado::Conversor conversor;
    conversor.mac = QStringLiteral("0.36.1.1.1.1");
    conversor.ip = QStringLiteral("10.0.0.50");
    conversor.dono = QStringLiteral("Loja");
    conversor.dispositivo = QStringLiteral("Catraca");
    DsmSimulado::gravaConversores({conversor});
    const int m7x = insereColetor({QStringLiteral("CATRACA"), QStringLiteral("7X")});
    insereColetor({QStringLiteral("PORTARIA"), QStringLiteral("PRISMA")});
    executa(QStringLiteral("update tbcoletor set recebeuconfig = 'S', portaip = '3000'"));
    // A separate query from linha, because this test also needs portaip.
    const auto linhaIP = [&]() {
        return valor(QStringLiteral("select concat_ws('|', ip, portaip, recebeuconfig) from tbcoletor "
                                    "where idcoletor = %1")
                         .arg(m7x));
    };
    // In the converter dialog: the converter chosen, its port configured as 3005, OK.
    const auto escolhe = [](TfmConfigConversor* dialogo) {
        dialogo->ComboBox1->setFocus();
        QTest::keyClick(dialogo->ComboBox1, Qt::Key_Down);
        // The port controls used next are reached through the second tab, index 1.
        QTabBar* abas = dialogo->PageControl1->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
        QTest::mouseClick(dialogo->CheckBox2, Qt::LeftButton, {},
                          QPoint(8, dialogo->CheckBox2->height() / 2));
        // Selects the old port first, so the typed 3005 replaces it instead of being added to it.
        dialogo->Edit4->selectAll();
        QTest::keyClicks(dialogo->Edit4, QStringLiteral("3005"));
        auto* barra = dialogo->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        clica(barra->widgetForAction(dialogo->actOK));
    };

    bool habilitado = true;
    altera(QStringLiteral("PORTARIA"), [&](TfmAltera* janela) {
        habilitado = janela->SpeedButton6->isEnabled(); // 7X only
        janela->reject();
    });
    EXPECT_FALSE(habilitado);

    QString mostrado;
    altera(QStringLiteral("CATRACA"), [&](TfmAltera* janela) {
        // Registered from inside the edit window's callback, because the converter dialog opens on
        // top of it. The click returns once that dialog has closed, so the two boxes can be read
        // straight after.
        aoAbrirModal<TfmConfigConversor>(escolhe);
        clica(janela->SpeedButton6);
        mostrado = janela->edIP->text() + u'|' + janela->edPortaIP->text();
        janela->reject(); // cancelled: nothing stays
    });
    // The address comes from the converter and the port from the value typed in its dialog.
    EXPECT_EQ(mostrado, QStringLiteral("10.0.0.50|3005"));
    // The boxes were filled but the edit window was cancelled, so the row keeps its old address,
    // port and flag.
    EXPECT_EQ(linhaIP(), QStringLiteral("10.0.0.1|3000|S"));

    // The first round pressed OK in the converter dialog even though the edit was cancelled.
    // Writing the converter again gives the second round the same start, so the port checked at
    // the end comes from that round.
    DsmSimulado::gravaConversores({conversor});
    altera(QStringLiteral("CATRACA"), [&](TfmAltera* janela) {
        aoAbrirModal<TfmConfigConversor>(escolhe);
        clica(janela->SpeedButton6);
        ok(janela);
    });
    // Saved this time: the new address and port are stored, and recebeuconfig falls to N as after
    // other changes.
    EXPECT_EQ(linhaIP(), QStringLiteral("10.0.0.50|3005|N"));
    EXPECT_EQ(DsmSimulado::conversores().at(0).porta, 3005);
    // SetUp does not touch PastaSistema, so without this later tests would be left with the path
    // of a folder that is removed when this test ends.
    Globais::PastaSistema = anterior;
}
