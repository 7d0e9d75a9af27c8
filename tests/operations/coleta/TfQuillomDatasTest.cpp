#include "operations/coleta/TfQuillom.h"

#include "tests/support/DigitacaoData.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The period of the serial collection: digits typed over each date, from its first
// character, make the date typed.
TEST(TfQuillomDatas, DigitosSobreAsDatasDoPeriodo)
{
    QTemporaryDir pasta;
    TfQuillom janela(pasta.path());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QTest::mouseClick(janela.CheckBox1, Qt::LeftButton, {}, QPoint(8, janela.CheckBox1->height() / 2));
    ASSERT_TRUE(janela.edInicio->isEnabled());
    DigitaSobre(janela.edInicio, 0, QStringLiteral("05032024"));
    DigitaSobre(janela.edFim, 0, QStringLiteral("31122025"));
    EXPECT_EQ(janela.edInicio->date(), QDate(2024, 3, 5)) << janela.edInicio->text().toStdString();
    EXPECT_EQ(janela.edFim->date(), QDate(2025, 12, 31)) << janela.edFim->text().toStdString();
}
