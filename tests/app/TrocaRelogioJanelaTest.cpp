/*
 * Opens two equipment windows through the main window's actions: the replacement of one clock by
 * another and the sending of the general list. Modal windows are answered by handlers registered
 * before the click or trigger that opens them, and they nest, since the replacement window opens a
 * clock list for each side. The handlers copy what they see into local variables, which the tests
 * compare once the action has returned.
 */
#include "core/data/Dataset.h"
#include "operations/colaboradores/TfEnvioPrismaGeral.h"
#include "operations/colaboradores/TfTrocaRelogio.h"
#include "registers/listas/TfmListaColetores.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using TrocaRelogioJanelaTest = JanelaPrincipalTeste;

// The descriptions the clock lookup lists.
QStringList Descricoes(TfmListaColetores& lista)
{
    QStringList d;
    Dataset& q = *lista.qyPesquisa();
    for (q.primeiro(); !q.eof(); q.proximo())
        d << q.texto(QStringLiteral("descricao"));
    // Goes back to the first row after the walk to the end, because the caller then presses Enter
    // on the list and expects the first clock to be taken.
    q.primeiro();
    return d;
}

// "Substituição de equipamentos (Primme)" opens the replacement; each side's button opens
// the clock list without the clock chosen on the other side, and Enter takes its row.
TEST_F(TrocaRelogioJanelaTest, SubstituicaoAbreEEscolheRelogiosSemOOutroLado)
{
    const int antigo = insereColetor({QStringLiteral("ANTIGO"), QStringLiteral("PRISMA")});
    const int novo = insereColetor({QStringLiteral("NOVO"), QStringLiteral("PRISMA")});
    insereColetor({QStringLiteral("OUTRO"), QStringLiteral("HEXA")});
    abreJanela();

    QStringList listaAntigo, listaNovo;
    // No inserted clock is expected to have the id -1, so a side that was never filled in shows up
    // in the comparisons.
    int idAntigo = -1, idNovo = -1;
    QString textoNovo;
    bool aberta = false;
    // Prepares the answer for the next clock list only, so it is called again before each button.
    // The inner handler copies the pointer because it runs after this lambda has returned.
    const auto escolhe = [](QStringList* vistas) {
        aoAbrirModal<TfmListaColetores>([vistas](TfmListaColetores* lista) {
            *vistas = Descricoes(*lista);
            QTest::keyClick(lista, Qt::Key_Return);
        });
    };
    aoAbrirModal<TfTrocaRelogio>([&](TfTrocaRelogio* troca) {
        // The checks inside a handler do not run if the window never opens. The flag turns that
        // case into a failure after the trigger.
        aberta = true;
        EXPECT_EQ(troca->windowTitle(), QStringLiteral("Substituição de equipamentos"));
        escolhe(&listaAntigo);
        QTest::mouseClick(troca->btColetorAntigo, Qt::LeftButton);
        escolhe(&listaNovo);
        QTest::mouseClick(troca->btColetorNovo, Qt::LeftButton);
        // Read while the window is still open, before reject() ends it.
        idAntigo = troca->IdColetorAntigo;
        idNovo = troca->IdColetorNovo;
        textoNovo = troca->edColetorNovo->text();
        troca->reject();
    });
    acao(QStringLiteral("m37"))->trigger();
    ASSERT_TRUE(aberta);
    EXPECT_EQ(listaAntigo,
              QStringList({QStringLiteral("ANTIGO"), QStringLiteral("NOVO"), QStringLiteral("OUTRO")}));
    // Only ANTIGO, taken on the other side, is left out. OUTRO is a HEXA and is still offered, so
    // the list is not narrowed by model, and Enter takes NOVO as its first row.
    EXPECT_EQ(listaNovo, QStringList({QStringLiteral("NOVO"), QStringLiteral("OUTRO")}));
    EXPECT_EQ(idAntigo, antigo);
    EXPECT_EQ(idNovo, novo);
    EXPECT_EQ(textoNovo, QStringLiteral("NOVO"));
}

// The general Prisma list has its hidden item under "&Equipamentos"; its action opens it.
TEST_F(TrocaRelogioJanelaTest, ListaGeralOcultaAbrePelaAcao)
{
    abreJanela();
    QAction* item = acao(QStringLiteral("AtualizarListaDeColaboradoresGeral"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("Atualizar lista de colaboradores (Primme)"));
    auto* equipamentos = janela->findChild<QMenu*>(QStringLiteral("m2"));
    ASSERT_NE(equipamentos, nullptr);
    EXPECT_TRUE(equipamentos->actions().contains(item));

    bool aberta = false;
    aoAbrirModal<TfEnvioPrismaGeral>([&](TfEnvioPrismaGeral* geral) {
        aberta = true;
        EXPECT_EQ(geral->windowTitle(), QStringLiteral("Envio de lista geral"));
        geral->reject();
    });
    // The item is hidden and cannot be clicked in the menu, so its action is triggered directly.
    item->trigger();
    EXPECT_TRUE(aberta);
}

} // namespace
