/*
 * Checks what BancoServico writes to and reads from a real test database. Most tests build a
 * service on the fixture's connection parameters, call it, and then read the tables through the
 * fixture's own connection, so they see what was stored and not what the service remembers. The
 * tests cover failure and status rows, writes deferred until a flush, reconnection after a lost
 * server, readings reused for a limited time, the first missing record number, and the employee
 * list of a clock. Tables are shared between tests, so each test relies on clearing the rows it
 * counts.
 */
#include "service/BancoServico.h"

#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/Gatilhos.h"
#include "core/util/Erros.h"
#include "tests/support/EsquemaTeste.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

class BancoServicoTest : public TesteComEsquema
{
protected:
    // Deletes rather than recreates, so it can run again in the middle of a test, as the deferred
    // cycles test does between its two runs.
    void SetUp() override
    {
        banco().executar(QStringLiteral("delete from tbconectividade"));
        banco().executar(QStringLiteral("delete from tblogsincronizador"));
        banco().executar(QStringLiteral("delete from tblogenviafunc"));
    }
};

TEST_F(BancoServicoTest, FalhaGravaLinhaEStatus)
{
    // The last argument is an SQL expression for the server's time, placed in the date columns. An
    // empty one turns the writes off, as SemHoraDoServidorNadaEGravado shows.
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    servico.garanteConectividade(7);
    servico.garanteConectividade(7);
    // A list with a single "OK" also proves that the second garanteConectividade added no second
    // row for clock 7.
    EXPECT_EQ(banco().linhas(QStringLiteral("select status from tbconectividade where idcoletor = 7")),
              QStringList{QStringLiteral("OK")});
    servico.registraFalha(7, 28, QStringLiteral("[28] Equipamento não possui eventos"));
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select concat(status, '|', iderrorep, '|', logdescricao) from "
                                      "tblogsincronizador where idcoletor = 7 and datahora is not null")),
        QStringList{QStringLiteral("FALHA|28|[28] Equipamento não possui eventos")});
    // The failure changes the existing row: there is still one for the clock, now with a time.
    EXPECT_EQ(banco().linhas(QStringLiteral("select status from tbconectividade where idcoletor = 7 and "
                                            "datahoraultimostatus is not null")),
              QStringList{QStringLiteral("FALHA")});
}

// Cycles with nothing to collect, deferred, leave the rows that writing each at once
// leaves: one 'SEM BATIDAS' row per cycle in order, each clock's status with the last
// count it gave; across more than one batch of statements.
TEST_F(BancoServicoTest, CiclosAdiadosGravamOMesmoQueUmAUm)
{
    // One text per row, status rows first and log rows after them. concat_ws skips nulls, so a
    // clock without a count gives "8|OK" instead of an empty result. Ordering the log by its id
    // makes the order of insertion part of the comparison.
    const auto estado = [] {
        return banco().linhas(
                   QStringLiteral("select concat_ws('|', idcoletor, status, nsrultimopontorep) from "
                                  "tbconectividade where datahoraultimostatus is not null "
                                  "order by idcoletor")) +
               banco().linhas(QStringLiteral("select concat_ws('|', idcoletor, status, logdescricao) from "
                                             "tblogsincronizador where datahora is not null "
                                             "order by idlogsincronizador"));
    };
    struct Ciclo
    {
        int idColetor;
        // Empty when the cycle brought no count, in which case the count already stored must stay.
        std::optional<int> quantidade;
    };
    std::vector<Ciclo> ciclos{{7, 10}, {8, std::nullopt}, {7, 12}, {9, 5}, {9, std::nullopt}};
    // With the five above this makes 2 * LoteAdiado + 5 cycles, which cannot fit in two batches.
    // Clocks 10 to 12 take turns, so their statuses are overwritten across batches.
    for (int i = 0; i < 2 * BancoServico::LoteAdiado; ++i)
        ciclos.push_back({10 + i % 3, i});
    // The same calls serve both runs, so any difference in the stored rows comes from deferring
    // alone.
    const auto grava = [&](BancoServico& servico) {
        for (int id : {7, 8, 9, 10, 11, 12})
            servico.garanteConectividade(id);
        for (const Ciclo& c : ciclos)
            servico.gravaSemBatidas(c.idColetor, c.quantidade);
    };
    // The reference result, written at once by a service that is gone before the second run
    // begins.
    QStringList umAUm;
    {
        BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
        grava(servico);
        umAUm = estado();
    }
    // Removes the rows of the first run; otherwise the second would be compared with both
    // together.
    SetUp();
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    int agendadas = 0;
    // The callback only counts the requests for a flush. The test calls descarrega itself, which
    // lets it look at the tables before anything is flushed.
    servico.adiaGravacoes([&] { ++agendadas; });
    grava(servico);
    // Many deferred writes make one request; another comes only after the flush, as the end of the
    // test checks.
    EXPECT_EQ(agendadas, 1);
    EXPECT_TRUE(banco().linhas(QStringLiteral("select idcoletor from tblogsincronizador")).isEmpty());
    servico.descarrega();
    EXPECT_EQ(estado(), umAUm);
    // Six clocks give six status rows, and each cycle gives one log row.
    EXPECT_EQ(umAUm.size(), 6 + static_cast<int>(ciclos.size()));
    // Clock 7 reported 10 and then 12, so the later count wins.
    EXPECT_TRUE(umAUm.contains(QStringLiteral("7|OK|12")));
    // Clock 9 reported 5 and then nothing: the cycle without a count does not erase the 5.
    EXPECT_TRUE(umAUm.contains(QStringLiteral("9|OK|5")));
    // The next deferred write asks for a flush again.
    servico.gravaSemBatidas(7, 13);
    EXPECT_EQ(agendadas, 2);
}

// A deferred write that fails reports to its cycle as the write did at once: nothing
// of it is stored, and the failure carries the step.
TEST_F(BancoServicoTest, FalhaDeCicloAdiadoChegaACadaCiclo)
{
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    servico.garanteConectividade(7);
    // Leaves a known state before the trigger exists: status FALHA, no count and one log row. The
    // checks at the end look for exactly this.
    servico.registraFalha(7, 50, QStringLiteral("x"));
    servico.adiaGravacoes([] {});
    // Refuses any insert into the log table, so the flush fails inside the database while the
    // connection stays good.
    banco().executar(
        QStringLiteral("create trigger recusa_sem_batidas before insert on tblogsincronizador for "
                       "each row signal sqlstate '45000' set message_text = 'recusado'"));
    QList<int> falharam;
    // The handler runs by the time descarrega returns, so capturing the local list by reference is
    // enough. The id is copied because the loop variable is gone by then.
    for (int id : {7, 8})
        servico.gravaSemBatidas(id, 3, [&falharam, id](const ErroSistema& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("gravar ciclo sem batidas: recusado")))
                << e.mensagem().toStdString();
            falharam << id;
        });
    servico.descarrega();
    // Dropped before the checks, since the trigger would also refuse the log rows of later tests.
    banco().executar(QStringLiteral("drop trigger recusa_sem_batidas"));
    // Both cycles are told, in the order they were written, although they were flushed together.
    EXPECT_EQ(falharam, (QList<int>{7, 8}));
    // "FALHA" with nothing after it means that neither the OK status nor the count 3 of the
    // refused cycle was kept.
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select concat_ws('|', status, nsrultimopontorep) from tbconectividade "
                                      "where idcoletor = 7")),
        QStringList{QStringLiteral("FALHA")});
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tblogsincronizador")), QStringList{"1"});
}

// Success is stored as OK and failure as FALHA. Plain concat gives null if any part is null, so
// "11|Inclusão|OK|" also proves that a missing reason is stored as empty text and not as null.
TEST_F(BancoServicoTest, LogDoColaborador)
{
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    servico.gravaLogUsuario(3, 11, QStringLiteral("Inclusão"), true, QString());
    servico.gravaLogUsuario(3, 12, QStringLiteral("Exclusão"), false, QStringLiteral("[22]"));
    EXPECT_EQ(banco().linhas(
                  QStringLiteral("select concat(idcolaborador, '|', acao, '|', status, '|', motivo) from "
                                 "tblogenviafunc where idcoletor = 3 and datahora is not null "
                                 "order by idcolaborador")),
              (QStringList{QStringLiteral("11|Inclusão|OK|"), QStringLiteral("12|Exclusão|FALHA|[22]")}));
}

// Without a time expression the three writing methods return quietly: no exception and no row, not
// even one without a date.
TEST_F(BancoServicoTest, SemHoraDoServidorNadaEGravado)
{
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QString());
    servico.garanteConectividade(8);
    servico.registraFalha(8, 28, QStringLiteral("x"));
    servico.gravaLogUsuario(8, 1, QStringLiteral("Inclusão"), true, QString());
    EXPECT_TRUE(banco().linhas(QStringLiteral("select idcoletor from tbconectividade")).isEmpty());
    EXPECT_TRUE(banco().linhas(QStringLiteral("select idcoletor from tblogsincronizador")).isEmpty());
    EXPECT_TRUE(banco().linhas(QStringLiteral("select idcoletor from tblogenviafunc")).isEmpty());
}

TEST_F(BancoServicoTest, ReabreAposPerderOServidor)
{
    // A prepared statement and one run as text.
    const std::function<void(BancoServico&)> leituras[] = {
        [](BancoServico& s) { s.intervaloEmpresa(1); },
        [](BancoServico& s) { s.listaColaboradores(1); },
    };
    // A new service for each kind of reading, so that both meet a lost connection for the first
    // time. The first call opens the connection and, for the prepared kind, leaves a statement
    // that dies with it.
    for (const auto& leitura : leituras) {
        BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
        leitura(servico);
        // Runs on the service's own connection, so connection_id() names the one to kill; the kill
        // itself is sent through the fixture's connection.
        QSqlQuery q(servico.banco());
        ASSERT_TRUE(q.exec(QStringLiteral("select connection_id()")) && q.next());
        banco().executar(QStringLiteral("kill %1").arg(q.value(0).toInt()));
        // The call that meets the dead connection reports the loss instead of hiding it. The next
        // one must work, which needs a new connection and, where used, a newly prepared statement.
        EXPECT_THROW(leitura(servico), ErroSistema);
        EXPECT_NO_THROW(leitura(servico));
    }
}

TEST_F(BancoServicoTest, FilasDeTodosOsRelogiosNumaLeituraQueValeUmSegundo)
{
    banco().executar(QStringLiteral("delete from tbcolabrep"));
    // ENVIADA belongs to neither queue, so clock 7 counts 2 and not 3. The code 'X' is not a
    // number: its row must neither break the reading nor be counted for a clock.
    banco().executar(QStringLiteral(
        "insert into tbcolabrep (pis, codigocoletor, acaobiometria) values ('1', '7', 'RECOLHER'), "
        "('2', '7', 'RECOLHER'), ('3', '7', 'ENVIADA'), ('1', '8', 'ENVIAR'), ('4', 'X', 'ENVIAR')"));
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    using Filas = std::pair<qint64, qint64>; // to collect, to send
    // Turned into a pair so that both counts are compared, and printed on failure, in one check.
    const auto filas = [&](int coletor) {
        const BancoServico::FilasBiometria f = servico.filasBiometria(coletor);
        return Filas{f.recolher, f.enviar};
    };
    EXPECT_EQ(filas(7), Filas(2, 0));
    EXPECT_EQ(filas(8), Filas(0, 1));
    // A clock with no rows gets zeros, not an error.
    EXPECT_EQ(filas(9), Filas(0, 0));
    // Queued after the reading: seen once it is a second old.
    banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor, acaobiometria) values "
                                    "('5', '9', 'ENVIAR')"));
    EXPECT_EQ(filas(9), Filas(0, 0));
    // The extra 10 ms take the reading clearly past its age limit.
    QThread::msleep(BancoServico::IdadeFilasMs + 10);
    EXPECT_EQ(filas(9), Filas(0, 1));
    EXPECT_EQ(filas(7), Filas(2, 0));
}

// The count is trusted only in a database whose upgrade made the table and every
// trigger: one stopped within that step has the table and not all its triggers.
TEST_F(BancoServicoTest, VersaoDasListasSoDeUmBancoComOPassoCompleto)
{
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    const std::optional<qint64> completo = servico.versaoListas();
    ASSERT_TRUE(completo);
    // A change to a clock's row must raise the count, here by way of the triggers.
    banco().executar(QStringLiteral("insert into tbcoletor (descricao) values ('MUDOU')"));
    EXPECT_EQ(servico.versaoListas(), completo); // read again only once a second old
    QThread::msleep(BancoServico::IdadeFilasMs + 10);
    EXPECT_GT(servico.versaoListas().value_or(0), *completo);

    // One step below the one that completes the triggers: the table and its count are still there,
    // so only the recorded version can make the service refuse them.
    banco().executar(
        QStringLiteral("update tbversao set numeroversao = %1").arg(Gatilhos::PassoVersaoListas - 1));
    // Later tests use the same database, so the version is put back even if the test leaves early
    // by an exception.
    const auto volta = qScopeGuard([] {
        banco().executar(QStringLiteral("update tbversao set numeroversao = %1").arg(UltimaVersaoBanco));
    });
    // Without this wait the service could still answer from the reading made before the version
    // changed.
    QThread::msleep(BancoServico::IdadeFilasMs + 10);
    EXPECT_FALSE(servico.versaoListas());
}

// The answer is the lowest number from 1 up that is neither stored nor inside a refused range.
// Stored 2 and 3 give 1, because the gap at the start counts; stored 1 and 3 with 2 refused give
// 4, because the two sources fill each other's gaps.
TEST_F(BancoServicoTest, PrimeiroNsrFaltanteSegueARegraInteira)
{
    const struct
    {
        QList<int> armazenados;
        // First and last number of a range, both included: 4 to 5 after stored 1 to 3 gives 6.
        QList<std::pair<int, int>> recusados;
        int esperado;
    } casos[] = {
        {{}, {}, 1},           {{1, 2, 3}, {}, 4},       {{2, 3}, {}, 1},
        {{1, 2, 4}, {}, 3},    {{1, 2, 3}, {{4, 5}}, 6}, {{}, {{1, 3}}, 4},
        {{1, 3}, {{2, 2}}, 4},
    };
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.armazenados) + " " + testing::PrintToString(c.recusados));
        banco().executar(QStringLiteral("delete from tbafd"));
        banco().executar(QStringLiteral("delete from tbafdrecusado"));
        for (int nsr : c.armazenados)
            banco().executar(
                QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo) values (9, %1, 'x')").arg(nsr));
        for (const auto& [inicio, fim] : c.recusados)
            banco().executar(QStringLiteral("insert into tbafdrecusado (idcoletor, nsrinicial, nsrfinal) "
                                            "values (9, %1, %2)")
                                 .arg(inicio)
                                 .arg(fim));
        EXPECT_EQ(servico.primeiroNsrFaltante(9), c.esperado);
    }
}

// One worker's connection builds the lists of its clocks one after the other: each
// build sees its own clock's employees and what changed since the previous one.
TEST_F(BancoServicoTest, ListasDeRelogiosNaMesmaConexaoVeemAsMudancas)
{
    // Links, blocks and clock records left by other tests would add lines to the lists compared
    // below.
    for (const char* tabela : {"tbcolabrep", "tbcolabcoletor", "tbcolabcoletorbloq", "tbcolaborador"})
        banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
    banco().executar(
        QStringLiteral("insert into tbcolaborador (idcolaborador, nome, matricula, pis, demitido, "
                       "usadigital) values (1, 'ANA', '1', '11111111111', 'N', 'N'), "
                       "(2, 'BIA', '2', '22222222222', 'N', 'N')"));
    banco().executar(QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (1, 501), "
                                    "(2, 502)"));
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    const auto linhas = [](const QList<TListaColaboradores>& entradas) {
        QStringList texto;
        for (const TListaColaboradores& e : entradas)
            texto << e.nome + u' ' + e.operacao;
        return texto;
    };
    // Goes through the one service, so successive calls share its connection and whatever it keeps
    // prepared between clocks.
    const auto lista = [&](int idColetor) { return linhas(servico.listaColaboradores(idColetor)); };
    // The same rule with each statement prepared for its one run.
    const auto umaVez = [&](int idColetor) {
        // A new rule object for each call, on the fixture's connection, gives a result that cannot
        // depend on an earlier build. The clock must be set before GeraLista, which builds the
        // list for it.
        ListaColaboradoresREP regra(TesteComBanco::conexao().connectionName(), servico.motor(),
                                    {QStringLiteral("INCLUIR"), QStringLiteral("ALTERAR"),
                                     QStringLiteral("EXCLUIR"), QStringLiteral("NADA")},
                                    OpcoesLista::Servico());
        regra.IdColetor = idColetor;
        regra.GeraLista();
        return linhas(regra.ListaColaboradores());
    };
    EXPECT_EQ(lista(501), QStringList{QStringLiteral("ANA INCLUIR")});
    EXPECT_EQ(lista(502), QStringList{QStringLiteral("BIA INCLUIR")});
    banco().executar(QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (2, 501)"));
    // A tbcolabrep row records ANA on clock 501, so her operation turns from INCLUIR to ALTERAR;
    // BIA, newly linked and without such a row, is an inclusion.
    banco().executar(QStringLiteral(
        "insert into tbcolabrep (pis, codigocoletor, reenviar) values ('11111111111', '501', 'N')"));
    EXPECT_EQ(lista(501), (QStringList{QStringLiteral("ANA ALTERAR"), QStringLiteral("BIA INCLUIR")}));
    banco().executar(
        QStringLiteral("delete from tbcolabcoletor where idcolaborador = 2 and idcoletor = 502"));
    // Blocking ANA on a clock that has her record turns ALTERAR into EXCLUIR, although her link to
    // it remains.
    banco().executar(
        QStringLiteral("insert into tbcolabcoletorbloq (idcolaborador, idcoletor) values (1, 501)"));
    EXPECT_EQ(lista(501), (QStringList{QStringLiteral("ANA EXCLUIR"), QStringLiteral("BIA INCLUIR")}));
    // BIA lost her link to 502 and had no record there, so there is nothing to include or to
    // remove.
    EXPECT_TRUE(lista(502).isEmpty());
    // Last, the reused service must agree with the fresh rule for both clocks, after all the
    // changes.
    for (int idColetor : {501, 502})
        EXPECT_EQ(lista(idColetor), umaVez(idColetor));
    banco().executar(QStringLiteral("delete from tbcolabcoletorbloq"));
}

} // namespace
