/*
 * Runs a paper roll change from the main window's action and checks where the shared clock dataset
 * ends up. The clocks are inserted before the window opens, and the expected messages and the
 * dialog's steps are set up before the action is triggered, because the dialog is modal and the
 * steps run inside that call. The result is then read both from the dataset and from the table.
 */
#include "core/data/Dataset.h"
#include "core/relogios/CadastroRelogios.h"
#include "operations/relogios/TfTrocaBobina.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

class TrocaBobinaJanelaTest : public JanelaPrincipalTeste
{
};

} // namespace

// The roll change leaves the shared clock dataset on the clock whose roll changed, with
// the counters it saved, wherever the main window had left it.
TEST_F(TrocaBobinaJanelaTest, DeixaOConjuntoDeRelogiosNoRelogioDaTroca)
{
    const int portaria = insereColetor({QStringLiteral("PORTARIA"), QStringLiteral("PRISMA")});
    const int fabrica = insereColetor({QStringLiteral("FABRICA"), QStringLiteral("PRISMA")});
    abreJanela();
    // Starts on the other clock, so that a dataset the roll change never moved fails the idcoletor
    // check below.
    CadastroRelogios::PosicionaColetor(*dm, portaria);

    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Confirma a troca da bobina?"), Resposta::Sim);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Troca da bobina confirmada!"));
    aoAbrirModal<TfTrocaBobina>([&](TfTrocaBobina* j) {
        QTableView* grade = j->DBGrid1;
        // The grid lists FABRICA first although PORTARIA was inserted first, so row 0 is the clock
        // to change.
        const QRect fabricaNaGrade = grade->visualRect(grade->model()->index(0, 0)); // FABRICA first
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, fabricaNaGrade.center());
        j->Edit1->selectAll();
        QTest::keyClicks(j->Edit1, QStringLiteral("250"));
        QTest::mouseClick(j->Button1, Qt::LeftButton, {}, j->Button1->rect().center());
        j->reject();
    });
    acao(QStringLiteral("Confirmartrocadebobina1"))->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    const Dataset& t = *dm->tbColetor;
    ASSERT_TRUE(t.ativo());
    EXPECT_EQ(t.inteiro(QStringLiteral("idcoletor")), fabrica);
    // The expected 7000 is not the typed 250 but 28 times that number.
    EXPECT_EQ(t.inteiro(QStringLiteral("qtdrecibo")), 7000);
    EXPECT_EQ(t.inteiro(QStringLiteral("qtdreciboatual")), 0);
    // Reads the row again with its own query, so the counters must have reached the table and not
    // just the dataset in memory.
    EXPECT_EQ(valor(QStringLiteral(
                        "select concat(qtdrecibo, '/', qtdreciboatual) from tbcoletor where idcoletor = %1")
                        .arg(fabrica)),
              QStringLiteral("7000/0"));
}
