/*
 * Tests the marking of employees and their association with clocks, without a window. Marks are
 * rows of tbselecaocolaborador kept per login; Lista, ContaSelecionados and Selecionados read them
 * through the limits of the session, which may hide companies, and leave out dismissed employees.
 * AssociaGrupo and AssociaColetor then write tbcolabcoletor from the ids they are given. The
 * fixture offers two sessions over the same data, an open one and a restricted one, so a test can
 * compare what each of them sees.
 */
#include "registers/associacao/AssociacaoGrupoRelogio.h"

#include "tests/support/EsquemaTeste.h"

#include <gtest/gtest.h>

namespace {

using Filtro = AssociacaoGrupoRelogio::Filtro;

Filtro Texto(const QString& texto)
{
    Filtro f;
    f.texto = texto;
    return f;
}

Filtro SoSelecionados()
{
    Filtro f;
    // With no other field set, this lists just the employees the login has marked.
    f.somenteSelecionados = true;
    return f;
}

// Departments 1 and 2; company 1 holds every employee but "MARIANA" (company 2);
// "PEDRO" is dismissed. Operator 7 may see company 1 only; the current company is 3.
class AssociacaoGrupoRelogioTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        for (const char* tabela : {"tbselecaocolaborador", "tbcolaborador", "tbcolabcoletor", "tbgruporelogiocoletor",
                                   "tbempresapermisso", "tbdepto", "tbccusto"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        banco().executar(
            QStringLiteral("insert into tbdepto (iddepto, nomedepto) values (1, 'Vendas'), (2, 'Caixa')"));
        // The null in demitido is deliberate: MARIANA has to count as not dismissed. The names and
        // numbers are chosen for the search cases, such as 50% beside 500 and the 50 inside 1500.
        banco().executar(QStringLiteral(
            "insert into tbcolaborador (idcolaborador, matricula, nome, iddepto, idempresa, demitido) "
            "values (1, '1500', 'ANA MARIA', 1, 1, 'N'), (2, '2000', 'MARIANA', 2, 2, null), "
            "(3, '3000', '50% DESCONTO', 2, 1, 'N'), (4, '4000', '500 MILHAS', 1, 1, 'N'), "
            "(5, '5000', 'PEDRO', 1, 1, 'S')"));
        banco().executar(
            QStringLiteral("insert into tbempresapermisso (idpermisso, idempresa) values (7, 1)"));
        restrito.acessoTodasEmpresas = false;
        restrito.idPermisso = 7;
        // Company 3 has no employees, so a filter on the current company instead of the granted
        // ones would come out empty.
        restrito.idEmpresaAtual = 3;
    }
    // Adds " *" to the name of a marked employee, so one comparison checks order, content and
    // marks.
    static QStringList nomes(const QList<AssociacaoGrupoRelogio::Linha>& linhas)
    {
        QStringList n;
        for (const AssociacaoGrupoRelogio::Linha& l : linhas)
            n << l.nome + (l.selecionado ? QStringLiteral(" *") : QString());
        return n;
    }
    QStringList associacoes() const
    {
        return banco().linhas(
            QStringLiteral("select concat(idcolaborador, '-', idcoletor) from tbcolabcoletor order "
                           "by idcolaborador, idcoletor"));
    }

    // Has to stay declared above ana, which is built from it: members are initialized in the order
    // of declaration.
    SessaoLista todas;
    SessaoLista restrito;
    AssociacaoGrupoRelogio ana{conexao(), todas, QStringLiteral("ANA")};
};

} // namespace

TEST_F(AssociacaoGrupoRelogioTest, PesquisaPeloInicioDoNomeOuPorParteDaMatricula)
{
    // Names match from their start, the matricula anywhere in it. The characters % and _ stand for
    // themselves: as wildcards, "_0" would find both 50% DESCONTO and 500 MILHAS. PEDRO has
    // matricula 5000 but is missing under "50", being dismissed.
    const struct
    {
        QString texto;
        QStringList esperados;
    } casos[] = {
        {QString(), {"50% DESCONTO", "500 MILHAS", "ANA MARIA", "MARIANA"}},
        {QStringLiteral("ANA"), {"ANA MARIA"}},                              // not MARIANA
        {QStringLiteral("50"), {"50% DESCONTO", "500 MILHAS", "ANA MARIA"}}, // matricula 1500
        {QStringLiteral("50%"), {"50% DESCONTO"}},
        {QStringLiteral("_0"), {}},
        {QStringLiteral("' or '1'='1"), {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(nomes(ana.Lista(Texto(c.texto))), c.esperados) << c.texto.toStdString();
}

TEST_F(AssociacaoGrupoRelogioTest, MarcasDoLoginContagemESomenteSelecionados)
{
    EXPECT_TRUE(ana.Lista(SoSelecionados()).isEmpty());
    EXPECT_EQ(ana.ContaSelecionados(), 0);
    ana.Alterna(2);
    EXPECT_EQ(nomes(ana.Lista(SoSelecionados())), QStringList({"MARIANA *"}));
    EXPECT_EQ(ana.ContaSelecionados(), 1);
    // A second login on the same connection sees none of ANA's marks.
    AssociacaoGrupoRelogio outro(conexao(), todas, QStringLiteral("JOSE"));
    EXPECT_EQ(outro.ContaSelecionados(), 0);
    EXPECT_EQ(nomes(outro.Lista(Texto(QStringLiteral("MARIANA")))), QStringList({"MARIANA"}));
    // Alterna is a toggle: the second call on the same id takes the mark away.
    ana.Alterna(2);
    EXPECT_EQ(ana.ContaSelecionados(), 0);

    const std::pair<int, QString> textos[] = {{0, "Nenhum colaborador selecionado"},
                                              {1, "Selecionados: 1 colaborador"},
                                              {2, "Selecionados: 2 colaboradores"}};
    for (const auto& [n, texto] : textos)
        EXPECT_EQ(AssociacaoGrupoRelogio::TextoContagem(n), texto);
}

TEST_F(AssociacaoGrupoRelogioTest, SelecionarTodosDoFiltroTrocaAsMarcas)
{
    ana.Alterna(3); // department 2
    // If the box did take part, nothing would be marked: employees 1 and 4 carry no mark yet.
    Filtro vendas = SoSelecionados(); // the box takes no part in the marking
    vendas.idDepto = 1;
    ana.SelecionaTodos(vendas);
    EXPECT_EQ(banco().linhas(QStringLiteral(
                  "select idcolaborador from tbselecaocolaborador where login = 'ANA' order by idcolaborador")),
              QStringList({"1", "4"})); // not the dismissed PEDRO, no longer 3
    // Marking all replaces the earlier marks, also those outside the new filter: 1 and 4 go. ANA
    // MARIA contains MAR but does not start with it.
    ana.SelecionaTodos(Texto(QStringLiteral("MAR")));
    EXPECT_EQ(nomes(ana.Lista(SoSelecionados())), QStringList({"MARIANA *"}));
    ana.DesmarcaTodos();
    EXPECT_EQ(ana.ContaSelecionados(), 0);
}

TEST_F(AssociacaoGrupoRelogioTest, OperadorRestritoSoVeSuasEmpresas)
{
    AssociacaoGrupoRelogio jose(conexao(), restrito, QStringLiteral("JOSE"));
    EXPECT_EQ(nomes(jose.Lista({})), QStringList({"50% DESCONTO", "500 MILHAS", "ANA MARIA"}));
    jose.SelecionaTodos({});
    EXPECT_EQ(jose.ContaSelecionados(), 3);
    // Employee 2 belongs to company 2, which this session may not see.
    jose.Alterna(2); // marked elsewhere, neither counted nor associated here
    EXPECT_EQ(jose.ContaSelecionados(), 3);
    EXPECT_EQ(jose.Selecionados(), QList<int>({1, 3, 4}));
    // The same login through the open session counts the hidden mark too: 1, 3 and 4 plus 2.
    EXPECT_EQ(AssociacaoGrupoRelogio(conexao(), todas, QStringLiteral("JOSE")).ContaSelecionados(), 4);
}

// What is associated is what the label counts.
TEST_F(AssociacaoGrupoRelogioTest, DemitidoMarcadoNemContadoNemAssociado)
{
    // Alterna takes any id, even that of the dismissed employee 5; leaving him out is up to the
    // reading methods.
    ana.Alterna(1);
    ana.Alterna(5);
    EXPECT_EQ(ana.ContaSelecionados(), 1);
    EXPECT_EQ(nomes(ana.Lista(SoSelecionados())), QStringList({"ANA MARIA *"}));
    EXPECT_EQ(ana.Selecionados(), QList<int>({1}));
}

TEST_F(AssociacaoGrupoRelogioTest, GrupoDuasVezesUmaLinhaPorColetorEColaborador)
{
    banco().executar(
        QStringLiteral("insert into tbgruporelogiocoletor (idgruporelogio, idcoletor) values (1, 10), "
                       "(1, 11), (2, 12)"));
    // This link comes from outside group 1 and has to survive the association.
    banco().executar(QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (1, 12)"));
    for (int vez = 0; vez < 2; ++vez) {
        // Employee 5 is dismissed and still gets his rows: the association works on the ids it is
        // given, so the choice has to be made before, by Selecionados.
        for (const int id : {1, 5})
            ana.AssociaGrupo(id, 1);
    }
    // Group 1 holds clocks 10 and 11, so two employees give four rows, plus the earlier 1-12. The
    // second round adds none.
    EXPECT_EQ(associacoes(), QStringList({"1-10", "1-11", "1-12", "5-10", "5-11"}));
    ana.AssociaColetor(5, 12);
    ana.AssociaColetor(5, 12);
    EXPECT_EQ(associacoes(), QStringList({"1-10", "1-11", "1-12", "5-10", "5-11", "5-12"}));
}
