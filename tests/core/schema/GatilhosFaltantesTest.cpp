/*
 * Takes list-count triggers away from a MySQL database already at the last version and checks that
 * AtualizaVersaoBanco puts them back. The cases share one database, each starting from the full
 * set the previous one got back. SqlGatilhosFaltantes measures the loss before and after, and the
 * sum in tbversaolistas shows that the new triggers fire.
 */
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/Gatilhos.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/RestauraBackup.h"

namespace {

using GatilhosFaltantesTest = TesteComEsquema;

// A database at the last version that lost triggers of the list count (a backup restored
// without them, a copy of its tables) gets them back from the upgrade, and the count moves
// again with every change.
TEST_F(GatilhosFaltantesTest, AtualizacaoRecriaOsGatilhosQueFaltam)
{
    // A MySQL trigger fires on one event, so a table needs three: insert, update and delete.
    const QStringList todos = GatilhosDoBanco(conexao());
    ASSERT_EQ(todos.size(), 3 * Gatilhos::TabelasDaListaDeColaboradores().size());
    const auto faltantes = [] { return banco().linhas(Gatilhos::SqlGatilhosFaltantes(TiposBanco::MySQL)); };
    EXPECT_EQ(faltantes(), QStringList{QStringLiteral("0")});
    // Summed over the rows because the one that moves depends on the connection; coalesce gives 0
    // while the table is empty.
    const auto versao = [] {
        return banco()
            .linhas(QStringLiteral("select coalesce(sum(versao), 0) from tbversaolistas"))
            .value(0)
            .toLongLong();
    };

    const struct
    {
        const char* caso;
        QStringList remover;
    } casos[] = {
        {"um gatilho", {QStringLiteral("tg_tbcolaborador_i")}},
        {"os de uma tabela",
         {QStringLiteral("tg_tbcolabcoletor_i"), QStringLiteral("tg_tbcolabcoletor_a"),
          QStringLiteral("tg_tbcolabcoletor_e")}},
        {"todos", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        QStringList remover = caso.remover;
        // An empty list stands for the whole set; the name is the part before the first "|".
        if (remover.isEmpty()) {
            for (const QString& gatilho : todos)
                remover << gatilho.section(QLatin1Char('|'), 0, 0);
        }
        for (const QString& nome : std::as_const(remover))
            banco().executar(QStringLiteral("drop trigger %1").arg(nome));
        EXPECT_EQ(faltantes(), QStringList{QString::number(remover.size())});

        EXPECT_EQ(AtualizaVersaoBanco(conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
        EXPECT_EQ(GatilhosDoBanco(conexao()), todos);
        EXPECT_EQ(faltantes(), QStringList{QStringLiteral("0")});
        // Row triggers fire per row touched, so the delete needs the row inserted just before it.
        for (const char* sql : {"insert into tbcolaborador (nome) values ('NOVO')",
                                "insert into tbcolabcoletor (idcolaborador, idcoletor) values (1, 1)",
                                "delete from tbcolabcoletor"}) {
            const qint64 antes = versao();
            banco().executar(QLatin1String(sql));
            EXPECT_GT(versao(), antes) << sql;
        }
    }
    EXPECT_EQ(banco().linhas(QStringLiteral("select numeroversao from tbversao")),
              QStringList{QString::number(UltimaVersaoBanco)});
}

} // namespace
