#include "service/QuadrosRecebidos.h"

#include "drivers/henry/prisma/PacotePrisma.h"

#include <gtest/gtest.h>

namespace {

// Feeds `bytes` as the connection does, at most the room there is at a time; the
// payloads of the frames taken.
QList<QByteArray> Alimenta(QuadrosRecebidos& quadros, const QByteArray& bytes, bool* acima = nullptr)
{
    QList<QByteArray> payloads;
    for (qsizetype posicao = 0; posicao < bytes.size();) {
        const qsizetype pedaco = std::min(quadros.espaco(), bytes.size() - posicao);
        quadros.acrescenta(bytes.mid(posicao, pedaco));
        posicao += pedaco;
        while (true) {
            const auto quadro = quadros.proximo();
            if (acima && quadros.acimaDoLimite())
                *acima = true;
            if (!quadro)
                break;
            payloads << quadro->payload;
        }
        EXPECT_GT(quadros.espaco(), 0);
    }
    return payloads;
}

// Before admission the buffer holds one identification answer; a frame that announces
// more is dropped, said so, and never held; after admission the same frame is taken.
TEST(QuadrosRecebidos, LimiteDaIdentificacaoAteAAdmissao)
{
    const QByteArray identificacao = "01+RC+000+NR_REP[00014003750000001]MAC[AA:BB:CC:DD:EE:FF]";
    const QByteArray grande = "01+RR+000+" + QByteArray(2000, '9');
    const QByteArray depois = "01+RQ+000+5";
    const struct
    {
        const char* caso;
        bool admitido;
        QList<QByteArray> tomados;
        bool acima;
    } casos[] = {
        {"antes da admissão", false, {identificacao, depois}, true},
        {"depois da admissão", true, {identificacao, grande, depois}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QuadrosRecebidos quadros;
        EXPECT_EQ(quadros.espaco(), QuadrosRecebidos::MaiorIdentificacao);
        if (c.admitido)
            quadros.admite();
        bool acima = false;
        const QList<QByteArray> tomados = Alimenta(
            quadros,
            Prisma::MontaPacote(identificacao) + Prisma::MontaPacote(grande) + Prisma::MontaPacote(depois),
            &acima);
        EXPECT_EQ(tomados, c.tomados);
        EXPECT_EQ(acima, c.acima);
        EXPECT_EQ(quadros.tamanho(), 0);
    }
}

TEST(QuadrosRecebidos, LimiteDaIdentificacaoCabeUmaRespostaComFolga)
{
    const QByteArray resposta = "01+RC+000+NR_REP[00014003750000001]MAC[AA:BB:CC:DD:EE:FF]";
    EXPECT_GE(QuadrosRecebidos::MaiorIdentificacao, 4 * Prisma::MontaPacote(resposta).size());
    EXPECT_LT(QuadrosRecebidos::MaiorIdentificacao, 1024);
}

// A partial frame larger than the bound is not kept: its bytes are dropped as they come,
// the reason given once per call.
TEST(QuadrosRecebidos, InicioDeQuadroGrandeNaoFicaRetido)
{
    QuadrosRecebidos quadros;
    const QByteArray inicio = QByteArray(1, Prisma::STX) + QByteArray("\x60\xEA", 2) + QByteArray(500, 'x');
    quadros.acrescenta(inicio.left(QuadrosRecebidos::MaiorIdentificacao));
    EXPECT_FALSE(quadros.proximo());
    EXPECT_TRUE(quadros.acimaDoLimite());
    EXPECT_EQ(quadros.descarte(), QStringLiteral("pacote de 60005 bytes acima do limite de %1")
                                      .arg(QuadrosRecebidos::MaiorIdentificacao));
    EXPECT_EQ(quadros.tamanho(), 0);

    quadros.acrescenta("\x02\x01");
    EXPECT_FALSE(quadros.proximo());
    EXPECT_TRUE(quadros.descarte().isEmpty());
    EXPECT_FALSE(quadros.acimaDoLimite());
    EXPECT_EQ(quadros.tamanho(), 2);
}

} // namespace
