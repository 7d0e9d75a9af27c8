/*
 * Runs a packet collection against a simulated clock and a real database, and checks that both
 * sides agree afterwards. Punches wait in the clock's pending list, are received in packets,
 * stored in tbregistro and then deleted from the clock, so a failure must leave each punch on one
 * side or the other. Each run also leaves its trace in the collection log, in the clock's
 * tbcoletor row and in the status texts. The last test drives the same collection through its
 * window.
 */
#include "operations/coleta/ColetaPacotes7x.h"
#include "operations/coleta/TfmColeta.h"
#include "platform/kernel7x/Kernel7xSimulado.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A 7X clock in the simulated Kernel (packets of 100) with its tbcoletor row, a run
// begun at a fixed time, and what the run shows.
class ColetaPacotes7xTest : public ColetaREPTeste
{
protected:
    void SetUp() override
    {
        ColetaREPTeste::SetUp();
        // The tests count the rows of the whole table, so punches left by another test would spoil
        // the totals.
        banco().executar(QStringLiteral("delete from tbregistro"));
        SComConfig conexao;
        conexao.tipoConexao = SComConfig::TcpIp;
        conexao.tcpip = {QStringLiteral("10.0.0.8"), 3000};
        // A failed registration ends SetUp here, before an unset index is used to look up the
        // clock.
        ASSERT_TRUE(kernel.RegistraEquipamento(conexao, indice));
        relogio = kernel.relogio(indice);
        idColetor = insereRelogio(QStringLiteral("7X"), QStringLiteral("10.0.0.8"), 3000);
        // Recognisable old values let a test tell what a run rewrote from what it left alone: a
        // counted empty clock turns the 7 into 0, while a failed count leaves it.
        banco().executar(QStringLiteral("update tbcoletor set ultimacoleta = '2026-01-02 03:04:05', "
                                        "dadosultimacoleta = 'anterior', qtderegistros = 7"));
        coleta = std::make_unique<ColetaPacotes7x>(kernel, *dm);
        // The callbacks record what the run shows in the fixture's fields; a test may replace one
        // before calling executa().
        coleta->aoStatus = [this](const QString& texto) { status << texto; };
        coleta->aoIniciar = [this](int maximo) { this->maximo = maximo; };
        coleta->aoAvancar = [this] { ++avancos; };
    }

    void TearDown() override
    {
        // The constraint belongs to the table and would outlive the test, refusing punches in
        // later ones. "if exists" lets this run after tests that never added it or have already
        // dropped it.
        banco().executar(QStringLiteral("alter table tbregistro drop constraint if exists recusa"));
        ColetaREPTeste::TearDown();
    }

    // `quantos` punches of employees 1, 2, ... one minute apart, on clock number 3.
    void marca(int quantos)
    {
        for (int i = 1; i <= quantos; ++i) {
            SRegistro r;
            r.matricula = QString::number(i);
            // Punch 1 falls at 08:01 and punch 250, 250 minutes after 08:00, at 12:10 on the same
            // day.
            r.dataHora = QDateTime(QDate(2026, 3, 1), QTime(8, 0)).addSecs(60 * i);
            r.funcao = 2;
            r.flag = 12;
            r.numeroRelogio = 3;
            r.saida = true;
            r.fonteEntrada = 10;
            // Even employees are denied, so both values of the flag reach the database.
            r.acessoNegado = i % 2 == 0;
            r.tipoNegado = 1234;
            r.idControlador = 4;
            r.idSensor = 5;
            relogio->pendentes.append(r);
        }
    }

    QString coletor() const
    {
        // Date, text and count come back as one string, so a single comparison shows whether any
        // of the three changed.
        return banco()
            .linhas(QStringLiteral("select concat_ws('|', ultimacoleta, dadosultimacoleta, qtderegistros) "
                                   "from tbcoletor"))
            .join(u'\n');
    }
    QStringList logs() const
    {
        // The last field is 1 once the run has an end time and 0 while it has none; the end time
        // itself varies and is not compared.
        return banco().linhas(QStringLiteral(
            "select concat_ws('|', idcoletor, datahorainicio, sucesso, datahorafim is not null) from "
            "tblogcoleta order by idlogcoleta"));
    }
    int registros() const
    {
        return banco().linhas(QStringLiteral("select count(*) from tbregistro")).value(0).toInt();
    }
    // Every run gets the same fixed start, which the tests expect both in the log and as the
    // collection time of each punch.
    ResultadoColeta7x executa() { return coleta->executa(indice, idColetor, inicio); }

    Kernel7xSimulado kernel;
    int indice = -1;
    // Points to the clock obtained from the simulated Kernel; the fixture does not delete it.
    Relogio7xSimulado* relogio = nullptr;
    int idColetor = 0;
    // Declared after the Kernel it was built with, so it is destroyed before it.
    std::unique_ptr<ColetaPacotes7x> coleta;
    const QDateTime inicio{QDate(2026, 3, 5), QTime(9, 7)};
    QStringList status;
    int maximo = -1;
    int avancos = 0;
};

// With packets of 100, 250 punches take three rounds of 100, 100 and 50, hence three pairs of
// status texts. The text shows the total of 250 in each round, not what is left.
TEST_F(ColetaPacotes7xTest, TodosOsPacotesSaoGravadosEApagados)
{
    marca(250);
    const ResultadoColeta7x r = executa();
    EXPECT_TRUE(r.completa());
    EXPECT_EQ(r.gravados, 250);
    EXPECT_EQ(r.restantes, 0);
    EXPECT_EQ(maximo, 250);
    EXPECT_EQ(avancos, 250);
    EXPECT_TRUE(relogio->pendentes.isEmpty());
    EXPECT_EQ(relogio->coletados.size(), 250);
    EXPECT_EQ(status, QStringList({QStringLiteral("Recebendo pacote 250"), QStringLiteral("Apagando pacote"),
                                   QStringLiteral("Recebendo pacote 250"), QStringLiteral("Apagando pacote"),
                                   QStringLiteral("Recebendo pacote 250"), QStringLiteral("Apagando pacote"),
                                   QStringLiteral("Coleta realizada com sucesso")}));
    EXPECT_EQ(registros(), 250);
    // The first and last punches come from different packets and differ in the denied flag: N for
    // 1, S for 250. Clock number 3 is stored with two digits, as 03.
    EXPECT_EQ(banco().linhas(QStringLiteral(
                  "select concat_ws('|', idcoletor, matricula, datahora, funcao, flag, numerorelogio, saida, "
                  "masterliberou, fonteentrada, funcaoliberou, acessonegado, tiponegado, idcontrolador, "
                  "idsensor, datahoracoleta) from tbregistro where matricula in ('1', '250') order by "
                  "idregistro")),
              QStringList({QStringLiteral("%1|1|2026-03-01 08:01:00|2|12|03|S|N|10|N|N|1234|4|5|2026-03-05 "
                                          "09:07:00")
                               .arg(idColetor),
                           QStringLiteral("%1|250|2026-03-01 12:10:00|2|12|03|S|N|10|N|S|1234|4|5|2026-03-05 "
                                          "09:07:00")
                               .arg(idColetor)}));
    EXPECT_EQ(logs(), QStringList{QStringLiteral("%1|2026-03-05 09:07:00|S|1").arg(idColetor)});
    EXPECT_EQ(coletor(), QStringLiteral("2026-03-05 09:07:00|250 registros coletados|0"));
}

// An empty clock still counts as a complete run and is logged with success and an end time, but
// the date and text of the previous collection stay; the pending count alone goes from 7 to 0.
TEST_F(ColetaPacotes7xTest, RelogioVazioNaoMudaAUltimaColeta)
{
    const ResultadoColeta7x r = executa();
    EXPECT_TRUE(r.completa());
    EXPECT_EQ(r.quantidade, 0);
    EXPECT_EQ(status, QStringList{QStringLiteral("Não existem registros a serem coletados")});
    EXPECT_EQ(registros(), 0);
    EXPECT_EQ(logs(), QStringList{QStringLiteral("%1|2026-03-05 09:07:00|S|1").arg(idColetor)});
    EXPECT_EQ(coletor(), QStringLiteral("2026-01-02 03:04:05|anterior|0"));
}

// Without a first count the run stops before it opens a log row, and even the old pending count of
// 7 stays.
TEST_F(ColetaPacotes7xTest, SemRespostaAPrimeiraContagemNadaEGravado)
{
    marca(5);
    relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("LeQtdeRegistros"), 1);
    const ResultadoColeta7x r = executa();
    EXPECT_FALSE(r.contou);
    EXPECT_FALSE(r.completa());
    EXPECT_EQ(status, QStringList{QStringLiteral("Não foi possível verificar a existência de registros")});
    EXPECT_TRUE(logs().isEmpty());
    EXPECT_EQ(registros(), 0);
    EXPECT_EQ(relogio->pendentes.size(), 5);
    EXPECT_EQ(coletor(), QStringLiteral("2026-01-02 03:04:05|anterior|7"));
}

// Employee 150 is in the second packet, 101 to 200. Punches 101 to 149 must be undone with it,
// which leaves 100 stored and 150 still in the clock.
TEST_F(ColetaPacotes7xTest, RegistroRecusadoDesfazOPacoteQueFicaNoRelogio)
{
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    marca(250);
    banco().executar(
        QStringLiteral("alter table tbregistro add constraint recusa check (matricula <> '150')"));
    const ResultadoColeta7x r = executa();
    EXPECT_TRUE(r.recusada);
    EXPECT_FALSE(r.completa());
    EXPECT_EQ(r.gravados, 100);
    EXPECT_EQ(mensagens.caixas().size(), 1);
    EXPECT_EQ(registros(), 100);
    EXPECT_EQ(relogio->pendentes.size(), 150);
    EXPECT_EQ(status.last(), QStringLiteral("Coleta incompleta: 100 de 250 registros gravados"));
    // An incomplete run keeps its log row with N and no end time.
    EXPECT_EQ(logs(), QStringList{QStringLiteral("%1|2026-03-05 09:07:00|N|0").arg(idColetor)});
    // The pending count is brought up to date even though the run failed; the last collection's
    // date and text are not.
    EXPECT_EQ(coletor(), QStringLiteral("2026-01-02 03:04:05|anterior|150"));

    banco().executar(QStringLiteral("alter table tbregistro drop constraint recusa"));
    // With the constraint gone, the next run resumes at employee 101. 250 rows with 250 distinct
    // employees prove that no punch was lost or stored twice.
    const ResultadoColeta7x outra = executa();
    EXPECT_TRUE(outra.completa());
    EXPECT_EQ(outra.gravados, 150);
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(distinct matricula) from tbregistro")),
              QStringList{QStringLiteral("250")});
    EXPECT_EQ(registros(), 250);
    EXPECT_TRUE(relogio->pendentes.isEmpty());
    // The failed run's row is still in the log, so the new one is the last.
    EXPECT_EQ(logs().last(), QStringLiteral("%1|2026-03-05 09:07:00|S|1").arg(idColetor));
}

TEST_F(ColetaPacotes7xTest, PacoteNaoRecebidoNaoEColetaCompleta)
{
    marca(250);
    // Arms the failure while the first packet is being deleted, so that packet is received and
    // stored and the next receive fails. This replaces the callback from SetUp, so it must add to
    // the status list itself.
    coleta->aoStatus = [this](const QString& texto) {
        if (texto == QLatin1String("Apagando pacote"))
            relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("RecebePacote"), 1);
        status << texto;
    };
    const ResultadoColeta7x r = executa();
    EXPECT_FALSE(r.completa());
    EXPECT_EQ(r.gravados, 100);
    EXPECT_EQ(registros(), 100);
    EXPECT_EQ(status.last(), QStringLiteral("Coleta incompleta: 100 de 250 registros gravados"));
    EXPECT_EQ(logs(), QStringList{QStringLiteral("%1|2026-03-05 09:07:00|N|0").arg(idColetor)});
    EXPECT_EQ(coletor(), QStringLiteral("2026-01-02 03:04:05|anterior|150"));
}

TEST_F(ColetaPacotes7xTest, JanelaColetaSozinhaMostraOResultadoEFecha)
{
    marca(250);
    // The old entry must be gone at the end, which shows that the window cleared the history
    // before writing its result.
    QStringList historico{QStringLiteral("antes")};
    QString label4;
    TfmColeta janela(&kernel, {[&] { historico.clear(); }, [&](const QString& texto) { historico << texto; },
                               [&](const QString& texto) { label4 = texto; }});
    janela.IndiceKernel = indice;
    janela.IdColetor = idColetor;
    // Zero waits let the window start and close without delaying the test.
    janela.Timer1->setInterval(0);
    janela.esperaFechamento = 0;
    // exec() blocks until the window closes, so visibility has to be checked from inside its event
    // loop.
    QTimer::singleShot(0, &janela, [&] { EXPECT_TRUE(janela.isVisible()); });
    // Nothing here presses a button: the window collects, closes itself and returns Accepted.
    EXPECT_EQ(janela.exec(), QDialog::Accepted);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Coletar registros"));
    EXPECT_EQ(historico, QStringList({QStringLiteral("Coleta realizada com sucesso."),
                                      QStringLiteral("Foram coletados 250 registros")}));
    EXPECT_EQ(label4, QStringLiteral("000000 registros"));
    EXPECT_EQ(janela.StatusBar1->currentMessage(), QStringLiteral("Coleta realizada com sucesso"));
    EXPECT_EQ(registros(), 250);
}

} // namespace
