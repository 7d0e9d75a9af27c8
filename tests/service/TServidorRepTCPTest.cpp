/*
 * Runs the whole server on loopback, with its worker threads, the test database and fake clocks
 * that connect to it as clients. Each test starts the server on a port the system picks, waits for
 * its listening signal, connects clocks and then polls the database, the clocks or the log file
 * until the workers have done their part. Polling also runs the event loop of the test's thread,
 * which the fake clocks need to answer. The cases cover how connections share the workers, a full
 * cycle of inclusion and collection, and the delayed writing of rows together with its flush at
 * shutdown.
 */
#include "service/TServidorRepTCP.h"

#include "tests/fakes/superfacil/RelogioClienteFake.h"
#include "tests/service/ConfiguracaoServicoTeste.h"
#include "tests/support/EsquemaTeste.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

class TServidorRepTCPTest : public TesteComEsquema
{
protected:
    // Counts every connection open on this test's schema, the test's own among them, so only the
    // difference between two readings tells what the server opened.
    qint64 conexoesDoBanco() const
    {
        return banco()
            .linhas(QStringLiteral("select count(*) from information_schema.processlist where db = '%1'")
                        .arg(banco().nome()))
            .value(0)
            .toLongLong();
    }
};

TEST_F(TServidorRepTCPTest, RajadaSeDistribuiPorTodosOsTrabalhadores)
{
    QTemporaryDir pasta;
    const ConfiguracaoServico configuracao = ConfiguracaoServicoTeste(banco(), pasta.path());
    const qint64 antes = conexoesDoBanco();

    TServidorRepTCP servidor(configuracao, TemposServico{}, 4);
    // The spy exists before the start, and wait() counts only a signal emitted while it waits: the
    // server announces that it listens from the event loop, after inicia has returned.
    QSignalSpy escutando(&servidor, &TServidorRepTCP::escutando);
    // Port 0 lets the system choose a free one; serverPort() gives it once the server listens.
    servidor.inicia(0, QHostAddress::LocalHost);
    ASSERT_TRUE(escutando.wait(5000));
    std::vector<std::unique_ptr<RelogioClienteFake>> relogios;
    for (int i = 0; i < 20; ++i) {
        relogios.push_back(std::make_unique<RelogioClienteFake>());
        relogios.back()->nrRep = "99999999999999999";
        // A silent clock takes the request but never answers, so its connection stays open at
        // identification. An answer with this unregistered number would get it disconnected, and
        // the count of 20 below would not hold.
        relogios.back()->calado = true;
        relogios.back()->conecta(servidor.serverPort());
    }
    // A request received by each clock shows that its connection was handed over and started;
    // counting sooner could miss some of them.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& r : relogios)
                if (r->pedidos.isEmpty())
                    return false;
            return true;
        },
        10000));
    EXPECT_EQ(servidor.conexoes(), 20);
    // The database connections grow with the 4 workers and not with the 20 clocks, as the clocks
    // of one worker share its connection.
    EXPECT_EQ(conexoesDoBanco() - antes, 4);

    // Connected before encerra, so that no disconnection it causes goes uncounted.
    int desconectados = 0;
    for (const auto& r : relogios)
        QObject::connect(r.get(), &RelogioClienteFake::desconectado, [&] { ++desconectados; });
    servidor.encerra();
    EXPECT_TRUE(QTest::qWaitFor([&] { return desconectados == 20; }, 5000));
}

} // namespace

namespace {

// The tasks run on the workers' threads and connections as they do in the program.
TEST_F(TServidorRepTCPTest, TrabalhadorIncluiOColaboradorEColetaOsRegistros)
{
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbempresa (razaosocial) values ('EMPRESA')")));
    // The id is read before q runs its next insert, which would replace it.
    const int empresa = q.lastInsertId().toInt();
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento) values ('SF', 'REPSUP')")));
    const int coletor = q.lastInsertId().toInt();
    // The MAC is the one the fake clock states by default; a clock stating another than its row
    // holds is refused.
    banco().executar(QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values "
                                    "(%1, '00014003750000077', '%2')")
                         .arg(coletor)
                         .arg(QString::fromLatin1(RelogioClienteFake::MacPadrao)));
    banco().executar(
        QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)").arg(empresa).arg(coletor));
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcolaborador (nome, matricula, pis, idempresa, demitido, "
                                      "usadigital) values ('ANA', '00000000000000000001', '11111111111', %1, "
                                      "'N', 'N')")
                           .arg(empresa)));
    // q still holds the collaborator's insert here, since the statements in between do not go
    // through it.
    banco().executar(QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (%1, %2)")
                         .arg(q.lastInsertId().toInt())
                         .arg(coletor));

    QTemporaryDir pasta;
    ConfiguracaoServico configuracao = ConfiguracaoServicoTeste(banco(), pasta.path());
    configuracao.debug = true;
    TemposServico tempos;
    // A service second lasts 5 ms: the 20 s before the first cycle take 100 ms, and the 20 minutes
    // of a company without a schedule take 6 s.
    tempos.msPorSegundo = 5;
    tempos.espalhamento = 0; // the first cycle 100 ms after connecting
    TServidorRepTCP servidor(configuracao, tempos, 2);
    QSignalSpy escutando(&servidor, &TServidorRepTCP::escutando);
    servidor.inicia(0, QHostAddress::LocalHost);
    ASSERT_TRUE(escutando.wait(5000));
    RelogioClienteFake relogio;
    relogio.nrRep = "00014003750000077";
    relogio.memoria.adicionaMarcacoes(25);
    relogio.conecta(servidor.serverPort());
    // Both tasks must have finished: 25 records collected and one collaborator included. The
    // counts take whole tables, with no filter by clock, so rows from elsewhere would keep the
    // condition from being met. The result is kept, not asserted at once, so that the log is read
    // after the wait and can go with a failure.
    const bool servido = QTest::qWaitFor(
        [&] {
            return banco().linhas(QStringLiteral("select count(*) from tbafd")).value(0) == u"25" &&
                   banco().linhas(QStringLiteral("select count(*) from tbcolabrep")).value(0) == u"1";
        },
        15000);
    QFile log(pasta.filePath(QStringLiteral("log00014003750000077.txt")));
    log.open(QIODevice::ReadOnly);
    EXPECT_TRUE(servido) << log.readAll().toStdString();
    // One collaborator to include means one request; a second would show the inclusion being
    // repeated.
    EXPECT_EQ(relogio.contaPedidos("EU"), 1);
    servidor.encerra();
}

} // namespace

namespace {

// The rows of a cycle with nothing to collect wait on the worker for a moment and are
// written together; the end of the service writes what still waits.
TEST_F(TServidorRepTCPTest, CicloSemBatidasChegaAoBancoDepoisEAoEncerrar)
{
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbempresa (razaosocial) values ('EMPRESA')")));
    const int empresa = q.lastInsertId().toInt();
    ASSERT_TRUE(
        q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento) values ('SF', 'REPSUP')")));
    const int coletor = q.lastInsertId().toInt();
    banco().executar(QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values "
                                    "(%1, '00014003750000078', '%2')")
                         .arg(coletor)
                         .arg(QString::fromLatin1(RelogioClienteFake::MacPadrao)));
    banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                         .arg(empresa)
                         .arg(coletor));
    // Cycles every 300 ms.
    banco().executar(
        QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                       "dtimeconectividade) values (%1, 1, 20, 20)")
            .arg(empresa));
    // Counts the rows of this clock's cycles that had nothing to collect, as they stand in the
    // database, so rows still waiting on the worker are not seen.
    const auto semBatidas = [coletor] {
        return banco()
            .linhas(QStringLiteral("select count(*) from tblogsincronizador where idcoletor = %1 and "
                                   "logdescricao = 'SEM BATIDAS'")
                        .arg(coletor))
            .value(0)
            .toInt();
    };
    // Joins the status and the last record number, as in "OK|3". While the clock has no row yet
    // the list is empty and value(0) gives an empty string, so polling can start early.
    const auto status = [coletor] {
        return banco()
            .linhas(QStringLiteral("select concat_ws('|', status, nsrultimopontorep) from tbconectividade "
                                   "where idcoletor = %1")
                        .arg(coletor))
            .value(0);
    };

    QTemporaryDir pasta;
    ConfiguracaoServico configuracao = ConfiguracaoServicoTeste(banco(), pasta.path());
    // The debug log has to be on: the cycles are counted from its lines.
    configuracao.debug = true;
    TemposServico tempos;
    // The company's interval of 1 minute is 60 s of 5 ms, the 300 ms between cycles.
    tempos.msPorSegundo = 5;
    tempos.espalhamento = 0;
    auto servidor = std::make_unique<TServidorRepTCP>(configuracao, tempos, 2);
    QSignalSpy escutando(servidor.get(), &TServidorRepTCP::escutando);
    servidor->inicia(0, QHostAddress::LocalHost);
    ASSERT_TRUE(escutando.wait(5000));
    // Records 1 to 3 stored: the first cycle has nothing to collect.
    RelogioClienteFake relogio;
    relogio.nrRep = "00014003750000078";
    relogio.memoria.adicionaMarcacoes(3);
    for (int nsr = 1; nsr <= 3; ++nsr)
        banco().executar(QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo) values (%1, %2, 'x')")
                             .arg(coletor)
                             .arg(nsr));
    // Connects only after the three records are stored; otherwise the first cycle would find them
    // missing and collect them.
    relogio.conecta(servidor->serverPort());
    QFile log(pasta.filePath(QStringLiteral("log00014003750000078.txt")));
    // Opens and closes the file at each call to read it again from the start, with the lines added
    // meanwhile. Before the file exists the open fails, nothing is read and the count is 0.
    const auto ciclosNoLog = [&] {
        log.open(QIODevice::ReadOnly);
        const int n = static_cast<int>(log.readAll().count("Sem registros de NSR para coletar"));
        log.close();
        return n;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ciclosNoLog() >= 1; }, 15000));
    // The row and the status go in two statements: both are waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return semBatidas() >= 1 && status() == QStringLiteral("OK|3"); },
                                2 * TrabalhadorServico::AtrasoDescargaMs + 3000))
        << semBatidas() << " " << status().toStdString();

    // The clock's count grows while its records are already stored: the next cycle's rows
    // wait, and the end writes them.
    relogio.memoria.adicionaMarcacoes(1);
    // Nothing runs this thread's event loop between the two steps, so the clock cannot announce 4
    // records before the fourth is stored, and no cycle has anything to collect.
    banco().executar(
        QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo) values (%1, 4, 'x')").arg(coletor));
    // Taken after the insert, so the wait ends on a cycle logged later than this one.
    const int ciclos = ciclosNoLog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ciclosNoLog() > ciclos; }, 15000));
    // The checks below read the database at once, without polling: encerra must have written the
    // waiting rows by the time it returns.
    servidor->encerra();
    // With the service ended both counts stand still: one row for each cycle in the log, none lost
    // and none written twice.
    EXPECT_EQ(semBatidas(), ciclosNoLog());
    EXPECT_EQ(status(), QStringLiteral("OK|4"));
}

} // namespace
