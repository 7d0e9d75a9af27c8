#include "core/ui/CampoData.h"
#include "tests/support/DigitacaoData.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// Digits typed over a date replace the section clicked and go on into the next ones.
TEST(CampoData, DigitosDigitadosSobreADataSubstituemASecao)
{
    struct Caso
    {
        int posicao; // where the operator clicks
        const char* digitos;
        QDate esperada;
    };
    const Caso casos[] = {
        {0, "05032024", QDate(2024, 3, 5)},
        {1, "09", QDate(2026, 12, 9)},
        {3, "03", QDate(2026, 3, 17)},
        {6, "2025", QDate(2025, 12, 17)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitos);
        QWidget pai;
        QDateEdit* campo = CampoData("dtInicio", &pai);
        campo->setDate(QDate(2026, 12, 17));
        pai.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pai));
        DigitaSobre(campo, c.posicao, QString::fromLatin1(c.digitos));
        EXPECT_EQ(campo->date(), c.esperada) << campo->text().toStdString();
    }
}
