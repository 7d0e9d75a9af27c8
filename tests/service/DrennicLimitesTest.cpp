#include "drivers/henry/prisma/PacotePrisma.h"
#include "service/LogServico.h"
#include "service/QuadrosRecebidos.h"
#include "service/TSockThread.h"
#include "tests/service/DrennicTeste.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace {

// What strangers from another address can make the service hold: memory for their
// frames before they identify, bytes of its log.
class DrennicLimitesTest : public DrennicTeste
{
protected:
    const QHostAddress Estranho{QStringLiteral("127.0.0.2")};

    // A registered clock, with its company, calling from the test's own address.
    int cadastraRelogio(const QByteArray& nrRep)
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(QStringLiteral("insert into tbempresa (razaosocial) values ('EMPRESA')")));
        const int empresa = q.lastInsertId().toInt();
        return cadastraRelogioCliente(nrRep, empresa);
    }
    bool conectividade(int id) const
    {
        return !banco()
                    .linhas(QStringLiteral("select status from tbconectividade where idcoletor = %1").arg(id))
                    .isEmpty();
    }

    // `n` strangers connected and asked to identify themselves.
    std::vector<std::unique_ptr<QTcpSocket>> estranhos(int n)
    {
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < n; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->bind(Estranho);
            s->connectToHost(QHostAddress::LocalHost, porta);
            sockets.push_back(std::move(s));
        }
        for (auto& s : sockets) {
            EXPECT_TRUE(s->waitForConnected(5000));
            EXPECT_TRUE(s->bytesAvailable() > 0 || s->waitForReadyRead(5000)) << "no RC";
        }
        return sockets;
    }

    qint64 bytesDosLogsAnonimos() const
    {
        qint64 total = 0;
        const QString log = pasta.filePath(QStringLiteral("log.txt"));
        for (const QString& arquivo : {log, LogServico::Anterior(log)})
            total += QFileInfo(arquivo).size();
        return total;
    }
};

// Each stranger starts a frame larger than any identification answer: it is closed at
// once, not held with its bytes until the identification deadline (60 s), and the clock
// is served meanwhile.
TEST_F(DrennicLimitesTest, QuadroGrandeAntesDaIdentificacaoFechaAConexao)
{
    const QByteArray nrRep = "00014003750000031";
    const int id = cadastraRelogio(nrRep);
    ASSERT_NO_FATAL_FAILURE(inicia());
    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    bool relogioCaiu = false;
    ASSERT_TRUE(atendeAte(
        relogio, [&] { return !relogio.pedidos.isEmpty(); }, 15000));
    QObject::connect(&relogio, &RelogioClienteFake::desconectado, [&] { relogioCaiu = true; });

    constexpr int Estranhos = 20;
    auto sockets = estranhos(Estranhos);
    // STX, a length of 60,000 bytes, then 4,000 of them.
    const QByteArray inicio = QByteArray(1, Prisma::STX) + QByteArray("\x60\xEA", 2) + QByteArray(4000, 'x');
    ASSERT_GT(inicio.size(), QuadrosRecebidos::MaiorIdentificacao);
    for (auto& s : sockets) {
        s->write(inicio);
        s->flush();
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& s : sockets)
                if (s->state() != QAbstractSocket::UnconnectedState)
                    return false;
            return true;
        },
        10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return conectividade(id); }, 10000));
    EXPECT_FALSE(relogioCaiu);
    EXPECT_TRUE(relogio.conectado());
}

// Strangers streaming bytes that start no frame are closed once they sent more than the
// answers they were asked could hold, not held until the identification deadline (60 s);
// a clock streaming them is closed within the minute's bound, and calls again; the other
// clock goes on.
TEST_F(DrennicLimitesTest, LixoSemQuadroFechaAConexao)
{
    const QByteArray nrRep = "00014003750000033";
    const QByteArray nrRepOutro = "00014003750000034";
    const int id = cadastraRelogio(nrRep);
    const int idOutro = cadastraRelogio(nrRepOutro);
    ASSERT_NO_FATAL_FAILURE(inicia());
    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    RelogioClienteFake outro;
    outro.nrRep = nrRepOutro;
    ASSERT_TRUE(atendeAte(
        relogio, [&] { return conectividade(id); }, 15000));
    ASSERT_TRUE(atendeAte(
        outro, [&] { return conectividade(idOutro); }, 15000));
    int quedas = 0;
    QObject::connect(&outro, &RelogioClienteFake::desconectado, [&] { ++quedas; });

    const QByteArray lixo(16 * 1024, 'x');
    auto sockets = estranhos(20);
    const auto abertos = [&] {
        int n = 0;
        for (auto& s : sockets)
            if (s->state() == QAbstractSocket::ConnectedState) {
                s->write(lixo);
                ++n;
            }
        return n;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return abertos() == 0; }, 10000)) << abertos();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QString::fromUtf8(LeArquivo(pasta.filePath(QStringLiteral("log.txt"))))
                .contains(QStringLiteral("Conexão de 127.0.0.2 encerrada: "));
        },
        5000));

    // Three times a minute's bound at once: however the minutes split it, and however slow
    // this loop is, one minute gets more than its bound.
    bool caiu = false;
    QObject::connect(&relogio, &RelogioClienteFake::desconectado, [&] { caiu = true; });
    relogio.enviaBruto(QByteArray(3 * TSockThread::LixoPorMinuto, 'x'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return caiu; }, 10000));
    EXPECT_TRUE(
        QString::fromUtf8(LeArquivo(pasta.filePath(QStringLiteral("log.txt"))))
            .contains(QStringLiteral("Relógio 00014003750000033 (conexão de 127.0.0.1) encerrado: mais de")));
    banco().executar(QStringLiteral("delete from tbconectividade where idcoletor = %1").arg(id));
    RelogioClienteFake denovo;
    denovo.nrRep = nrRep;
    EXPECT_TRUE(atendeAte(
        denovo, [&] { return conectividade(id); }, 15000));
    EXPECT_EQ(quedas, 0);
    EXPECT_TRUE(outro.conectado());
}

// A clock stuck resending its answer to the first batch of records when asked the next
// one: each copy is dropped as no answer to the request, and counts as bytes it was not
// asked for, so the connection is closed within the minute's bound and logged; the clock
// calling again is served, and the other clock goes on. (Before, the copies were dropped
// uncounted and each one put off the silence rule: one core busy, gigabytes read, no
// line in the log.)
TEST_F(DrennicLimitesTest, RespostaAntigaRepetidaFechaAConexao)
{
    const QByteArray nrRep = "00014003750000035";
    const QByteArray nrRepOutro = "00014003750000036";
    const int empresa = cadastraEmpresaDeUmMinuto(QStringLiteral("EMPRESA REPETIDA"));
    const int id = cadastraRelogioCliente(nrRep, empresa);
    const int idOutro = cadastraRelogioCliente(nrRepOutro, empresa);
    ASSERT_NO_FATAL_FAILURE(inicia());
    RelogioClienteFake outro;
    outro.nrRep = nrRepOutro;
    ASSERT_TRUE(atendeAte(
        outro, [&] { return conectividade(idOutro); }, 15000));
    int quedas = 0;
    QObject::connect(&outro, &RelogioClienteFake::desconectado, [&] { ++quedas; });

    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    relogio.memoria.adicionaMarcacoes(30);
    relogio.respostaRepetida = "RR";
    bool caiu = false;
    QObject::connect(&relogio, &RelogioClienteFake::desconectado, [&] { caiu = true; });
    relogio.conecta(porta);
    EXPECT_TRUE(QTest::qWaitFor([&] { return caiu; }, 20000)) << registro(nrRep);
    EXPECT_EQ(relogio.contaPedidos("RR"), 2);
    const QString linha =
        QStringLiteral("Relógio 00014003750000035 (conexão de 127.0.0.1) encerrado: mais de");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QString::fromUtf8(LeArquivo(pasta.filePath(QStringLiteral("log.txt")))).contains(linha);
        },
        5000));

    RelogioClienteFake denovo;
    denovo.nrRep = nrRep;
    denovo.memoria = relogio.memoria;
    const auto armazenados = [&] {
        return banco()
            .linhas(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(id))
            .value(0);
    };
    EXPECT_TRUE(atendeAte(
        denovo, [&] { return armazenados() == u"30"; }, 20000))
        << armazenados().toStdString() << registro(nrRep);
    EXPECT_EQ(quedas, 0);
    EXPECT_TRUE(outro.conectado());
}

// A peer announcing a frame larger than an identification answer is closed at once, and
// that is written to log.txt with the debug log off, as every refusal. (Before, only the
// debug log told it.)
TEST_F(DrennicLimitesTest, QuadroGrandeAntesDaIdentificacaoFicaNoLogSemDebug)
{
    {
        IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
        gravar(ini, Chaves::Debug, false);
    }
    ASSERT_NO_FATAL_FAILURE(inicia());
    auto sockets = estranhos(3);
    for (auto& s : sockets) {
        s->write(QByteArray(1, Prisma::STX) + QByteArray("\x60\xEA", 2));
        s->flush();
    }
    for (auto& s : sockets)
        EXPECT_TRUE(s->state() == QAbstractSocket::UnconnectedState || s->waitForDisconnected(5000));
    const QString log = QString::fromUtf8(LeArquivo(pasta.filePath(QStringLiteral("log.txt"))));
    EXPECT_EQ(log.count(QStringLiteral("Conexão de 127.0.0.2 encerrada: pacote acima de %1 bytes antes da "
                                       "identificação")
                            .arg(QuadrosRecebidos::MaiorIdentificacao)),
              1)
        << log.toStdString();
}

// Two hundred connections from one address, each filling its own share of the debug log
// (byte traces of frames the service never asked for, three times the share of all
// together): together they write no more than the share of all the connections not yet
// identified, and the clock's own log goes on (its company's minute, its first cycle,
// lasts 1.2 s here).
TEST_F(DrennicLimitesTest, ConexoesDeUmEnderecoEscrevemLogLimitado)
{
    {
        IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
        gravar(ini, Chaves::DebugCom, true);
    }
    const QByteArray nrRep = "00014003750000032";
    cadastraRelogioCliente(nrRep, cadastraEmpresaDeUmMinuto(QStringLiteral("EMPRESA DE UM MINUTO")));
    ASSERT_NO_FATAL_FAILURE(inicia());
    RelogioClienteFake sonda;
    sonda.calado = true;
    ASSERT_TRUE(atendeAte(
        sonda, [&] { return !sonda.pedidos.isEmpty(); }, 15000));

    QByteArray rajada;
    for (int i = 0; i < 30; ++i)
        rajada += Prisma::MontaPacote("01+RQ+000+" + QByteArray(140, 'x'));
    for (int lote = 0; lote < 10; ++lote) {
        auto sockets = estranhos(20);
        for (auto& s : sockets) {
            s->write(rajada);
            s->disconnectFromHost();
        }
        for (auto& s : sockets)
            ASSERT_TRUE(s->state() == QAbstractSocket::UnconnectedState || s->waitForDisconnected(5000));
    }
    // Written, once the last strangers' lines stop coming.
    qint64 antes = -1;
    while (bytesDosLogsAnonimos() != antes) {
        antes = bytesDosLogsAnonimos();
        QTest::qWait(500);
    }
    EXPECT_LE(bytesDosLogsAnonimos(), LogServico::CotaAnonimos + 4096);

    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    EXPECT_TRUE(atendeAte(
        relogio, [&] { return QFile::exists(pasta.filePath(QStringLiteral("log") + nrRep + ".txt")); },
        15000));
}

} // namespace
