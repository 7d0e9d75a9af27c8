/*
 * Checks how a clock's status text becomes an InfoREP and how the window shows it. InfoREP::De
 * splits the text by position, Mostra fills the labels and the pie chart from it, and the
 * description passed along decides whether the window offers to insert the clock. The button
 * pressed comes back to the caller through the dialog's result().
 */
#include "operations/relogios/TfMostraInfoRel.h"

#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fields between semicolons: the return code, date and time, nsr and serial number.
const QString Status = QStringLiteral("0;16/12/26 10:30:05;000001234;00004004330054321;");

} // namespace

TEST(InfoREP, CamposPelasPosicoesDoRetorno)
{
    // The three inputs are a complete reply, one cut inside the nsr and one with nothing after the
    // code. A cut field is kept as it came, and missing fields stay empty instead of failing.
    const struct
    {
        QString retorno;
        InfoREP esperado;
    } casos[] = {
        {Status, {QStringLiteral("16/12/26 10:30:05"), QStringLiteral("000001234"), QStringLiteral("00004004330054321")}},
        {QStringLiteral("0;16/12/26 10:30:05;0000"), {QStringLiteral("16/12/26 10:30:05"), QStringLiteral("0000"), {}}},
        {QStringLiteral("0;"), {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.retorno.toStdString());
        const InfoREP info = InfoREP::De(caso.retorno);
        EXPECT_EQ(info.dataHora, caso.esperado.dataHora);
        EXPECT_EQ(info.nsr, caso.esperado.nsr);
        EXPECT_EQ(info.numeroSerie, caso.esperado.numeroSerie);
    }
    // The used space is the nsr read as a number, so "000001234" gives 1234, and the free space is
    // the rest of the fixed total: 61355441.
    EXPECT_EQ(InfoREP::De(Status).espacoUsado(), 1234);
    EXPECT_EQ(InfoREP::De(Status).espacoLivre(), 61356675 - 1234);
}

TEST(TfMostraInfoRel, REPDesconhecidoOfereceInserir)
{
    TfMostraInfoRel janela;
    // A null description means the clock is not registered, which is what brings up the insert
    // button.
    janela.Mostra(InfoREP::De(Status), QString());
    janela.show();
    // Visibility and clicks need a window that is really on screen, so the test stops here if it
    // is not exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_EQ(janela.lbNomeColetor->text(), QStringLiteral("NÃO CADASTRADO"));
    EXPECT_EQ(janela.lbNumSerie->text(), QStringLiteral("00004004330054321"));
    EXPECT_EQ(janela.lbDataHora->text(), QStringLiteral("16/12/26 10:30:05"));
    EXPECT_EQ(janela.lbNSR->text(), QStringLiteral("000001234"));
    // Fatal on purpose, because the slices are read by index below: used space first, free space
    // second.
    ASSERT_EQ(janela.Series1->count(), 2);
    EXPECT_EQ(janela.Series1->slices().at(0)->value(), 1234.0);
    EXPECT_EQ(janela.Series1->slices().at(1)->value(), 61356675.0 - 1234);
    ASSERT_TRUE(janela.btInserir->isVisible());
    QTest::mouseClick(janela.btInserir, Qt::LeftButton, {}, janela.btInserir->rect().center());
    // The dialog only reports the choice through its result code; inserting the clock is left to
    // the caller.
    EXPECT_EQ(janela.result(), TfMostraInfoRel::ResultadoInserir);
}

TEST(TfMostraInfoRel, REPCadastradoMostraODescricaoSemInserir)
{
    TfMostraInfoRel janela;
    janela.Mostra(InfoREP::De(Status), QStringLiteral("PORTARIA"));
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_EQ(janela.lbNomeColetor->text(), QStringLiteral("PORTARIA"));
    // isVisible() is false for any widget of a hidden window, so this check means something only
    // after the window was exposed.
    EXPECT_FALSE(janela.btInserir->isVisible());
    QTest::mouseClick(janela.Button1, Qt::LeftButton, {}, janela.Button1->rect().center());
    EXPECT_EQ(janela.result(), QDialog::Accepted);
}
