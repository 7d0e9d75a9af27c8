/*
 * Runs whole collections through ColetaQuillom against a test database, a temporary folder and
 * simulated clocks: a Prisma one that answers requests on a local port, and a 7X one behind a
 * simulated component. A test creates a collector row and a schedule row, calls executa() and
 * compares the result with the requests the clock got, the rows of tblogcoleta and tbafd, the AFD
 * file and the log. Tables, folder, log and clock memory last for the whole test, so a second
 * executa() shows what a run makes of what the one before it left.
 */
#include "agents/quillom/ColetaQuillom.h"
#include "agents/quillom/ArquivosColetor.h"

#include "core/db/MotorBanco.h"
#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "platform/kernel7x/Kernel7xSimulado.h"
#include "platform/kernel7x/Relogio7xSimulado.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/FusoHorario.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using Fim = ResultadoQuillom::Fim;

namespace {

// The time given to each run as its present. It fixes the file name prefix (20240305190007) and
// the end time in tblogcoleta, and makes two runs of one test propose the same prefix.
const QDateTime Agora(QDate(2024, 3, 5), QTime(19, 0, 7));

class ColetaQuillomTest : public TesteComEsquema
{
protected:
    // The members are new for each test but the tables are not, so they are emptied here. The
    // Prisma clock then starts with the records of NSR 1 to 120, the numbers the tests count from.
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        for (const char* tabela : {"tbafd", "tbafdrecusado", "tblogcoleta", "tbagendamento", "tbempresarep", "tbempresa",
                                   "tbconfigprisma", "tbcoletor"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        relogio.memoria.adicionaMarcacoes(120);
    }

    // Registers a clock with what a run looks up: the collector row, its Prisma settings and a
    // company linked to it. The address is the Prisma simulator's for all models, so two
    // collectors made in one test reach the same clock and the same records.
    int coletor(const QString& modelo, const QString& tipoComunicacao = {},
                const QString& descricao = QStringLiteral("Relógio Matriz-2 B"))
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip, "
                                 "tipocomunicacao, ativo) values (:d, :m, '127.0.0.1', :p, :t, 'S')"));
        q.bindValue(QStringLiteral(":d"), descricao);
        q.bindValue(QStringLiteral(":m"), modelo);
        q.bindValue(QStringLiteral(":p"), QString::number(relogio.porta()));
        q.bindValue(QStringLiteral(":t"), tipoComunicacao);
        EXPECT_TRUE(q.exec());
        // Read before `q` is used again: after the company insert below, lastInsertId() is the
        // company's.
        const int id = q.lastInsertId().toInt();
        banco().executar(QStringLiteral("insert into tbconfigprisma (idcoletor, nr_rep) values (%1, "
                                        "'00004000000054321')")
                             .arg(id));
        EXPECT_TRUE(q.exec(QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei) "
                                          "values ('EMPRESA AGENDADA LTDA', 'J', '12345678000190', '')")));
        banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                             .arg(q.lastInsertId().toInt())
                             .arg(id));
        return id;
    }
    // The row is already EXECUTADO, the status the scheduler leaves on a row it started, so a run
    // must not ask for an ABERTO one. `inicio` is the first day a 7X download takes. The collector
    // need not exist; one test relies on that.
    int agendamento(int idColetor, const QString& inicio = QStringLiteral("2024-02-01"))
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, inicio, status) "
                                  "values (%1, '2024-03-05 19:00', '%2', 'EXECUTADO')")
                       .arg(idColetor)
                       .arg(inicio)));
        return q.lastInsertId().toInt();
    }
    // Stores NSR 1 to `ate` as if already collected. The contents come from the clock's own memory
    // because a run with something new to fetch first asks for the highest stored record again, to
    // see that the same clock answers.
    void armazena(int idColetor, int ate)
    {
        QList<RegistroAFD> registros;
        for (int nsr = 1; nsr <= ate; ++nsr)
            registros.append({nsr, relogio.memoria.registros.value(nsr)});
        GravaRegistrosAFD(conexao(), idColetor).grava(registros);
    }
    // Each call builds a new ColetaQuillom, so nothing passes from run to run except through the
    // database, the folder and the clock. `entrega` and `esperaColeta7xMs` are taken as they stand
    // at the call: set them before it. `esperaTrava` is in seconds; tests that expect a busy clock
    // pass 1 so as not to wait 600.
    ResultadoQuillom executa(int idAgendamento, int esperaTrava = 600)
    {
        ColetaQuillom::Opcoes opcoes;
        opcoes.esperaColeta7xMs = esperaColeta7xMs;
        opcoes.pastaSistema = pasta.path() + u'/';
        opcoes.esperaTravaSegundos = esperaTrava;
        opcoes.pausaFinal7xMs = 0;
        opcoes.tempos = {2000, 1, 2000};
        opcoes.agora = [] { return Agora; };
        ColetaQuillom coleta(
            conexao(), MotorBanco::exige(0), kernel, opcoes, [this](const QString& l) { log.append(l); },
            entrega);
        return coleta.executa(idAgendamento);
    }
    // Runs `enquanto` while another run holds the clock (the collector's lock, taken on a
    // connection of its own), then lets it go.
    void comRelogioOcupado(int idColetor, const std::function<void()>& enquanto)
    {
        const QString nome = QStringLiteral("outra_coleta");
        {
            // MySQL's named locks belong to the session, and a session is granted again a lock it
            // already holds. Taken on conexao(), this one would not stop the run.
            QSqlDatabase outra = banco().novaConexao(nome);
            // Must be the very name the run builds, or the run would not find the clock busy. For
            // collector 7 in a database named x it is kyv_coleta_7_x; the cut at 64 is the longest
            // lock name MySQL takes.
            const QString trava = QStringLiteral("kyv_coleta_%1_%2").arg(idColetor).arg(banco().nome()).left(64);
            QSqlQuery q(outra);
            ASSERT_TRUE(q.exec(QStringLiteral("select get_lock('%1', 0)").arg(trava)));
            ASSERT_TRUE(q.next());
            // get_lock gives 1 when the lock is granted and 0 when the wait, here none, runs out.
            ASSERT_EQ(q.value(0).toInt(), 1);
            enquanto();
            ASSERT_TRUE(q.exec(QStringLiteral("select release_lock('%1')").arg(trava)));
        }
        // `outra` and `q` went with the block above; Qt wants a connection unused when it is
        // removed.
        QSqlDatabase::removeDatabase(nome);
    }
    // One line per run, oldest first, as id|collector|sucesso|end. A run that did not succeed has
    // no end time, and since concat() with a null gives null, the '-' takes its place: run 5 of
    // collector 3 failing reads 5|3|N|-.
    QStringList registroDaColeta()
    {
        return banco().linhas(QStringLiteral("select concat(idlogcoleta, '|', idcoletor, '|', sucesso, '|', "
                                             "coalesce(datahorafim, '-')) from tblogcoleta order by idlogcoleta"));
    }
    // The NSRs of the records of an AFD file (header and trailer left out).
    static QList<int> NsrsDoArquivo(const QString& caminho)
    {
        QList<int> nsrs;
        for (const QByteArray& linha : LeArquivo(caminho).split('\n')) {
            // The NSR is the first nine characters: a line starting with 000000101 gives 101. The
            // size test also drops the empty piece split() leaves after the last line break.
            if (linha.size() > 9 && linha.left(9) != "000000000" && linha.left(9) != "999999999")
                nsrs << linha.left(9).toInt();
        }
        return nsrs;
    }
    // Both ends count, and `sem` lists the holes: Intervalo(1, 120, {60, 80}) has 118 numbers.
    static QList<int> Intervalo(int de, int ate, QList<int> sem = {})
    {
        QList<int> nsrs;
        for (int nsr = de; nsr <= ate; ++nsr) {
            if (!sem.contains(nsr))
                nsrs << nsr;
        }
        return nsrs;
    }
    // The simulated 7X clock a clock row of tipocomunicacao "T" reaches.
    Relogio7xSimulado& relogio7xTcp()
    {
        // The same address and port that coletor() writes in the row. They pick the simulated
        // clock, and the reference returned is to the one the run will download from, so punches
        // marked on it before executa() are seen by the run.
        SComConfig ligacao;
        ligacao.tipoConexao = SComConfig::TcpIp;
        ligacao.tcpip.ip = QStringLiteral("127.0.0.1");
        ligacao.tcpip.porta = relogio.porta();
        return kernel.relogio(ligacao);
    }
    // The payloads of all requests since the test began, the opening RQ included, not just the RR
    // ones. To look at a later run, take the count before it and use mid().
    QStringList pedidosRR() const
    {
        QStringList pedidos;
        for (const RelogioPrismaFake::Requisicao& r : relogio.requisicoes())
            pedidos.append(QString::fromLatin1(r.payload));
        return pedidos;
    }

    QTemporaryDir pasta;
    RelogioPrismaFake relogio;
    Kernel7xSimulado kernel;
    QStringList log;
    // Left empty unless a test sets it; a run without it still ends in Sucesso.
    ColetaQuillom::Entrega entrega;
    // Deadline of a 7X download. The test whose download never ends shortens it.
    int esperaColeta7xMs = 20000;
};

} // namespace

// With NSR 1 to 100 stored and 120 on the clock, 20 records are new. In the requests expected
// below, N]1]100 is one record from NSR 100 and N]20]101 is twenty from 101.
TEST_F(ColetaQuillomTest, PrismaPedeUmLoteDoPrimeiroNsrNovoEGravaOArquivoDaColeta)
{
    const int id = coletor(QStringLiteral("PRISMA"));
    armazena(id, 100);
    const int agenda = agendamento(id);
    QStringList entregues;
    entrega = [&](const QString& caminho) { entregues.append(caminho); };

    const ResultadoQuillom r = executa(agenda);

    EXPECT_EQ(r.fim, Fim::Sucesso) << r.texto.toStdString();
    // The highest stored record again (the same clock answers), then the new ones.
    EXPECT_EQ(pedidosRR(), QStringList({"0+RQ+0+R", "0+RR+00+N]1]100", "0+RR+00+N]20]101"}));
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbafd")), QStringList({"120"}));
    EXPECT_EQ(registroDaColeta(),
              QStringList({QStringLiteral("%1|%2|S|2024-03-05 19:00:07").arg(r.idLogColeta).arg(id)}));
    // Run time to the second, then the letters of the clock's description.
    EXPECT_EQ(r.caminhoAFD, pasta.path() + QStringLiteral("/AFD/20240305190007_relgiomatrizb.txt"));
    const QByteArray esperado = LeArquivo(ArquivoReferencia(__FILE__, "quillom-prisma.txt"));
    // Without this, an empty reference would equal an empty AFD file.
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(LeArquivo(r.caminhoAFD), esperado);
    EXPECT_EQ(entregues, QStringList({r.caminhoAFD}));
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
    // Stamped with the database server's time, not the run's clock.
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbafd where nsr > 100 and "
                                            "abs(timestampdiff(second, datahoracoleta, now())) < 600")),
              QStringList({"20"}));
}

// A first run asks in batches of 50: RQ is request 1, NSR 1 to 50 request 2, and NSR 51 to 100
// request 3, which fails. The first batch must stay stored, so that the next run goes on from 51.
TEST_F(ColetaQuillomTest, LoteComErroDeixaNEAProximaColetaPreencheALacuna)
{
    const int id = coletor(QStringLiteral("PRISMA"));
    relogio.falhaNaRequisicao(3, RelogioPrismaFake::Falha::CodigoErro, 5); // the second batch
    const ResultadoQuillom primeira = executa(agendamento(id));
    EXPECT_EQ(primeira.fim, Fim::Falha);
    EXPECT_EQ(banco().linhas(QStringLiteral("select max(nsr) from tbafd")), QStringList({"50"}));
    EXPECT_EQ(registroDaColeta(), QStringList({QStringLiteral("%1|%2|N|-").arg(primeira.idLogColeta).arg(id)}));
    ASSERT_EQ(log.size(), 1);

    relogio.limpaFalhas();
    // The simulator keeps the requests of the first run; those from this count on are the
    // second's.
    const int antes = static_cast<int>(relogio.requisicoes().size());
    const ResultadoQuillom segunda = executa(agendamento(id));
    EXPECT_EQ(segunda.fim, Fim::Sucesso) << segunda.texto.toStdString();
    EXPECT_EQ(pedidosRR().mid(antes),
              QStringList({"0+RQ+0+R", "0+RR+00+N]1]50", "0+RR+00+N]50]51", "0+RR+00+N]20]101"}));
    // 50 from the failed run and 70 from this one. NSR 50, asked for twice, is stored once.
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbafd")), QStringList({"120"}));
    EXPECT_NE(segunda.idLogColeta, primeira.idLogColeta);
    // Every stored line is in one file of the collector: the failed run's NSR 1 to 50,
    // the second run's (same second, another name) 51 to 120.
    EXPECT_EQ(NsrsDoArquivo(primeira.caminhoAFD), Intervalo(1, 50));
    EXPECT_EQ(segunda.caminhoAFD, pasta.path() + QStringLiteral("/AFD/20240305190007_relgiomatrizb_2.txt"));
    EXPECT_EQ(NsrsDoArquivo(segunda.caminhoAFD), Intervalo(51, 120));
}

TEST_F(ColetaQuillomTest, RegistroRecusadoELacunaDoRelogioGuardadosUmaVezEAProximaColetaSegue)
{
    const int id = coletor(QStringLiteral("PRISMA"));
    // Kept apart to be looked for in the .err file, where the run writes the refused record as the
    // clock sent it.
    const QByteArray curto = relogio.memoria.registros[60].left(29);
    relogio.memoria.registros[60] = curto;
    // NSR 80 no longer exists on the clock: a gap has no bytes to keep, so the log line is its one
    // trace checked here.
    relogio.memoria.registros.remove(80);
    // Each is read again on a new connection and decided in the run that meets it. (Each
    // stopped a run, and the next one decided it.)
    const ResultadoQuillom primeira = executa(agendamento(id));
    EXPECT_EQ(primeira.fim, Fim::Sucesso) << primeira.texto.toStdString();
    // Neither case stops the run: the file goes on to 120 with just those two numbers missing.
    EXPECT_EQ(NsrsDoArquivo(primeira.caminhoAFD), Intervalo(1, 120, {60, 80}));
    const QString erros = pasta.filePath(QStringLiteral("prisma%1.err").arg(id));
    EXPECT_EQ(LeArquivo(erros).count(" - " + curto + "\n"), 1) << LeArquivo(erros).toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("NSR 60")).size(), 1) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("NSR 80")).size(), 1);

    // The new records are NSR 121 to 125. The run starts after the highest stored number, 120, so
    // 60 and 80 are not asked for again and are neither logged nor written to the .err file a
    // second time.
    relogio.memoria.adicionaMarcacoes(5);
    const int antes = static_cast<int>(relogio.requisicoes().size());
    const ResultadoQuillom quarta = executa(agendamento(id));
    EXPECT_EQ(quarta.fim, Fim::Sucesso) << quarta.texto.toStdString();
    EXPECT_EQ(pedidosRR().mid(antes), QStringList({"0+RQ+0+R", "0+RR+00+N]1]120", "0+RR+00+N]5]121"}));
    EXPECT_EQ(NsrsDoArquivo(quarta.caminhoAFD), Intervalo(121, 125));
    // Told once; runs of the same second say where their files went besides.
    EXPECT_EQ(log.filter(QStringLiteral("NSR 60")).size(), 1) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("NSR 80")).size(), 1);
    EXPECT_EQ(LeArquivo(erros).count(" - " + curto + "\n"), 1);
}

// The HR stand-in takes the lines of every file handed over; each punch reaches it once,
// also those of a failed run and of a failed hand-over.
TEST_F(ColetaQuillomTest, CadaBatidaChegaUmaVezAoRHTambemDepoisDeFalhas)
{
    const int id = coletor(QStringLiteral("PRISMA"));
    QList<int> rh;
    bool rhFora = false;
    // Captures by reference: changing `rhFora` between runs changes what the next hand-over does.
    entrega = [&](const QString& caminho) {
        if (rhFora)
            throw ErroSistema(QStringLiteral("banco do RH fora do ar"));
        rh << NsrsDoArquivo(caminho);
    };
    relogio.falhaNaRequisicao(3, RelogioPrismaFake::Falha::CodigoErro, 5); // the second batch
    EXPECT_EQ(executa(agendamento(id)).fim, Fim::Falha);
    EXPECT_TRUE(rh.isEmpty()) << "a failed run hands nothing over";
    relogio.limpaFalhas();
    EXPECT_EQ(executa(agendamento(id)).fim, Fim::Sucesso);
    // The order counts too: the failed run's file (1 to 50) goes over before the second run's (51
    // to 120), both during the second run.
    EXPECT_EQ(rh, Intervalo(1, 120));

    rhFora = true;
    relogio.memoria.adicionaMarcacoes(5);
    const ResultadoQuillom semRH = executa(agendamento(id));
    // The records are already stored and written to their file when the hand-over fails, so the
    // run keeps its success.
    EXPECT_EQ(semRH.fim, Fim::Sucesso);
    EXPECT_TRUE(log.last().contains(QStringLiteral("banco do RH fora do ar")));
    rhFora = false;
    relogio.memoria.adicionaMarcacoes(3);
    const ResultadoQuillom depois = executa(agendamento(id));
    EXPECT_EQ(depois.fim, Fim::Sucesso);
    // The last run hands over two files: 121 to 125, which the HR side missed, and then its own,
    // 126 to 128. A file lost would leave a hole here, and one sent twice would repeat its
    // numbers.
    EXPECT_EQ(rh, Intervalo(1, 128));
    // The collector's files hold each line once as well.
    EXPECT_EQ(NsrsDoArquivo(semRH.caminhoAFD), Intervalo(121, 125));
    EXPECT_EQ(NsrsDoArquivo(depois.caminhoAFD), Intervalo(126, 128));
}

// Digits and spaces are dropped from the description, so REP 1 and REP 2 both become "rep"; with
// the same run time, the two runs propose one name. The second must take the suffix _2 and leave
// the first file whole.
TEST_F(ColetaQuillomTest, DoisRelogiosDeMesmasLetrasNoMesmoSegundoGuardamDoisArquivos)
{
    const int rep1 = coletor(QStringLiteral("PRISMA"), {}, QStringLiteral("REP 1"));
    const int rep2 = coletor(QStringLiteral("PRISMA"), {}, QStringLiteral("REP 2"));
    const ResultadoQuillom primeiro = executa(agendamento(rep1));
    const ResultadoQuillom segundo = executa(agendamento(rep2));
    ASSERT_EQ(primeiro.fim, Fim::Sucesso);
    ASSERT_EQ(segundo.fim, Fim::Sucesso);
    EXPECT_EQ(primeiro.caminhoAFD, pasta.path() + QStringLiteral("/AFD/20240305190007_rep.txt"));
    EXPECT_EQ(segundo.caminhoAFD, pasta.path() + QStringLiteral("/AFD/20240305190007_rep_2.txt"));
    EXPECT_EQ(NsrsDoArquivo(primeiro.caminhoAFD), Intervalo(1, 120));
    // What is stored for the first collector does not count for the second, which fetches all 120
    // again.
    EXPECT_EQ(NsrsDoArquivo(segundo.caminhoAFD), Intervalo(1, 120));
    // Asked for a name already taken, it tries the suffixes in turn: _2 is taken as well, so _3
    // comes back.
    EXPECT_EQ(ReservaArquivoLivre(primeiro.caminhoAFD), pasta.path() + QStringLiteral("/AFD/20240305190007_rep_3.txt"));
}

// A file at the proposed name (another program's, the operator's) is never replaced:
// the run writes beside it and says so in the log.
TEST_F(ColetaQuillomTest, ArquivoQueJaExisteFicaEOAFDVaiAoLadoComAviso)
{
    const int id = coletor(QStringLiteral("PRISMA"));
    const QString proposto = pasta.path() + QStringLiteral("/AFD/20240305190007_relgiomatrizb.txt");
    // No run has made the folder yet.
    ASSERT_TRUE(QDir().mkpath(pasta.path() + QStringLiteral("/AFD")));
    const QByteArray alheio("arquivo de outro programa\r\n");
    {
        // The block closes the file, so its bytes are on disk before the run looks at the folder.
        QFile f(proposto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(alheio);
    }
    const ResultadoQuillom r = executa(agendamento(id));
    ASSERT_EQ(r.fim, Fim::Sucesso) << r.texto.toStdString();
    EXPECT_EQ(r.caminhoAFD, pasta.path() + QStringLiteral("/AFD/20240305190007_relgiomatrizb_2.txt"));
    EXPECT_EQ(LeArquivo(proposto), alheio);
    EXPECT_EQ(NsrsDoArquivo(r.caminhoAFD), Intervalo(1, 120));
    ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(proposto) && log[0].contains(r.caminhoAFD) &&
                log[0].contains(QStringLiteral("já existe")))
        << log[0].toStdString();
}

// The clock's 120 records are all stored. The run learns that from the answer to RQ and stops
// there: it does not even ask for the highest stored record again.
TEST_F(ColetaQuillomTest, NadaNovoTerminaComSucessoSemArquivo)
{
    const int id = coletor(QStringLiteral("PRISMA"));
    armazena(id, 120);
    const ResultadoQuillom r = executa(agendamento(id));
    EXPECT_EQ(r.fim, Fim::Sucesso);
    EXPECT_EQ(pedidosRR(), QStringList({"0+RQ+0+R"}));
    EXPECT_FALSE(QFile::exists(r.caminhoAFD));
}

// A run that finds the clock held by another waits, and ends 'N' when the wait runs out,
// without reaching the clock.
TEST_F(ColetaQuillomTest, DuasColetasDoMesmoRelogioNaoSeSobrepoem)
{
    const int id = coletor(QStringLiteral("PRISMA"));
    comRelogioOcupado(id, [&] {
        // One second of wait is enough: the lock is not released until this lambda returns.
        const ResultadoQuillom ocupado = executa(agendamento(id), 1);
        EXPECT_EQ(ocupado.fim, Fim::Ocupado);
        // Checked while the lock is still held, before the later run connects.
        EXPECT_EQ(relogio.conexoes(), 0);
        EXPECT_EQ(registroDaColeta(), QStringList({QStringLiteral("%1|%2|N|-").arg(ocupado.idLogColeta).arg(id)}));
        EXPECT_EQ(log.size(), 1);
    });
    // The same collector, now free: the busy run left nothing behind that blocks the next.
    EXPECT_EQ(executa(agendamento(id), 1).fim, Fim::Sucesso);
}

// A 7X run holds the clock before it calls the component: while another run holds it,
// nothing reaches the clock (no registration, no beep), and the run ends 'N'.
TEST_F(ColetaQuillomTest, SeteXNadaEnviaAntesDeTerORelogio)
{
    const int id = coletor(QStringLiteral("7X"), QStringLiteral("T"));
    Relogio7xSimulado& relogio7x = relogio7xTcp();
    // On the schedule's first day, so the run after the lock is released has a punch to download.
    relogio7x.marca(QStringLiteral("11"), QDateTime(QDate(2024, 2, 1), QTime(8, 0)));
    comRelogioOcupado(id, [&] {
        const ResultadoQuillom ocupado = executa(agendamento(id), 1);
        EXPECT_EQ(ocupado.fim, Fim::Ocupado);
        EXPECT_EQ(kernel.chamadas(), QStringList());
        EXPECT_TRUE(relogio7x.bips.isEmpty());
        EXPECT_EQ(registroDaColeta(), QStringList({QStringLiteral("%1|%2|N|-").arg(ocupado.idLogColeta).arg(id)}));
    });
    const ResultadoQuillom r = executa(agendamento(id), 1);
    EXPECT_EQ(r.fim, Fim::Sucesso) << r.texto.toStdString();
    // These beeps are all from the second run, as the list was empty after the busy one.
    EXPECT_EQ(relogio7x.bips, QList<int>({0, 1}));
}

// Three ways to stop before a collection begins: no schedule row, a schedule whose collector does
// not exist, and a model this collector does not handle. None leaves a row in tblogcoleta or sends
// a request to the clock, but each leaves a line in the log, hence the three.
TEST_F(ColetaQuillomTest, SemAgendamentoOuModeloNaoColetadoNaoRegistraColeta)
{
    EXPECT_EQ(executa(987654).fim, Fim::SemAgendamento);
    EXPECT_EQ(executa(agendamento(987654)).fim, Fim::SemColetor);
    EXPECT_EQ(executa(agendamento(coletor(QStringLiteral("HEXA")))).fim, Fim::ModeloNaoColetado);
    EXPECT_TRUE(registroDaColeta().isEmpty());
    EXPECT_TRUE(relogio.requisicoes().isEmpty());
    EXPECT_EQ(log.size(), 3);
}

TEST_F(ColetaQuillomTest, EntregaQueFalhaDeixaLinhaNoLogEAColetaContinuaS)
{
    const int id = coletor(QStringLiteral("PRISMA"));
    // Any path fails: the exception must be caught inside the run, become a log line and not reach
    // the caller.
    entrega = [](const QString&) { throw ErroSistema(QStringLiteral("banco do RH fora do ar")); };
    const ResultadoQuillom r = executa(agendamento(id));
    EXPECT_EQ(r.fim, Fim::Sucesso);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains(QStringLiteral("banco do RH fora do ar")));
    // Third field of id|collector|sucesso|end: the row stays 'S' though the file was not
    // delivered.
    EXPECT_EQ(registroDaColeta().value(0).section(u'|', 2, 2), QStringLiteral("S"));
}

TEST_F(ColetaQuillomTest, SeteXPorTcpBaixaOAfdDesdeOInicioDoAgendamento)
{
    const int id = coletor(QStringLiteral("7X"), QStringLiteral("T"));
    Relogio7xSimulado& relogio7x = relogio7xTcp();
    // The schedule starts on 2024-02-01, agendamento()'s default, so this punch falls on the day
    // before and the next one on the first day.
    relogio7x.marca(QStringLiteral("11"), QDateTime(QDate(2024, 1, 31), QTime(8, 0)));
    relogio7x.marca(QStringLiteral("12"), QDateTime(QDate(2024, 2, 1), QTime(8, 0)));

    QStringList entregues;
    entrega = [&](const QString& caminho) { entregues.append(caminho); };
    const ResultadoQuillom r = executa(agendamento(id));

    EXPECT_EQ(r.fim, Fim::Sucesso) << r.texto.toStdString();
    EXPECT_EQ(relogio7x.bips, QList<int>({0, 1}));
    EXPECT_EQ(registroDaColeta().value(0).section(u'|', 2, 2), QStringLiteral("S"));
    EXPECT_EQ(entregues, QStringList({r.caminhoAFD}));
    const QList<QByteArray> linhas = LeArquivo(r.caminhoAFD).split('\n');
    int marcacoes = 0;
    // The tenth character of an AFD line is the record type, and '3' is a punch. The size test
    // comes first because at(9) needs at least ten characters.
    for (const QByteArray& l : linhas)
        marcacoes += l.size() > 9 && l.at(9) == '3';
    EXPECT_EQ(marcacoes, 1); // the punch of 31/01 is before the schedule's first day
}

// Where clocks go forward at midnight, as in Brazil in 2018, 00:00 of the first day does not
// exist. The limit must still fall between the two punches: 08:00 on the 3rd stays out and 08:00
// on the 4th goes in.
TEST_F(ColetaQuillomTest, SeteXDesdeODiaEmQueComecaOHorarioDeVerao)
{
    // Declared first, so that the local times below are built in this zone.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    const int id = coletor(QStringLiteral("7X"), QStringLiteral("T"));
    Relogio7xSimulado& relogio7x = relogio7xTcp();
    relogio7x.marca(QStringLiteral("11"), QDateTime(QDate(2018, 11, 3), QTime(8, 0)));
    relogio7x.marca(QStringLiteral("12"), QDateTime(QDate(2018, 11, 4), QTime(8, 0)));
    const ResultadoQuillom r = executa(agendamento(id, QStringLiteral("2018-11-04")));
    EXPECT_EQ(r.fim, Fim::Sucesso) << r.texto.toStdString();
    int marcacoes = 0;
    for (const QByteArray& l : LeArquivo(r.caminhoAFD).split('\n'))
        marcacoes += l.size() > 9 && l.at(9) == '3';
    EXPECT_EQ(marcacoes, 1);
}

// A download whose end never comes (the component's events silenced) ends at the
// deadline, leaving the row 'N' and a line in the log.
TEST_F(ColetaQuillomTest, SeteXSemFimDeDownloadTerminaNoPrazoComOLogEARegistroN)
{
    const int id = coletor(QStringLiteral("7X"), QStringLiteral("T"));
    relogio7xTcp().marca(QStringLiteral("11"), QDateTime(QDate(2024, 2, 1), QTime(8, 0)));
    // The download still starts, but the component's signals, the end of the download among them,
    // reach nobody.
    kernel.blockSignals(true);
    // 200 ms instead of 20 seconds, since this run waits the deadline out.
    esperaColeta7xMs = 200;
    const ResultadoQuillom r = executa(agendamento(id));
    kernel.blockSignals(false);
    EXPECT_EQ(r.fim, Fim::Falha);
    // The row opened at the start of the run stays, with no success and no end time.
    EXPECT_EQ(registroDaColeta(), QStringList({QStringLiteral("%1|%2|N|-").arg(r.idLogColeta).arg(id)}));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains(QStringLiteral("a coleta do AFD não terminou"))) << log.first().toStdString();
}

// The collector's command line is one schedule id and nothing else. No argument, text that is not
// a number, or a second argument gives nullopt, not an id picked from what is there.
TEST(QuillomArgumentos, UmInteiroApenas)
{
    EXPECT_EQ(IdAgendamentoDosArgumentos({"12"}), 12);
    EXPECT_EQ(IdAgendamentoDosArgumentos({}), std::nullopt);
    EXPECT_EQ(IdAgendamentoDosArgumentos({"abc"}), std::nullopt);
    EXPECT_EQ(IdAgendamentoDosArgumentos({"12", "13"}), std::nullopt);
    // The accented letter is dropped, not turned into a plain "o", along with the spaces, the
    // hyphen and the digit; the rest goes to lower case.
    EXPECT_EQ(ApenasLetras(QStringLiteral("Relógio Matriz-2 B")), QStringLiteral("relgiomatrizb"));
}
