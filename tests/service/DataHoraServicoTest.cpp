#include "service/DataHoraServico.h"
#include "tests/service/ConexaoServicoTeste.h"

#include <ctime>
#include <thread>

namespace {

const QDateTime Agora(QDate(2026, 12, 16), QTime(12, 0, 0));

struct CasoHora
{
    qint64 desvioSegundos;
    QString inicioVerao;
    QString fimVerao;
    QByteArray acerto; // the EH request, empty when the clock is not set
};

// Task C over the fake clock, the computer's time fixed.
class DataHoraServicoTest : public ConexaoServicoTeste, public testing::WithParamInterface<CasoHora>
{
};

TEST_P(DataHoraServicoTest, AcertaACincoMinutosOuMaisMantendoOHorarioDeVerao)
{
    const CasoHora& c = GetParam();
    tempos.agora = [] { return Agora; };
    relogio.agora = [] { return Agora; };
    relogio.desvioSegundos = c.desvioSegundos;
    relogio.memoria.inicioVerao = c.inicioVerao;
    relogio.memoria.fimVerao = c.fimVerao;
    conecta();
    ASSERT_TRUE(esperaPedidos("RH", 1));
    EXPECT_EQ(pedidos("RH").first(), QByteArray("0+RH+00"));
    // The answer to RH, and to EH when it goes, is in before the next cycle asks RQ.
    ASSERT_TRUE(esperaPedidos("RQ", 2));
    const QString log = textoLog();
    if (c.acerto.isEmpty()) {
        EXPECT_TRUE(pedidos("EH").isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("Não é necessário atualizar datahora do relógio.")));
        EXPECT_EQ(relogio.desvioSegundos, c.desvioSegundos);
    } else {
        EXPECT_EQ(pedidos("EH"), QList<QByteArray>{c.acerto});
        EXPECT_TRUE(log.contains(QStringLiteral("É NECESSÁRIO ATUALIZAR DATAHORA DO RELÓGIO. Data/hora do "
                                                "relógio: ")));
        EXPECT_TRUE(log.contains(QStringLiteral("Data/Hora atualizada!")));
        EXPECT_EQ(relogio.desvioSegundos, 0);
        EXPECT_EQ(relogio.memoria.inicioVerao, c.inicioVerao);
        EXPECT_EQ(relogio.memoria.fimVerao, c.fimVerao);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DataHoraServicoTest,
    testing::Values(CasoHora{-300, "01/11/26", "15/02/27", "0+EH+0+16/12/26 12:00:00]01/11/26]15/02/27"},
                    CasoHora{300, "00/00/00", "00/00/00", "0+EH+0+16/12/26 12:00:00]00/00/00]00/00/00"},
                    CasoHora{-299, "01/11/26", "15/02/27", {}}, CasoHora{299, "00/00/00", "00/00/00", {}}));

TEST(DataHoraServico, LeAHoraDoRelogio)
{
    EXPECT_EQ(DataHoraServico::LeHoraRelogio("16/12/26 12:00:05]00/00/00]00/00/00"),
              QDateTime(QDate(2026, 12, 16), QTime(12, 0, 5), Qt::UTC));
    for (const QByteArray& dados : {QByteArray("16/12/26 12:00"), QByteArray("32/12/26 12:00:05"),
                                    QByteArray("16-12-26 12:00:05"), QByteArray("1a/12/26 12:00:05")})
        EXPECT_FALSE(DataHoraServico::LeHoraRelogio(dados)) << dados.toStdString();
}

// The computer's time at the offset of its zone, as the C library gives it.
TEST(DataHoraServico, AgoraLocalNoDesvioDoFusoDoComputador)
{
    const QByteArray fusoAntes = qgetenv("TZ");
    qputenv("TZ", "<-03>3");
    tzset();
    QDateTime agora;
    std::time_t segundos = 0;
    std::tm local{};
    // A thread of its own: the offset another thread read this minute is its own.
    std::thread([&] {
        agora = DataHoraServico::AgoraLocal();
        segundos = std::time(nullptr);
        localtime_r(&segundos, &local);
    }).join();
    if (fusoAntes.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", fusoAntes);
    tzset();
    EXPECT_EQ(agora.offsetFromUtc(), -3 * 3600);
    EXPECT_EQ(agora.offsetFromUtc(), local.tm_gmtoff);
    EXPECT_LE(std::abs(agora.toSecsSinceEpoch() - segundos), 1);
}

} // namespace
