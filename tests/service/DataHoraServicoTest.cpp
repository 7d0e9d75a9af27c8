#include "service/DataHoraServico.h"
#include "tests/service/ConexaoServicoTeste.h"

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
              QDateTime(QDate(2026, 12, 16), QTime(12, 0, 5)));
    for (const QByteArray& dados : {QByteArray("16/12/26 12:00"), QByteArray("32/12/26 12:00:05"),
                                    QByteArray("16-12-26 12:00:05"), QByteArray("1a/12/26 12:00:05")})
        EXPECT_FALSE(DataHoraServico::LeHoraRelogio(dados)) << dados.toStdString();
}

} // namespace
