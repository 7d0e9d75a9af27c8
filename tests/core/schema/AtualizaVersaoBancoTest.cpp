/*
 * Checks the step-by-step upgrade of the database schema on MySQL databases created for each test.
 * A test begins with what the creation scripts leave, often makes it older by hand with narrower
 * columns, dropped tables or a chosen version, and then lets AtualizaVersaoBanco bring it up to
 * UltimaVersaoBanco. The third argument stops the upgrade at a given version, so the state between
 * two steps can be inspected. tbversao records the version reached and decides where the next run
 * resumes; tests set it back to repeat steps that were already done. Results are read from
 * information_schema, from the data, or by comparing the whole schema with the expected one.
 */
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/Globais.h"
#include "core/db/ErroBanco.h"
#include "core/schema/Esquema.h"
#include "core/schema/Gatilhos.h"
#include "core/schema/TdmCriaBanco.h"
#include "tests/core/schema/EsquemaEsperado.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/LogCapturado.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A database as the creation scripts leave it, before any upgrade step.
void criaSemAtualizar(const QSqlDatabase& db)
{
    TdmCriaBanco(db, TiposBanco::MySQL, SenhaAdministradorTeste).CriaBanco();
}

// Returns the full type with its length, such as "varchar(20)", for a column in the connection's
// current database. A column that doesn't exist gives an empty text, which tests use to show that
// a later step hasn't run yet.
QString tipoDaColuna(const QSqlDatabase& db, const QString& tabela, const QString& coluna)
{
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("select column_type from information_schema.columns where table_schema = database() "
                       "and table_name = :tabela and column_name = :coluna"));
    q.bindValue(QStringLiteral(":tabela"), tabela);
    q.bindValue(QStringLiteral(":coluna"), coluna);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q.next() ? q.value(0).toString() : QString();
}

// Returns every row and not just the highest version, so comparing with a list of one also proves
// that an upgrade replaces the old row and doesn't add another.
QStringList versoes(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("select numeroversao from tbversao")));
    QStringList lista;
    while (q.next())
        lista << q.value(0).toString();
    return lista;
}

// "table.index(columns)" of every index but the primary keys, sorted.
QStringList indices(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // The order inside group_concat follows the position in the index; without it the columns of a
    // composite index could come out in any order and the comparison would be unreliable.
    EXPECT_TRUE(q.exec(QStringLiteral(
        "select concat(table_name, '.', index_name, '(', group_concat(column_name order by seq_in_index), "
        "')') "
        "from information_schema.statistics where table_schema = database() and index_name <> 'PRIMARY' "
        "group by table_name, index_name")))
        << q.lastError().text().toStdString();
    QStringList lista;
    while (q.next())
        lista << q.value(0).toString();
    // Sorted here and not in SQL, so that this list and the expected one, also sorted by Qt,
    // follow the same rules whatever the collation of the server.
    lista.sort();
    return lista;
}

} // namespace

TEST(AtualizaVersaoBanco, BancoDaVersao19GanhaOsIndicesUmaVezSo)
{
    BancoTeste banco(QStringLiteral("versaoindices"));
    criaSemAtualizar(banco.conexao());
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL, 19), 19);
    // The foreign key of tbdigitais is the only index the creation script makes.
    const QStringList antes{QStringLiteral("tbdigitais.fk_tbdigitais_tbcolaborador(idcolaborador)")};
    EXPECT_EQ(indices(banco.conexao()), antes);

    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    QStringList esperados = antes;
    // The expected names come from the schema definition itself, so an index added there but not
    // created by the upgrade fails the test.
    for (const Esquema::Indice& i : Esquema::Indices())
        esperados << QStringLiteral("%1.%2(%3)").arg(i.tabela, i.nome, i.colunas.join(u','));
    esperados.sort();
    EXPECT_EQ(indices(banco.conexao()), esperados);

    // Run again over indexes that are already there (a step interrupted after them).
    banco.executar(QStringLiteral("update tbversao set numeroversao = 19"));
    // Setting the version back to 19 runs the index step over indexes that exist. It must pass
    // over them without an error and without making duplicates.
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    EXPECT_EQ(indices(banco.conexao()), esperados);
}

// Stops at version 6 to check what is there and what isn't yet, then runs the remaining steps and
// compares the complete schema. The columns looked up in the middle are samples; the final
// comparison covers the rest.
TEST(AtualizaVersaoBanco, DaVersao6AteAUltimaPassoAPasso)
{
    BancoTeste banco(QStringLiteral("versao6"));
    criaSemAtualizar(banco.conexao());

    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL, 6), 6);
    EXPECT_EQ(versoes(banco.conexao()), QStringList{QStringLiteral("6")});
    EXPECT_EQ(tipoDaColuna(banco.conexao(), QStringLiteral("tbconfighexa"), QStringLiteral("modelo")),
              QStringLiteral("varchar(1)"));
    EXPECT_EQ(tipoDaColuna(banco.conexao(), QStringLiteral("tbcoletor"), QStringLiteral("senhahexa")),
              QStringLiteral("varchar(20)"));
    EXPECT_EQ(tipoDaColuna(banco.conexao(), QStringLiteral("tbcolabrep"), QStringLiteral("reenviar")),
              QStringLiteral("varchar(1)"));
    // Columns that belong to steps after 6. The first element spells out std::pair so that the
    // element type of the list is known and the others can be written as plain braces.
    for (const auto& [tabela, coluna] : {std::pair{"tbcolabrep", "numenvio"},
                                         {"tbcolabcoletor", "receberbiometria"},
                                         {"tbcolaborador", "proximidades"},
                                         {"tbconfighexa", "versao_produto"},
                                         {"tbcoletor", "impressaocertificado"}})
        EXPECT_EQ(tipoDaColuna(banco.conexao(), QString::fromLatin1(tabela), QString::fromLatin1(coluna)),
                  QString())
            << tabela << "." << coluna;
    // The password column already has its full width at this point; widening an old narrow one is
    // tested separately.
    EXPECT_EQ(tipoDaColuna(banco.conexao(), QStringLiteral("tbpermisso"), QStringLiteral("senha")),
              QStringLiteral("varchar(128)"));

    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    EXPECT_EQ(versoes(banco.conexao()), QStringList{QString::number(UltimaVersaoBanco)});
    ComparaEsquemas(EsquemaEsperado(), EsquemaDoBanco(banco.conexao()));
}

// A version table without a row must be treated as version 0, so all the steps run. The second
// half checks that a database already at the last version is left alone.
TEST(AtualizaVersaoBanco, TbversaoVaziaContaComoZeroEOBancoAtualNaoMuda)
{
    BancoTeste banco(QStringLiteral("versao0"));
    criaSemAtualizar(banco.conexao());
    banco.executar(
        QStringLiteral("create table tbversao (numeroversao int not null, dataatualizacao datetime, "
                       "primary key (numeroversao))"));

    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    EXPECT_EQ(versoes(banco.conexao()), QStringList{QString::number(UltimaVersaoBanco)});
    ComparaEsquemas(EsquemaEsperado(), EsquemaDoBanco(banco.conexao()));

    // An old date serves as a marker: if the second run wrote to tbversao again, the time of that
    // run would replace it.
    banco.executar(QStringLiteral("update tbversao set dataatualizacao = '2001-02-03 04:05:06'"));
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    QSqlQuery q(banco.conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select dataatualizacao from tbversao")) && q.next());
    EXPECT_EQ(q.value(0).toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
}

// Two kinds of failure have to be told apart. A column that already exists means the work of the
// step is done, so the upgrade goes on; another error stops it and leaves the version at the last
// completed step.
TEST(AtualizaVersaoBanco, PassosJaFeitosSaoIgnoradosEOutroErroParaSemSubirAVersao)
{
    BancoTeste banco(QStringLiteral("versaoerro"));
    criaSemAtualizar(banco.conexao());
    // Columns of later steps that an older program already added.
    banco.executar(
        QStringLiteral("alter table tbcolabrep add acaobiometria varchar(20), add reenviar varchar(1)"));
    // MySQL compares column names without regard to case, so proximidadeS already takes the name
    // proximidades and adding the latter would be a duplicate.
    banco.executar(QStringLiteral("alter table tbcolaborador add proximidadeS varchar(20)"));
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL, 13), 13);

    // Removes a table that step 14 needs, so the failure happens exactly there, with the database
    // already at version 13.
    banco.executar(QStringLiteral("drop table tbconfighexa"));
    try {
        AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL);
        // Reached only when no exception was thrown; without this line a missing error would go
        // unnoticed.
        ADD_FAILURE() << "the upgrade must stop at step 14";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("versão 14"))) << e.mensagem().toStdString();
        // 1146 is the MySQL error for a table that doesn't exist, which shows that the original
        // database error survives next to the message that names the step.
        EXPECT_EQ(e.codigo(), QStringLiteral("1146"));
    }
    // Because the version stays at 13, the next run would try step 14 again.
    EXPECT_EQ(versoes(banco.conexao()), QStringList{QStringLiteral("13")});
}

TEST(AtualizaVersaoBanco, SenhaEstreitaDeUmBancoAntigoEAlargada)
{
    BancoTeste banco(QStringLiteral("versaosenha"));
    criaSemAtualizar(banco.conexao());
    // The value is replaced by a short one before the column is narrowed, so that existing text
    // can't be too long for varchar(20).
    banco.executar(QStringLiteral("update tbpermisso set senha = 'clara'"));
    banco.executar(QStringLiteral("alter table tbpermisso modify senha varchar(20)"));
    // The version table is created by hand because this database never went through an upgrade,
    // and the row that says 14 can't be written without it.
    banco.executar(
        QStringLiteral("create table tbversao (numeroversao int not null, dataatualizacao datetime, "
                       "primary key (numeroversao))"));
    // A database at version 14 has the table that upgrade step 6 made and the column of
    // step 2 that a later step indexes.
    banco.executar(Esquema::tabela(QStringLiteral("tbconfighexa")).sqlCriacao(TiposBanco::MySQL));
    banco.executar(QStringLiteral("alter table tbcolabrep add acaobiometria varchar(20)"));
    // From here on the steps up to 14 count as done and won't run, which is why their results had
    // to be prepared above.
    banco.executar(QStringLiteral("insert into tbversao values (14, now())"));

    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    EXPECT_EQ(tipoDaColuna(banco.conexao(), QStringLiteral("tbpermisso"), QStringLiteral("senha")),
              QStringLiteral("varchar(128)"));
    QSqlQuery q(banco.conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select senha from tbpermisso")) && q.next());
    // The password must come through the widening unchanged.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("clara"));
}

// One character can hold just COM1 to COM9. Version 15 still keeps the narrow column, a later step
// widens it to three, and then both the old "3" and a new "12" must read back correctly.
TEST(AtualizaVersaoBanco, PortaDeUmCaractereDeUmBancoAntigoEAlargada)
{
    BancoTeste banco(QStringLiteral("versaoporta"));
    criaSemAtualizar(banco.conexao());
    banco.executar(QStringLiteral("alter table tbcoletor modify com char(1)"));
    banco.executar(QStringLiteral("insert into tbcoletor (descricao, com) values ('ANTIGO', '3')"));
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL, 15), 15);
    EXPECT_EQ(tipoDaColuna(banco.conexao(), QStringLiteral("tbcoletor"), QStringLiteral("com")),
              QStringLiteral("char(1)"));

    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    EXPECT_EQ(tipoDaColuna(banco.conexao(), QStringLiteral("tbcoletor"), QStringLiteral("com")),
              QStringLiteral("char(3)"));
    banco.executar(QStringLiteral("insert into tbcoletor (descricao, com) values ('NOVO', '12')"));
    EXPECT_EQ(
        banco.linhas(QStringLiteral("select concat(descricao, '=', com) from tbcoletor order by idcoletor")),
        (QStringList{QStringLiteral("ANTIGO=3"), QStringLiteral("NOVO=12")}));
}

// At version 17 the column holds one character. The speed written at the end, 115200, needs all
// six characters of the new width, so one that was narrower would fail on it.
TEST(AtualizaVersaoBanco, VelocidadeSerialDoHexaAlargadaParaSeisCaracteres)
{
    BancoTeste banco(QStringLiteral("versaovelserial"));
    criaSemAtualizar(banco.conexao());
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL, 17), 17);
    EXPECT_EQ(tipoDaColuna(banco.conexao(), QStringLiteral("tbconfighexa"), QStringLiteral("vel_serial")),
              QStringLiteral("varchar(1)"));
    banco.executar(QStringLiteral("insert into tbconfighexa (idcoletor, vel_serial) values (1, '9')"));

    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    EXPECT_EQ(tipoDaColuna(banco.conexao(), QStringLiteral("tbconfighexa"), QStringLiteral("vel_serial")),
              QStringLiteral("varchar(6)"));
    banco.executar(QStringLiteral("update tbconfighexa set vel_serial = '115200' where idcoletor = 1"));
    EXPECT_EQ(banco.linhas(QStringLiteral("select vel_serial from tbconfighexa")),
              QStringList{QStringLiteral("115200")});
}

TEST(AtualizaVersaoBanco, NumerosDoRegistro7xDeUmBancoAntigoSaoAlargados)
{
    BancoTeste banco(QStringLiteral("versaoregistro7x"));
    criaSemAtualizar(banco.conexao());
    // These three columns are narrowed by hand to imitate the old table; the run up to version 18
    // then must succeed without depending on their width.
    const QStringList colunas{QStringLiteral("flag"), QStringLiteral("fonteentrada"),
                              QStringLiteral("tiponegado")};
    for (const QString& coluna : colunas)
        banco.executar(QStringLiteral("alter table tbregistro modify %1 char(1)").arg(coluna));
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL, 18), 18);

    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    for (const QString& coluna : colunas)
        EXPECT_EQ(tipoDaColuna(banco.conexao(), QStringLiteral("tbregistro"), coluna),
                  QStringLiteral("varchar(11)"));
    // Eleven characters are what the smallest 32-bit integer needs: -2147483648 is a sign and ten
    // digits. The largest, 2147483647, needs ten.
    banco.executar(QStringLiteral("insert into tbregistro (flag, fonteentrada, tiponegado) values "
                                  "('12', '-2147483648', '2147483647')"));
    EXPECT_EQ(
        banco.linhas(QStringLiteral("select concat_ws('|', flag, fonteentrada, tiponegado) from tbregistro")),
        QStringList{QStringLiteral("12|-2147483648|2147483647")});
}

// Every insert, update and delete of a table the clock service's list rule reads moves
// the count of tbversaolistas, whichever connection writes it.
TEST(AtualizaVersaoBanco, GatilhosContamCadaEscritaDasTabelasDaLista)
{
    BancoTeste banco(QStringLiteral("versaolistas"));
    criaSemAtualizar(banco.conexao());
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    // The count is spread over several rows, so the version is their sum. Before the first write
    // there may be no row, and coalesce turns the null sum into 0.
    const auto versao = [&] {
        return banco.linhas(QStringLiteral("select coalesce(sum(versao), 0) from tbversaolistas"))
            .value(0)
            .toLongLong();
    };
    // insere is the part of the statement after the table name and altera is the assignment of the
    // update, so three statements can be built from one entry.
    const struct
    {
        const char* tabela;
        const char* insere;
        const char* altera;
    } casos[] = {
        {"tbcolaborador", "(nome) values ('X')", "nome = 'Y'"},
        {"tbcoletor", "(descricao) values ('X')", "descricao = 'Y'"},
        {"tbcolabcoletor", "(idcolaborador, idcoletor) values (1, 1)", "idcoletor = 2"},
        {"tbcolabcoletorbloq", "(idcolaborador, idcoletor) values (1, 1)", "idcoletor = 2"},
        {"tbdeptocoletor", "(iddepto, idcoletor) values (1, 1)", "idcoletor = 2"},
        {"tbempresarep", "(idempresa, idcoletor) values (1, 1)", "idcoletor = 2"},
        {"tbcolabrep", "(pis, codigocoletor) values ('1', '1')", "codigocoletor = '2'"},
    };
    // Ties this list to the tables that have triggers: if one is added there without a case here,
    // the sizes differ and the test stops.
    ASSERT_EQ(std::size(casos), Gatilhos::TabelasDaListaDeColaboradores().size());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela);
        const QString tabela = QString::fromLatin1(c.tabela);
        // The order matters. MySQL row triggers fire for each affected row, so the update and the
        // delete need the row that the insert has just left behind.
        for (const QString& sql : {QStringLiteral("insert into %1 %2").arg(tabela, QLatin1String(c.insere)),
                                   QStringLiteral("update %1 set %2").arg(tabela, QLatin1String(c.altera)),
                                   QStringLiteral("delete from %1").arg(tabela)}) {
            const qint64 antes = versao();
            banco.executar(sql);
            // Growth is all that is required, since a statement that touches several rows may
            // count more than once.
            EXPECT_GT(versao(), antes) << sql.toStdString();
        }
    }
    // Another connection's writes count in its own share.
    const qint64 antes = versao();
    {
        // The inner block destroys the query and the connection object before removeDatabase is
        // called; Qt requires that no copy of a connection is in use when it is removed.
        QSqlDatabase outra = banco.novaConexao(QStringLiteral("versaolistas_outra"));
        QSqlQuery q(outra);
        EXPECT_TRUE(q.exec(QStringLiteral("insert into tbcoletor (descricao) values ('Z')")))
            << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("versaolistas_outra"));
    EXPECT_GT(versao(), antes);
    // However many connections write, the rows may not outnumber the configured shares, so the
    // table stays small.
    EXPECT_LE(banco.linhas(QStringLiteral("select fatia from tbversaolistas")).size(),
              Gatilhos::FatiasVersaoListas);
}

// The marks of the association by group, kept by matricula before, become the marks of
// the employee the matricula names; a matricula two companies share names nobody, and
// the marks left so are counted to the operator and in the log. An interrupted step run
// again copies nothing twice; the step after 23 that this version lacks only moves the
// version on.
TEST(AtualizaVersaoBanco, MarcasDaAssociacaoPassamAoColaboradorDaMatricula)
{
    BancoTeste banco(QStringLiteral("versaomarcas"));
    criaSemAtualizar(banco.conexao());
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL, 23), 23);
    // Matricula 100 belongs to ANA alone, while 200 belongs to BRUNO in company 1 and to another
    // BRUNO in company 2.
    banco.executar(QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, idempresa) values "
                                  "(1, '100', 'ANA', 1), (2, '200', 'BRUNO', 1), (3, '200', 'BRUNO', 2)"));
    // Of the five marks, the two for 100 can be moved to employee 1. The two for 200 are ambiguous
    // and make up the "2" in the message. The one for 999 names no employee, so it is neither
    // moved nor counted.
    banco.executar(QStringLiteral("insert into tbselecao (login, matricula) values ('ANA', '100'), "
                                  "('ANA', '200'), ('JOSE', '100'), ('JOSE', '999'), ('JOSE', '200')"));

    const QString deixadas = QStringLiteral(
        "2 marca(s) da associação de colaboradores por grupo não foram mantidas: a matrícula delas é de mais de "
        "um colaborador (de empresas diferentes) e não indica qual foi marcado. Marque-os de novo na associação "
        "por grupo. Matrículas: 200.");
    {
        // The capture has to exist before the upgrade starts, and it ends with the block so that
        // the second capture further down starts empty.
        LogCapturado log("kyv.banco");
        QStringList avisos;
        EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL, UltimaVersaoBanco, &avisos),
                  UltimaVersaoBanco);
        // The same text must appear exactly once for the caller and once in the log.
        EXPECT_EQ(avisos, QStringList{deixadas});
        EXPECT_EQ(log.mensagens(), QStringList{deixadas});
    }
    const QString marcas = QStringLiteral(
        "select concat(login, '-', idcolaborador) from tbselecaocolaborador order by login, idcolaborador");
    EXPECT_EQ(banco.linhas(marcas), QStringList({"ANA-1", "JOSE-1"}));
    ComparaEsquemas(EsquemaEsperado(), EsquemaDoBanco(banco.conexao()));

    // The old marks for 100 are copied from the same source again; the pairs already stored must
    // not be doubled.
    banco.executar(QStringLiteral("update tbversao set numeroversao = 23"));
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    EXPECT_EQ(banco.linhas(marcas), QStringList({"ANA-1", "JOSE-1"}));
    EXPECT_EQ(versoes(banco.conexao()), QStringList{QString::number(UltimaVersaoBanco)});

    // Nothing left behind: nothing said.
    banco.executar(QStringLiteral("delete from tbselecao where matricula = '200'"));
    // With the ambiguous marks gone, the steps after 24 must leave the notice list empty and write
    // nothing to the log.
    banco.executar(QStringLiteral("update tbversao set numeroversao = 24"));
    LogCapturado log("kyv.banco");
    QStringList avisos;
    EXPECT_EQ(AtualizaVersaoBanco(banco.conexao(), TiposBanco::MySQL, UltimaVersaoBanco, &avisos),
              UltimaVersaoBanco);
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_TRUE(log.mensagens().isEmpty());
}
