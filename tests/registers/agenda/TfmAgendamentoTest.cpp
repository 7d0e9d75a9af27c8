/*
 * Exercises the window that schedules collections per clock: projecting a series over a period,
 * adding a single one, removing one, and which clocks are offered. The tests click the real grids
 * and buttons, script the message boxes they expect with MensagensRoteirizadas, and check both the
 * grid and tbagendamento. The schedule grid follows the clock chosen in the clock grid, so a clock
 * has to be clicked before its rows can be read. In the long test each block builds on the rows
 * left by the one before.
 */
#include "registers/agenda/TfmAgendamento.h"

#include "core/Globais.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

class TfmAgendamentoTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        for (const char* tabela : {"tbagendamento", "tbempresarep", "tbcoletor"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        banco().executar(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento) values "
                                        "('Portaria', 'PRISMA'), ('Almoxarifado', '7X')"));
        Globais::AcessoTodasEmpresas = true;
        Globais::TipoBanco = 0;
        Globais::SufixoNoLock.clear();
    }
    // Clicks the centre of a cell. visualRect is in viewport coordinates, so the viewport gets the
    // click.
    static void clica(QTableView* grade, int linha, int coluna = 1)
    {
        const QRect area = grade->visualRect(grade->model()->index(linha, coluna));
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, area.center());
    }
    // Gives each row as "execution date and time|start date", taken from columns 1 and 2 of the
    // model, so the expected values do not depend on how the grid formats them.
    static QStringList linhas(QTableView* grade)
    {
        QStringList texto;
        for (int i = 0; i < grade->model()->rowCount(); ++i)
            texto << grade->model()->index(i, 1).data().toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) +
                         u'|' + grade->model()->index(i, 2).data().toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return texto;
    }
};

} // namespace

TEST_F(TfmAgendamentoTest, ProjetaAdicionaERemoveNoColetorEscolhido)
{
    TfmAgendamento janela(conexao());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    ASSERT_EQ(janela.dbgColetores->model()->rowCount(), 2);
    EXPECT_EQ(janela.dbgColetores->model()->index(0, 1).data().toString(), QStringLiteral("Almoxarifado"));
    EXPECT_EQ(janela.edHora->time(), QTime(19, 0));
    // The clocks are sorted by name: row 0 is 'Almoxarifado', although 'Portaria' was inserted
    // first.
    clica(janela.dbgColetores, 1); // Portaria

    janela.cbFrequencia->setCurrentIndex(0);
    janela.edProjInicio->setDate(QDate(2026, 3, 1));
    janela.edProjFim->setDate(QDate(2026, 3, 3));
    // Index 0 of the frequency gives one row per day here, at the 19:00 that edHora starts with.
    // The start date of each row is the day before its execution, so 01/03/2026 gives 28/02/2026,
    // across the end of the month.
    const QStringList projetadas = {"01/03/2026 19:00|28/02/2026", "02/03/2026 19:00|01/03/2026",
                                    "03/03/2026 19:00|02/03/2026"};
    // Projecting the same period again reports success once more but adds nothing: the three rows
    // stay three.
    for (int vez = 0; vez < 2; ++vez) {
        // A new script per round, so that the box read below belongs to this click.
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Agendamento cadatrado com sucesso !!"));
        QTest::mouseClick(janela.btProjetar, Qt::LeftButton);
        // value(0) gives an empty entry when no box was shown, so the test fails on the title
        // instead of on an index out of range.
        EXPECT_EQ(mensagens.caixas().value(0).titulo, QStringLiteral("AVISO"));
        EXPECT_EQ(linhas(janela.dbgAgendamentos), projetadas);
    }

    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Aviso, QStringLiteral("Já existe agendamento para esse coletor no horário informado!"));
        // The projection already put this clock at 02/03 19:00, so the single add has to be
        // refused.
        janela.edDataHora->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(19, 0)));
        QTest::mouseClick(janela.btAdicionar, Qt::LeftButton);
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Agendamento cadatrado com sucesso !!"));
        // Same day at another hour: only the same date and time on the same clock count as taken.
        janela.edDataHora->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(7, 15)));
        janela.edInicio->setDate(QDate(2026, 2, 20));
        QTest::mouseClick(janela.btAdicionar, Qt::LeftButton);
        EXPECT_EQ(mensagens.pendentes(), 0);
        // A successful add puts the start date back to today; the 20/02 typed above lives on only
        // in the new row.
        EXPECT_EQ(janela.edInicio->date(), QDate::currentDate());
        // Rows are ordered by execution time: 02/03 07:15 falls between 01/03 19:00 and 02/03
        // 19:00, hence index 1.
        EXPECT_EQ(linhas(janela.dbgAgendamentos).value(1), QStringLiteral("02/03/2026 07:15|20/02/2026"));
    }

    // The other clock has none of them.
    clica(janela.dbgColetores, 0);
    EXPECT_EQ(janela.dbgAgendamentos->model()->rowCount(), 0);
    clica(janela.dbgColetores, 1);
    ASSERT_EQ(janela.dbgAgendamentos->model()->rowCount(), 4);

    // Rows the scheduler took are not listed; removing the chosen open row.
    banco().executar(QStringLiteral("update tbagendamento set status = 'EXECUTADO' where datahoraexec = "
                                    "'2026-03-01 19:00'"));
    // The update above went straight to the table. Going to the other clock and back makes the
    // grid read its rows again.
    clica(janela.dbgColetores, 0);
    clica(janela.dbgColetores, 1);
    ASSERT_EQ(janela.dbgAgendamentos->model()->rowCount(), 3);
    // With the 01/03 row taken, row 0 is now the one of 02/03 07:15.
    clica(janela.dbgAgendamentos, 0);
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Agendamento excluído com sucesso"));
        QTest::mouseClick(janela.btRemover, Qt::LeftButton);
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    EXPECT_EQ(linhas(janela.dbgAgendamentos),
              QStringList({"02/03/2026 19:00|01/03/2026", "03/03/2026 19:00|02/03/2026"}));
    // Four rows less the removed one: the two open ones and the executed one, which the grid hides
    // but the table keeps.
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbagendamento")), QStringList({"3"}));
}

TEST_F(TfmAgendamentoTest, SemColetorAvisa)
{
    // With no clock there is nothing to choose, so the add has to stop at the warning and write no
    // row.
    banco().executar(QStringLiteral("delete from tbcoletor"));
    TfmAgendamento janela(conexao());
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Aviso, QStringLiteral("Nenhum coletor cadastrado !!"));
    QTest::mouseClick(janela.btAdicionar, Qt::LeftButton);
    EXPECT_EQ(mensagens.caixas().value(0).titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbagendamento")), QStringList({"0"}));
}

// A restricted operator is offered the clocks of the companies granted to him, not those
// of the current company.
TEST_F(TfmAgendamentoTest, OperadorRestritoSoVeOsColetoresDasEmpresasPermitidas)
{
    banco().executar(QStringLiteral("delete from tbempresapermisso"));
    banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) select 1, idcoletor from "
                                    "tbcoletor where descricao = 'Portaria'"));
    banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) select 2, idcoletor from "
                                    "tbcoletor where descricao = 'Almoxarifado'"));
    banco().executar(QStringLiteral("insert into tbempresapermisso (idpermisso, idempresa) values (7, 2)"));
    Globais::AcessoTodasEmpresas = false;
    Globais::IdPermissoAtual = 7;
    // Company 1 is the current one and holds 'Portaria', while permission 7 grants company 2 only.
    // A filter on the current company would therefore show the wrong clock and fail the test.
    Globais::IdEmpresaAtual = 1;
    TfmAgendamento janela(conexao());
    // The constructor has read the clocks by now, so the global is put back before the checks; a
    // failed ASSERT then cannot leave it changed for later tests.
    Globais::AcessoTodasEmpresas = true;
    banco().executar(QStringLiteral("delete from tbempresapermisso"));
    ASSERT_EQ(janela.dbgColetores->model()->rowCount(), 1);
    EXPECT_EQ(janela.dbgColetores->model()->index(0, 1).data().toString(), QStringLiteral("Almoxarifado"));
}
