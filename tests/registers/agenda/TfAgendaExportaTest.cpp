/*
 * Drives the export schedule window as an operator would, through its actions and buttons, and
 * compares the clock list on screen with the rows of tbagendaexportarep. The fixture empties the
 * tables, inserts three clocks, opens a TdmDados on the same database and sets dmDados before it
 * builds the window on it. The test is one chain in which each step starts from the state the
 * former one left: new schedule, save, add all clocks, remove one, remove the rest.
 */
#include "registers/agenda/TfAgendaExporta.h"

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "tests/support/EsquemaTeste.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TfAgendaExportaTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        for (const char* tabela : {"tbagendaexportarep", "tbagendaexporta", "tbempresarep", "tbcoletor"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        // 'Antigo' is inactive, so it tells what the window lists from what it links: later two
        // names are on screen while the table holds three rows.
        banco().executar(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ativo) values "
                                        "('Portaria', 'PRISMA', 'S'), ('Almoxarifado', '7X', 'S'), "
                                        "('Antigo', 'PRISMA', 'N')"));
        Globais::TipoBanco = 0;
        Globais::SufixoNoLock.clear();
        Globais::AcessoTodasEmpresas = true;
        dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_agenda"));
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre());
        dmDados = dm.get();
        janela = new TfAgendaExporta(*dm);
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    }
    void TearDown() override
    {
        // The window was built on *dm, so it has to go before dm.reset(). googletest runs TearDown
        // even after an ASSERT in SetUp has failed; if the window was not created yet, janela is a
        // null QPointer and deleting null does nothing.
        delete janela.data();
        dmDados = nullptr;
        dm.reset();
    }
    QAction* acao(const char* nome) const { return janela->findChild<QAction*>(QLatin1String(nome)); }
    QStringList lista() const
    {
        QStringList itens;
        for (int i = 0; i < janela->lbColetores->count(); ++i)
            itens << janela->lbColetores->item(i)->text();
        return itens;
    }

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    QPointer<TfAgendaExporta> janela;
};

} // namespace

TEST_F(TfAgendaExportaTest, NovoAgendamentoEOsColetoresQueExporta)
{
    acao("ActIncluir")->trigger();
    EXPECT_EQ(janela->edHora->text(), QStringLiteral("00:00"));
    for (const char* dia : {"ckdom", "ckseg", "ckter", "ckqua", "ckqui", "cksex", "cksab"})
        EXPECT_TRUE(janela->findChild<QCheckBox*>(QLatin1String(dia))->isChecked()) << dia;
    // Unsaved: the clock buttons do nothing.
    QTest::mouseClick(janela->btAdicionarTodos, Qt::LeftButton);
    EXPECT_TRUE(lista().isEmpty());
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbagendaexportarep")), QStringList({"0"}));

    QTest::keyClicks(janela->edDescricao, QStringLiteral("Fechamento"));
    acao("ActGravar")->trigger();
    const QStringList id = banco().linhas(QStringLiteral("select idagendaexporta from tbagendaexporta"));
    ASSERT_EQ(id.size(), 1);
    // The two S are dom and sab, the first and the last day box, which a new schedule has ticked.
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(descricao, '|', hora, '|', dom, sab) from "
                                            "tbagendaexporta")),
              QStringList({"Fechamento|00:00|SS"}));

    // The second round finds all clocks linked already: the three rows must stay three and not
    // become six.
    for (int vez = 0; vez < 2; ++vez) {
        QTest::mouseClick(janela->btAdicionarTodos, Qt::LeftButton);
        EXPECT_EQ(lista(), QStringList({"Almoxarifado", "Portaria"})); // active clocks only
        EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbagendaexportarep")), QStringList({"3"}));
    }

    // The names come sorted, so item 1 is 'Portaria'. visualItemRect gives viewport coordinates,
    // which is why the click goes to the viewport and not to the list itself.
    const QRect item = janela->lbColetores->visualItemRect(janela->lbColetores->item(1));
    QTest::mouseClick(janela->lbColetores->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseClick(janela->btRemover, Qt::LeftButton);
    EXPECT_EQ(lista(), QStringList({"Almoxarifado"}));

    QTest::mouseClick(janela->btRemoverTodos, Qt::LeftButton);
    EXPECT_TRUE(lista().isEmpty());
    // The row of 'Antigo' has to go too, although the list never showed it; an empty list alone
    // would not prove that.
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbagendaexportarep")), QStringList({"0"}));
}
