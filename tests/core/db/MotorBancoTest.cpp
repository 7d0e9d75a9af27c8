/*
 * Pins down what differs between the MySQL, SQL Server and Oracle engines: SQL texts, schema
 * forms, error codes and connection settings. Most tests run a table of cases, fetch the engine by
 * its type through para() or exige(), and compare the result with the literal text. They check
 * generated text and settings, not query results, so a change in wording, spacing or parameter
 * order shows up here first. The last test follows the global engine type through
 * ConfiguraParaLogin, which also sets the global no-lock suffix.
 */
#include "core/db/MotorBanco.h"
#include "core/Globais.h"
#include "core/db/ConexaoBD.h"
#include "core/db/ServicosBanco.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RemoveNoLock, TiraADicaSoForaDoSqlServerEEmQualquerCaixa)
{
    struct Caso
    {
        const char* sql;
        const char* semDica;
    };
    // The hint is matched in any case and as often as it occurs, but only with a space before the
    // parenthesis, so with(nolock) stays. The spaces around a removed hint are kept: "tbcoletor
    // with (nolock) where" becomes "tbcoletor  where" with two spaces.
    const Caso casos[] = {
        {"select * from tbcoletor with (nolock) where idcoletor = :p",
         "select * from tbcoletor  where idcoletor = :p"},
        {"select * from tbcoletor WITH (NOLOCK) c", "select * from tbcoletor  c"},
        {"select a from tba with (nolock), tbb With (NoLock)", "select a from tba , tbb "},
        {"select * from tbcoletor with(nolock)", "select * from tbcoletor with(nolock)"},
        {"select * from tbcoletor", "select * from tbcoletor"},
    };
    for (const Caso& c : casos) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(RemoveNoLock(sql, TiposBanco::MySQL), QString::fromUtf8(c.semDica)) << c.sql;
        EXPECT_EQ(RemoveNoLock(sql, TiposBanco::Oracle), QString::fromUtf8(c.semDica)) << c.sql;
        EXPECT_EQ(RemoveNoLock(sql, TiposBanco::SqlServer), sql) << c.sql;
    }
}

TEST(MotorBanco, SufixoNoLockEDriverPorMotor)
{
    EXPECT_EQ(MotorBanco::para(TiposBanco::MySQL)->sufixoNoLock(), QString());
    // The suffix brings its own spaces, so it can be put straight after a table name without
    // joining the word that follows.
    EXPECT_EQ(MotorBanco::para(TiposBanco::SqlServer)->sufixoNoLock(), QStringLiteral(" with (nolock) "));
    EXPECT_EQ(MotorBanco::para(TiposBanco::Oracle)->sufixoNoLock(), QString());
    EXPECT_EQ(MotorBanco::para(TiposBanco::MySQL)->driverQt(), QStringLiteral("QMYSQL"));
    EXPECT_EQ(MotorBanco::para(TiposBanco::SqlServer)->driverQt(), QStringLiteral("QODBC"));
    EXPECT_EQ(MotorBanco::para(TiposBanco::Oracle)->driverQt(), QStringLiteral("QODBC"));
    // An unknown type gives null here, and the caller must test for it; exige() throws instead and
    // suits callers that cannot go on without an engine.
    EXPECT_EQ(MotorBanco::para(3), nullptr);
    EXPECT_EQ(MotorBanco::para(-1), nullptr);
}

TEST(MotorBanco, NomesDeBancoSoComoIdentificadorCitado)
{
    const MotorBanco* mysql = MotorBanco::para(TiposBanco::MySQL);
    const MotorBanco* sqlServer = MotorBanco::para(TiposBanco::SqlServer);
    // A database name cannot be bound as a parameter, so it goes into the text between the
    // engine's own quotes.
    EXPECT_EQ(mysql->sqlCriaBanco(QStringLiteral("kyv_2")),
              QStringLiteral("create database `kyv_2` character set utf8mb4"));
    EXPECT_EQ(sqlServer->sqlCriaBanco(QStringLiteral("kyv")), QStringLiteral("create database [kyv]"));
    // Each name breaks the identifier rule in its own way: empty, a closing quote of either
    // engine, a space, a hyphen, letters outside ASCII, and 65 characters, one more than MySQL
    // allows. Both engines refuse the whole list, so a backtick fails on SQL Server too.
    for (const char* nome : {"", "kyv`; drop database x", "kyv]", "ky v", "banco-1", "ção",
                             "a2345678901234567890123456789012345678901234567890123456789012345"}) {
        EXPECT_THROW(mysql->sqlCriaBanco(QString::fromUtf8(nome)), ErroSistema) << nome;
        EXPECT_THROW(sqlServer->sqlCriaBanco(QString::fromUtf8(nome)), ErroSistema) << nome;
    }
    // Oracle refuses even a valid name, so creating a database is not offered on that engine.
    EXPECT_THROW(MotorBanco::para(TiposBanco::Oracle)->sqlCriaBanco(QStringLiteral("kyv")), ErroSistema);
    // The existence query treats the name as a value to compare, so here it is a bound parameter
    // and needs no quoting.
    EXPECT_TRUE(mysql->sqlExisteBanco().contains(QStringLiteral(":nome")));
    EXPECT_TRUE(sqlServer->sqlExisteBanco().contains(QStringLiteral(":nome")));
}

TEST(MotorBanco, InstrucoesDeColunaPorMotor)
{
    // The definition starts with the column's name, which is why the methods take no separate name
    // and just put the text after the engine's verb.
    const QString definicao = QStringLiteral("modelo varchar(20) NULL");
    EXPECT_EQ(MotorBanco::para(TiposBanco::MySQL)->sqlAlteraColuna(QStringLiteral("tbconfighexa"), definicao),
              QStringLiteral("alter table tbconfighexa modify modelo varchar(20) NULL"));
    EXPECT_EQ(
        MotorBanco::para(TiposBanco::SqlServer)->sqlAlteraColuna(QStringLiteral("tbconfighexa"), definicao),
        QStringLiteral("alter table tbconfighexa alter column modelo varchar(20) NULL"));
    EXPECT_EQ(MotorBanco::para(TiposBanco::SqlServer)
                  ->sqlAdicionaColuna(QStringLiteral("tbcolabrep"), QStringLiteral("numenvio int NULL")),
              QStringLiteral("alter table tbcolabrep add numenvio int NULL"));
}

TEST(MotorBanco, InsercoesPorMotor)
{
    // One row for each engine, with the expected text for a batch that skips rows already stored
    // and for a row made only of defaults.
    struct Caso
    {
        int tipoBanco;
        const char* novos;
        const char* vazio; // nullptr: the engine has no such form
    };
    // MySQL relies on a unique key of the table and turns a repeat into an update that changes
    // nothing. The other two compare the key columns with the stored rows through not exists,
    // which does not look for repeats inside the batch itself.
    const Caso casos[] = {
        {TiposBanco::MySQL,
         "insert into tbafd (idcoletor, nsr, conteudo, datahoracoleta) values (?, ?, ?, ?), (?, ?, ?, ?) on "
         "duplicate key update nsr = nsr",
         "insert into tbversao () values ()"},
        {TiposBanco::SqlServer,
         "insert into tbafd (idcoletor, nsr, conteudo, datahoracoleta) select v.idcoletor, v.nsr, "
         "v.conteudo, "
         "v.datahoracoleta from (values (?, ?, ?, ?), (?, ?, ?, ?)) as v (idcoletor, nsr, conteudo, "
         "datahoracoleta) where not exists (select 1 from tbafd t where t.idcoletor = v.idcoletor and t.nsr "
         "= "
         "v.nsr)",
         "insert into tbversao default values"},
        {TiposBanco::Oracle,
         "insert into tbafd (idcoletor, nsr, conteudo, datahoracoleta) select v.idcoletor, v.nsr, "
         "v.conteudo, "
         "v.datahoracoleta from (select ? idcoletor, ? nsr, ? conteudo, ? datahoracoleta from dual union all "
         "select ? idcoletor, ? nsr, ? conteudo, ? datahoracoleta from dual) v where not exists (select 1 "
         "from "
         "tbafd t where t.idcoletor = v.idcoletor and t.nsr = v.nsr)",
         nullptr},
    };
    const QStringList colunas = {QStringLiteral("idcoletor"), QStringLiteral("nsr"),
                                 QStringLiteral("conteudo"), QStringLiteral("datahoracoleta")};
    for (const Caso& c : casos) {
        const MotorBanco& motor = MotorBanco::exige(c.tipoBanco);
        // The first two columns, idcoletor and nsr, form the key. The final 2 is the number of
        // rows, so the text holds 2 x 4 = 8 placeholders, to be bound row by row in column order.
        EXPECT_EQ(motor.sqlInsereNovos(QStringLiteral("tbafd"), colunas, colunas.mid(0, 2), 2),
                  QString::fromUtf8(c.novos));
        if (c.vazio)
            EXPECT_EQ(motor.sqlInsereVazio(QStringLiteral("tbversao")), QString::fromUtf8(c.vazio));
        else
            EXPECT_THROW(motor.sqlInsereVazio(QStringLiteral("tbversao")), ErroSistema);
        // At four parameters a row, SQL Server's limit of 2100 parameters holds.
        EXPECT_LE(motor.linhasPorInsercao() * 4, c.tipoBanco == TiposBanco::MySQL ? 65535 : 2100);
    }
    EXPECT_THROW(MotorBanco::exige(3), ErroSistema);
}

TEST(MotorBanco, OQueCadaMotorFazDiferente)
{
    using Backup = MotorBanco::Backup;
    // The four flags are, in order, the results of esquemaPeloSistema, bancoEmNomeBanco,
    // portaConfiguravel and contaPorOperador. The case rows rely on that order, since swapped
    // flags would still compile.
    struct Caso
    {
        int tipoBanco;
        bool esquema, nomeBanco, porta, conta;
        const char* bancoDoServidor;
        Backup backup;
        const char* padraoLike;
        const char* clausulaEscape;
        const char* chamada;
    };
    const Caso casos[] = {
        {TiposBanco::MySQL, true, true, true, true, "", Backup::Arquivo, "a\\%b\\_c\\\\d[e]", "",
         "call spRecebeColabREP(:rep, :matrizpis)"},
        {TiposBanco::SqlServer, true, false, false, false, "", Backup::Servidor, "a\\%b\\_c\\\\d\\[e]",
         " ESCAPE '\\'", "exec spRecebeColabREP @rep = :rep, @matrizpis = :matrizpis"},
        {TiposBanco::Oracle, false, false, false, false, "servidor", Backup::Nenhum, "a\\%b\\_c\\\\d[e]",
         " ESCAPE '\\'", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipoBanco);
        const MotorBanco& m = MotorBanco::exige(c.tipoBanco);
        EXPECT_EQ(m.esquemaPeloSistema(), c.esquema);
        EXPECT_EQ(m.bancoEmNomeBanco(), c.nomeBanco);
        EXPECT_EQ(m.portaConfiguravel(), c.porta);
        EXPECT_EQ(m.contaPorOperador(), c.conta);
        // Only Oracle turns the server's name into the database; the others return an empty text.
        EXPECT_EQ(m.bancoDoServidor(QStringLiteral("servidor")), QString::fromUtf8(c.bancoDoServidor));
        EXPECT_EQ(m.backup(), c.backup);
        // The input is a%b_c\d[e]. The wildcards and the backslash itself get a backslash in
        // front, and SQL Server also escapes the opening bracket, which starts a character set in
        // its LIKE patterns.
        EXPECT_EQ(m.escapaLike(QStringLiteral("a%b_c\\d[e]")), QString::fromUtf8(c.padraoLike));
        // MySQL already takes the backslash as the escape character, so its clause is empty. On
        // the other engines the clause has to follow the pattern, or the added backslashes would
        // count as plain text.
        EXPECT_EQ(m.clausulaEscape(), QString::fromUtf8(c.clausulaEscape));
        // MySQL passes values by position, so the names must come in the order of the procedure's
        // declaration. SQL Server pairs each one with its name, and Oracle returns an empty text
        // instead of throwing.
        EXPECT_EQ(m.sqlChamaProcedimento(QStringLiteral("spRecebeColabREP"),
                                         {QStringLiteral("rep"), QStringLiteral("matrizpis")}),
                  QString::fromUtf8(c.chamada));
    }
}

// The schema's MySQL declarations serve every engine but SQL Server, which takes
// its own where the schema gives them; procedures exist on MySQL and SQL Server only.
TEST(MotorBanco, FormasDoEsquemaPorMotor)
{
    // No SQL Server type is given here, and that engine still has to translate date to datetime.
    DeclaracaoColuna data;
    data.tipo = QStringLiteral("date");
    // Declared for SQL Server alone: the other engines answer an empty type.
    DeclaracaoColuna soSqlServer;
    soSqlServer.tipoSqlServer = QStringLiteral("varbinary(max)");
    DeclaracaoColuna codigo;
    codigo.tipo = QStringLiteral("int");
    codigo.naoNulo = true;
    codigo.autoNumero = true;
    // Copies the numbered column and switches off identity and not-null for SQL Server only. There
    // it becomes " NULL", while the other engines keep " NOT NULL AUTO_INCREMENT".
    DeclaracaoColuna nuloNoSqlServer = codigo;
    nuloNoSqlServer.identidadeSqlServer = false;
    nuloNoSqlServer.naoNuloSqlServer = false;
    const QStringList chave = {QStringLiteral("id"), QStringLiteral("data")};
    // Replaces the key on SQL Server only, so chavePrimaria gives data there and id, data
    // elsewhere.
    const std::optional<QStringList> chaveSqlServer = QStringList{QStringLiteral("data")};
    struct Caso
    {
        int tipoBanco;
        const char* tipoData;
        const char* tipoSoSqlServer;
        const char* restricoesCodigo;
        const char* restricoesNuloNoSqlServer;
        const char* chave;
        const char* sqlChave;
        bool itensSoMySql;
        const char* procedimento;
    };
    const Caso casos[] = {
        {TiposBanco::MySQL, "date", "", " NOT NULL AUTO_INCREMENT", " NOT NULL AUTO_INCREMENT", "id, data",
         "primary key (id, data)", true, "m"},
        {TiposBanco::SqlServer, "datetime", "varbinary(max)", " IDENTITY(1,1) NOT NULL", " NULL", "data",
         "constraint pk_t primary key (id, data)", false, "s"},
        {TiposBanco::Oracle, "date", "", " NOT NULL AUTO_INCREMENT", " NOT NULL AUTO_INCREMENT", "id, data",
         "primary key (id, data)", false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipoBanco);
        const MotorBanco& m = MotorBanco::exige(c.tipoBanco);
        EXPECT_EQ(m.tipoColuna(data), QString::fromUtf8(c.tipoData));
        EXPECT_EQ(m.tipoColuna(soSqlServer), QString::fromUtf8(c.tipoSoSqlServer));
        EXPECT_EQ(m.restricoesColuna(codigo), QString::fromUtf8(c.restricoesCodigo));
        EXPECT_EQ(m.restricoesColuna(nuloNoSqlServer), QString::fromUtf8(c.restricoesNuloNoSqlServer));
        EXPECT_EQ(m.chavePrimaria(chave, chaveSqlServer).join(QStringLiteral(", ")), QString::fromUtf8(c.chave));
        // sqlChavePrimaria writes the list it receives and knows nothing of the SQL Server key, so
        // that engine shows id, data here as well. Its constraint is named after the table, pk_t
        // for t.
        EXPECT_EQ(m.sqlChavePrimaria(QStringLiteral("t"), chave), QString::fromUtf8(c.sqlChave));
        EXPECT_EQ(m.temItensSoMySql(), c.itensSoMySql);
        // The letters m and s stand for the MySQL and the SQL Server body; Oracle gets neither.
        EXPECT_EQ(m.procedimento(QStringLiteral("m"), QStringLiteral("s")), QString::fromUtf8(c.procedimento));
    }
}

TEST(MotorBanco, SoOsErrosDeJaFeitoSaoReconhecidos)
{
    // The text is the same in every error, so only the native code can decide the answer.
    auto erro = [](const char* codigo) {
        return QSqlError(QString(), QStringLiteral("texto"), QSqlError::StatementError,
                         QString::fromLatin1(codigo));
    };
    const MotorBanco* mysql = MotorBanco::para(TiposBanco::MySQL);
    const MotorBanco* sqlServer = MotorBanco::para(TiposBanco::SqlServer);
    for (const char* codigo : {"1050", "1060", "1061", "1304", "1305"})
        EXPECT_TRUE(mysql->jaFeito(erro(codigo))) << codigo;
    // Code 1146 is not taken as already done, but tabelaInexistente recognises it below, which
    // keeps the two situations apart. An error without a code is never passed over.
    for (const char* codigo : {"1146", "1064", "2006", "1054", ""})
        EXPECT_FALSE(mysql->jaFeito(erro(codigo))) << codigo;
    EXPECT_TRUE(mysql->tabelaInexistente(erro("1146")));
    EXPECT_FALSE(mysql->tabelaInexistente(erro("2013")));
    // SQL Server errors may carry a native number or an SQLSTATE, or several codes joined by
    // semicolons, where one known part is enough: 01000;2714 passes because of 2714.
    for (const char* codigo : {"2714", "2705", "3701", "1913", "42S01", "42S11", "42S21", "01000;2714"})
        EXPECT_TRUE(sqlServer->jaFeito(erro(codigo))) << codigo;
    // Code 1050 counts as done on MySQL but not here, so each engine keeps its own list.
    for (const char* codigo : {"208", "42S02", "08001", "1050"})
        EXPECT_FALSE(sqlServer->jaFeito(erro(codigo))) << codigo;
    EXPECT_TRUE(sqlServer->tabelaInexistente(erro("42S02")));
}

TEST(MotorBanco, TextoDeConexaoOdbcNaoDeixaUmValorAcrescentarAtributos)
{
    ParametrosConexao p;
    p.tipoBanco = TiposBanco::SqlServer;
    p.host = QStringLiteral("servidor");
    p.porta = 1433;
    p.banco = QStringLiteral("kyv");
    p.usuario = QStringLiteral("sa");
    // The semicolon would end the value and start a second DATABASE attribute. The value is
    // therefore put in braces and its own closing brace doubled, which gives three in a row at the
    // end: two for the character and one to close.
    p.senha = QStringLiteral("a;DATABASE=master}");
    p.driverOdbc = QStringLiteral("FreeTDS");
    EXPECT_EQ(MotorBanco::para(TiposBanco::SqlServer)->textoConexao(p),
              QStringLiteral("DRIVER={FreeTDS};SERVER=servidor;PORT=1433;DATABASE=kyv;UID=sa;"
                             "PWD={a;DATABASE=master}}};"));
    // Port 0 and an empty database leave their attributes out instead of writing them empty, and a
    // password without special characters is written without braces.
    p.porta = 0;
    p.banco.clear();
    p.senha = QStringLiteral("simples");
    EXPECT_EQ(MotorBanco::para(TiposBanco::SqlServer)->textoConexao(p),
              QStringLiteral("DRIVER={FreeTDS};SERVER=servidor;UID=sa;PWD=simples;"));

    p.tipoBanco = TiposBanco::Oracle;
    p.driverOdbc = QStringLiteral("Oracle 21");
    // The port is still 0, so DBQ is the database text alone and the host, servidor, is not used.
    p.banco = QStringLiteral("localhost");
    EXPECT_EQ(MotorBanco::para(TiposBanco::Oracle)->textoConexao(p),
              QStringLiteral("DRIVER={Oracle 21};DBQ=localhost;UID=sa;PWD=simples;"));
    // With a port, DBQ is put together as host:port/database, here servidor:1521/XE.
    p.porta = 1521;
    p.banco = QStringLiteral("XE");
    EXPECT_EQ(MotorBanco::para(TiposBanco::Oracle)->textoConexao(p),
              QStringLiteral("DRIVER={Oracle 21};DBQ=servidor:1521/XE;UID=sa;PWD=simples;"));
    // MySQL runs on QMYSQL and not on ODBC, so it has no connection text.
    EXPECT_EQ(MotorBanco::para(TiposBanco::MySQL)->textoConexao(p), QString());
}

// Gives the globals and the settings file different values, so each assertion can tell where a
// parameter came from: kyvbase is the global database name, basemssql the one in the file.
class ConexaoParaLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta_.isValid());
        Globais::HostBanco = QStringLiteral("servidor");
        Globais::NomeBanco = QStringLiteral("kyvbase");
        Globais::PortaBanco = 3309;
        gravar(ini_, Chaves::Database, QStringLiteral("basemssql"));
        gravarCredenciais(ini_, {QStringLiteral("operador"), QStringLiteral("segredo")});
        gravar(ini_, Chaves::SenhaAdminConexao, QStringLiteral("raiz"));
    }
    void TearDown() override
    {
        // The login changes these globals, and they outlive the test, so they are put back for the
        // tests that run later in the same process.
        Globais::TipoBanco = TiposBanco::MySQL;
        Globais::SufixoNoLock.clear();
    }

    // The folder has to be declared before ini_, whose path is taken from it; members are also
    // destroyed in reverse order, so the folder goes last.
    QTemporaryDir pasta_;
    IniFile ini_{pasta_.filePath(QStringLiteral("sistema.ini"))};
};

TEST_F(ConexaoParaLogin, CadaMotorTomaSeusValoresEORootDoMySqlMantemAConexao)
{
    ConexaoBD conexao(QStringLiteral("teste_login"));
    // The starting point is the embedded server: its address, port and root user are fixed, and
    // only the password, raiz, comes from the settings file.
    conexao.configura(ParametrosEmbutidos(ini_));
    EXPECT_EQ(conexao.banco().driverName(), QStringLiteral("QMYSQL"));
    EXPECT_EQ(conexao.banco().hostName(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(conexao.banco().port(), 3310);
    EXPECT_EQ(conexao.banco().databaseName(), QStringLiteral("kyv"));
    EXPECT_EQ(conexao.banco().userName(), QStringLiteral("root"));
    EXPECT_EQ(conexao.banco().password(), QStringLiteral("raiz"));

    Globais::TipoBanco = TiposBanco::MySQL;
    // No engine produces this suffix, so finding it unchanged proves that ROOT on MySQL leaves the
    // suffix alone as well as the connection.
    Globais::SufixoNoLock = QStringLiteral("x");
    conexao.ConfiguraParaLogin(QStringLiteral("ROOT"), ini_);
    EXPECT_EQ(conexao.banco().databaseName(), QStringLiteral("kyv"));
    EXPECT_EQ(Globais::SufixoNoLock, QStringLiteral("x"));

    // Any other user moves the connection: host, port and database come from the globals, user and
    // password from the settings file, and the marker gives way to MySQL's empty suffix.
    conexao.ConfiguraParaLogin(QStringLiteral("ADMINISTRADOR"), ini_);
    EXPECT_EQ(Globais::SufixoNoLock, QString());
    EXPECT_EQ(conexao.banco().hostName(), QStringLiteral("servidor"));
    EXPECT_EQ(conexao.banco().port(), 3309);
    EXPECT_EQ(conexao.banco().databaseName(), QStringLiteral("kyvbase"));
    EXPECT_EQ(conexao.banco().userName(), QStringLiteral("operador"));
    EXPECT_EQ(conexao.banco().password(), QStringLiteral("segredo"));

    Globais::TipoBanco = TiposBanco::SqlServer;
    // The exemption for root holds on MySQL only, so here the connection changes. The database is
    // the one in the settings file, not the global name.
    conexao.ConfiguraParaLogin(QStringLiteral("root"), ini_);
    EXPECT_EQ(Globais::SufixoNoLock, QStringLiteral(" with (nolock) "));
    EXPECT_EQ(conexao.banco().driverName(), QStringLiteral("QODBC"));
    EXPECT_EQ(conexao.parametros().banco, QStringLiteral("basemssql"));
    EXPECT_EQ(conexao.parametros().driverOdbc, QStringLiteral("FreeTDS"));

    Globais::TipoBanco = TiposBanco::Oracle;
    conexao.ConfiguraParaLogin(QStringLiteral("ADMINISTRADOR"), ini_);
    // Coming from SQL Server, the hint has to be cleared again, or it would end up in Oracle
    // queries.
    EXPECT_EQ(Globais::SufixoNoLock, QString());
    EXPECT_EQ(conexao.parametros().tipoBanco, TiposBanco::Oracle);
    EXPECT_EQ(conexao.parametros().driverOdbc, QStringLiteral("Oracle"));

    // No engine has type 7, so ParametrosLogin yields no value and ConfiguraParaLogin keeps the
    // previous Oracle parameters instead of failing.
    Globais::TipoBanco = 7;
    conexao.ConfiguraParaLogin(QStringLiteral("ADMINISTRADOR"), ini_);
    EXPECT_EQ(conexao.parametros().tipoBanco, TiposBanco::Oracle);
    EXPECT_FALSE(ParametrosLogin(7, ini_).has_value());
}
