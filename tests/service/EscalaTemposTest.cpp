#include "service/EscalaTempos.h"

#include <gtest/gtest.h>

TEST(EscalaTempos, SoUmFatorEntreZeroEUmEncurtaOsTempos)
{
    const struct
    {
        const char* texto;
        double fator;
        bool aviso;
    } casos[] = {
        {"", 1, false},     {"1", 1, false},   {"0.02", 0.02, false}, {"1e-3", 0.001, false},
        {"0", 1, true},     {"-0.5", 1, true}, {"1.5", 1, true},      {"abc", 1, true},
        {"0,5", 1, true},   {"nan", 1, true},  {"inf", 1, true},      {" ", 1, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const EscalaTempos escala{QString::fromLatin1(c.texto)};
        EXPECT_DOUBLE_EQ(escala.fator(), c.fator);
        EXPECT_EQ(escala.aviso().contains(QString::fromLatin1(EscalaTempos::Variavel)), c.aviso);
        EXPECT_EQ(escala.escala(5000), qRound(5000 * c.fator));
        EXPECT_EQ(escala.aplica({}).msPorSegundo, qRound(1000 * c.fator));
    }
}

TEST(EscalaTempos, UmSegundoDuraAoMenosUmMilissegundo)
{
    const EscalaTempos escala{QStringLiteral("0.00001")};
    EXPECT_EQ(escala.escala(5000), 0);
    EXPECT_EQ(escala.aplica({}).msPorSegundo, 1);
    // Only the seconds of the intervals change.
    const TemposServico padrao;
    const TemposServico escalado = escala.aplica(padrao);
    EXPECT_EQ(escalado.silencioMs, padrao.silencioMs);
    EXPECT_EQ(escalado.prazoIdentificacaoMs, padrao.prazoIdentificacaoMs);
    EXPECT_EQ(escalado.tempoSincronismo, padrao.tempoSincronismo);
}
