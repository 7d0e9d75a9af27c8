/*
 * Runs the quillom program as a process of its own against a fake Prisma clock and a test
 * database, and judges it by what it leaves behind: its exit code, the rows of tbafd and
 * tblogcoleta, and the files in its folder. A collection test fills the clock's memory, registers
 * the clock in tbcoletor under the fake's port, inserts a tbagendamento row and passes that row's
 * id as the only argument. The tests that break a run do it with a kill, a server restart or late
 * replies, then run quillom again with a new schedule and expect the records to be complete, each
 * stored once.
 */
#include "tests/agents/QuillomProgramaTeste.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/ServidorReiniciavel.h"

#include <QDir>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class QuillomProgramaTest : public QuillomProgramaTeste
{
};

} // namespace

// Anything but a single numeric schedule id must be turned down with a non-zero exit code, before
// quillom creates a file in its folder.
TEST_F(QuillomProgramaTest, ArgumentoInvalidoTerminaSemEscreverNada)
{
    // The three cases are no argument, one that is not a number, and one too many, where each of
    // the two would be valid alone.
    for (const QStringList& argumentos : {QStringList{}, QStringList{"abc"}, QStringList{"1", "2"}}) {
        EXPECT_NE(executa(argumentos), 0);
        // QDir sorts by name, so the whole listing can be compared: a log or an AFD folder left by
        // the run would show up as an extra entry.
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList({"quillom", "sistema.ini"}));
    }
}

// The plain successful run: three punches end as three rows, one 'S' in the collection log and one
// AFD file.
TEST_F(QuillomProgramaTest, ColetaOAgendamentoDoArgumento)
{
    banco().executar(QStringLiteral("delete from tblogcoleta"));
    RelogioPrismaFake relogio;
    relogio.memoria.adicionaMarcacoes(3);
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330040000"));
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip) values "
                                      "('Portaria', 'PRISMA', '127.0.0.1', '%1')")
                           .arg(relogio.porta())));
    // Read before q is used again, since the next insert replaces the last id. The schedule refers
    // to the collector by this id, and the checks below filter by it.
    const int idColetor = q.lastInsertId().toInt();
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, inicio, status) "
                                      "values (%1, now(), curdate(), 'EXECUTADO')")
                           .arg(idColetor)));
    // quillom is given the id of the schedule, not of the collector; it has to find the clock
    // through the row.
    const int id = q.lastInsertId().toInt();

    EXPECT_EQ(executa({QString::number(id)}), 0);
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(idColetor)),
              QStringList({"3"}));
    EXPECT_EQ(banco().linhas(QStringLiteral("select sucesso from tblogcoleta where idcoletor = %1").arg(idColetor)),
              QStringList({"S"}));
    // Never received before, the REP number was read from the clock for the file and kept.
    EXPECT_EQ(banco().linhas(QStringLiteral("select nr_rep from tbconfigprisma where idcoletor = %1").arg(idColetor)),
              QStringList({"00004004330040000"}));
    // Exactly one file is expected, its name ending in the collector's description in lower case:
    // 'Portaria' gives _portaria.txt.
    const QStringList arquivos = QDir(pasta.filePath(QStringLiteral("AFD"))).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(arquivos.first().endsWith(QStringLiteral("_portaria.txt")));
}

// Killed (SIGKILL) in the middle of a collection, after its first thousand lines were
// stored: the next run completes, every record stored once as the clock has it, each
// in one AFD file of the collector, and the killed run never reported a success.
TEST_F(QuillomProgramaTest, MortoNoMeioDaColetaAProximaExecucaoCompletaSemPerderNemDobrar)
{
    banco().executar(QStringLiteral("delete from tblogcoleta"));
    constexpr int Quantidade = 3000;
    RelogioPrismaFake relogio;
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330040000"));
    relogio.memoria.adicionaMarcacoes(Quantidade);
    relogio.atrasoMs = 40; // 60 batches of 50: a run of some seconds
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip) values "
                                      "('Portaria', 'PRISMA', '127.0.0.1', '%1')")
                           .arg(relogio.porta())));
    const int idColetor = q.lastInsertId().toInt();
    // Each run gets a schedule row of its own. The lambda reuses q, so idColetor had to be taken
    // from it beforehand.
    const auto agenda = [&] {
        EXPECT_TRUE(q.exec(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, inicio, status) "
                                          "values (%1, now(), curdate(), 'EXECUTADO')")
                               .arg(idColetor)));
        return q.lastInsertId().toInt();
    };
    const auto armazenados = [&] {
        return banco()
            .linhas(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(idColetor))
            .value(0)
            .toInt();
    };

    QProcess processo;
    // Started without waiting for its end, unlike executa, so that the test can watch the table
    // and kill the process while it works.
    inicia(processo, {QString::number(agenda())});
    // qWaitFor keeps processing events between polls, so objects living in this thread, such as
    // the fake clock, can go on working while the rows are counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return armazenados() >= 1000; }, 60000));
    processo.kill();
    ASSERT_TRUE(processo.waitForFinished(10000));
    // Counted once the process has ended. A count of 3000 would mean that the collection finished
    // before the kill, and the second run would then prove nothing about recovery.
    const int antes = armazenados();
    EXPECT_LT(antes, Quantidade) << "killed in the middle";
    // A process ended by SIGKILL gets no chance to write anything more, so the 'N' row must
    // already have been there while the collection was under way.
    EXPECT_EQ(banco().linhas(QStringLiteral("select sucesso from tblogcoleta where idcoletor = %1").arg(idColetor)),
              QStringList({"N"}));

    relogio.atrasoMs = 0;
    relogio.memoria.adicionaMarcacoes(5); // punched meanwhile
    EXPECT_EQ(executa({QString::number(agenda())}), 0);
    // The four values together rule out gaps and duplicates: "3005/3005/1/3005" means 3005 rows
    // with 3005 distinct NSRs between 1 and 3005. The single arg fills every %1.
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat_ws('/', count(*), count(distinct nsr), min(nsr), "
                                            "max(nsr)) from tbafd where idcoletor = %1")
                                 .arg(idColetor)),
              QStringList({QStringLiteral("%1/%1/1/%1").arg(Quantidade + 5)}));
    QSqlQuery linhas(conexao());
    ASSERT_TRUE(linhas.exec(
        QStringLiteral("select nsr, conteudo from tbafd where idcoletor = %1 order by nsr").arg(idColetor)));
    // Compares the content of each row with the clock's record of the same NSR; the ASSERT stops
    // at the first difference instead of reporting thousands.
    while (linhas.next())
        ASSERT_EQ(linhas.value(1).toString().toLatin1(), relogio.memoria.registros.value(linhas.value(0).toInt()));
    EXPECT_EQ(banco().linhas(QStringLiteral("select sucesso from tblogcoleta where idcoletor = %1 order by "
                                            "idlogcoleta")
                                 .arg(idColetor)),
              QStringList({"N", "S"}));

    // Every stored line is in exactly one file of the collector.
    EXPECT_TRUE(CadaUmaVez(VezesNosArquivos(), Quantidade + 5));
}

// The database server restarted (a server of the test's own) in the middle of a
// collection: that run reports no success, and the next completes with every record
// once, each in one AFD file.
TEST_F(QuillomProgramaTest, ServidorReiniciadoNoMeioDaColetaAProximaExecucaoCompleta)
{
    ServidorReiniciavel servidor;
    ASSERT_TRUE(servidor.ativo());
    const ParametrosConexao p = servidor.parametros(QStringLiteral("kyv_reinicio"));
    const QString nome = QStringLiteral("reinicio");
    // Declared before db and the queries, so it runs after they are destroyed: Qt wants no open
    // handle on a connection when it is removed.
    const auto remove = qScopeGuard([&] { QSqlDatabase::removeDatabase(nome); });
    QSqlDatabase db = servidor.criaBanco(nome, p.banco);
    ASSERT_TRUE(db.isOpen());
    {
        // Points the sistema.ini of quillom's folder at this server, so the inherited inicia and
        // executa work against it. From here on the checks must go through db, not through the
        // fixture's banco(). The block ends the IniFile's life before quillom starts.
        IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
        gravar(ini, Chaves::HostName, p.host);
        gravar(ini, Chaves::Porta, p.porta);
        gravar(ini, Chaves::Database, p.banco);
        gravarCredenciais(ini, {p.usuario, p.senha});
    }

    constexpr int Quantidade = 3000;
    RelogioPrismaFake relogio;
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330040000"));
    relogio.memoria.adicionaMarcacoes(Quantidade);
    relogio.atrasoMs = 40;
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip) values "
                                      "('Portaria', 'PRISMA', '127.0.0.1', '%1')")
                           .arg(relogio.porta())));
    const int idColetor = q.lastInsertId().toInt();
    const auto agenda = [&] {
        QSqlQuery a(db);
        EXPECT_TRUE(a.exec(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, inicio, status) "
                                          "values (%1, now(), curdate(), 'EXECUTADO')")
                               .arg(idColetor)));
        return a.lastInsertId().toInt();
    };
    const auto valor = [&](const QString& sql) { return ServidorReiniciavel::valor(db, sql); };

    QProcess processo;
    inicia(processo, {QString::number(agenda())});
    // The database belongs to this test and holds one collector, so the counts need no filter by
    // idcoletor.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return valor(QStringLiteral("select count(*) from tbafd")).toInt() >= 1000; }, 60000));
    ASSERT_TRUE(servidor.reinicia());
    // Nobody kills the process here: after losing its connection it must end by itself within 60
    // s, with a failure code. Polling with qWaitFor, rather than blocking in waitForFinished,
    // keeps this thread's events running meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return processo.state() == QProcess::NotRunning; }, 60000));
    EXPECT_NE(processo.exitCode(), 0);
    // Fewer than 3000 rows shows that the restart really fell in the middle of the collection.
    EXPECT_LT(valor(QStringLiteral("select count(*) from tbafd")).toInt(), Quantidade);
    EXPECT_EQ(valor(QStringLiteral("select group_concat(sucesso) from tblogcoleta")), QStringLiteral("N"));

    relogio.atrasoMs = 0;
    EXPECT_EQ(executa({QString::number(agenda())}), 0);
    // No punches were added between the runs, so the expected text is "3000/3000/1/3000".
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', count(*), count(distinct nsr), min(nsr), max(nsr)) "
                                   "from tbafd")),
              QStringLiteral("%1/%1/1/%1").arg(Quantidade));
    EXPECT_EQ(valor(QStringLiteral("select group_concat(sucesso order by idlogcoleta) from tblogcoleta")),
              QStringLiteral("N,S"));
    EXPECT_TRUE(CadaUmaVez(VezesNosArquivos(), Quantidade));
}

// A clock whose every reply comes after quillom's 10 s (11 s, so that a busy machine
// does not bring it in time): quillom sends no request twice, so the run ends 'N' with
// the time-out, nothing stored and nothing refused; the next run asks again from the
// first record and, the clock answering in time, stores every record once.
TEST_F(QuillomProgramaTest, RelogioQueRespondeTardeFalhaSemRecusarNada)
{
    RelogioPrismaFake relogio;
    relogio.memoria.adicionaMarcacoes(60);
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330040000"));
    relogio.atrasoMs = 11000;
    QSqlQuery q(conexao());
    ASSERT_TRUE(
        q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip) values "
                              "('Portaria', 'PRISMA', '127.0.0.1', '%1')")
                   .arg(relogio.porta())));
    const int idColetor = q.lastInsertId().toInt();
    const auto executaAgendamento = [&] {
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, inicio, status) "
                                  "values (%1, now(), curdate(), 'EXECUTADO')")
                       .arg(idColetor)));
        return executa({q.lastInsertId().toString()});
    };
    // Fills the collector's id into the %1 of the texts below and queries afresh on each call, so
    // the same three questions can be asked after both runs.
    const auto valor = [&](const QString& sql) { return banco().linhas(sql.arg(idColetor)).value(0); };
    const QString sucessos = QStringLiteral(
        "select group_concat(sucesso order by idlogcoleta) from tblogcoleta where idcoletor = %1");
    const QString armazenados = QStringLiteral("select concat_ws('/', count(*), count(distinct nsr), "
                                               "min(nsr), max(nsr)) from tbafd where idcoletor = %1");
    const QString recusados = QStringLiteral("select count(*) from tbafdrecusado where idcoletor = %1");

    executaAgendamento();
    EXPECT_EQ(valor(sucessos), QStringLiteral("N"));
    // Only two values appear because min and max of no rows are null and concat_ws leaves nulls
    // out.
    EXPECT_EQ(valor(armazenados), QStringLiteral("0/0"));
    EXPECT_EQ(valor(recusados), QStringLiteral("0"));
    // The whole list of commands is compared, so a repeated RQ, or any other command sent after
    // the time-out, would fail here.
    EXPECT_EQ(relogio.comandos(), QList<QByteArray>{"RQ"}) << "asked once";

    // The same fake stays on the same port, so the tbcoletor row still leads to it; only the delay
    // changes between the failing and the good run.
    relogio.atrasoMs = 0;
    EXPECT_EQ(executaAgendamento(), 0);
    EXPECT_EQ(valor(sucessos), QStringLiteral("N,S"));
    EXPECT_EQ(valor(armazenados), QStringLiteral("60/60/1/60"));
    // Checked again after the good run, together with the .err file: the earlier time-out must not
    // lead to any of the 60 records being refused later.
    EXPECT_EQ(valor(recusados), QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("prisma%1.err").arg(idColetor))));
}
