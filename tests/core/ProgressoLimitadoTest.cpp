#include "core/ui/ProgressoLimitado.h"

#include <QList>
#include <QPair>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Valores = QList<QPair<int, int>>;

TEST(ProgressoLimitadoTest, MostraOPrimeiroOUltimoDeCadaIntervaloEOFinal)
{
    Valores mostrados;
    ProgressoLimitado limitado(nullptr, 50);
    const auto progresso = [&](int posicao, int maximo) {
        limitado.atualiza([&mostrados, posicao, maximo] { mostrados.append({posicao, maximo}); });
    };
    // A run of steps without a pause: the first at once, the rest wait.
    for (int i = 0; i <= 1000; ++i)
        progresso(i, 5000);
    EXPECT_EQ(mostrados, Valores({{0, 5000}}));
    // The interval's end shows the last of them, once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mostrados.size() == 2; }, 5000));
    EXPECT_EQ(mostrados.last(), qMakePair(1000, 5000));
    // A value within the next interval waits; conclui() shows it at once, and nothing later.
    progresso(4000, 5000);
    EXPECT_EQ(mostrados.size(), 2);
    limitado.conclui();
    EXPECT_EQ(mostrados.last(), qMakePair(4000, 5000));
    QTest::qWait(120);
    EXPECT_EQ(mostrados.size(), 3);
    // After the end the next value is shown at once; with nothing waiting conclui() shows nothing.
    progresso(5000, 5000);
    EXPECT_EQ(mostrados.size(), 4);
    limitado.conclui();
    EXPECT_EQ(mostrados.size(), 4);
}

} // namespace
