/*
 * Tests the fake clock on its own, since the driver tests rely on its answers. QuadroFake is held
 * to a known frame, ProtocoloPrismaFake is called directly with request payloads, and
 * RelogioPrismaFake is run over a real local socket in the mode where it dials out to a listening
 * server.
 */
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "tests/fakes/prisma/QuadroFake.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

// The fake clock's own frame code meets the known bytes, so driver and fake are each
// held to them and not only to one another.
TEST(RelogioPrismaFake, QuadroProprio)
{
    const QByteArray rh = QByteArray::fromHex("020600302B52482B301C03");
    EXPECT_EQ(QuadroFake::monta("0+RH+0"), rh);
    // One stray byte, a whole frame and the first four bytes of another. The fake skips the stray
    // byte, where LePacote would refuse the buffer, and leaves the unfinished tail in place for
    // bytes still to come.
    QByteArray buffer = "\x7F" + rh + rh.left(4);
    const auto quadro = QuadroFake::retira(buffer);
    ASSERT_TRUE(quadro);
    EXPECT_EQ(quadro->payload, QByteArray("0+RH+0"));
    EXPECT_TRUE(quadro->checksumOk);
    EXPECT_EQ(buffer, rh.left(4));
    EXPECT_FALSE(QuadroFake::retira(buffer));
}

TEST(RelogioPrismaFake, RecusaRequisicoesMalFormadas)
{
    // The memory starts without punch records, which is why the well-formed RR request in the last
    // case gets 28.
    MemoriaPrisma memoria;
    ProtocoloPrismaFake protocolo(memoria);
    struct Caso
    {
        QByteArray pedido;
        QByteArray resposta;
    } casos[] = {
        {"0+EC+00+VOLUME[5]", "01+EC+15+"}, // EC goes with message number 4
        {"0+RE+00", "01+RE+12+"},           // RE goes with return field 0
        {"0+RH+0+x", "01+RH+12+"},
        {"0+XX+00", "01+XX+10+"},
        {"0+EH+0+1/2/24 10:00:00]00/00/00]00/00/00", "01+EH+106+"},
        {"0+RR+00+N]10]1", "01+RR+28+"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(protocolo.responde(c.pedido), c.resposta) << c.pedido.toStdString();
}

TEST(RelogioPrismaFake, ModoClienteAtendeQuemChama)
{
    QTcpServer servico;
    ASSERT_TRUE(servico.listen(QHostAddress::LocalHost));
    // The spy must exist before the clock dials, or the signal could be missed. The roles are
    // turned round here: the test listens and the clock connects.
    QSignalSpy chegou(&servico, &QTcpServer::newConnection);
    RelogioPrismaFake relogio;
    relogio.protocolo.digitosCodigo = 3;
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330012345"));
    relogio.conectaA(QStringLiteral("127.0.0.1"), servico.serverPort());
    ASSERT_TRUE(chegou.wait(5000));
    QTcpSocket* conexao = servico.nextPendingConnection();
    conexao->write(Prisma::MontaPacote("0+RC+00+NR_REP]MAC"));
    QByteArray recebido;
    // qWaitFor keeps the event loop turning, so the socket can send and receive while the reply is
    // gathered piece by piece.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            recebido += conexao->readAll();
            return Prisma::LePacote(recebido).estado != Prisma::EstadoPacote::Incompleto;
        },
        5000));
    const Prisma::LeituraPacote leitura = Prisma::LePacote(recebido);
    ASSERT_EQ(leitura.estado, Prisma::EstadoPacote::Completo);
    // MAC was asked for but never configured, so the reply leaves it out. The code has three
    // digits because of digitosCodigo.
    EXPECT_EQ(leitura.payload, QByteArray("01+RC+000+NR_REP[00004004330012345]"));
    EXPECT_EQ(relogio.conexoes(), 1);
}
