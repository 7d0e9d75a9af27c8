#include "registers/importa/ImportacaoColaboradores.h"

#include "core/data/Dataset.h"
#include "tests/registers/importa/ImportaTeste.h"

namespace {

using Efeito = ImportacaoColaboradores::Efeito;

// Name 1/40, registration number 41/20, PIS 61/20, CPF 81/14.
const LayoutLinha ComCpf{{1, 40}, {41, 20}, {61, 20}, {81, 14}};

QString Linha(const QString& nome, const QString& matricula, const QString& pis, const QString& cpf)
{
    return LinhaFixa({{nome, 40}, {matricula, 20}, {pis, 20}, {cpf, 14}});
}

class ImportacaoColaboradoresTest : public ImportaTeste
{
protected:
    QList<Efeito> importa(const QStringList& linhas, const LayoutLinha& layout = ComCpf)
    {
        ImportacaoColaboradores importacao(*dm);
        const QList<Efeito> efeitos = importacao.Importa(linhas, layout);
        EXPECT_EQ(dm->tbcolaborador->Tag, 0);
        return efeitos;
    }
};

} // namespace

TEST_F(ImportacaoColaboradoresTest, NovasAlteradasEInalteradasUmaSegundaVezNadaMuda)
{
    cadastra(QStringLiteral("1"), QStringLiteral("ANA"), QStringLiteral("012034567899"),
             QStringLiteral("11111111111"));
    cadastra(QStringLiteral("2"), QStringLiteral("BRUNO ANTIGO"), QString(), QString());
    cadastra(QStringLiteral("4"), QStringLiteral("DORA"), QStringLiteral("012345678955"), QString());
    const QStringList linhas = {
        // Same name and PIS: the new CPF alone changes nothing.
        Linha(QStringLiteral("ANA"), QStringLiteral("0001"), QStringLiteral("120.34567.89-9"),
              QStringLiteral("222.222.222-22")),
        Linha(QStringLiteral("BRUNO"), QStringLiteral("2"), QStringLiteral("12345678900"),
              QStringLiteral("333.333.333-33")),
        // New, its PIS and CPF not checked while importing.
        Linha(QStringLiteral("CARLA"), QStringLiteral("3"), QStringLiteral("12034567890"),
              QStringLiteral("123")),
        // A changed PIS alone changes the employee; the blank CPF leaves hers.
        Linha(QStringLiteral("DORA"), QStringLiteral("4"), QStringLiteral("12034567822"), QString()),
        // Short: registration number of twenty zeros.
        QStringLiteral("ZECA"),
    };
    EXPECT_EQ(importa(linhas), QList<Efeito>({Efeito::Nenhum, Efeito::Alterado, Efeito::Incluido,
                                              Efeito::Alterado, Efeito::Incluido}));
    const QStringList esperado = {
        QStringLiteral("00000000000000000000|ZECA|-|-|N|INCLUIDO|7"),
        QStringLiteral("00000000000000000001|ANA|012034567899|11111111111|S|-|3"),
        QStringLiteral("00000000000000000002|BRUNO|012345678900|33333333333|S|-|3"),
        QStringLiteral("00000000000000000003|CARLA|012034567890|123|N|INCLUIDO|7"),
        QStringLiteral("00000000000000000004|DORA|012034567822||S|-|3"),
    };
    EXPECT_EQ(colaboradores(), esperado);

    EXPECT_EQ(importa(linhas), QList<Efeito>(5, Efeito::Nenhum));
    EXPECT_EQ(colaboradores(), esperado);

    // Another short line: the employee of twenty zeros is updated, not added again.
    EXPECT_EQ(importa({QStringLiteral("ZÉLIA")}), QList<Efeito>({Efeito::Alterado}));
    EXPECT_EQ(colaboradores().constFirst(), QStringLiteral("00000000000000000000|ZÉLIA|-|-|N|INCLUIDO|7"));
}

// Matricula 2 names ANA and BIA: a line goes to the one its PIS, then its CPF, names;
// a line that names neither, or both, or whose PIS is one's and CPF the other's, is
// refused and changes nothing.
TEST_F(ImportacaoColaboradoresTest, MatriculaDeDoisColaboradoresEscolhePeloPisEDepoisPeloCpf)
{
    cadastraMesmaMatricula();
    const QString recusa = QStringLiteral("Linha %1: a matrícula 00000000000000000002 pertence a mais de um "
                                          "colaborador e o PIS e o CPF da linha "
                                          "não indicam um só deles; linha não importada.");
    const QStringList linhas = {
        // A PIS no one has, BIA's CPF.
        Linha(QStringLiteral("BIA"), QStringLiteral("2"), QStringLiteral("12034567890"),
              QStringLiteral("22222222222")),
        Linha(QStringLiteral("ANA"), QStringLiteral("2"), QStringLiteral("12345678900"), QString()),
        // Neither's PIS nor CPF.
        Linha(QStringLiteral("ZECA"), QStringLiteral("2"), QStringLiteral("12999999999"),
              QStringLiteral("33333333333")),
        // BIA's PIS, and the CPF of ANA.
        Linha(QStringLiteral("BIA NOVA"), QStringLiteral("2"), QStringLiteral("12034567890"),
              QStringLiteral("11111111111")),
        // Nothing but the matricula.
        Linha(QStringLiteral("ZECA"), QStringLiteral("2"), QString(), QString()),
    };
    ImportacaoColaboradores importacao(*dm);
    EXPECT_EQ(importacao.Importa(linhas, ComCpf),
              QList<Efeito>(
                  {Efeito::Alterado, Efeito::Nenhum, Efeito::Recusado, Efeito::Recusado, Efeito::Recusado}));
    EXPECT_EQ(importacao.Recusadas(),
              (QStringList{recusa.arg(3),
                           QStringLiteral("Linha 4: o PIS da linha é de um colaborador e o CPF de outro; linha não "
                                          "importada."),
                           recusa.arg(5)}));
    EXPECT_EQ(colaboradores(),
              (QStringList{QStringLiteral("00000000000000000002|ANA|012345678900|11111111111|S|-|1"),
                           QStringLiteral("00000000000000000002|BIA|012034567890|22222222222|S|-|2")}));

    // Both have the line's PIS: it names no single one.
    banco().executar(QStringLiteral("update tbcolaborador set pis = '012345678900'"));
    EXPECT_EQ(importacao.Importa({linhas.at(1)}, ComCpf), QList<Efeito>({Efeito::Recusado}));
    EXPECT_EQ(importacao.Recusadas(), QStringList{recusa.arg(1)});
}
