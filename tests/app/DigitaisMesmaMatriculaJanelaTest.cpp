/*
 * Checks which employee receives a clock's templates when two companies use the same matricula.
 * Each test inserts both employees, links clocks to company e1 or to none, fills the clocks'
 * memories and opens the main window. The helpers then select a clock by caption, drive its
 * template window through a modal handler and return what the window showed. They return after the
 * window has closed, so the database can be read straight afterwards.
 */
#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "operations/digitais/TfmDigital.h"
#include "operations/digitais/TfmDigitalPrisma.h"
#include "platform/kernel7x/Relogio7xSimulado.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// "Digitais no Equipamento" of a clock whose templates' matricula two companies use.
class DigitaisMesmaMatriculaJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // Templates and employee links are emptied before the test and again in TearDown, so that
        // neither an earlier suite's rows nor these reach another test.
        banco().executar(QStringLiteral("delete from tbdigitais"));
        banco().executar(QStringLiteral("delete from tbcolabrep"));
        // Saved before it is replaced; TearDown puts the global back for the tests that follow.
        pastaAnterior_ = Globais::PastaSistema;
        Globais::PastaSistema = pasta.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        JanelaPrincipalTeste::TearDown();
        banco().executar(QStringLiteral("delete from tbdigitais"));
        banco().executar(QStringLiteral("delete from tbcolabrep"));
        Globais::PastaSistema = pastaAnterior_;
    }

    // The device tab's captions of the clock named `relogio`, opened by a click on it.
    QStringList nomesNoEquipamento(const QString& relogio)
    {
        // Needs the main window open, since both the captions and the selection come from it.
        janela->lista()->seleciona(int(captions().indexOf(relogio)));
        QStringList nomes;
        // The handler fills the local list by reference. This is sound because trigger() below
        // returns after the handler has run and the window is closed.
        aoAbrirModal<TfmDigitalPrisma>([&](TfmDigitalPrisma* w) {
            QTabBar* abas = w->PageControl1->tabBar();
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
            // There is one row per template, not per person, so an employee with two templates
            // appears twice in the result.
            for (int i = 0; i < w->lvDigitaisEquipamento->topLevelItemCount(); ++i)
                nomes << w->lvDigitaisEquipamento->topLevelItem(i)->text(0);
            for (QToolBar* barra : w->findChildren<QToolBar*>())
                if (QWidget* fechar = barra->widgetForAction(w->actFechar))
                    QTest::mouseClick(fechar, Qt::LeftButton);
        });
        acao(QStringLiteral("Digitais1"))->trigger();
        return nomes;
    }

    // "Receber" of the 7X template window on the clock named `relogio`: the device row of
    // the clock's user 2 ticked with the mouse, the question answered "Sim"; its status.
    QString recebe7X(const QString& relogio)
    {
        janela->lista()->seleciona(int(captions().indexOf(relogio)));
        QString status;
        MensagensRoteirizadas caixas;
        // The boxes are scripted before the window opens: first the question about overwriting,
        // then the notice that ends the receive. Both are expected even when the row itself is
        // refused, so the outcome has to be read from the row's status.
        caixas.espera(Mensagens::Tipo::Pergunta,
                      QStringLiteral("As digitais existentes poderão ser sobrescritas. Deseja continuar?"),
                      Mensagens::Resposta::Sim)
            .espera(Mensagens::Tipo::Informacao, QStringLiteral("Lista de digitais recebida!"));
        aoAbrirModal<TfmDigital>([&](TfmDigital* w) {
            QTabBar* abas = w->PageControl1->tabBar();
            // In the 7X window the device tab is the third one; in the Prisma window above it is
            // the second.
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(2).center());
            QTreeWidget* lista = w->lvDigitaisEquipamento;
            // The caller must have put exactly one template in the clock, as row 0 is the one
            // ticked and reported.
            ASSERT_EQ(lista->topLevelItemCount(), 1);
            const QRect linha = lista->visualItemRect(lista->topLevelItem(0));
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(linha.left() + 10, linha.center().y()));
            clica(w, w->actReceber);
            // Copied before "Fechar" is clicked, while the row certainly still exists.
            status = lista->topLevelItem(0)->text(2);
            clica(w, w->actFechar);
        });
        acao(QStringLiteral("Digitais1"))->trigger();
        EXPECT_EQ(caixas.pendentes(), 0);
        return status;
    }

    static void clica(QWidget* w, QAction* a)
    {
        // widgetForAction gives null on a bar without the action, so the search goes on to the
        // next bar; if none holds it, the test fails but continues.
        for (QToolBar* barra : w->findChildren<QToolBar*>())
            if (QWidget* botao = barra->widgetForAction(a)) {
                QTest::mouseClick(botao, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "sem botão para " << a->text().toStdString();
    }

private:
    QString pastaAnterior_;
    TemposCurtos tempos_;
    TemposCurtosHexa temposHexa_;
};

} // namespace

// The clock's company has an employee of matricula 2, registered after the other
// company's: the clock's templates are his.
TEST_F(DigitaisMesmaMatriculaJanelaTest, MostraOColaboradorDaEmpresaDoRelogio)
{
    QSqlQuery q(conexao());
    // The order matters: OUTRO BRUNO is inserted first, so a search by matricula alone that took
    // the first row would name him and the test would notice. The two share the matricula and
    // differ in company and pis.
    for (const auto& [nome, empresa, pis] :
         {std::tuple{"OUTRO BRUNO", e2, "10000000032"}, std::tuple{"BRUNO", e1, "10000000024"}})
        ASSERT_TRUE(
            q.exec(QStringLiteral("insert into tbcolaborador (matricula, nome, usadigital, pis, idempresa) "
                                  "values ('00000000000000000002', '%1', 'S', '%2', %3)")
                       .arg(QLatin1String(nome), QLatin1String(pis))
                       .arg(empresa)));
    RelogioPrismaFake prisma;
    // Two templates for user 2 here and one in the other clock give the two lists expected below,
    // "BRUNO" twice and "BRUNO" once.
    prisma.memoria.digitais.insert(QStringLiteral("2"), {QByteArray(384, 'a'), QByteArray(384, 'b')});
    RelogioHexaFake hexa;
    hexa.memoria.digitais.insert(QStringLiteral("2"), {QByteArray(384, 'a')});
    Coletor p{QStringLiteral("PRIMME"), QStringLiteral("PRISMA")};
    p.ip = QStringLiteral("127.0.0.1");
    p.portaip = QString::number(prisma.porta());
    ligaEmpresa(e1, insereColetor(p));
    Coletor h{QStringLiteral("HEXA"), QStringLiteral("HEXA")};
    h.ip = QStringLiteral("127.0.0.1");
    h.portaip = QString::number(hexa.porta());
    const int idHexa = insereColetor(h);
    ligaEmpresa(e1, idHexa);
    // The login is written straight into the clock's row, before the main window is opened.
    ASSERT_TRUE(q.exec(
        QStringLiteral("update tbcoletor set loginhexa = 'rep', senhahexa = '1234' where idcoletor = %1")
            .arg(idHexa)));
    abreJanela();

    EXPECT_EQ(nomesNoEquipamento(QStringLiteral("PRIMME")),
              (QStringList{QStringLiteral("BRUNO"), QStringLiteral("BRUNO")}));
    EXPECT_EQ(nomesNoEquipamento(QStringLiteral("HEXA")), QStringList{QStringLiteral("BRUNO")});
}

// Both companies use matricula 2, and OUTRO BRUNO of the other company, registered first,
// has a finger-1 template. A 7X clock of BRUNO's company gives user 2's finger 1: it is
// stored as BRUNO's; OUTRO BRUNO's stays. A clock of neither company names nobody: the
// row is refused with the reason and nothing changes.
TEST_F(DigitaisMesmaMatriculaJanelaTest, Recebe7XParaOColaboradorDaEmpresaDoRelogio)
{
    QSqlQuery q(conexao());
    QHash<QString, int> ids;
    for (const auto& [nome, empresa, pis] :
         {std::tuple{"OUTRO BRUNO", e2, "10000000032"}, std::tuple{"BRUNO", e1, "10000000024"}}) {
        ASSERT_TRUE(
            q.exec(QStringLiteral("insert into tbcolaborador (matricula, nome, usadigital, pis, idempresa) "
                                  "values ('00000000000000000002', '%1', 'S', '%2', %3)")
                       .arg(QLatin1String(nome), QLatin1String(pis))
                       .arg(empresa)));
        ids.insert(QLatin1String(nome), q.lastInsertId().toInt());
    }
    // The letter 'o' is 6F in hexadecimal, so the first two characters of a stored template tell
    // whose it is: 6F for this one, 6E for the 'n' of clock A, 78 for the 'x' of clock B.
    const QString doOutro = QString::fromLatin1(QByteArray(384, 'o').toHex().toUpper());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) "
                                      "values (%1, 1, 'PRISMA', '%2')")
                           .arg(ids.value(QStringLiteral("OUTRO BRUNO")))
                           .arg(doOutro)));
    ligaEmpresa(e1, insereColetor({QStringLiteral("RELOGIO A"), QStringLiteral("7X")}));
    Coletor b{QStringLiteral("RELOGIO B"), QStringLiteral("7X")};
    b.ip = QStringLiteral("10.0.0.2");
    // This clock gets no ligaEmpresa call, so no company can decide between the two employees.
    insereColetor(b);
    abreJanela();
    const QStringList relogios = captions();
    for (const QString& nome : {QStringLiteral("RELOGIO A"), QStringLiteral("RELOGIO B")}) {
        // The captions and Relogios() are in the same order, so a caption's position finds the
        // clock's kernel index.
        Relogio7xSimulado* relogio = kernel->relogio(janela->Relogios().at(int(relogios.indexOf(nome))).IndiceKernel);
        ASSERT_NE(relogio, nullptr);
        // The clock counts fingers from 0 and the table from 1: finger 0 here is the dedo 1
        // expected below.
        relogio->gravaDigital(2, 0, QByteArray(384, nome.endsWith(u'A') ? 'n' : 'x'));
    }
    const QString digitais = QStringLiteral(
        "select concat(c.nome, ':', d.dedo, ':', left(d.digital, 2)) from tbdigitais d inner join tbcolaborador c "
        "on c.idcolaborador = d.idcolaborador order by c.nome");

    EXPECT_EQ(recebe7X(QStringLiteral("RELOGIO A")), QStringLiteral("OK"));
    // BRUNO now has the clock's template, and OUTRO BRUNO's 6F shows that his was not overwritten.
    EXPECT_EQ(banco().linhas(digitais), QStringList({"BRUNO:1:6E", "OUTRO BRUNO:1:6F"}));

    EXPECT_EQ(recebe7X(QStringLiteral("RELOGIO B")),
              QStringLiteral("Matrícula 2 de mais de um colaborador: digitais não gravadas"));
    // The same two rows as before: a stored template of clock B would show as 78.
    EXPECT_EQ(banco().linhas(digitais), QStringList({"BRUNO:1:6E", "OUTRO BRUNO:1:6F"}));
}
