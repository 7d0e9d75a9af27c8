/*
 * Checks the SQL that SqlPesquisa builds for the search dialog, by comparing text and without a
 * database. A table of cases runs one query through MySQL, SQL Server and Oracle with different
 * limits, orders and filters. Separate tests cover the join, the LIKE pattern, the choice of limit
 * and the names that are refused. The typed text reaches the query as the :ptexto parameter, while
 * table and field names are written into the SQL itself, which is why those are validated.
 */
#include "core/ui/pesquisa/SqlPesquisa.h"
#include "core/Globais.h"
#include "core/util/Erros.h"

#include <gtest/gtest.h>

namespace {

// The query that the cases start from. Only the first two of its three fields are searched;
// idempresa is fetched along with them.
ConsultaPesquisa empresas()
{
    ConsultaPesquisa c;
    c.campos = {QStringLiteral("cpfcnpj"), QStringLiteral("razaosocial"), QStringLiteral("idempresa")};
    c.colunas = 2;
    c.tabela = QStringLiteral("tbempresa");
    return c;
}

// The inputs of one case, followed by the two SQL lines and the pattern they must give. The limit
// is text because it may be empty or not a number, and ordem counts the fields from zero.
struct Caso
{
    const char* nome;
    int tipoBanco;
    const char* limite;
    int ordem;
    bool incremental;
    const char* filtro;
    const char* linha1;
    const char* linha2;
    const char* padrao;
};

// MySQL takes the limit at the end, SQL Server as TOP after distinct, and Oracle gets none. SQL
// Server and Oracle need the ESCAPE clause, while MySQL treats the backslash as an escape by
// default. An order of 1 sorts by razaosocial; 2 lies past the two searched columns and falls back
// to the first. A limit that is not a number is dropped, so its text never enters the SQL. The
// comparison is exact, double spaces included.
const Caso casos[] = {
    {"exemplo_mysql", TiposBanco::MySQL, "100", 0, true, "",
     "SELECT distinct  cpfcnpj,razaosocial,idempresa FROM tbempresa WHERE (tbempresa.cpfcnpj LIKE :ptexto "
     "OR tbempresa.razaosocial LIKE :ptexto)",
     "order by cpfcnpj  limit 100", "%ABC%"},
    {"sqlserver_top", TiposBanco::SqlServer, "100", 0, true, "",
     "SELECT distinct  TOP 100 cpfcnpj,razaosocial,idempresa FROM tbempresa WHERE (tbempresa.cpfcnpj LIKE "
     ":ptexto ESCAPE '\\' OR tbempresa.razaosocial LIKE :ptexto ESCAPE '\\')",
     "order by cpfcnpj ", "%ABC%"},
    {"oracle_sem_limite", TiposBanco::Oracle, "100", 0, true, "",
     "SELECT distinct  cpfcnpj,razaosocial,idempresa FROM tbempresa WHERE (tbempresa.cpfcnpj LIKE :ptexto "
     "ESCAPE '\\' OR tbempresa.razaosocial LIKE :ptexto ESCAPE '\\')",
     "order by cpfcnpj ", "%ABC%"},
    {"mysql_sem_limite_ordem_2", TiposBanco::MySQL, "", 1, true, "",
     "SELECT distinct  cpfcnpj,razaosocial,idempresa FROM tbempresa WHERE (tbempresa.cpfcnpj LIKE :ptexto "
     "OR tbempresa.razaosocial LIKE :ptexto)",
     "order by razaosocial ", "%ABC%"},
    {"sqlserver_sem_limite", TiposBanco::SqlServer, "", 0, true, "",
     "SELECT distinct  cpfcnpj,razaosocial,idempresa FROM tbempresa WHERE (tbempresa.cpfcnpj LIKE :ptexto "
     "ESCAPE '\\' OR tbempresa.razaosocial LIKE :ptexto ESCAPE '\\')",
     "order by cpfcnpj ", "%ABC%"},
    {"inicio_do_texto", TiposBanco::MySQL, "200", 0, false, "",
     "SELECT distinct  cpfcnpj,razaosocial,idempresa FROM tbempresa WHERE (tbempresa.cpfcnpj LIKE :ptexto "
     "OR tbempresa.razaosocial LIKE :ptexto)",
     "order by cpfcnpj  limit 200", "ABC%"},
    {"filtro", TiposBanco::MySQL, "200", 0, true,
     "idempresa in (select idempresa from tbempresapermisso where idpermisso = 7)",
     "SELECT distinct  cpfcnpj,razaosocial,idempresa FROM tbempresa WHERE (tbempresa.cpfcnpj LIKE :ptexto "
     "OR tbempresa.razaosocial LIKE :ptexto) and idempresa in (select idempresa from tbempresapermisso "
     "where idpermisso = 7)",
     "order by cpfcnpj  limit 200", "%ABC%"},
    {"ordem_fora_das_colunas", TiposBanco::MySQL, "100", 2, true, "",
     "SELECT distinct  cpfcnpj,razaosocial,idempresa FROM tbempresa WHERE (tbempresa.cpfcnpj LIKE :ptexto "
     "OR tbempresa.razaosocial LIKE :ptexto)",
     "order by cpfcnpj  limit 100", "%ABC%"},
    {"limite_que_nao_e_numero", TiposBanco::MySQL, "10; drop table x", 0, true, "",
     "SELECT distinct  cpfcnpj,razaosocial,idempresa FROM tbempresa WHERE (tbempresa.cpfcnpj LIKE :ptexto "
     "OR tbempresa.razaosocial LIKE :ptexto)",
     "order by cpfcnpj ", "%ABC%"},
};

// Adds nothing to TestWithParam; it gives the table below a suite of its own.
class SqlPesquisaCasos : public ::testing::TestWithParam<Caso>
{
};

TEST_P(SqlPesquisaCasos, MontaAsDuasLinhas)
{
    const Caso& caso = GetParam();
    ConsultaPesquisa c = empresas();
    c.filtro = QString::fromUtf8(caso.filtro);
    // The typed text is "ABC" in every case. An incremental search looks for it anywhere, as
    // "%ABC%", and the other kind only at the start, as "ABC%".
    const ComandoPesquisa cmd = SqlPesquisa::montar(c, QStringLiteral("ABC"), caso.incremental, caso.ordem,
                                                    QString::fromUtf8(caso.limite), caso.tipoBanco);
    const QStringList linhas = cmd.sql.split(u'\n');
    // Stops the test before the two lines are indexed. One line break separates the select from
    // its order.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0], QString::fromUtf8(caso.linha1));
    EXPECT_EQ(linhas[1], QString::fromUtf8(caso.linha2));
    EXPECT_EQ(cmd.padrao, QString::fromUtf8(caso.padrao));
}

// Each case becomes a test named after its nome, so a name must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Motores, SqlPesquisaCasos, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nome); });

// With a join, idempresa exists in both tables and would be ambiguous in the select. The field
// that matches campoJoin, whatever its case, gets the main table in front and keeps its own
// spelling: "IDEMPRESA" becomes "tbcoletor.IDEMPRESA".
TEST(SqlPesquisa, JuncaoQualificaOCampoDeLigacao)
{
    ConsultaPesquisa c;
    c.campos = {QStringLiteral("descricao"), QStringLiteral("razaosocial"), QStringLiteral("IDEMPRESA")};
    c.colunas = 2;
    c.tabela = QStringLiteral("tbcoletor");
    c.tabelaJoin = QStringLiteral("tbempresarep");
    c.campoJoin = QStringLiteral("idempresa");
    const ComandoPesquisa cmd = SqlPesquisa::montar(c, {}, true, 0, QStringLiteral("5"), TiposBanco::MySQL);
    EXPECT_EQ(cmd.sql,
              QStringLiteral("SELECT distinct  descricao,razaosocial,tbcoletor.IDEMPRESA FROM tbcoletor "
                             "INNER JOIN tbempresarep ON tbempresarep.idempresa = tbcoletor.idempresa "
                             "WHERE (tbcoletor.descricao LIKE :ptexto OR tbcoletor.razaosocial LIKE "
                             ":ptexto)\norder by descricao  limit 5"));
    // An empty search text leaves just the two wildcards, which match any text that is not null.
    EXPECT_EQ(cmd.padrao, QStringLiteral("%%"));
}

TEST(SqlPesquisa, TextoDigitadoViraPadraoLiteral)
{
    // Quotes disappear and wildcards are escaped before the percent signs are added. Backslashes
    // are doubled in C++, so for "100%" the real pattern is %100\%%: an escaped percent, then the
    // closing wildcard. A bracket opens a character set in SQL Server and is escaped there, while
    // for MySQL it stays as typed.
    struct
    {
        const char* digitado;
        bool incremental;
        int tipoBanco;
        const char* padrao;
    } const casos[] = {
        {"O'BRIEN", true, TiposBanco::MySQL, "%OBRIEN%"},
        {"\"X\"", false, TiposBanco::MySQL, "X%"},
        {"100%", true, TiposBanco::MySQL, "%100\\%%"},
        {"A_B\\C", false, TiposBanco::Oracle, "A\\_B\\\\C%"},
        {"[AZ]", true, TiposBanco::SqlServer, "%\\[AZ]%"},
        {"[AZ]", true, TiposBanco::MySQL, "%[AZ]%"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(SqlPesquisa::padraoLike(SqlPesquisa::textoDeBusca(QString::fromUtf8(caso.digitado)),
                                          caso.incremental, caso.tipoBanco),
                  QString::fromUtf8(caso.padrao))
            << caso.digitado;
    }
}

TEST(SqlPesquisa, LimiteDaCaixa)
{
    // The default is 200. A number replaces it, 0 gives way to it, and an empty or non-numeric
    // text gives an empty limit, which montar takes as no limit.
    const QString d = QStringLiteral("200");
    EXPECT_EQ(SqlPesquisa::proximoLimite(d, QStringLiteral("100")), QStringLiteral("100"));
    EXPECT_EQ(SqlPesquisa::proximoLimite(d, QStringLiteral("0")), d);
    EXPECT_EQ(SqlPesquisa::proximoLimite(d, QString()), QString());
    EXPECT_EQ(SqlPesquisa::proximoLimite(d, QStringLiteral("abc")), QString());
}

TEST(SqlPesquisa, RecusaNomesQueNaoSaoIdentificadores)
{
    // Copies the good query and lets the caller spoil one part of it, so a refusal can only come
    // from that part.
    const auto com = [](auto mudanca) {
        ConsultaPesquisa c = empresas();
        mudanca(c);
        return c;
    };
    // A field may carry one table name in front but not two, as in "a.b.c", and may not be empty.
    // colunas must lie between 1 and the number of fields, here 3, so 4 and 0 are both refused.
    const ConsultaPesquisa ruins[] = {
        com([](ConsultaPesquisa& c) { c.tabela = QStringLiteral("tbempresa; drop table tbempresa"); }),
        com([](ConsultaPesquisa& c) { c.campos[1] = QStringLiteral("razaosocial--"); }),
        com([](ConsultaPesquisa& c) { c.campos[2] = QStringLiteral("a.b.c"); }),
        com([](ConsultaPesquisa& c) { c.campos[0] = QString(); }),
        com([](ConsultaPesquisa& c) { c.tabelaJoin = QStringLiteral("x y"); }),
        com([](ConsultaPesquisa& c) { c.campoJoin = QStringLiteral("id`"); }),
        com([](ConsultaPesquisa& c) { c.colunas = 4; }),
        com([](ConsultaPesquisa& c) { c.colunas = 0; }),
    };
    for (const ConsultaPesquisa& c : ruins)
        EXPECT_THROW(SqlPesquisa::montar(c, {}, true, 0, {}, TiposBanco::MySQL), ErroSistema);
    // The accepted counterpart of "a.b.c": a single table name before the field.
    EXPECT_NO_THROW(SqlPesquisa::validar(
        com([](ConsultaPesquisa& c) { c.campos[2] = QStringLiteral("tbempresa.idempresa"); })));
}

} // namespace
