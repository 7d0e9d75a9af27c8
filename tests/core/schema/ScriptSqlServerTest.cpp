/*
 * Checks the SQL text generated for SQL Server, with MySQL and Oracle for contrast, without
 * opening a connection. Esquema::ScriptCriacao gives the creation script as a list of statements,
 * InstrucoesDoPasso the statements of one upgrade step, and Procedimentos::TextoCriacao the text
 * of one procedure. The expectations are literal, so a changed space or column order in those
 * generators fails here even where the SQL would mean the same.
 */
#include "core/Globais.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/Esquema.h"
#include "core/schema/Gatilhos.h"
#include "core/schema/Procedimentos.h"
#include "core/util/Erros.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The " (" after the name makes the match exact, so that a table is not confused with one whose
// name merely begins the same way. A missing table gives a null string, which equals QString(),
// and the checks for absent tables rely on that.
QString criacaoDe(const QStringList& script, const QString& tabela)
{
    for (const QString& sql : script) {
        if (sql.startsWith(QStringLiteral("create table %1 (").arg(tabela)))
            return sql;
    }
    return {};
}

} // namespace

TEST(ScriptSqlServer, TabelasDoScriptSemTmprel01NemLinhas)
{
    const QStringList script = Esquema::ScriptCriacao(TiposBanco::SqlServer);
    // Without the multiline option "^" matches just the start of a statement, so a statement of
    // several lines counts once at most.
    EXPECT_EQ(script.filter(QRegularExpression(QStringLiteral("^create table "))).size(), 51);
    EXPECT_EQ(criacaoDe(script, QStringLiteral("tmprel01")), QString());
    // Step 6 is what creates tbconfighexa, as the test of the upgrade steps shows.
    EXPECT_EQ(criacaoDe(script, QStringLiteral("tbconfighexa")), QString());
    EXPECT_EQ(criacaoDe(script, QStringLiteral("tbversao")), QString());
    EXPECT_TRUE(script.filter(QRegularExpression(QStringLiteral("^insert"))).isEmpty());
    // A foreign key can be added only when both of its tables exist, so it fits at the end of the
    // script.
    EXPECT_EQ(script.last(),
              QStringLiteral("alter table tbdigitais add constraint fk_tbdigitais_tbcolaborador foreign "
                             "key (idcolaborador) references tbcolaborador (idcolaborador)"));
    // MySQL has one table more, and two inserts into tbmsgpadrao or tbagendamonitora where SQL
    // Server has no insert at all.
    const QStringList mysql = Esquema::ScriptCriacao(TiposBanco::MySQL);
    EXPECT_EQ(mysql.filter(QRegularExpression(QStringLiteral("^create table "))).size(), 52);
    EXPECT_EQ(
        mysql.filter(QRegularExpression(QStringLiteral("^insert into tb(msgpadrao|agendamonitora) "))).size(),
        2);
}

TEST(ScriptSqlServer, MapeamentoDeTiposChavesEIdentidade)
{
    const QStringList script = Esquema::ScriptCriacao(TiposBanco::SqlServer);
    struct Caso
    {
        const char* tabela;
        // A piece of the create statement. Pieces that span several columns fix their order as
        // well as their types.
        const char* trecho;
    };
    // A piece that opens with "(" fixes the first column, and one that closes with "NULL)" shows
    // that no constraint follows, as in tbsirene. The keys of tbfuncao, tbsecao and tbsetor are
    // plain int, without the IDENTITY of tbempresa.
    const Caso casos[] = {
        {"tbempresa",
         "(idempresa int IDENTITY(1,1) NOT NULL, razaosocial varchar(150) NULL, tipopessoafj char(1) NULL, "},
        {"tbempresa", ", constraint pk_tbempresa primary key (idempresa))"},
        {"tbcolaborador", "bloqueioini datetime NULL, bloqueiofim datetime NULL, "},
        {"tbcolaborador", "status varchar(9) NULL, "},
        {"tbcolaborador", "demitido varchar(1) NULL, codigo varchar(20) NULL, "},
        {"tbcolaborador",
         "substituirdigital varchar(1) NULL, idsetor int NULL, idsecao int NULL, constraint "},
        {"tbcolabstatus",
         "(idcolaborador int NULL, data datetime NOT NULL, status varchar(15) NULL, constraint "
         "pk_tbcolabstatus primary key (data))"},
        {"tbdigitais", "digital image NULL, "},
        {"tbbackupafd",
         "(idbackupafd int NOT NULL, datahora datetime NOT NULL, idpermisso int NOT NULL, arquivo text "
         "NOT NULL, "},
        {"tbfuncao", "(idfuncao int NOT NULL, "},
        {"tbsecao", "(idsecao int NOT NULL, "},
        {"tbsetor", "(idsetor int NOT NULL, "},
        {"tbescala", "descricao varchar(150) NULL, "},
        {"tbescala", "inicio varchar(5) NULL, fim varchar(5) NULL, "},
        {"tbferiados", "(dia datetime NOT NULL, descricao char(20) NULL, "},
        {"tbafd", "datahoracoleta datetime NULL, exportado varchar(1) NULL, constraint "},
        {"tbregistro", "matricula varchar(20) NULL, "},
        {"tbregistro", "pis varchar(12) NULL, exportado char(1) NULL, constraint "},
        {"tbagendamento", "inicio datetime NULL, status varchar(9) NULL, "},
        {"tbmsgpadrao", "saidaduracao char(2) NULL, saidalinha1 varchar(16) NULL, "},
        {"tbmsgpadrao", "entradaduracao varchar(2) NULL, "},
        {"tbpermisso", "senha varchar(128) NULL, "},
        {"tbpermisso", "filtrarelogios varchar(1) NULL, "},
        {"tbcoletor", "portaip char(5) NULL, com char(3) NULL, "},
        {"tbescalaloja", "status varchar(30) NOT NULL, "},
        {"tbsirene", "fer char(1) NULL)"},
        {"tbagendamonitorarep", "idcoletor int NOT NULL)"},
    };
    for (const Caso& c : casos) {
        // A table missing from the script gives an empty statement, which contains no piece, so a
        // mistyped name fails instead of passing unseen.
        const QString sql = criacaoDe(script, QString::fromLatin1(c.tabela));
        EXPECT_TRUE(sql.contains(QString::fromLatin1(c.trecho))) << c.tabela << ": " << sql.toStdString();
    }
    for (const QString& sql : script) {
        // The blanks around "date" let datetime through. The last three names are columns the
        // creation script must not have; acaobiometria, for one, is added by step 2.
        EXPECT_FALSE(
            sql.contains(QRegularExpression(QStringLiteral("enum|longblob|AUTO_INCREMENT| date |proximidades|"
                                                           "acaobiometria|numenvio"))))
            << sql.toStdString();
    }
}

TEST(ScriptSqlServer, PassosDeAtualizacaoNaFormaDoMotor)
{
    EXPECT_EQ(InstrucoesDoPasso(2, TiposBanco::SqlServer),
              QStringList{QStringLiteral("alter table tbcolabrep add acaobiometria varchar(20) NULL")});
    // The same change takes "alter column" with an explicit NULL on SQL Server, and "modify" on
    // MySQL.
    EXPECT_EQ(InstrucoesDoPasso(11, TiposBanco::SqlServer),
              QStringList{QStringLiteral("alter table tbconfighexa alter column modelo varchar(20) NULL")});
    EXPECT_EQ(InstrucoesDoPasso(11, TiposBanco::MySQL),
              QStringList{QStringLiteral("alter table tbconfighexa modify modelo varchar(20)")});
    EXPECT_EQ(InstrucoesDoPasso(15, TiposBanco::SqlServer),
              QStringList{QStringLiteral("alter table tbpermisso alter column senha varchar(128) NULL")});
    EXPECT_EQ(InstrucoesDoPasso(16, TiposBanco::SqlServer),
              QStringList{QStringLiteral("alter table tbcoletor alter column com char(3) NULL")});
    EXPECT_EQ(InstrucoesDoPasso(16, TiposBanco::MySQL),
              QStringList{QStringLiteral("alter table tbcoletor modify com char(3)")});
    // SQL Server just drops this procedure, which agrees with TextoCriacao having no text for it
    // on that engine; MySQL's step has two statements.
    EXPECT_EQ(InstrucoesDoPasso(7, TiposBanco::SqlServer),
              QStringList{QStringLiteral("drop procedure spSincronizaKyv")});
    EXPECT_EQ(InstrucoesDoPasso(7, TiposBanco::MySQL).size(), 2);

    const QStringList passo6 = InstrucoesDoPasso(6, TiposBanco::SqlServer);
    // A fatal check, because the lines below index the list.
    ASSERT_EQ(passo6.size(), 3);
    EXPECT_TRUE(passo6[2].startsWith(QStringLiteral("create table tbconfighexa (idcoletor int NOT NULL, ")));
    // Step 6 must go on making modelo one character wide: step 11 is the one that widens it to 20.
    EXPECT_TRUE(passo6[2].contains(QStringLiteral(" modelo varchar(1) NULL, ")));
    EXPECT_FALSE(passo6[2].contains(QStringLiteral("versao_produto")));
    EXPECT_TRUE(
        passo6[2].endsWith(QStringLiteral("hostname varchar(15) NULL, constraint pk_tbconfighexa primary key "
                                          "(idcoletor))")));
    const QStringList passo3 = InstrucoesDoPasso(3, TiposBanco::SqlServer);
    ASSERT_EQ(passo3.size(), 2);
    EXPECT_EQ(passo3[0], QStringLiteral("drop procedure spRecebeColab"));
    // The step uses the same text as TextoCriacao, so a change to that text also changes what step
    // 3 creates.
    EXPECT_EQ(passo3[1], Procedimentos::TextoCriacao(Procedimentos::RecebeColab, TiposBanco::SqlServer));
    // A step with nothing to do, and a number past the last version, give an empty list instead of
    // an error.
    EXPECT_TRUE(InstrucoesDoPasso(1, TiposBanco::MySQL).isEmpty());
    EXPECT_TRUE(InstrucoesDoPasso(UltimaVersaoBanco + 1, TiposBanco::MySQL).isEmpty());
}

TEST(ScriptSqlServer, IndicesDosPassos21E22IguaisEmTodosOsMotores)
{
    // List equality also compares the order of the statements, so the generator must keep this
    // one.
    const QStringList esperados{
        QStringLiteral("create index ix_tbcolabrep_coletor on tbcolabrep (codigocoletor, acaobiometria)"),
        QStringLiteral("create index ix_tbcolaborador_pis on tbcolaborador (pis)"),
        QStringLiteral("create index ix_tbcolaborador_empresa on tbcolaborador (idempresa)"),
        QStringLiteral("create index ix_tbcolaborador_depto on tbcolaborador (iddepto)"),
        QStringLiteral("create index ix_tbcolabcoletor_coletor on tbcolabcoletor (idcoletor)"),
        QStringLiteral("create index ix_tbcolabcoletorbloq_coletor on tbcolabcoletorbloq (idcoletor)"),
        QStringLiteral("create index ix_tbempresarep_coletor on tbempresarep (idcoletor)"),
        QStringLiteral("create index ix_tbdeptocoletor_coletor on tbdeptocoletor (idcoletor)"),
        QStringLiteral(
            "create index ix_tbregistro_colaborador on tbregistro (idcolaborador, idcoletor, datahora)"),
    };
    // The same two columns as ix_tbcolabrep_coletor, the other way round: an index helps a search
    // on its leading column, so acaobiometria alone needs one that starts with it.
    const QStringList doPasso22{
        QStringLiteral("create index ix_tbcolabrep_acao on tbcolabrep (acaobiometria, codigocoletor)")};
    for (const int tipo : {TiposBanco::MySQL, TiposBanco::SqlServer, TiposBanco::Oracle}) {
        EXPECT_EQ(InstrucoesDoPasso(21, tipo), esperados) << tipo;
        EXPECT_EQ(InstrucoesDoPasso(22, tipo), doPasso22) << tipo;
    }
    // Names Oracle before 12.2 also takes.
    for (const Esquema::Indice& i : Esquema::Indices())
        EXPECT_LE(i.nome.size(), 30) << i.nome.toStdString();
}

// The count of changes comes with its triggers, or not at all: a count nothing moves would
// keep the clock service from ever building a list again.
TEST(ScriptSqlServer, VersaoDasListasSoComSeusGatilhos)
{
    const QStringList mysql = InstrucoesDoPasso(23, TiposBanco::MySQL);
    // One table, then an insert, an update and a delete trigger for each table of the list.
    ASSERT_EQ(mysql.size(), 1 + 3 * Gatilhos::TabelasDaListaDeColaboradores().size());
    EXPECT_TRUE(mysql[0].startsWith(QStringLiteral("create table tbversaolistas (")));
    // The connection number picks one of 16 rows, so that writers on different connections seldom
    // wait for the same row lock. Connection 35 uses fatia 3 (35 % 16): its first change inserts
    // versao 1 and later ones add 1.
    EXPECT_EQ(mysql[1],
              QStringLiteral("create trigger tg_tbcolaborador_i after insert on tbcolaborador for each "
                             "row insert into tbversaolistas (fatia, versao) values (connection_id() % "
                             "16, 1) on duplicate key update versao = versao + 1"));
    const QStringList sqlServer = InstrucoesDoPasso(23, TiposBanco::SqlServer);
    // A SQL Server trigger can answer to all three events, so one per table is enough.
    ASSERT_EQ(sqlServer.size(), 1 + Gatilhos::TabelasDaListaDeColaboradores().size());
    EXPECT_TRUE(sqlServer[0].startsWith(QStringLiteral("create table tbversaolistas (fatia int NOT NULL, ")));
    // mid(1) skips the create table. "set nocount on" keeps the trigger's own row counts from
    // reaching the client among the results of its statement.
    for (const QString& gatilho : sqlServer.mid(1)) {
        EXPECT_TRUE(
            gatilho.contains(QStringLiteral(" after insert, update, delete as\nbegin\n  set nocount on;")))
            << gatilho.toStdString();
        // holdlock keeps the key range locked for the merge; without it two sessions could both
        // find the row missing and both try to insert it.
        EXPECT_TRUE(gatilho.contains(QStringLiteral("merge tbversaolistas with (holdlock)")));
        EXPECT_TRUE(gatilho.contains(QStringLiteral("@@spid % 16")));
    }
    // Oracle gets neither the table nor the triggers.
    EXPECT_TRUE(InstrucoesDoPasso(23, TiposBanco::Oracle).isEmpty());
}

TEST(ScriptSqlServer, ProcedimentosNaFormaDoMotor)
{
    using Procedimentos::Backup, Procedimentos::RecebeColab, Procedimentos::RecebeColabREP,
        Procedimentos::SincronizaKyv, Procedimentos::TextoCriacao;
    const QString colab = TextoCriacao(RecebeColab, TiposBanco::SqlServer);
    EXPECT_TRUE(
        colab.startsWith(QStringLiteral("create procedure spRecebeColab @pis varchar(12), @idempresa int,")));
    // These are looked for one at a time, so the test does not fix their order after the first two
    // parameters.
    for (const char* parametro : {"@ibutton varchar(20)", "@matricula varchar(20)", "@nome varchar(50)",
                                  "@codigocoletor varchar(17)", "@proximidade varchar(20)"})
        EXPECT_TRUE(colab.contains(QString::fromLatin1(parametro))) << parametro;
    const QString rep = TextoCriacao(RecebeColabREP, TiposBanco::SqlServer);
    EXPECT_TRUE(rep.startsWith(QStringLiteral("create procedure spRecebeColabREP @rep varchar(17),")));
    // A pis of 12 digits and its ";" take 13 characters, so 15 of them fit in one call (195 of
    // 200).
    EXPECT_TRUE(rep.contains(QStringLiteral("@matrizpis varchar(200)")));

    const QString backup = TextoCriacao(Backup, TiposBanco::SqlServer);
    EXPECT_TRUE(backup.contains(
        QStringLiteral("backup database @banco to disk = @arquivo with init, nounload, noskip, "
                       "noformat, stats = 10")));
    // C++ turns each doubled backslash into one, so the SQL holds a path with single ones.
    EXPECT_TRUE(backup.contains(QStringLiteral("'c:\\BKP\\kyv-'")));
    EXPECT_TRUE(backup.contains(QStringLiteral("'.BAK'")));
    EXPECT_FALSE(backup.contains(QStringLiteral("cmdshell"), Qt::CaseInsensitive));

    // An empty text is how TextoCriacao says that an engine does not have the procedure.
    EXPECT_EQ(TextoCriacao(SincronizaKyv, TiposBanco::SqlServer), QString());
    EXPECT_EQ(TextoCriacao(Backup, TiposBanco::MySQL), QString());
    EXPECT_EQ(TextoCriacao(RecebeColab, TiposBanco::Oracle), QString());
    EXPECT_TRUE(TextoCriacao(SincronizaKyv, TiposBanco::MySQL)
                    .contains(QStringLiteral("from `tarvelonport`.controleempresa")));
    // The table name is put together while the procedure runs: a vcodigo of 7 is padded to 007 and
    // read from emp007.
    EXPECT_TRUE(TextoCriacao(SincronizaKyv, TiposBanco::MySQL)
                    .contains(QStringLiteral("'from `emp', lpad(vcodigo, 3, '0')")));
    // "delimiter" is a command of the mysql client, not of the server, which would reject it as a
    // syntax error.
    for (const QString& nome : {RecebeColab, RecebeColabREP, SincronizaKyv})
        EXPECT_FALSE(
            TextoCriacao(nome, TiposBanco::MySQL).contains(QStringLiteral("delimiter"), Qt::CaseInsensitive));
}

TEST(ScriptSqlServer, LarguraDosTextosPorMotor)
{
    struct Caso
    {
        const char* tabela;
        const char* coluna;
        int mysql;
        int sqlServer;
    };
    // The width depends on the engine: tbescala.descricao holds 50 characters on MySQL and 150 on
    // SQL Server, the figure also seen in the creation script. iddepto, with no text width, gives
    // 0.
    const Caso casos[] = {{"tbescala", "descricao", 50, 150},
                          {"tbdepto", "nomedepto", 50, 50},
                          {"tbccusto", "nomeccusto", 100, 100},
                          {"tbdepto", "iddepto", 0, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tabela) + "." + c.coluna);
        EXPECT_EQ(Esquema::LarguraTexto(QLatin1String(c.tabela), QLatin1String(c.coluna), TiposBanco::MySQL),
                  c.mysql);
        EXPECT_EQ(
            Esquema::LarguraTexto(QLatin1String(c.tabela), QLatin1String(c.coluna), TiposBanco::SqlServer),
            c.sqlServer);
    }
    // An unknown column throws, so that a mistyped name is not mistaken for the 0 of a column
    // without a text width.
    EXPECT_THROW(
        Esquema::LarguraTexto(QStringLiteral("tbdepto"), QStringLiteral("inexistente"), TiposBanco::MySQL),
        ErroSistema);
}
