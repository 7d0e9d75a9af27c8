/*
 * Checks what creating the database leaves behind: its tables, triggers, keys, indexes, procedures
 * and first rows. The fixture tests query the connection they inherit and compare the result, as
 * text lines, with literals or with lists taken from Esquema. One test stands apart: it runs the
 * creation itself on its own database, without an initial password, and expects a refusal. A
 * change to the schema or the first rows usually needs the matching literal changed here.
 */
#include "core/Globais.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/Esquema.h"
#include "core/schema/TdmCriaBanco.h"
#include "core/util/Erros.h"
#include "core/util/SenhaHash.h"
#include "tests/core/schema/EsquemaEsperado.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/EsquemaTeste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Adds nothing to its base; it only gives the tests below a common suite name.
class BancoNovo : public TesteComEsquema
{
};

TEST_F(BancoNovo, TabelasColunasTiposEChavesComoNoEsquema)
{
    const auto obtido = EsquemaDoBanco(conexao());
    // The size is checked apart from the comparison, so a table dropped by mistake from both the
    // schema and the expected text still fails.
    EXPECT_EQ(obtido.size(), 58);
    ComparaEsquemas(EsquemaEsperado(), obtido);
    // The triggers that count the changes the clock service's lists depend on.
    EXPECT_EQ(LinhasDaConsulta(conexao(), QStringLiteral("select count(*) from information_schema.triggers "
                                                         "where trigger_schema = database() and "
                                                         "action_statement like '%tbversaolistas%'")),
              QStringList{QStringLiteral("21")});
}

TEST_F(BancoNovo, UnicaChaveEstrangeiraNenhumIndiceAlemDasChavesENenhumValorPadrao)
{
    EXPECT_EQ(LinhasDaConsulta(
                  conexao(),
                  QStringLiteral("select table_name, column_name, referenced_table_name, "
                                 "referenced_column_name from information_schema.key_column_usage "
                                 "where table_schema = database() and referenced_table_name is not null")),
              QStringList{QStringLiteral("tbdigitais|idcolaborador|tbcolaborador|idcolaborador")});
    // InnoDB backs the foreign key with an index of its own; the lookup indexes come
    // with the upgrade.
    QStringList indices{QStringLiteral("tbdigitais|fk_tbdigitais_tbcolaborador")};
    // The other expected indexes come from the same list the schema code exposes, so a new entry
    // there needs no change here.
    for (const Esquema::Indice& i : Esquema::Indices())
        indices << i.tabela + u'|' + i.nome;
    // Both lists are sorted because the query gives no order. It needs distinct because the
    // statistics view has one row per indexed column, so an index on two columns would appear
    // twice.
    indices.sort();
    QStringList obtidos = LinhasDaConsulta(
        conexao(), QStringLiteral("select distinct table_name, index_name from information_schema.statistics "
                                  "where table_schema = database() and index_name <> 'PRIMARY'"));
    obtidos.sort();
    EXPECT_EQ(obtidos, indices);
    // Some servers of the MySQL family report a nullable column without a default as the text
    // NULL, so that text is let through along with a real null.
    EXPECT_EQ(
        LinhasDaConsulta(conexao(), QStringLiteral("select count(*) from information_schema.columns where "
                                                   "table_schema = database() and column_default is not null "
                                                   "and column_default <> 'NULL'")),
        QStringList{QStringLiteral("0")});
}

TEST_F(BancoNovo, ProcedimentosLinhasPadraoEUltimaVersao)
{
    EXPECT_EQ(LinhasDaConsulta(conexao(),
                               QStringLiteral("select routine_name from information_schema.routines "
                                              "where routine_schema = database() order by routine_name")),
              (QStringList{QStringLiteral("spRecebeColab"), QStringLiteral("spRecebeColabREP"),
                           QStringLiteral("spSincronizaKyv")}));

    // Builds one sum from the column names: m1 and m11 would give (m1 = 'S') + (m11 = 'S'). MySQL
    // counts each true comparison as 1, so the total is the number of permissions granted: 37 for
    // the first group, 0 for the second.
    const QString somaS =
        QStringLiteral("(%1 = 'S')").arg(Esquema::ColunasDePermissao().join(QStringLiteral(" = 'S') + (")));
    EXPECT_EQ(
        LinhasDaConsulta(conexao(), QStringLiteral("select idgrupousuario, descricao, %1 from tbgrupousuario "
                                                   "order by idgrupousuario")
                                        .arg(somaS)),
        (QStringList{QStringLiteral("1|ADMINISTRAÇÃO|37"), QStringLiteral("2|OPERAÇÃO|0")}));
    // The sum alone can't tell 'N' from another value that isn't 'S'. Joining the columns must
    // give 37 equal letters, so an empty or stray value is counted here; a null would already have
    // turned the sum into NULL.
    EXPECT_EQ(LinhasDaConsulta(conexao(),
                               QStringLiteral("select count(*) from tbgrupousuario where concat(%1) not in "
                                              "(repeat('S', 37), repeat('N', 37))")
                                   .arg(Esquema::ColunasDePermissao().join(QStringLiteral(", ")))),
              QStringList{QStringLiteral("0")});

    EXPECT_EQ(
        LinhasDaConsulta(conexao(),
                         QStringLiteral("select login, usuario, pontogeral, idgrupousuario, filtrarelogios, "
                                        "tipousuario from tbpermisso")),
        QStringList{QStringLiteral("ADMINISTRADOR|ADMINISTRADOR|S|1|NULL|NULL")});
    // The hash is checked through SenhaHash, not against a literal: the stored text must have the
    // hash form and match the test password.
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select senha from tbpermisso")) && q.next());
    EXPECT_TRUE(SenhaHash::EhHash(q.value(0).toString()));
    EXPECT_TRUE(SenhaHash::Confere(SenhaAdministradorTeste, q.value(0).toString()));

    // The empty fields between the bars are empty strings; a null would read NULL.
    EXPECT_EQ(LinhasDaConsulta(conexao(),
                               QStringLiteral("select idempresa, razaosocial, tipopessoafj, cpfcnpj, cei, "
                                              "localtrabalho, codigoempresa from tbempresa")),
              QStringList{QStringLiteral("1|EMPRESA INICIAL|J|0000000000000||LOCAL DE TRABALHO, CIDADE|")});
    EXPECT_EQ(LinhasDaConsulta(
                  conexao(), QStringLiteral("select saidaestilo, saidaduracao, saidalinha1, saidalinha2, "
                                            "padraoestilo, padraolinha1, padraolinha2, entradaestilo, "
                                            "entradaduracao, entradalinha1, entradalinha2 from tbmsgpadrao")),
              QStringList{QStringLiteral("1|1|||1|||1|1||")});
    EXPECT_EQ(LinhasDaConsulta(
                  conexao(), QStringLiteral("select dtimekyvrelogio, dtimetarvelonkyv, dtimeconectividade, "
                                            "idempresa, hveraoini, hveraofim, hverao from tbagendamonitora")),
              QStringList{QStringLiteral("10|10|10|1|NULL|NULL|NULL")});
    // The date varies from run to run, so only its presence is compared, as 1.
    EXPECT_EQ(
        LinhasDaConsulta(conexao(),
                         QStringLiteral("select numeroversao, dataatualizacao is not null from tbversao")),
        QStringList{QString::number(UltimaVersaoBanco) + QStringLiteral("|1")});
}

TEST_F(BancoNovo, ChavesELargurasRecusamOQueNaoCabe)
{
    QSqlQuery q(conexao());
    ASSERT_TRUE(
        q.exec(QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values ('012345678901', '1')")));
    // Repeats the same pair of pis and codigocoletor, which together form the primary key.
    EXPECT_FALSE(
        q.exec(QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values ('012345678901', '1')")));

    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcolaborador (matricula, nome) values ('1', 'A')")));
    // Read before the query object is prepared for another statement, as the id belongs to the
    // last insert.
    const QVariant id = q.lastInsertId();
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into tbdigitais (idcolaborador, tipoequipamento, dedo) "
                                         "values (:id, :tipo, 1)")));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":tipo"), QStringLiteral("PRISMA"));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // Nine characters don't fit the six of tbdigitais.tipoequipamento, while PRISMA fits exactly.
    // The refusal relies on a strict SQL mode; otherwise MySQL would cut the text and accept the
    // row.
    q.bindValue(QStringLiteral(":tipo"), QStringLiteral("REPSUP671"));
    EXPECT_FALSE(q.exec());
    ASSERT_TRUE(q.prepare(QStringLiteral("delete from tbcolaborador where idcolaborador = :id")));
    q.bindValue(QStringLiteral(":id"), id);
    EXPECT_FALSE(q.exec()) << "the foreign key of tbdigitais must refuse the delete";

    // The same nine characters fit here, since this table's column is varchar(9).
    EXPECT_TRUE(q.exec(QStringLiteral("insert into tbcoletor (tipoequipamento) values ('REPSUP671')")));
    // tbsirene has no primary key, so two equal rows are accepted.
    EXPECT_TRUE(q.exec(QStringLiteral("insert into tbsirene (descricao) values ('x'), ('x')")));
}

TEST(CriaBanco, SemSenhaInicialDoAdministradorNadaECriado)
{
    BancoTeste banco(QStringLiteral("cria_sem_senha"));
    try {
        TdmCriaBanco(banco.conexao(), TiposBanco::MySQL, QString()).CriaBanco();
        // Records the failure without leaving the test, so the table check below still runs.
        ADD_FAILURE() << "an empty initial password must be refused";
    } catch (const ErroSistema& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("[DADOS] senhainicialadmin")))
            << e.mensagem().toStdString();
    }
    // The refusal must come before the first table is created; an error thrown halfway would leave
    // tables behind and fail here.
    EXPECT_TRUE(banco.conexao().tables(QSql::Tables).isEmpty());
}
