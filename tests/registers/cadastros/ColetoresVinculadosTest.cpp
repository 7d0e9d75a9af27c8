/*
 * Tests the links between an owner, such as a department or an export schedule, and its clocks.
 * One class serves several link tables: it is given the table, the owner column and the rules that
 * say whether inactive clocks count and whether rows the operator cannot see are kept. The tests
 * run it on tbdeptocoletor with the default rules and on tbagendaexportarep with both rules off,
 * for an open and a restricted session. Most checks read the table directly, since Coletores hides
 * rows that are still there.
 */
#include "registers/cadastros/ColetoresVinculados.h"

#include "core/Globais.h"
#include "tests/support/EsquemaTeste.h"

#include <gtest/gtest.h>

namespace {

// Clocks 1 and 2 active, 3 inactive; company 1 holds clocks 1 and 3, company 2 clock 2;
// operator 7 may see company 1 only.
class ColetoresVinculadosTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        for (const char* tabela :
             {"tbdeptocoletor", "tbagendaexportarep", "tbempresarep", "tbempresapermisso", "tbcoletor"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        banco().executar(
            QStringLiteral("insert into tbcoletor (idcoletor, descricao, ativo) values "
                           "(1, 'Portaria', 'S'), (2, 'Almoxarifado', 'S'), (3, 'Antigo', 'N')"));
        // Clock 3 is inactive and yet in the company operator 7 may see, so the limit by company
        // and the one by active clock can be told apart.
        banco().executar(
            QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (1, 1), (1, 3), (2, 2)"));
        banco().executar(
            QStringLiteral("insert into tbempresapermisso (idpermisso, idempresa) values (7, 1)"));
        Globais::TipoBanco = TiposBanco::MySQL;
        restrito.acessoTodasEmpresas = false;
        restrito.idPermisso = 7;
    }
    // Reads the table itself, so links to inactive clocks show up too.
    QStringList linhas(int iddepto) const
    {
        return banco().linhas(
            QStringLiteral("select idcoletor from tbdeptocoletor where iddepto = %1 order by idcoletor")
                .arg(iddepto));
    }
    // Goes through Coletores, which under the default rules leaves out the inactive clocks.
    QStringList descricoes(int iddepto) const
    {
        QStringList d;
        for (const ColetoresVinculados::Coletor& c : deptos.Coletores(conexao(), iddepto))
            d << QString::number(c.idColetor) + u' ' + c.descricao;
        return d;
    }

    QStringList linhasAgenda(int idagenda) const
    {
        return banco().linhas(
            QStringLiteral("select idcoletor from tbagendaexportarep where idagendaexporta = %1 "
                           "order by idcoletor")
                .arg(idagenda));
    }

    ColetoresVinculados deptos{QStringLiteral("tbdeptocoletor"), QStringLiteral("iddepto")};
    ColetoresVinculados agenda{QStringLiteral("tbagendaexportarep"),
                               QStringLiteral("idagendaexporta"),
                               {.soAtivos = false, .preservaOcultos = false}};
    SessaoLista todas;
    SessaoLista restrito;
};

} // namespace

TEST_F(ColetoresVinculadosTest, AdicionaUmaVezEMostraSoOsAtivos)
{
    // Adding the same link twice has to leave one row.
    for (int vez = 0; vez < 2; ++vez)
        deptos.Adiciona(conexao(), 10, 2);
    // Adding a single clock does not check that it is active: the row is written and only the list
    // hides it.
    deptos.Adiciona(conexao(), 10, 3);
    deptos.Adiciona(conexao(), 11, 1);
    EXPECT_EQ(linhas(10), QStringList({"2", "3"}));
    EXPECT_EQ(descricoes(10), QStringList({"2 Almoxarifado"})); // the inactive clock's row stays
    deptos.Remove(conexao(), 10, 2);
    EXPECT_EQ(linhas(10), QStringList({"3"}));
    EXPECT_EQ(linhas(11), QStringList({"1"}));
}

TEST_F(ColetoresVinculadosTest, TodosOsAtivosOuSoOsDoOperadorRestrito)
{
    deptos.Adiciona(conexao(), 10, 3);
    deptos.Adiciona(conexao(), 11, 2);
    // The result is exactly the active clocks: 1 and 2 come in and the row of the inactive clock 3
    // goes.
    deptos.AdicionaTodos(conexao(), 10, todas);
    EXPECT_EQ(linhas(10), QStringList({"1", "2"}));
    EXPECT_EQ(linhas(11), QStringList({"2"}));

    deptos.RemoveTodos(conexao(), 10, restrito); // company 2's clock stays
    EXPECT_EQ(linhas(10), QStringList({"2"}));
    // Clock 1 comes back and clock 2, outside the operator's companies, is neither added nor
    // removed.
    deptos.AdicionaTodos(conexao(), 10, restrito);
    EXPECT_EQ(linhas(10), QStringList({"1", "2"}));
    deptos.Adiciona(conexao(), 10, 3);
    deptos.AdicionaTodos(conexao(), 10, restrito); // the inactive clock of his company goes
    EXPECT_EQ(linhas(10), QStringList({"1", "2"}));

    deptos.RemoveTodos(conexao(), 10, todas);
    EXPECT_TRUE(linhas(10).isEmpty());
    EXPECT_EQ(linhas(11), QStringList({"2"}));
}

TEST_F(ColetoresVinculadosTest, FiltroDaPesquisa)
{
    EXPECT_EQ(ColetoresVinculados::FiltroPesquisa(todas), QStringLiteral("(ativo='S')"));
    // Run as a real condition instead of compared as text: of the clocks 1 and 3 of company 1,
    // only 1 is active.
    EXPECT_EQ(banco().linhas(QStringLiteral("select idcoletor from tbcoletor where ") +
                             ColetoresVinculados::FiltroPesquisa(restrito)),
              QStringList({"1"}));
    // With an open session and inactive clocks allowed nothing is left to restrict, so the filter
    // is empty and callers cannot simply put it after a "where".
    EXPECT_TRUE(ColetoresVinculados::FiltroPesquisa(todas, agenda.regras()).isEmpty());
    // The limit by company remains when the one by active clock is dropped, hence 1 and 3.
    EXPECT_EQ(banco().linhas(QStringLiteral("select idcoletor from tbcoletor where ") +
                             ColetoresVinculados::FiltroPesquisa(restrito, agenda.regras()) +
                             QStringLiteral(" order by idcoletor")),
              QStringList({"1", "3"}));
}

// Rules of a table that takes inactive clocks too and whose "todos" replace every row.
TEST_F(ColetoresVinculadosTest, TodosSemPreservarOcultosNemSoAtivos)
{
    agenda.Adiciona(conexao(), 10, 2);
    // Under the default rules clock 2 would have stayed, as in the department test.
    agenda.AdicionaTodos(conexao(), 10, restrito); // company 2's clock goes
    EXPECT_EQ(linhasAgenda(10), QStringList({"1", "3"}));
    agenda.AdicionaTodos(conexao(), 10, todas);
    EXPECT_EQ(linhasAgenda(10), QStringList({"1", "2", "3"}));
    // Removes clock 2 as well, though this operator cannot see its company.
    agenda.RemoveTodos(conexao(), 10, restrito);
    EXPECT_TRUE(linhasAgenda(10).isEmpty());
}
