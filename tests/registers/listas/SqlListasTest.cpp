/*
 * Checks the statements and bound values that SqlListas builds for the four lists, without opening
 * a database. Each case calls a builder with one of the fixed sessions below, then compares the
 * whole SQL text and a flattened form of the parameters. The sessions vary the engine and the
 * operator's access, which decide the escape clause, the row limit and the permission condition. A
 * last test covers order fields that the builders refuse.
 */
#include "registers/listas/SqlListas.h"
#include "core/Globais.h"
#include "core/util/Erros.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The last two numbers are the permission and the current company: 9 and 4 come back as
// pidpermisso=9 and pidempresaatual=4. With the flag true, neither of these two parameters is
// produced.
const SessaoLista todasMySQL{TiposBanco::MySQL, {}, true, 9, 3};
const SessaoLista restritoMySQL{TiposBanco::MySQL, {}, false, 9, 4};
// The suffix carries its own blanks, which explains the two blanks before `where` in the expected
// SQL Server texts.
const SessaoLista restritoSqlServer{TiposBanco::SqlServer, QStringLiteral(" with (nolock) "), false, 9, 4};
const SessaoLista todasOracle{TiposBanco::Oracle, {}, true, 9, 3};

// Fits the company statements alone. The clock and employee cases spell the condition out because
// there it is applied to idempresa of tbempresarep or tbcolaborador.
const char* const permissao = "(tbempresa.idempresa = :pidempresaatual or tbempresa.idempresa in (select "
                              "idempresa from tbempresapermisso where idpermisso = :pidpermisso))";

QString s(const char* texto)
{
    return QString::fromUtf8(texto);
}

struct Caso
{
    const char* nome;
    // A callable, so the builder runs inside the test and an exception is reported there instead
    // of during static initialisation.
    std::function<ComandoLista()> montar;
    QString sql;
    const char* parametros; // "nome=valor" in name order
};

// Flattens the parameters to one line for comparison. Values are turned into text, so a number 5
// and a string "5" look alike here.
QString parametros(const ComandoLista& c)
{
    QStringList lista;
    for (auto it = c.parametros.cbegin(); it != c.parametros.cend(); ++it)
        lista << it.key() + u'=' + it.value().toString();
    return lista.join(u' ');
}

// The text is wrapped in % and its special characters get a backslash: "50%" is bound as %50\%%,
// and for SQL Server "[x\" as %\[x\\%, because [ opens a character set there. MySQL takes the
// backslash as escape by default, the other two engines need the ESCAPE clause. An empty text
// drops the search condition for departments and for companies of a clock, but stays as %%
// elsewhere. The 200-row limit is `limit`, `top` or `fetch first` depending on the engine.
const Caso casos[] = {
    {"empresas_todas_texto_vazio", [] { return SqlListas::empresas(todasMySQL, {}, s("razaosocial"), 0); },
     s("select * from tbempresa where (tbempresa.razaosocial like :ptexto or tbempresa.cpfcnpj like :ptexto) "
       "order by tbempresa.razaosocial"),
     "ptexto=%%"},
    {"empresas_restrito_sqlserver",
     [] { return SqlListas::empresas(restritoSqlServer, s("a_b"), s("cpfcnpj"), 0); },
     s("select * from tbempresa with (nolock)  where (tbempresa.razaosocial like :ptexto ESCAPE '\\' or "
       "tbempresa.cpfcnpj like :ptexto ESCAPE '\\') and ") +
         s(permissao) + s(" order by tbempresa.cpfcnpj"),
     "pidempresaatual=4 pidpermisso=9 ptexto=%a\\_b%"},
    {"empresas_do_coletor_sem_texto", [] { return SqlListas::empresas(todasMySQL, {}, s("razaosocial"), 5); },
     s("select distinct tbempresa.* from tbempresarep left join tbempresa on tbempresa.idempresa = "
       "tbempresarep.idempresa where tbempresarep.idcoletor = :pidcoletor order by tbempresa.razaosocial"),
     "pidcoletor=5"},
    {"empresas_do_coletor_restrito_com_texto",
     [] { return SqlListas::empresas(restritoMySQL, s("50%"), s("razaosocial"), 5); },
     s("select distinct tbempresa.* from tbempresarep left join tbempresa on tbempresa.idempresa = "
       "tbempresarep.idempresa where tbempresarep.idcoletor = :pidcoletor and ") +
         s(permissao) +
         s(" and (tbempresa.razaosocial like :ptexto or tbempresa.cpfcnpj like :ptexto) order by "
           "tbempresa.razaosocial"),
     "pidcoletor=5 pidempresaatual=4 pidpermisso=9 ptexto=%50\\%%"},
    {"deptos_sem_texto", [] { return SqlListas::deptos(todasMySQL, {}, s("nomedepto")); },
     s("select * from tbdepto where tbdepto.idempresa = :pidempresa order by tbdepto.nomedepto"),
     "pidempresa=3"},
    {"deptos_com_texto_sqlserver",
     [] { return SqlListas::deptos(restritoSqlServer, s("[x\\"), s("codigoexporta")); },
     s("select * from tbdepto with (nolock)  where tbdepto.idempresa = :pidempresa and (tbdepto.nomedepto "
       "like :ptexto ESCAPE '\\' or tbdepto.codigoexporta like :ptexto ESCAPE '\\') order by "
       "tbdepto.codigoexporta"),
     "pidempresa=4 ptexto=%\\[x\\\\%"},
    {"coletores_excluido_restrito", [] { return SqlListas::coletores(restritoMySQL, s("port"), 7); },
     s("select idcoletor, descricao from tbcoletor where (tbcoletor.descricao like :ptexto) and "
       "tbcoletor.idcoletor <> :pidcoletorexcluido and tbcoletor.idcoletor in (select idcoletor from "
       "tbempresarep where (tbempresarep.idempresa = :pidempresaatual or tbempresarep.idempresa in (select "
       "idempresa from tbempresapermisso where idpermisso = :pidpermisso))) order by tbcoletor.descricao"),
     "pidcoletorexcluido=7 pidempresaatual=4 pidpermisso=9 ptexto=%port%"},
    {"coletores_todos", [] { return SqlListas::coletores(todasMySQL, {}, {}); },
     s("select idcoletor, descricao from tbcoletor where (tbcoletor.descricao like :ptexto) order by "
       "tbcoletor.descricao"),
     "ptexto=%%"},
    {"colaboradores_mysql_limit",
     [] { return SqlListas::colaboradores(todasMySQL, s("o'b"), s("matricula"), {}); },
     s("select * from tbcolaborador where (tbcolaborador.nome like :ptexto or tbcolaborador.matricula like "
       ":ptexto) order by tbcolaborador.matricula limit 200"),
     "ptexto=%o'b%"},
    {"colaboradores_sqlserver_top_filtro_restrito",
     [] { return SqlListas::colaboradores(restritoSqlServer, {}, s("nome"), 8); },
     s("select top 200 * from tbcolaborador with (nolock)  where (tbcolaborador.nome like :ptexto ESCAPE "
       "'\\' or tbcolaborador.matricula like :ptexto ESCAPE '\\') and tbcolaborador.idempresa = :pidempresa "
       "and (tbcolaborador.idempresa = :pidempresaatual or tbcolaborador.idempresa in (select idempresa from "
       "tbempresapermisso where idpermisso = :pidpermisso)) order by tbcolaborador.nome"),
     "pidempresa=8 pidempresaatual=4 pidpermisso=9 ptexto=%%"},
    {"colaboradores_oracle", [] { return SqlListas::colaboradores(todasOracle, {}, s("nome"), {}); },
     s("select * from tbcolaborador where (tbcolaborador.nome like :ptexto ESCAPE '\\' or "
       "tbcolaborador.matricula like :ptexto ESCAPE '\\') order by tbcolaborador.nome fetch first 200 rows "
       "only"),
     "ptexto=%%"},
};

class SqlListasCasos : public ::testing::TestWithParam<Caso>
{
};

TEST_P(SqlListasCasos, TextoEParametros)
{
    // Whole texts are compared, so a change of spacing or of condition order in a builder needs
    // the expected strings changed too.
    const ComandoLista c = GetParam().montar();
    EXPECT_EQ(c.sql, GetParam().sql);
    EXPECT_EQ(parametros(c), s(GetParam().parametros));
}

// The case name becomes part of the test name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Listas, SqlListasCasos, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(SqlListas, OrdemQueNaoEhNomeDeCampoEhRecusada)
{
    // A field name in `order by` cannot be a bound value and goes into the statement as text, so
    // the builder must check it. The call on the next line shows that an empty order is refused
    // too, not replaced by a default.
    EXPECT_THROW(SqlListas::empresas(todasMySQL, {}, s("razaosocial; drop table tbempresa"), 0), ErroSistema);
    EXPECT_THROW(SqlListas::colaboradores(todasMySQL, {}, {}, {}), ErroSistema);
}

} // namespace
