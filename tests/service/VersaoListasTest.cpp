#include "core/schema/AtualizaVersaoBanco.h"
#include "service/BancoServico.h"
#include "tests/support/EsquemaTeste.h"

#include <QThread>

namespace {

using VersaoListasTest = TesteComEsquema;

// The count is trusted only while every trigger that moves it is there: without one, a
// change to its table would leave the count as it was and the clock's list unbuilt.
TEST_F(VersaoListasTest, SemUmDosGatilhosAContagemNaoValeAteQueVoltem)
{
    BancoServico servico(QStringLiteral("versaolistas"), banco().parametros(), QStringLiteral("now()"),
                         BancoServico::IdadeFilasMs);
    const auto apos = [&] {
        QThread::msleep(BancoServico::IdadeFilasMs + 10);
        return servico.versaoListas();
    };
    ASSERT_TRUE(servico.versaoListas());

    banco().executar(QStringLiteral("drop trigger tg_tbcolabcoletor_i"));
    EXPECT_FALSE(apos());
    banco().executar(QStringLiteral("insert into tbcolaborador (nome) values ('NOVO')"));
    EXPECT_FALSE(apos());

    AtualizaVersaoBanco(conexao(), TiposBanco::MySQL);
    const std::optional<qint64> devolvidos = apos();
    ASSERT_TRUE(devolvidos);
    banco().executar(QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (1, 1)"));
    EXPECT_GT(apos().value_or(0), *devolvidos);
}

} // namespace
