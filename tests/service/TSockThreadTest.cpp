#include "service/TSockThread.h"

#include "service/BancoServico.h"
#include "service/QuadrosRecebidos.h"
#include "tests/fakes/superfacil/RelogioClienteFake.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QByteArray NrRepConhecido = "00014003750000001";
const QByteArray NrRepSemEmpresa = "00014003750000002";
const QByteArray NrRepSemIntervalo = "00014003750000003";
const QByteArray NrRepIntervaloCurto = "00014003750000004";
const QByteArray MacConhecido = RelogioClienteFake::MacPadrao;
const QByteArray MacOutro = "AA:BB:CC:00:00:09";

// The clock connections of one test on loopback, each a TSockThread on the test's
// thread over the test database.
class TSockThreadTest : public TesteComEsquema
{
public:
    static void SetUpTestSuite()
    {
        TesteComEsquema::SetUpTestSuite();
        const int empresa = insere(QStringLiteral("insert into tbempresa (razaosocial) values ('EMPRESA')"));
        const int empresa2 = insere(QStringLiteral("insert into tbempresa (razaosocial) values ('OUTRA')"));
        banco().executar(
            QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                           "dtimeconectividade) values (%1, 90, 20, 20)")
                .arg(empresa));
        idConhecido = relogio(NrRepConhecido, MacConhecido, empresa);
        // Rows that hold no MAC: served whatever MAC their clock states.
        relogio(NrRepSemEmpresa, "", 0);
        idSemIntervalo = relogio(NrRepSemIntervalo, "", empresa2);
        relogio("00014003750000009", MacOutro, 0);
        const int empresaCurta =
            insere(QStringLiteral("insert into tbempresa (razaosocial) values ('CURTA')"));
        banco().executar(
            QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                           "dtimeconectividade) values (%1, 1, 20, 20)")
                .arg(empresaCurta));
        relogio(NrRepIntervaloCurto, "", empresaCurta);
    }

protected:
    void SetUp() override
    {
        banco().executar(QStringLiteral("delete from tbconectividade"));
        bancoServico = std::make_unique<BancoServico>(QStringLiteral("servico"), banco().parametros(),
                                                      QStringLiteral("now()"));
        log = std::make_unique<LogServico>(pasta.path() + QLatin1Char('/'), true, false);
        tempos.silencioMs = 30000;
        tempos.primeiraEsperaRC = 1000;
        tempos.espalhamento = 0;
        QObject::connect(&servidor, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = servidor.nextPendingConnection()) {
                conexao = new TSockThread(s, *bancoServico, *log, tempos, portaria);
                for (int t = 0; t < TSockThread::TotalTarefas; ++t)
                    if (tarefas[t])
                        conexao->defineTarefa(static_cast<TSockThread::Tarefa>(t), tarefas[t]);
                conexao->inicia();
            }
        });
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    }
    void TearDown() override
    {
        delete conexao.data();
        servidor.close();
        bancoServico.reset();
    }

    static int insere(const QString& sql)
    {
        QSqlQuery q(TesteComBanco::conexao());
        EXPECT_TRUE(q.exec(sql));
        return q.lastInsertId().toInt();
    }
    static int relogio(const QByteArray& nrRep, const QByteArray& mac, int idEmpresa)
    {
        const int id = insere(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento) values "
                                             "('SUPERFACIL', 'REPSUP')"));
        QSqlQuery q(TesteComBanco::conexao());
        q.prepare(
            QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values (:id, :nr, :mac)"));
        q.bindValue(QStringLiteral(":id"), id);
        q.bindValue(QStringLiteral(":nr"), QString::fromLatin1(nrRep));
        q.bindValue(QStringLiteral(":mac"), QString::fromLatin1(mac));
        EXPECT_TRUE(q.exec());
        if (idEmpresa != 0)
            banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                                 .arg(idEmpresa)
                                 .arg(id));
        return id;
    }
    static QStringList conectividade(int idColetor)
    {
        return banco().linhas(
            QStringLiteral("select status from tbconectividade where idcoletor = %1").arg(idColetor));
    }
    QString textoLog(const QString& numeroREP = {}) const
    {
        return QString::fromUtf8(LeArquivo(log->arquivo(numeroREP)));
    }
    bool identificado() const { return conexao && conexao->IdEmpresa() != 0; }

    static inline int idConhecido = 0;
    static inline int idSemIntervalo = 0;
    QTemporaryDir pasta;
    std::unique_ptr<BancoServico> bancoServico;
    std::unique_ptr<LogServico> log;
    TemposServico tempos;
    PortariaServico portaria{true, pasta.path() + QLatin1Char('/')};
    std::array<TSockThread::TarefaPeriodica, TSockThread::TotalTarefas> tarefas;
    QTcpServer servidor;
    QPointer<TSockThread> conexao;
    RelogioClienteFake relogioFake;
};

// The number names the row, whose MAC (where it holds one) the answer must state, in
// whatever writing; without a number, the MAC names the row. A MAC the row does not hold
// is refused, in the log whatever the debug setting (once a while for one peer and clock).
TEST_F(TSockThreadTest, IdentificaPeloNumeroComOMacDoCadastroOuPeloMac)
{
    const QString recusa =
        QStringLiteral("Relógio 00014003750000001 recusado: conexão de 127.0.0.1 informa ");
    const struct
    {
        const char* caso;
        QByteArray nrRep;
        QByteArray mac;
        int servido;   // the row served; 0: refused
        QString linha; // the refusal's line
    } casos[] = {
        {"número e MAC do cadastro", NrRepConhecido, MacConhecido, idConhecido, {}},
        {"19 caracteres, MAC escrito de outro modo",
         NrRepConhecido + "77",
         "00-11-22-33-44-55",
         idConhecido,
         {}},
        {"só o MAC", "", MacConhecido, idConhecido, {}},
        {"MAC de outro relógio", NrRepConhecido, MacOutro, 0,
         recusa + QStringLiteral("o MAC AA:BB:CC:00:00:09, cadastrado 00:11:22:33:44:55")},
        {"MAC vazio", NrRepConhecido, "", 0, {}},
        {"cadastro sem MAC", NrRepSemIntervalo, MacOutro, idSemIntervalo, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        banco().executar(QStringLiteral("delete from tbconectividade"));
        RelogioClienteFake fake;
        fake.nrRep = c.nrRep;
        fake.mac = c.mac;
        bool desconectado = false;
        QObject::connect(&fake, &RelogioClienteFake::desconectado, [&] { desconectado = true; });
        fake.conecta(servidor.serverPort());
        ASSERT_TRUE(QTest::qWaitFor([&] { return identificado() || desconectado; }, 10000));
        EXPECT_EQ(fake.contaPedidos("RC"), 1);
        if (c.servido == 0) {
            EXPECT_TRUE(desconectado);
            EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbconectividade")),
                      QStringList{QStringLiteral("0")});
            EXPECT_TRUE(c.linha.isEmpty() || textoLog().contains(c.linha)) << textoLog().toStdString();
            continue;
        }
        EXPECT_EQ(conexao->IdColetor(), c.servido);
        EXPECT_EQ(conectividade(c.servido), QStringList{QStringLiteral("OK")});
        EXPECT_EQ(conexao->NumeroREP(),
                  QString::fromLatin1(c.nrRep.isEmpty() ? NrRepConhecido : c.nrRep.left(17)));
        delete conexao.data();
    }
    EXPECT_EQ(textoLog().count(recusa), 1);
}

TEST_F(TSockThreadTest, SemBancoDeDadosDesconecta)
{
    ParametrosConexao parametros = banco().parametros();
    parametros.senha = QStringLiteral("senha-errada-secreta");
    bancoServico =
        std::make_unique<BancoServico>(QStringLiteral("servico2"), parametros, QStringLiteral("now()"));
    bool desconectado = false;
    QObject::connect(&relogioFake, &RelogioClienteFake::desconectado, [&] { desconectado = true; });
    relogioFake.conecta(servidor.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return desconectado; }, 10000));
    EXPECT_TRUE(relogioFake.pedidos.isEmpty());
    const QString texto = textoLog();
    EXPECT_TRUE(texto.contains(QStringLiteral("FALHA AO CONECTAR BANCO DE DADOS. MENSAGEM: ")));
    EXPECT_FALSE(texto.contains(QStringLiteral("senha-errada-secreta")));
}

TEST_F(TSockThreadTest, RelogioDesconhecidoEDesconectado)
{
    relogioFake.nrRep = "99999999999999999";
    bool desconectado = false;
    QObject::connect(&relogioFake, &RelogioClienteFake::desconectado, [&] { desconectado = true; });
    relogioFake.conecta(servidor.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return desconectado; }, 10000));
    // A number the database does not hold opens no file of its own.
    EXPECT_FALSE(QFile::exists(log->arquivo(QStringLiteral("99999999999999999"))));
    const QString texto = textoLog();
    EXPECT_TRUE(texto.contains(QStringLiteral("Empresa não cadastrada")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Relógio NÃO EXISTE no banco de dados: 99999999999999999")));
}

TEST_F(TSockThreadTest, SemEmpresaPerguntaDeNovoDobrandoAEspera)
{
    tempos.primeiraEsperaRC = 60;
    relogioFake.nrRep = NrRepSemEmpresa;
    relogioFake.conecta(servidor.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relogioFake.contaPedidos("RC") >= 4; }, 10000));
    const auto& p = relogioFake.pedidos;
    EXPECT_GE(p[1].ms - p[0].ms, 60);
    EXPECT_GE(p[2].ms - p[1].ms, 120);
    EXPECT_GE(p[3].ms - p[2].ms, 240);
    EXPECT_EQ(conexao->IdEmpresa(), 0);
    EXPECT_EQ(conectividade(conexao->IdColetor()), QStringList{QStringLiteral("OK")});
}

TEST_F(TSockThreadTest, QuadroEmPedacosDeUmByteTratadoUmaVez)
{
    relogioFake.bytePorByte = true;
    relogioFake.nrRep = NrRepConhecido;
    relogioFake.conecta(servidor.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return identificado(); }, 10000));
    EXPECT_EQ(textoLog().count(QStringLiteral("TRATANDO RESPOSTA")), 1);
    EXPECT_EQ(relogioFake.contaPedidos("RC"), 1);
}

TEST_F(TSockThreadTest, ChecksumErradoNaoEResposta)
{
    tempos.silencioMs = 300;
    tempos.primeiraEsperaRC = 10;
    relogioFake.checksumsErrados = 1;
    relogioFake.nrRep = NrRepConhecido;
    relogioFake.conecta(servidor.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return identificado(); }, 10000));
    const QString texto = textoLog();
    const qsizetype reset = texto.indexOf(QStringLiteral("Resetando comunicação, pois não obteve resposta"));
    ASSERT_GE(reset, 0);
    EXPECT_EQ(texto.count(QStringLiteral("TRATANDO RESPOSTA")), 1);
    EXPECT_GT(texto.indexOf(QStringLiteral("TRATANDO RESPOSTA")), reset);
    ASSERT_EQ(relogioFake.contaPedidos("RC"), 2);
    EXPECT_GE(relogioFake.pedidos[1].ms - relogioFake.pedidos[0].ms, 300);
}

// Garbage never grows the buffer past its bound: one identification answer before the
// clock is admitted (a stranger announcing more is closed), the largest frame after (the
// garbage sent then is within what a clock may send a minute).
TEST_F(TSockThreadTest, LixoNaoCresceOBuffer)
{
    const struct
    {
        const char* caso;
        QByteArray nrRep; // empty: the peer never answers
        qsizetype limite;
    } casos[] = {
        {"antes da identificação", {}, QuadrosRecebidos::MaiorIdentificacao},
        {"relógio identificado", NrRepConhecido, QuadrosRecebidos::MaiorQuadro},
    };
    QByteArray lixo;
    while (lixo.size() < TSockThread::LixoPorMinuto / 2)
        lixo += QByteArray("\x02\xff\xff", 3) + QByteArray(997, 'x');
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        delete conexao.data();
        RelogioClienteFake fake;
        fake.nrRep = c.nrRep;
        fake.calado = c.nrRep.isEmpty();
        fake.conecta(servidor.serverPort());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return fake.contaPedidos("RC") == 1 && conexao && (fake.calado || identificado()); },
            10000));
        fake.calado = true;
        qsizetype maior = 0;
        QTimer amostra;
        QObject::connect(&amostra, &QTimer::timeout, [&] {
            if (conexao)
                maior = std::max(maior, conexao->tamanhoRecepcao());
        });
        amostra.start(1);
        fake.enviaBruto(lixo);
        fake.enviaBruto(QByteArray("\x02\x05\x00", 3));
        QTest::qWait(500);
        if (conexao)
            maior = std::max(maior, conexao->tamanhoRecepcao());
        EXPECT_LE(maior, c.limite);
        if (c.nrRep.isEmpty()) {
            EXPECT_FALSE(conexao);
            EXPECT_FALSE(fake.conectado());
        } else {
            EXPECT_GT(maior, QuadrosRecebidos::MaiorIdentificacao);
            ASSERT_TRUE(conexao);
            EXPECT_NE(conexao->IdEmpresa(), 0);
        }
    }
}

TEST_F(TSockThreadTest, TarefasVencidasNaOrdemAAteE)
{
    const struct
    {
        QByteArray nrRep;
        const char* intervalo;
    } casos[] = {{NrRepConhecido, "01:30:00"}, {NrRepSemIntervalo, "00:20:00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nrRep.toStdString());
        // Every deadline falls due one second (of 100 ms) after connecting; each task then
        // waits for the interval again, the company's once the AFD task has read it.
        tempos.tempoSincronismo = QStringLiteral("00:00:01");
        tempos.msPorSegundo = 100;
        QList<int> ordem;
        for (int t = 0; t < TSockThread::TotalTarefas; ++t)
            tarefas[t] = [&ordem, t](TSockThread&) {
                ordem.append(t);
                return false;
            };
        RelogioClienteFake fake;
        fake.nrRep = c.nrRep;
        fake.conecta(servidor.serverPort());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ordem.contains(TSockThread::EnviarDigitais); }, 10000));
        QList<int> primeiras;
        for (int t : ordem)
            if (!primeiras.contains(t))
                primeiras.append(t);
        EXPECT_EQ(primeiras, (QList<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(conexao->TempoSincronismo(), QString::fromLatin1(c.intervalo));
        delete conexao.data();
    }
}

// The deadlines are read on the connection's own clock, so a loaded machine that runs a
// cycle late changes nothing the test asserts.
TEST_F(TSockThreadTest, CiclosEspalhadosPeloIntervaloInteiroAPartirDoSegundo)
{
    // A second lasts a millisecond: the company without a schedule has 20 minutes, 1.2 s.
    constexpr qint64 Intervalo = 1200;
    constexpr qint64 Folga = 5;      // a task within this of its deadline runs with the pass
    constexpr qint64 Arredonda = 10; // the moments of two reads of two clocks, side by side
    tempos.msPorSegundo = 1;
    tempos.espalhamento = 0.5;
    QElapsedTimer desde;
    qint64 prazoAoConectar = 0;
    QObject::connect(&servidor, &QTcpServer::newConnection, [&] {
        desde.start();
        prazoAoConectar = conexao->Prazo(TSockThread::AFD);
    });
    struct Ciclo
    {
        qint64 ms;       // when it ran, since the connection
        qint64 seuPrazo; // its deadline, from then (not above the slack: never early)
        qint64 proximo;  // the next deadline, from then
    };
    QList<Ciclo> ciclos;
    for (int t = 0; t < TSockThread::TotalTarefas; ++t)
        tarefas[t] = [&ciclos, &desde, t](TSockThread& c) {
            // Every task of a cycle had the same deadline: E's is still this cycle's.
            if (t == TSockThread::AFD)
                ciclos.append(
                    {desde.elapsed(), c.Prazo(TSockThread::EnviarDigitais), c.Prazo(TSockThread::AFD)});
            return false;
        };
    RelogioClienteFake fake;
    fake.nrRep = NrRepSemIntervalo;
    fake.conecta(servidor.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ciclos.size() >= 3; }, 10000));
    // The clock's share of the interval, from its id: half of it delays the first cycle
    // (20 s after connecting), the other half the second; the third follows one interval on.
    const auto parte = static_cast<qint64>(std::fmod(idSemIntervalo * 0.6180339887498949, 1.0) * Intervalo);
    EXPECT_LE(prazoAoConectar, 20); // read once the connection started, a moment after it began
    EXPECT_NEAR(ciclos[0].ms + ciclos[0].seuPrazo, prazoAoConectar + parte / 2, Arredonda);
    EXPECT_NEAR(ciclos[0].proximo, Intervalo + parte - parte / 2, Arredonda);
    EXPECT_NEAR(ciclos[1].ms + ciclos[1].seuPrazo, ciclos[0].ms + ciclos[0].proximo, Arredonda);
    EXPECT_NEAR(ciclos[1].proximo, Intervalo, Arredonda);
    EXPECT_NEAR(ciclos[2].ms + ciclos[2].seuPrazo, ciclos[1].ms + ciclos[1].proximo, Arredonda);
    for (const Ciclo& c : ciclos)
        EXPECT_LE(c.seuPrazo, Folga);
}

TEST_F(TSockThreadTest, TarefasDeUmCicloNasPassagensSeguidasMesmoComRespostasLentas)
{
    // A second lasts 30 ms, so the company's minute is 1.8 s. The clock takes 5 ms to
    // answer: B ends after its pass, and its deadline, set then, lies behind A's.
    tempos.msPorSegundo = 30;
    QList<std::pair<int, quint64>> execucoes; // task and pass
    QEventLoop espera;
    for (int t = 0; t < TSockThread::TotalTarefas; ++t)
        tarefas[t] = [&execucoes, &espera, t](TSockThread& c) {
            execucoes.append({t, c.Passagem()});
            if (t == TSockThread::AFD) {
                c.defineResposta(CMD_STATUS, [&c](const QByteArray&) {
                    c.AdiaPrazo(TSockThread::AFD);
                    c.FimDaTarefa();
                });
                c.EnviaRequisicao(CMD_STATUS, QByteArrayLiteral("0+RQ+0+R"));
                return true;
            }
            if (t == TSockThread::DataHora) {
                c.defineResposta(CMD_LEDH, [&c](const QByteArray&) { c.FimDaTarefa(); });
                c.EnviaRequisicao(CMD_LEDH, QByteArrayLiteral("0+RH+00"));
                return true;
            }
            if (execucoes.size() >= 15)
                espera.quit();
            return false;
        };
    RelogioClienteFake fake;
    fake.nrRep = NrRepIntervaloCurto;
    fake.msAteResponder = 5;
    fake.conecta(servidor.serverPort());
    // A loop of its own: waiting by polling would delay the answers more than the clock.
    QTimer::singleShot(15000, &espera, &QEventLoop::quit);
    espera.exec();
    // Three cycles, each: A and B in one pass, C in the pass after B's answer, D and E in
    // the one after C's.
    ASSERT_GE(execucoes.size(), 15);
    for (qsizetype i = 0; i < 15; i += 5) {
        SCOPED_TRACE(i / 5);
        for (int t = 0; t < TSockThread::TotalTarefas; ++t)
            ASSERT_EQ(execucoes[i + t].first, t);
        const quint64 a = execucoes[i].second;
        EXPECT_EQ(execucoes[i + 1].second, a);
        EXPECT_EQ(execucoes[i + 2].second, a + 1);
        EXPECT_EQ(execucoes[i + 3].second, a + 2);
        EXPECT_EQ(execucoes[i + 4].second, a + 2);
    }
}

} // namespace

namespace {

// A request given up without an answer (the silence rule) and sent again later on the
// same connection is told resent when its answer comes: the answer may be the late one to
// the first send. Once answered, the same request sent again is a new one.
TEST_F(TSockThreadTest, PedidoSemRespostaFeitoDeNovoEReenviado)
{
    tempos.msPorSegundo = 30; // the company's minute: 1.8 s
    tempos.silencioMs = 300;
    QList<bool> reenviadas;
    QEventLoop espera;
    // A cycle as the collection's: the count, then the batch.
    tarefas[TSockThread::AFD] = [&](TSockThread& c) {
        c.defineResposta(CMD_STATUS, [&c](const QByteArray&) {
            c.EnviaRequisicao(CMD_COLETA, QByteArrayLiteral("0+RR+00+N]10]1"));
        });
        c.defineResposta(CMD_COLETA, [&](const QByteArray&) {
            reenviadas.append(c.RequisicaoReenviada());
            c.FimDaTarefa();
            if (reenviadas.size() == 2)
                espera.quit();
        });
        c.EnviaRequisicao(CMD_STATUS, QByteArrayLiteral("0+RQ+0+R"));
        return true;
    };
    RelogioClienteFake fake;
    fake.nrRep = NrRepIntervaloCurto;
    fake.memoria.adicionaMarcacoes(5);
    int pedidosRR = 0;
    QObject::connect(&fake, &RelogioClienteFake::pedido, [&](const QByteArray& payload) {
        // The first batch asked goes unanswered.
        fake.calado = payload.startsWith("0+RR+") && ++pedidosRR == 1;
    });
    fake.conecta(servidor.serverPort());
    QTimer::singleShot(20000, &espera, &QEventLoop::quit);
    espera.exec();
    EXPECT_EQ(pedidosRR, 3);
    EXPECT_EQ(reenviadas, (QList<bool>{true, false}));
    EXPECT_TRUE(textoLog(QString::fromLatin1(NrRepIntervaloCurto))
                    .contains(QStringLiteral("Resetando comunicação, pois não obteve resposta")));
}

} // namespace
