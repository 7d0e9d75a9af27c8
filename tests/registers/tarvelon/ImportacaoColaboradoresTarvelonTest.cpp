#include "registers/tarvelon/ImportacaoColaboradoresTarvelon.h"

#include "core/Globais.h"
#include "core/db/MotorBanco.h"
#include "tests/support/BancoTarvelonTeste.h"
#include "tests/support/EsquemaTeste.h"

#include <gtest/gtest.h>

namespace {

using Importacao = ImportacaoColaboradoresTarvelon;

class ImportacaoColaboradoresTarvelonTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        banco().executar(QStringLiteral("delete from tbcolaborador"));
        banco().executar(QStringLiteral("delete from tbempresa"));
    }

    // A company of the HR product with its database; its number and database.
    std::pair<QString, QString> empresa(int indice, const QString& documento)
    {
        const QString numero = BancoTarvelonTeste::numeroEmpresa(indice);
        rh.cadastraEmpresa(numero, documento, QStringLiteral("123"));
        return {numero, rh.criaBancoEmpresa(numero)};
    }

    void colaborador(const QString& banco, const QString& valores)
    {
        rh.executaNaEmpresa(banco, QStringLiteral("insert into arquivo (pis, des_docto, nom_user, cpf, ativo, "
                                                  "dta_cadastro, demissao) values ") +
                                       valores);
    }

    // Runs the import over the HR companies; the messages given.
    QStringList importa(bool multiEmpresa = false)
    {
        Importacao::Parametros p;
        p.bancoProprio = banco().nome();
        p.multiEmpresa = multiEmpresa;
        Importacao imp(conexao(), *MotorBanco::para(TiposBanco::MySQL), p,
                       [this](const QString& nome) -> std::optional<QString> {
                           if (banco().linhas(QStringLiteral("select schema_name from information_schema.schemata "
                                                             "where schema_name = '%1'")
                                                  .arg(nome))
                                   .isEmpty())
                               return QStringLiteral("Não existe banco de dados: ") + nome;
                           return std::nullopt;
                       });
        const QSqlDatabase central = rh.central().conexao();
        imp.importa(LeEmpresasTarvelon(central, *MotorBanco::para(TiposBanco::MySQL)));
        return imp.mensagens();
    }

    BancoTarvelonTeste rh;
};

TEST(DocumentosTarvelon, ComparamPorInteiroSemZerosAEsquerda)
{
    EXPECT_TRUE(Importacao::ComparaDocumentos(QStringLiteral("0011222333000181"), QStringLiteral("11222333000181")));
    EXPECT_FALSE(Importacao::ComparaDocumentos(QStringLiteral("11222333000181"), QStringLiteral("44555333000181")));
    EXPECT_TRUE(Importacao::ComparaDocumentos(QStringLiteral("000"), QString()));
    EXPECT_EQ(Importacao::FormataDocumento(QStringLiteral("11.222.333/0001-81"), 20),
              QStringLiteral("00000011222333000181"));
    EXPECT_EQ(Importacao::FormataDocumento(QStringLiteral("123.456"), 3), QStringLiteral("123456"));
}

TEST_F(ImportacaoColaboradoresTarvelonTest, EmpresaNovaEColaboradoresAtivosUmaVezPorPis)
{
    const auto [numero, bd] = empresa(0, QStringLiteral("11.222.333/0001-81"));
    colaborador(bd, QStringLiteral("('123.456.789-01', '10.1', 'Ana', '111.222.333-44', 0, '2020-01-01', null), "
                                   "('12345678901', '10.2', 'Ana Nova', '111.222.333-44', 0, '2021-01-01', null), "
                                   "('99999999999', '20', 'Demitido', '', 0, '2020-01-01', '2022-01-01'), "
                                   "('88888888888', '30', 'Inativo', '', 1, '2020-01-01', null), "
                                   "('', '40', 'Sem PIS', '', 0, '2020-01-01', null)"));
    EXPECT_TRUE(importa(true).isEmpty());
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat_ws('|', cpfcnpj, localtrabalho, tipopessoafj) from tbempresa")),
              QStringList{QStringLiteral("11222333000181|Favor informar o endereço|J")});
    const QString esperado = (numero + QStringLiteral("102")).rightJustified(20, u'0') +
                             QStringLiteral("|Ana Nova|012345678901|11122233344");
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat_ws('|', matricula, nome, pis, cpf) from tbcolaborador")),
              QStringList{esperado});
    // A second start imports nobody.
    EXPECT_TRUE(importa(true).isEmpty());
    EXPECT_EQ(banco().linhas(QStringLiteral("select matricula from tbcolaborador")).size(), 1);
    EXPECT_EQ(banco().linhas(QStringLiteral("select idempresa from tbempresa")).size(), 1);
}

TEST_F(ImportacaoColaboradoresTarvelonTest, DocumentosDeFinalIgualSaoDuasEmpresasENumeroRuimOuSemBancoEPulado)
{
    const auto [n1, bd1] = empresa(1, QStringLiteral("11.222.333/0001-81"));
    rh.cadastraEmpresa(QStringLiteral("1x"), QStringLiteral("77.777.777/0001-77"), QString());
    rh.cadastraEmpresa(BancoTarvelonTeste::numeroEmpresa(3), QStringLiteral("88.888.888/0001-88"), QString());
    const auto [n2, bd2] = empresa(2, QStringLiteral("44.555.333/0001-81"));
    colaborador(bd1, QStringLiteral("('11111111111', '1', 'Um', '', 0, '2020-01-01', null)"));
    colaborador(bd2, QStringLiteral("('22222222222', '2', 'Dois', '', 0, '2020-01-01', null)"));
    const QStringList mensagens = importa();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("\"1x\"")));
    EXPECT_TRUE(mensagens[1].startsWith(QStringLiteral("Não existe banco de dados")));
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat_ws('|', e.cpfcnpj, c.nome) from tbcolaborador c join tbempresa e "
                                            "on e.idempresa = c.idempresa order by c.nome")),
              (QStringList{QStringLiteral("44555333000181|Dois"), QStringLiteral("11222333000181|Um")}));
}

} // namespace
