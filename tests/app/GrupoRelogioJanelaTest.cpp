/*
 * Exercises the clock group window against the test database: creating a group, adding and
 * removing clocks, and opening a group that holds an inactive one. SetUp empties the group tables
 * and creates three clocks linked to two companies. The tests queue a search choice with escolhe,
 * then press the button that opens the search, since the dialog blocks until it is answered. Local
 * lists record what the windows showed, and coletoresDoGrupo reads what was stored.
 */
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "registers/cadastros/QuadroColetores.h"
#include "registers/cadastros/TfGrupoRelogio.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Clocks "Portaria" (company e1), "Almoxarifado" (e2) and the inactive "Antigo" (e1).
class GrupoRelogioJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // The link rows go before the groups they point to.
        for (const char* tabela : {"tbgruporelogiocoletor", "tbgruporelogio"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        portaria = insereColetor({QStringLiteral("Portaria"), QStringLiteral("PRISMA")});
        almoxarifado = insereColetor({QStringLiteral("Almoxarifado"), QStringLiteral("PRISMA")});
        antigo = insereColetor({QStringLiteral("Antigo"), QStringLiteral("PRISMA"), QStringLiteral("N")});
        ligaEmpresa(e1, portaria);
        ligaEmpresa(e1, antigo);
        ligaEmpresa(e2, almoxarifado);
    }
    static void aciona(QWidget* janela, const char* acao)
    {
        janela->findChild<QAction*>(QLatin1String(acao))->trigger();
    }
    // The search dialog's title and rows are kept, then the row `linha` is chosen.
    static void escolhe(int linha, QStringList& listadas)
    {
        // The callback runs later, so linha is copied, while listadas is held by reference and
        // must outlive the dialog.
        aoAbrirModal<TfPesquisa>([linha, &listadas](TfPesquisa* f) {
            const QAbstractItemModel* m = f->findChild<QTableView*>(QStringLiteral("DBGrid1"))->model();
            // Rows are appended after the title, so two searches into the same list give six
            // entries when two clocks are offered.
            listadas << f->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            for (int i = 0; i < m->rowCount(); ++i)
                listadas << m->index(i, 0).data().toString();
            auto* texto = f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
            // The search starts on the first row, so linha is the number of Down presses: 1
            // reaches the second row.
            for (int i = 0; i < linha; ++i)
                QTest::keyClick(texto, Qt::Key_Down);
            QTest::keyClick(texto, Qt::Key_Return);
        });
    }
    static QStringList lista(const TfGrupoRelogio* w)
    {
        QStringList itens;
        for (int i = 0; i < w->quadroColetores->lbColetores->count(); ++i)
            itens << w->quadroColetores->lbColetores->item(i)->text();
        return itens;
    }
    QString coletoresDoGrupo() const
    {
        // Gives one description:ids entry per group, with the ids in ascending order. The inner
        // join leaves out groups without clocks, which is why 'Outro posto' doesn't appear in the
        // result.
        return banco()
            .linhas(QStringLiteral("select concat(g.descricao, ':', group_concat(c.idcoletor order by "
                                   "c.idcoletor)) from tbgruporelogio g inner join tbgruporelogiocoletor c "
                                   "on c.idgruporelogio = g.idgruporelogio group by g.descricao"))
            .join(u';');
    }

    int portaria = 0;
    int almoxarifado = 0;
    int antigo = 0;
};

} // namespace

TEST_F(GrupoRelogioJanelaTest, NovoGrupoRecebeColetoresNaHora)
{
    abreJanela();
    // Another workstation saves a group right after this one.
    dm->tbGrupoRelogio->depoisGravar = [](Dataset&) {
        // This row is newer than the one just saved, so a window that reopened the latest group
        // would show 'Outro posto'.
        banco().executar(QStringLiteral("insert into tbgruporelogio (descricao) values ('Outro posto')"));
    };
    QString reaberto;
    QStringList listadas;
    QStringList depoisDeAdicionar;
    QStringList depoisDeRemover;
    bool semTodos = false;
    aoAbrirModal<TfGrupoRelogio>([&](TfGrupoRelogio* w) {
        semTodos = !w->quadroColetores->btAdicionarTodos && !w->quadroColetores->btRemoverTodos;
        aciona(w, "ActIncluir");
        QTest::keyClicks(w->edDescricao, QStringLiteral("Loja Centro"));
        QTest::mouseClick(w->quadroColetores->btAdicionar, Qt::LeftButton); // unsaved: no search
        aciona(w, "ActGravar");
        reaberto = w->edDescricao->text();

        escolhe(1, listadas); // by description: Almoxarifado, Portaria
        QTest::mouseClick(w->quadroColetores->btAdicionar, Qt::LeftButton);
        escolhe(0, listadas);
        QTest::mouseClick(w->quadroColetores->btAdicionar, Qt::LeftButton);
        depoisDeAdicionar = lista(w);
        QListWidget* grade = w->quadroColetores->lbColetores;
        // Item views take mouse events on their viewport, and visualItemRect is in its
        // coordinates. Item 1 is Portaria.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                          grade->visualItemRect(grade->item(1)).center());
        QTest::mouseClick(w->quadroColetores->btRemover, Qt::LeftButton);
        depoisDeRemover = lista(w);
        w->close();
    });
    acao(QStringLiteral("m19"))->trigger();
    EXPECT_TRUE(semTodos);
    EXPECT_EQ(reaberto, QStringLiteral("Loja Centro"));
    EXPECT_EQ(listadas, QStringList({"Pesquisa de Coletores", "Almoxarifado", "Portaria",
                                     "Pesquisa de Coletores", "Almoxarifado", "Portaria"}));
    // Portaria was added first, yet the grid is expected in order of description.
    EXPECT_EQ(depoisDeAdicionar, QStringList({"Almoxarifado", "Portaria"}));
    EXPECT_EQ(depoisDeRemover, QStringList({"Almoxarifado"}));
    EXPECT_EQ(coletoresDoGrupo(), QStringLiteral("Loja Centro:%1").arg(almoxarifado));
}

TEST_F(GrupoRelogioJanelaTest, ColetorInativoSaiDaGradeMasSuaLinhaFica)
{
    banco().executar(QStringLiteral("insert into tbgruporelogio (descricao) values ('Filiais')"));
    // Without a join condition the select pairs the one group with the three clocks, giving three
    // rows, the inactive one included.
    banco().executar(QStringLiteral("insert into tbgruporelogiocoletor (idgruporelogio, idcoletor) select "
                                    "idgruporelogio, idcoletor from tbgruporelogio, tbcoletor"));
    abreJanela();
    // A restricted operator (company e1) is offered only the active clocks of his companies.
    Globais::AcessoTodasEmpresas = false;
    QStringList grupos;
    QStringList coletores;
    QStringList grade;
    aoAbrirModal<TfGrupoRelogio>([&](TfGrupoRelogio* w) {
        escolhe(0, grupos);
        aciona(w, "ActLocalizar");
        grade = lista(w);
        escolhe(0, coletores);
        QTest::mouseClick(w->quadroColetores->btAdicionar, Qt::LeftButton);
        w->close();
    });
    acao(QStringLiteral("m19"))->trigger();
    EXPECT_EQ(grupos, QStringList({"Pesquisa de Grupos de Relógios", "Filiais"}));
    // The grid drops the inactive clock but keeps Almoxarifado of company e2: the operator's
    // companies limit the search, not what the group already shows.
    EXPECT_EQ(grade, QStringList({"Almoxarifado", "Portaria"}));
    EXPECT_EQ(coletores, QStringList({"Pesquisa de Coletores", "Portaria"}));
    // Adding Portaria again makes no second row, and Antigo keeps its row though the grid doesn't
    // show it. The ids follow the order of insertion in SetUp.
    EXPECT_EQ(coletoresDoGrupo(),
              QStringLiteral("Filiais:%1,%2,%3").arg(portaria).arg(almoxarifado).arg(antigo));
}
