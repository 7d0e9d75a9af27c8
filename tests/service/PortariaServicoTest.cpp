#include "service/TServidorRepTCP.h"
#include "tests/service/ConexaoServicoTeste.h"
#include "tests/service/ConfiguracaoServicoTeste.h"

#include "drivers/henry/prisma/PacotePrisma.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>

namespace {

// Who is served: the clock from its address, one session per clock, an unidentified
// peer only for a while, no more connections than the cap; and what the log keeps of
// what peers say.
class PortariaServicoTest : public ConexaoServicoTeste
{
protected:
    void SetUp() override
    {
        ConexaoServicoTeste::SetUp();
        cadastraIp(QString());
    }
    void cadastraIp(const QString& ip)
    {
        QSqlQuery q(TesteComBanco::conexao());
        q.prepare(QStringLiteral("update tbcoletor set ip = :ip where idcoletor = :id"));
        q.bindValue(QStringLiteral(":ip"), ip.isEmpty() ? QVariant() : QVariant(ip));
        q.bindValue(QStringLiteral(":id"), idColetor);
        ASSERT_TRUE(q.exec());
    }
    // One employee to include and 25 records: what an impostor must never get or store.
    void preparaTrabalho(RelogioClienteFake& r)
    {
        const int id =
            insere(QStringLiteral("insert into tbcolaborador (nome, matricula, pis, idempresa, demitido, "
                                  "usadigital) values ('ANA', '101', '12345678901', %1, 'N', 'N')")
                       .arg(idEmpresa));
        banco().executar(
            QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (%1, %2)")
                .arg(id)
                .arg(idColetor));
        r.memoria.adicionaMarcacoes(25);
    }
    static qint64 conta(const char* tabela)
    {
        return banco()
            .linhas(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela)))
            .value(0)
            .toLongLong();
    }
};

TEST_F(PortariaServicoTest, SoOEnderecoDoRelogioEServido)
{
    const struct
    {
        const char* caso;
        QString ipCadastrado;
        bool verifica;
        bool servido;
    } casos[] = {
        {"outro endereço", QStringLiteral("127.0.0.1"), true, false},
        {"verificação desligada", QStringLiteral("127.0.0.1"), false, true},
        {"sem endereço cadastrado", QString(), true, true},
        {"o próprio endereço", QStringLiteral("127.0.0.2"), true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const char* tabela : {"tbafd", "tbconectividade", "tbcolabrep", "tbcolaborador",
                                   "tbcolabcoletor", "tblogenviafunc", "tblogsincronizador"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        cadastraIp(c.ipCadastrado);
        verificaIp = c.verifica;
        portaria.reset();
        RelogioClienteFake impostor;
        impostor.nrRep = NrRep;
        impostor.origem = QHostAddress(QStringLiteral("127.0.0.2"));
        preparaTrabalho(impostor);
        bool desconectado = false;
        QObject::connect(&impostor, &RelogioClienteFake::desconectado, [&] { desconectado = true; });
        impostor.conecta(servidor.serverPort());
        if (!c.servido) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return desconectado; }, 10000));
            QTest::qWait(300);
            EXPECT_EQ(impostor.pedidos.size(), 1);
            EXPECT_TRUE(impostor.pedidos.value(0).payload.startsWith("0+RC+00"));
            for (const char* tabela :
                 {"tbafd", "tbconectividade", "tbcolabrep", "tblogenviafunc", "tblogsincronizador"})
                EXPECT_EQ(conta(tabela), 0) << tabela;
            EXPECT_TRUE(textoLog().isEmpty());
            EXPECT_TRUE(
                QString::fromUtf8(LeArquivo(log->arquivo(QString())))
                    .contains(QStringLiteral("recusado: conexão de 127.0.0.2, cadastrado em 127.0.0.1")));
        } else {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return conta("tbafd") == 25 && conta("tbcolabrep") == 1; }, 15000));
            EXPECT_FALSE(desconectado);
        }
        delete servida.data();
    }
}

// A clock that identifies again while its session lives: the live session is asked
// whether its clock still answers. When it does, the new connection is closed having been
// asked nothing but RC; when it does not, it is closed and the new one served.
TEST_F(PortariaServicoTest, NovaIdentificacaoPerguntaASessaoAtiva)
{
    for (const bool responde : {true, false}) {
        SCOPED_TRACE(responde ? "a sessão ativa responde" : "a sessão ativa calou");
        banco().executar(QStringLiteral("delete from tbafd"));
        RelogioClienteFake primeiro;
        primeiro.nrRep = NrRep;
        primeiro.memoria.adicionaMarcacoes(3);
        bool primeiroDesconectado = false;
        QObject::connect(&primeiro, &RelogioClienteFake::desconectado, [&] { primeiroDesconectado = true; });
        primeiro.conecta(servidor.serverPort());
        ASSERT_TRUE(QTest::qWaitFor([&] { return conta("tbafd") == 3; }, 15000));
        const QPointer<TSockThread> anterior = servida;
        primeiro.calado = !responde;

        RelogioClienteFake segundo;
        segundo.nrRep = NrRep;
        segundo.memoria.adicionaMarcacoes(5);
        bool segundoDesconectado = false;
        QObject::connect(&segundo, &RelogioClienteFake::desconectado, [&] { segundoDesconectado = true; });
        segundo.conecta(servidor.serverPort());
        const QString linha = QStringLiteral("Relógio 00014003750000001: nova conexão de 127.0.0.1 ");
        if (responde) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return segundoDesconectado; }, 10000));
            EXPECT_EQ(segundo.pedidos.size(), 1);
            EXPECT_FALSE(primeiroDesconectado);
            EXPECT_TRUE(anterior);
            EXPECT_TRUE(
                QString::fromUtf8(LeArquivo(log->arquivo(QString())))
                    .contains(linha + QStringLiteral("recusada; a sessão ativa, de 127.0.0.1, responde")));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return primeiroDesconectado && !anterior; }, 10000));
            // The clock keeps being served on the new session.
            EXPECT_TRUE(QTest::qWaitFor([&] { return conta("tbafd") == 5; }, 15000));
            EXPECT_FALSE(segundoDesconectado);
            EXPECT_TRUE(QString::fromUtf8(LeArquivo(log->arquivo(QString())))
                            .contains(linha + QStringLiteral("identificada; a anterior, de 127.0.0.1, não "
                                                             "respondeu e é encerrada")));
        }
        EXPECT_EQ(portaria->sessoes(), 1);
        delete anterior.data();
        delete servida.data();
        portaria.reset();
    }
}

// An identified clock that stops answering: its unanswered requests are logged whatever
// the debug setting, once a while, and its connectivity is marked 'FALHA' once, until it
// answers again. (Before: nothing was logged and the status stayed "OK".)
TEST_F(PortariaServicoTest, RelogioIdentificadoQueCalaFicaNoLogENaConectividade)
{
    tempos.silencioMs = 300;
    relogio.memoria.adicionaMarcacoes(3);
    conecta();
    ASSERT_TRUE(QTest::qWaitFor([&] { return conta("tbafd") == 3; }, 15000));
    const auto status = [&] {
        return banco().linhas(
            QStringLiteral("select status from tbconectividade where idcoletor = %1").arg(idColetor));
    };
    EXPECT_EQ(status(), QStringList{QStringLiteral("OK")});

    relogio.calado = true;
    const int antes = relogio.contaPedidos("RQ");
    ASSERT_TRUE(esperaPedidos("RQ", antes + 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == QStringList{QStringLiteral("FALHA")}; }, 5000));
    const QString recusas = QString::fromUtf8(LeArquivo(log->arquivo(QString())));
    EXPECT_EQ(
        recusas.count(QStringLiteral("Relógio 00014003750000001 (conexão de 127.0.0.1) não respondeu a ")), 1)
        << recusas.toStdString();
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select count(*) from tblogsincronizador where status = 'FALHA' and "
                                      "idcoletor = %1")
                           .arg(idColetor)),
        QStringList{QStringLiteral("1")});

    relogio.calado = false;
    relogio.memoria.adicionaMarcacoes(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return conta("tbafd") == 5; }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == QStringList{QStringLiteral("OK")}; }, 5000));
}

TEST_F(PortariaServicoTest, ParCaladoEEncerradoNoPrazo)
{
    tempos.prazoIdentificacaoMs = 300;
    relogio.calado = true;
    bool desconectado = false;
    QObject::connect(&relogio, &RelogioClienteFake::desconectado, [&] { desconectado = true; });
    conecta();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desconectado; }, 5000));
    EXPECT_TRUE(QString::fromUtf8(LeArquivo(log->arquivo(QString())))
                    .contains(QStringLiteral("relógio não identificado em 300 ms")));

    // An identified clock outlives the deadline.
    RelogioClienteFake identificado;
    identificado.nrRep = NrRep;
    bool caiu = false;
    QObject::connect(&identificado, &RelogioClienteFake::desconectado, [&] { caiu = true; });
    identificado.conecta(servidor.serverPort());
    QTest::qWait(1000);
    EXPECT_FALSE(caiu);
    ASSERT_TRUE(servida);
    EXPECT_NE(servida->IdEmpresa(), 0);
}

// A peer's text cannot make a line of its own, and a peer that floods an unidentified
// connection fills a bounded share of the log.
TEST_F(PortariaServicoTest, PeerNaoForjaLinhasNemEncheOLog)
{
    log = std::make_unique<LogServico>(pasta.path() + QLatin1Char('/'), true, true);
    RelogioClienteFake forjador;
    forjador.nrRep = "1\r\nFORJADA\x1b[2J";
    bool desconectado = false;
    QObject::connect(&forjador, &RelogioClienteFake::desconectado, [&] { desconectado = true; });
    forjador.conecta(servidor.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return desconectado; }, 10000));

    relogio.calado = true;
    conecta();
    ASSERT_TRUE(esperaPedidos("RC", 1));
    QByteArray enxurrada;
    for (int i = 0; i < 2000; ++i)
        enxurrada += Prisma::MontaPacote("01+RQ+000+" + QByteArray(100, 'x'));
    relogio.enviaBruto(enxurrada);
    // Closed for sending more than the answers it was asked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !relogio.conectado(); }, 5000));

    const QByteArray texto = LeArquivo(log->arquivo(QString()));
    EXPECT_TRUE(texto.contains("Relógio NÃO EXISTE no banco de dados: 1\\x0d\\x0aFORJADA\\x1b[2J"));
    for (const QByteArray& linha : texto.split('\n'))
        EXPECT_FALSE(linha.startsWith("FORJADA")) << linha.toStdString();
    EXPECT_FALSE(texto.contains('\r'));
    // Each connection: at most its share and one note.
    EXPECT_LE(texto.count("Log desta conexão suspenso"), 1);
    EXPECT_LE(texto.size(), 2 * (16 * 1024 + 200));
    EXPECT_EQ(QDir(pasta.path()).entryList({QStringLiteral("log*.txt")}, QDir::Files),
              QStringList{QStringLiteral("log.txt")});
}

// Peers from a clock's address (so the strangers' part does not hold them, and its share
// is above the cap) up to the cap.
TEST_F(PortariaServicoTest, AlemDoLimiteRecusaNaAceitacao)
{
    cadastraIp(QStringLiteral("127.0.0.1"));
    QTemporaryDir pastaServico;
    ConfiguracaoServico configuracao = ConfiguracaoServicoTeste(banco(), pastaServico.path());
    configuracao.maximoConexoes = 3;
    configuracao.naoIdentificadosPorIp = 5;
    TServidorRepTCP servidor(configuracao, TemposServico{}, 2);
    QSignalSpy escutando(&servidor, &TServidorRepTCP::escutando);
    servidor.inicia(0, QHostAddress::LocalHost);
    ASSERT_TRUE(escutando.wait(5000));
    std::vector<std::unique_ptr<RelogioClienteFake>> relogios;
    int desconectados = 0;
    for (int i = 0; i < 5; ++i) {
        relogios.push_back(std::make_unique<RelogioClienteFake>());
        relogios.back()->calado = true;
        QObject::connect(relogios.back().get(), &RelogioClienteFake::desconectado, [&] { ++desconectados; });
        relogios.back()->conecta(servidor.serverPort());
        QTest::qWait(100);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return desconectados >= 2; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(servidor.conexoes(), 3);
    EXPECT_EQ(desconectados, 2);
    EXPECT_TRUE(relogios[0]->conectado() && relogios[1]->conectado() && relogios[2]->conectado());
    servidor.encerra();
}

// A peer asked RC keeps its place until its answer has had a round trip to arrive: the
// clock whose answer is on its way when another peer of its address takes its place (its
// address's share is one) is served. (Before: closed before its answer was read.)
TEST_F(PortariaServicoTest, RespostaACaminhoGuardaAVaga)
{
    cadastraIp(QStringLiteral("127.0.0.1"));
    QTemporaryDir pastaServico;
    ConfiguracaoServico configuracao = ConfiguracaoServicoTeste(banco(), pastaServico.path());
    configuracao.naoIdentificadosPorIp = 1;
    tempos.idaEVoltaMinimaMs = 300; // whatever the load of the machine
    TServidorRepTCP servidor(configuracao, tempos, 2);
    QSignalSpy escutando(&servidor, &TServidorRepTCP::escutando);
    servidor.inicia(0, QHostAddress::LocalHost);
    ASSERT_TRUE(escutando.wait(5000));
    RelogioClienteFake outro;
    outro.calado = true;
    relogio.msAteResponder = 3;
    QObject::connect(&relogio, &RelogioClienteFake::pedido, [&] {
        if (relogio.pedidos.size() == 1)
            outro.conecta(servidor.serverPort());
    });
    bool fechado = false;
    QObject::connect(&relogio, &RelogioClienteFake::desconectado, [&] { fechado = true; });
    // Events without a pause (QTest::qWaitFor sleeps between its looks), so that the answer
    // leaves on time.
    QEventLoop laco;
    QTimer olha;
    QObject::connect(&olha, &QTimer::timeout, [&] {
        if (servidor.portaria().sessoes() == 1 || fechado)
            laco.quit();
    });
    olha.start(1);
    QTimer::singleShot(10000, &laco, &QEventLoop::quit);
    relogio.conecta(servidor.serverPort());
    laco.exec();
    EXPECT_FALSE(fechado);
    EXPECT_TRUE(QTest::qWaitFor([&] { return conta("tbconectividade") == 1; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !outro.pedidos.isEmpty(); }, 5000));
    servidor.encerra();
}

TEST(LimiteConexoes, PadraoCabeNoLimiteDeArquivos)
{
    EXPECT_GT(MaximoConexoesPadrao(8), 0);
    EXPECT_LE(MaximoConexoesPadrao(8), 12000);
}

} // namespace
