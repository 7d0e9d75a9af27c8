#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "operations/biometria/JanelaFilaBiometria.h"
#include "operations/digitais/TfmDigitalPrisma.h"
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
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class DigitaisJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        banco().executar(QStringLiteral("delete from tbdigitais"));
        banco().executar(QStringLiteral("delete from tbcolabrep"));
        pastaAnterior_ = Globais::PastaSistema;
        Globais::PastaSistema = pasta.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        JanelaPrincipalTeste::TearDown();
        Globais::PastaSistema = pastaAnterior_;
    }

    // Clicks the action's button on the window's tool bar.
    static void clica(QWidget* janela, QAction* acao)
    {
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
        const QPoint ponto = lista->visualItemRect(lista->topLevelItem(0)).center();
        QTest::mouseClick(lista->viewport(), Qt::RightButton, {}, ponto);
        QContextMenuEvent pedido(QContextMenuEvent::Mouse, ponto, lista->viewport()->mapToGlobal(ponto));
        QApplication::sendEvent(lista->viewport(), &pedido);
        ASSERT_TRUE(popup->isVisible());
        for (QAction* a : popup->actions())
            if (a->text() == texto) {
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
                return;
            }
        ADD_FAILURE() << "sem item " << texto.toStdString();
    }

private:
    QString pastaAnterior_;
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
    c.portaip = QString::number(relogio.porta());
    const int id = insereColetor(c);
    ligaEmpresa(e1, id);
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "insert into tbcolaborador (matricula, nome, usadigital, pis, idempresa) values "
        "('00000000000000000002', 'BRUNO', 'S', '10000000024', %1)")
                           .arg(e1)));
    relogio.memoria.digitais.insert(QStringLiteral("2"), {QByteArray(384, 'a'), QByteArray(384, 'b'),
                                                          QByteArray(384, 'c')});
    relogio.memoria.digitais.insert(QStringLiteral("77"), {QByteArray(384, 'd')});
    abreJanela();
    janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("PRIMME"))));

    bool aberta = false;
    aoAbrirModal<TfmDigitalPrisma>([&](TfmDigitalPrisma* w) {
        aberta = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Digitais - PRIMME"));
        EXPECT_TRUE(w->actEnviar->isVisible());
        EXPECT_FALSE(w->actReceber->isVisible());
        QTabBar* abas = w->PageControl1->tabBar();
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
        menu(lista, w->pmEquipamento, QStringLiteral("Marcar somente não autorizadas"));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lista->topLevelItem(i)->checkState(0) == Qt::Checked, i == 3) << i;
        clica(w, w->actFechar);
    });
    acao(QStringLiteral("Digitais1"))->trigger();
    EXPECT_TRUE(aberta);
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
        aoAbrirModal<TfPesquisa>([depois](TfPesquisa* d) {
            auto* edita = d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
            depois();
            QTest::keyClick(edita, Qt::Key_Return);
        });
    };

    insereColetor({QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")});
    MensagensRoteirizadas caixas;
    caixas.espera(Mensagens::Tipo::Informacao, QStringLiteral("Opção não disponível para esse modelo de equipamento"));
    escolhe([] {});
    oculto->trigger();
    EXPECT_EQ(caixas.pendentes(), 0);

    banco().executar(QStringLiteral("delete from tbcoletor"));
    const int id = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    bool aberta = false;
    escolhe([&] {
        aoAbrirModal<TfColaboradorBiometria>([&](TfColaboradorBiometria* w) {
            aberta = true;
            EXPECT_EQ(w->ModoBiometria, QStringLiteral("RECOLHER"));
            EXPECT_EQ(w->IdColetor, id);
            EXPECT_EQ(w->Label8->text(), QStringLiteral("Coletor: PRIMME"));
            QTest::mouseClick(w->btFechar, Qt::LeftButton);
        });
    });
    oculto->trigger();
    EXPECT_TRUE(aberta);
}

} // namespace
