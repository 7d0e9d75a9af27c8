/*
 * Checks how a text becomes the factor that shortens the service's times. A text either yields a
 * factor above zero and up to one, or falls back to 1, and the first two tests follow that factor
 * through single durations and through a whole TemposServico. The last test sets msPorSegundo by
 * hand, so the rounding of waits to clock steps is tried apart from any factor.
 */
#include "service/EscalaTempos.h"

#include <chrono>
#include <gtest/gtest.h>

TEST(EscalaTempos, SoUmFatorEntreZeroEUmEncurtaOsTempos)
{
    const struct
    {
        const char* texto;
        double fator;
        bool aviso;
    } casos[] = {
        {"", 1, false},   {"1", 1, false},   {"0.02", 0.02, false}, {"1e-3", 0.001, false},
        {"0", 1, true},   {"-0.5", 1, true}, {"1.5", 1, true},      {"abc", 1, true},
        {"0,5", 1, true}, {"nan", 1, true},  {"inf", 1, true},      {" ", 1, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const EscalaTempos escala{QString::fromLatin1(c.texto)};
        EXPECT_DOUBLE_EQ(escala.fator(), c.fator);
        EXPECT_EQ(escala.aviso().contains(QString::fromLatin1(EscalaTempos::Variavel)), c.aviso);
        // With "0.02", 5000 ms becomes 100 and a second lasts 20 ms; a refused text leaves 5000
        // and 1000 as they were.
        EXPECT_EQ(escala.escala(5000), qRound(5000 * c.fator));
        EXPECT_EQ(escala.aplica({}).msPorSegundo, qRound(1000 * c.fator));
    }
}

TEST(EscalaTempos, UmSegundoDuraAoMenosUmMilissegundo)
{
    const EscalaTempos escala{QStringLiteral("0.00001")};
    // 5000 x 0.00001 is 0.05 and rounds to 0, which a plain duration may be. A second is held at 1
    // ms, since a step is a multiple of it and would otherwise have no length.
    EXPECT_EQ(escala.escala(5000), 0);
    EXPECT_EQ(escala.aplica({}).msPorSegundo, 1);
    // Only the seconds of the intervals change, and the deadline near the caps, which
    // keeps time for a clock to answer.
    const TemposServico padrao;
    const TemposServico escalado = escala.aplica(padrao);
    EXPECT_EQ(escalado.silencioMs, padrao.silencioMs);
    EXPECT_EQ(escalado.prazoIdentificacaoMs, padrao.prazoIdentificacaoMs);
    EXPECT_EQ(escalado.tempoSincronismo, padrao.tempoSincronismo);
    EXPECT_EQ(escalado.prazoIdentificacaoCurtoMs, EscalaTempos::PrazoCurtoMinimoMs);
    EXPECT_EQ(EscalaTempos(QStringLiteral("0.5")).aplica(padrao).prazoIdentificacaoCurtoMs,
              padrao.prazoIdentificacaoCurtoMs / 2);
    EXPECT_EQ(EscalaTempos().aplica(padrao).prazoIdentificacaoCurtoMs, padrao.prazoIdentificacaoCurtoMs);
}

// A wait ends on a whole step of the monotonic clock, never before it was asked to.
TEST(EscalaTempos, EsperaAlinhadaTerminaNumPassoInteiro)
{
    const auto agora = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    for (const int msPorSegundo : {1000, 30, 1}) {
        TemposServico tempos;
        tempos.msPorSegundo = msPorSegundo;
        const qint64 passo = TemposServico::SegundosPorPasso * msPorSegundo;
        for (const qint64 espera : {0, 1, 29, 999, 1000, 1500, 2000, 90000}) {
            SCOPED_TRACE(
                QStringLiteral("%1 ms por segundo, espera %2").arg(msPorSegundo).arg(espera).toStdString());
            // The instant esperaAlinhada starts from lies between these two readings. If the step
            // were 1000 ms, a wait of 1500 asked at 12300 would have to become 1700, ending at
            // 14000.
            const qint64 antes = agora();
            const qint64 alinhada = tempos.esperaAlinhada(espera);
            const qint64 depois = agora();
            EXPECT_GE(alinhada, espera);
            EXPECT_LT(alinhada, espera + passo);
            // The end, seen from either side of the call, is a whole step.
            EXPECT_TRUE((antes + alinhada) % passo == 0 || (depois + alinhada) % passo == 0 ||
                        depois - antes > 1);
        }
    }
}
