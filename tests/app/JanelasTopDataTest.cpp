/*
 * Drives the main window's commands for a Top Data clock on the simulated component and checks
 * what the modal windows they open show, refuse and store. The clock exists twice, as a row in
 * tbcoletor and as an entry of InnerRepPlusSimulado, and the two meet through the address and
 * port, so both must carry the same values. SetUp() fills both sides before the window opens. A
 * test then registers a callback for the modal window, triggers the command, and does its work
 * inside that callback while the window is open.
 */
#include "app/ListaEquipamentos.h"
#include "core/settings/ChavesIni.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "operations/colaboradores/TfmColaboradoresREP.h"
#include "operations/coleta/TfmColetaREP.h"
#include "operations/relogios/TfmAltera.h"
#include "operations/digitais/TfmDigitalPrisma.h"
#include "platform/innerrepplus/InnerRepPlusSimulado.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

// A Top Data clock of the first company on the simulated component, holding the
// templates of BRUNO, who is registered, uses biometrics and is in the clock.
class JanelasTopDataTest : public JanelaPrincipalTeste
{
protected:
    // The rows and the simulated clock are in place before abreJanela(), so the list built on
    // opening already holds TOP. If it did not, indexOf() would give -1 and no clock would be
    // selected for the actions the tests trigger.
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        InnerRepPlusSimulado::limpa();
        // Rows left in these two tables would mix with the single template and the single link
        // inserted below.
        banco().executar(QStringLiteral("delete from tbdigitais"));
        banco().executar(QStringLiteral("delete from tbcolabrep"));
        Coletor c{QStringLiteral("TOP"), QStringLiteral("TOPD")};
        // Address and port must match the relogio() lookup further down, where the port is the
        // number 51000 and not text.
        c.ip = QStringLiteral("10.8.8.1");
        c.portaip = QStringLiteral("51000");
        id = insereColetor(c);
        ligaEmpresa(e1, id);
        QSqlQuery q(conexao());
        // loginhexa holds the clock's CPF. The collection test sets it back to null to reach the
        // path without one.
        EXPECT_TRUE(q.exec(QStringLiteral("update tbcoletor set loginhexa = '52998224725', senhahexa = 'x' "
                                          "where idcoletor = %1")
                               .arg(id)));
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into tbcolaborador (matricula, nome, usadigital, pis, idempresa) "
                                  "values ('00000000000000000002', 'BRUNO', 'S', '10000000024', %1)")
                       .arg(e1)));
        // The employee must be inserted first: this statement finds him by PIS, and with no match
        // it would insert no row and still succeed.
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) "
                                  "select idcolaborador, 1, 'TOPD', 'T1' from tbcolaborador where "
                                  "pis = '10000000024'")));
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values ('10000000024', '%1')")
                       .arg(id)));
        // The clock holds two templates under one PIS while the database holds only T1. The device
        // tab is still expected to show a single row, because it lists employees and not
        // templates.
        InnerRepPlusSimulado::relogio(QStringLiteral("10.8.8.1"), 51000)
            .digitais.insert(QStringLiteral("10000000024"), {QStringLiteral("T1"), QStringLiteral("T2")});
        abreJanela();
        janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("TOP"))));
    }
    // The simulated clocks are reached through static calls and outlive the fixture, so they are
    // emptied here as well as in SetUp(). banco() is used after the base TearDown(), which must
    // therefore leave the database usable.
    void TearDown() override
    {
        JanelaPrincipalTeste::TearDown();
        banco().executar(QStringLiteral("delete from tbdigitais"));
        banco().executar(QStringLiteral("delete from tbcolabrep"));
        InnerRepPlusSimulado::limpa();
    }
    // Reads the first three header columns, the number both lists of the digitais window are
    // compared on; an untitled column gives an empty string.
    static QStringList titulos(const QTreeWidget* lista)
    {
        QStringList t;
        for (int c = 0; c < 3; ++c)
            t << lista->headerItem()->text(c);
        return t;
    }

    // The idcoletor of the clock, set in SetUp() and used by the tests to reach its rows.
    int id = 0;
};

} // namespace

// "Digitais" on a Top Data clock, the component simulated: the window says so in its
// title, and its device tab, which lists the clock's employees by PIS and no finger,
// leaves the finger column untitled.
TEST_F(JanelasTopDataTest, DigitaisDizSimuladoEOEquipamentoNaoTemDedo)
{
    // Set only inside the callback, so the last check fails if the action opens no such window and
    // the expectations in it never ran.
    bool aberta = false;
    aoAbrirModal<TfmDigitalPrisma>([&](TfmDigitalPrisma* w) {
        aberta = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Digitais - TOP (simulado)"));
        EXPECT_EQ(titulos(w->lvDigitaisBanco),
                  (QStringList{QStringLiteral("Nome"), QStringLiteral("PIS"), QStringLiteral("Dedo")}));
        QTabBar* abas = w->PageControl1->tabBar();
        // The tab is changed by a click, as the operator would do it, and the index is checked
        // before the device list is read.
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
        ASSERT_EQ(w->PageControl1->currentIndex(), 1);
        EXPECT_EQ(titulos(w->lvDigitaisEquipamento),
                  (QStringList{QStringLiteral("Nome"), QStringLiteral("PIS"), QString()}));
        ASSERT_EQ(w->lvDigitaisEquipamento->topLevelItemCount(), 1);
        EXPECT_EQ(w->lvDigitaisEquipamento->topLevelItem(0)->text(1), QStringLiteral("10000000024"));
        w->reject();
    });
    acao(QStringLiteral("Digitais1"))->trigger();
    EXPECT_TRUE(aberta);
}

// "Lista de colaborador" on a Top Data clock, the component simulated: the window and the
// result of a receive say so.
TEST_F(JanelasTopDataTest, ListaDeColaboradorDizSimulado)
{
    bool aberta = false;
    aoAbrirModal<TfmColaboradoresREP>([&](TfmColaboradoresREP* w) {
        aberta = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Lista de colaboradores no REP - TOP (simulado)"));
        // The expected box is scripted before the click that raises it; pendentes() at 0
        // afterwards shows that it came up.
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Informacao, MarcaSimulado(QStringLiteral("Recebimento concluído!")));
        QTest::mouseClick(w->btReceber, Qt::LeftButton);
        EXPECT_EQ(caixas.pendentes(), 0);
        w->reject();
    });
    acao(QStringLiteral("Listadecolaboradores1"))->trigger();
    EXPECT_TRUE(aberta);
}

// A Top Data clock saved without its CPF (as the wizard once let it be): its collection
// sends nothing and says the CPF is missing; "Alterar" shows the CPF box and refuses OK while it holds no
// valid CPF; with the CPF typed there, "Coletar" collects and says "Arquivo coletado!
// (simulado)".
TEST_F(JanelasTopDataTest, SemCPFOAlterarRecebeOCPFEAColetaSeFaz)
{
    gravar(dm->ArquivoIni, Chaves::IntegraNivel, 2); // no hand-over to the HR database
    // A reference to the same clock SetUp() filled, so records set here are what the window
    // collects, and chamadas shows what the window sent.
    RelogioInner& relogio = InnerRepPlusSimulado::relogio(QStringLiteral("10.8.8.1"), 51000);
    // A single record, which is why tbafd must hold one row for the clock at the end.
    relogio.registros = {"0000000013010220240800012345678900"};
    banco().executar(
        QStringLiteral("update tbcoletor set loginhexa = null, codigocoletor = '%1' where idcoletor = %2")
            .arg(relogio.numeroSerie)
            .arg(id));
    const QString arquivo = pasta.filePath(QStringLiteral("TOP.txt"));
    // Runs one whole collection from the clock's menu and expects exactly the given box. The test
    // calls it twice, for the refusal and for the success, so both runs take the same steps.
    const auto coleta = [&](const QString& caixa) {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, caixa);
        aoAbrirModal<TfmColetaREP>(
            [&](TfmColetaREP* w) {
                auto* Edit1 = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
                QTest::mouseClick(Edit1, Qt::LeftButton, {}, Edit1->rect().center());
                // Selecting all first makes the typed path replace whatever the box already holds.
                QTest::keyClick(Edit1, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(Edit1, arquivo);
                clicaNaBarra(w, QStringLiteral("actColetar"));
                clicaNaBarra(w, QStringLiteral("ActSair"));
            },
            30000);
        comandoDoMenu(QStringLiteral("TOP"), QStringLiteral("Coletarregistros1"));
        EXPECT_EQ(mensagens.pendentes(), 0) << mensagens.textos().join(u'|').toStdString();
    };
    // Nothing goes to the clock: the message says the CPF is missing and where it is set.
    relogio.chamadas.clear();
    coleta(QStringLiteral("O CPF do relógio não está cadastrado: nada foi enviado ao relógio.\n"
                          "Informe o CPF do relógio em \"Alterar\" (botão direito do mouse sobre o relógio)."));
    EXPECT_TRUE(relogio.chamadas.isEmpty()) << relogio.chamadas.join(u' ').toStdString();

    bool aberta = false;
    aoAbrirModal<TfmAltera>([&](TfmAltera* w) {
        aberta = true;
        EXPECT_TRUE(w->edLogin->isVisible());
        EXPECT_EQ(w->lbLogin->text(), QStringLiteral("CPF:"));
        EXPECT_EQ(w->lbSenha->text(), QStringLiteral("Chave:"));
        {
            // Each refusal has its script in a scope of its own, so one expected box cannot stand
            // in for the other.
            MensagensRoteirizadas mensagens;
            mensagens.espera(Tipo::Informacao, QStringLiteral("Favor informar o CPF!"));
            clicaNaBarra(w, QStringLiteral("actOK"));
            EXPECT_EQ(mensagens.pendentes(), 0);
        }
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->focusWidget(), w->edLogin);
        // Wrong only in its last check digit: for 5299822472 the weighted sum is 347, 347 mod 11
        // is 6, and 11 - 6 gives 5, not 6.
        QTest::keyClicks(w->edLogin, QStringLiteral("52998224726"));
        {
            MensagensRoteirizadas mensagens;
            mensagens.espera(Tipo::Informacao, QStringLiteral("Informe um CPF válido!"));
            clicaNaBarra(w, QStringLiteral("actOK"));
            EXPECT_EQ(mensagens.pendentes(), 0);
        }
        EXPECT_TRUE(w->isVisible());
        // The clock is still without a CPF in the database, so the refused OK wrote nothing.
        EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcoletor where loginhexa is null")), "1");
        // Replacing the last digit turns 52998224726 into the valid 52998224725. OK then closes
        // the window by itself, so the callback needs no reject().
        QTest::keyClick(w->edLogin, Qt::Key_Backspace);
        QTest::keyClick(w->edLogin, Qt::Key_5);
        clicaNaBarra(w, QStringLiteral("actOK"));
        EXPECT_FALSE(w->isVisible());
    });
    comandoDoMenu(QStringLiteral("TOP"), QStringLiteral("Alterar1"));
    ASSERT_TRUE(aberta);
    // SetUp() stored this same number, but the test has set it to null since, so the value read
    // here comes from the typing.
    EXPECT_EQ(valor(QStringLiteral("select loginhexa from tbcoletor where idcoletor = %1").arg(id)),
              QStringLiteral("52998224725"));

    // Only the CPF saved through "Alterar" differs from the first run, so the success is due to
    // it.
    coleta(QStringLiteral("Arquivo coletado! (simulado)"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(id)), QStringLiteral("1"));
}
