/*
 * Drives the employee windows that the main window opens from "Lista de colaborador", against a
 * test database and a fake Kernel. Each test inserts clocks, links them to companies, opens the
 * main window and selects a clock by its caption. It then registers a handler for the expected
 * modal window and triggers the action, which returns only after the handler has closed that
 * window. Assertions inside the handler check the window as it stands open, and those after the
 * trigger check what was left in the database.
 */
#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "operations/colaboradores/TfEnviaRecebeColaborador.h"
#include "operations/colaboradores/TfmColaboradoresREP.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using Mensagens::Tipo;

namespace {

class ColaboradoresJanelaTest : public JanelaPrincipalTeste
{
protected:
    // Points the global system folder at the test's own folder. The old value is saved before the
    // overwrite, since the global outlives the fixture.
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        pastaAnterior_ = Globais::PastaSistema;
        Globais::PastaSistema = pasta.path() + QLatin1Char('/');
    }
    // The base class tears down first, while the test's folder is still in force; the global goes
    // back last, so the next test does not inherit this path.
    void TearDown() override
    {
        JanelaPrincipalTeste::TearDown();
        Globais::PastaSistema = pastaAnterior_;
    }

private:
    QString pastaAnterior_;
};

// "Lista de colaborador" on a 7X clock opens the list window with the clock, its company
// and its Kernel index; the window's bar moves with the Kernel while it is open, and a
// receive reaches the clock through the main window's component, creating employees of
// the window's company.
TEST_F(ColaboradoresJanelaTest, ListaDeColaboradorAbreAJanelaDoRelogioComSeuKernel)
{
    const int id7x = insereColetor({QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")});
    // A second clock of the same company, so that the window's clock list has two rows and the
    // check marks can tell the selected one from the other.
    const int idPrisma = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    ligaEmpresa(e1, id7x);
    ligaEmpresa(e1, idPrisma);
    abreJanela();
    // indexOf gives -1 for a caption that is not listed; the assertion stops the test before the
    // position is used as an index.
    const int posicao = int(captions().indexOf(QStringLiteral("RELOGIO 7X")));
    ASSERT_GE(posicao, 0);
    janela->lista()->seleciona(posicao);
    const int indice = janela->Relogios().at(posicao).IndiceKernel;
    ASSERT_GE(indice, 0);
    // The clock's content is set before the window opens, so the receive finds one employee, whose
    // PIS the queries at the end look for.
    kernel->relogio(indice)->colaboradores = {
        {QStringLiteral("4321"), QStringLiteral("20000000026"), QStringLiteral("DO RELOGIO"), false, 0}};

    TfmMain* principal = janela.get();
    // The expectations in the handler count for nothing if the window never opens; this flag,
    // checked after the trigger, makes that case fail.
    bool aberta = false;
    aoAbrirModal<TfmColaboradoresREP>([&](TfmColaboradoresREP* lista) {
        aberta = true;
        EXPECT_EQ(lista->windowTitle(), QStringLiteral("Lista de colaboradores no REP - RELOGIO 7X"));
        EXPECT_EQ(lista->Label8->text(), QStringLiteral("RELOGIO 7X"));
        // Every title, and a 20-digit matrícula, shows whole.
        const QHeaderView* titulos = lista->lvColaboradoresRep->header();
        for (int c = 0; c < titulos->count(); ++c)
            EXPECT_GE(titulos->sectionSize(c), titulos->sectionSizeHint(c)) << c;
        // Column 1 has to be wider than twenty zeros drawn in the list's own font, so the check
        // follows the font instead of a fixed pixel width.
        EXPECT_GT(titulos->sectionSize(1),
                  lista->lvColaboradoresRep->fontMetrics().horizontalAdvance(QString(20, u'0')));
        EXPECT_EQ(lista->IdColetor, id7x);
        EXPECT_EQ(lista->IdEmpresa, e1);
        EXPECT_EQ(lista->IndiceKernel, indice);
        EXPECT_EQ(principal->BarraProgresso(), lista->ProgressBar2);
        // The first build of the list may come after the window shows, so it is waited for, up to
        // 3 seconds. The receive below must bring the count to 2.
        EXPECT_TRUE(QTest::qWaitFor([lista] { return lista->Construcoes() == 1; }, 3000));
        ASSERT_EQ(lista->lvRelogios->topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const QTreeWidgetItem* item = lista->lvRelogios->topLevelItem(i);
            // One comparison covers both rows: for RELOGIO 7X both sides are true, for PRIMME both
            // are false, so a wrong mark on either row fails.
            EXPECT_EQ(item->checkState(0) == Qt::Checked, item->text(0) == u"RELOGIO 7X");
        }
        // The expected message is queued before the click, because the receive shows it while the
        // click is still being handled.
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Informacao, QStringLiteral("Recebimento concluído!"));
        QTest::mouseClick(lista->btReceber, Qt::LeftButton);
        EXPECT_EQ(caixas.pendentes(), 0);
        EXPECT_EQ(lista->Construcoes(), 2);
        QTest::mouseClick(lista->btFechar, Qt::LeftButton);
    });
    acao(QStringLiteral("Listadecolaboradores1"))->trigger();
    EXPECT_TRUE(aberta);
    // With the list window closed, the main window must still have a progress bar to offer.
    EXPECT_NE(principal->BarraProgresso(), nullptr);
    EXPECT_EQ(valor(QStringLiteral("select idempresa from tbcolaborador where pis = '20000000026'")),
              QString::number(e1));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcolabrep where pis = '20000000026' and "
                                   "codigocoletor = '%1'")
                        .arg(id7x)),
              QStringLiteral("1"));
}

// "Lista de colaborador" on an iDClass or a serial REP opens the employee list of the
// clock's one company, keyed by the clock's REP number; the serial REP's refresh shows.
TEST_F(ColaboradoresJanelaTest, ListaDeColaboradorDoIDClassEDoREPSerial)
{
    const int idClass = insereColetor({QStringLiteral("RELOGIO CLASS"), QStringLiteral("CLASS")});
    const int idSerial = insereColetor({QStringLiteral("RELOGIO SERIAL"), QStringLiteral("REPIP")});
    ligaEmpresa(e1, idClass);
    ligaEmpresa(e2, idSerial);
    // Gives each clock a REP number built from its id, for example id 5 becomes 00004000000005, so
    // a window keyed by the bare id would fail the comparison below.
    banco().executar(
        QStringLiteral("update tbcoletor set codigocoletor = concat('0000400000000', idcoletor)"));
    abreJanela();
    const struct
    {
        QString caption;
        int idcoletor;
        int empresa;
        bool serial;
    } casos[] = {{QStringLiteral("RELOGIO CLASS"), idClass, e1, false},
                 {QStringLiteral("RELOGIO SERIAL"), idSerial, e2, true}};
    // Both cases run in the same main window, so each handler must close its list before the next
    // clock is selected.
    for (const auto& c : casos) {
        const int posicao = int(captions().indexOf(c.caption));
        ASSERT_GE(posicao, 0);
        janela->lista()->seleciona(posicao);
        bool aberta = false;
        aoAbrirModal<TfEnviaRecebeColaborador>([&](TfEnviaRecebeColaborador* lista) {
            aberta = true;
            EXPECT_EQ(lista->Label8->text(), c.caption);
            EXPECT_EQ(lista->IdEmpresa, c.empresa);
            EXPECT_EQ(lista->CodigoColetor, QStringLiteral("0000400000000") + QString::number(c.idcoletor));
            EXPECT_EQ(lista->actAtualizaStatus->isVisible(), c.serial);
            lista->ActSair->trigger();
        });
        acao(QStringLiteral("Listadecolaboradores1"))->trigger();
        EXPECT_TRUE(aberta) << c.caption.toStdString();
    }
}

} // namespace

// Bruno is employed by both companies: one PIS, matricula 2 in each. "Receber" on the
// 7X clock of the second company gives his name and badge code there; on a clock of
// neither company he names no single employee: the operator is told, nothing changes.
TEST_F(ColaboradoresJanelaTest, RecebimentoDoPisDeDoisColaboradoresVaiAoDaEmpresaDoRelogio)
{
    // A company where Bruno is not employed; its clock gives no way to choose between his two
    // records.
    const int e3 = insereEmpresa(QStringLiteral("EMPRESA TRES"), QStringLiteral("33333333000191"));
    const int idDois = insereColetor({QStringLiteral("RELOGIO DOIS"), QStringLiteral("7X")});
    Coletor tres{QStringLiteral("RELOGIO TRES"), QStringLiteral("7X")};
    tres.ip = QStringLiteral("10.0.0.3");
    const int idTres = insereColetor(tres);
    ligaEmpresa(e2, idDois);
    ligaEmpresa(e3, idTres);
    for (const int empresa : {e1, e2})
        banco().executar(QStringLiteral("insert into tbcolaborador (matricula, nome, pis, idempresa, usadigital) "
                                        "values ('00000000000000000002', 'BRUNO', '10000000024', %1, 'N')")
                             .arg(empresa));
    abreJanela();
    // One line per employee, as company:name:badge codes. The left join keeps an employee without
    // a code, shown as "-", and the order by company puts the line of e1 before that of e2.
    const QString pessoas = QStringLiteral(
        "select concat(c.idempresa, ':', c.nome, ':', ifnull(group_concat(r.codigoref), '-')) from tbcolaborador c "
        "left join tbreferencia r on r.idcolaborador = c.idcolaborador group by c.idcolaborador order by "
        "c.idempresa");
    // The order of the cases matters: the second starts from what the first stored, so its
    // expected employees are the same two lines, which shows that the refused receive wrote
    // nothing.
    const struct
    {
        QString relogio;
        QString mensagem;
        QStringList pessoas;
    } casos[] = {
        {QStringLiteral("RELOGIO DOIS"), QStringLiteral("Recebimento concluído!"),
         {QStringLiteral("%1:BRUNO:-").arg(e1), QStringLiteral("%1:BRUNO SILVA:R9").arg(e2)}},
        {QStringLiteral("RELOGIO TRES"),
         QStringLiteral("Recebimento concluído!\nBRUNO LIMA: o PIS pertence a mais de um colaborador e o relógio "
                        "não está ligado à empresa de um só deles; não recebido."),
         {QStringLiteral("%1:BRUNO:-").arg(e1), QStringLiteral("%1:BRUNO SILVA:R9").arg(e2)}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.relogio.toStdString());
        const int posicao = int(captions().indexOf(c.relogio));
        ASSERT_GE(posicao, 0);
        janela->lista()->seleciona(posicao);
        // The first field carries matrícula and badge code together: "2;R9" is matrícula 2 with
        // code R9. The name differs by clock, so a wrong write from RELOGIO TRES would show up as
        // BRUNO LIMA.
        kernel->relogio(janela->Relogios().at(posicao).IndiceKernel)->colaboradores = {
            {QStringLiteral("2;R9"), QStringLiteral("10000000024"),
             c.relogio.endsWith(QStringLiteral("DOIS")) ? QStringLiteral("BRUNO SILVA") : QStringLiteral("BRUNO LIMA"),
             false, 0}};
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Informacao, c.mensagem);
        aoAbrirModal<TfmColaboradoresREP>([&](TfmColaboradoresREP* lista) {
            EXPECT_TRUE(QTest::qWaitFor([lista] { return lista->Construcoes() == 1; }, 3000));
            QTest::mouseClick(lista->btReceber, Qt::LeftButton);
            QTest::mouseClick(lista->btFechar, Qt::LeftButton);
        });
        acao(QStringLiteral("Listadecolaboradores1"))->trigger();
        EXPECT_EQ(caixas.pendentes(), 0);
        EXPECT_EQ(banco().linhas(pessoas), c.pessoas);
    }
    // The refused employee must not be linked to the third clock either.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcolabrep where codigocoletor = '%1'").arg(idTres)),
              QStringLiteral("0"));
}
