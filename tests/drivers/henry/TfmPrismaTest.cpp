/*
 * Drives the TfmPrisma dialog against a fake clock on the loopback address. A test puts the
 * request data in Globais::DadosComando, calls AbreComunicacao with address, port and command, and
 * then runs exec, which returns when the exchange is over. The outcome is read from the dialog
 * afterwards: exec's result, the return code and text, and the reply fields in mmStatus. One
 * dialog may run several exchanges, so the tests also check that nothing is left over from the one
 * before.
 */
#include "drivers/henry/prisma/TfmPrisma.h"
#include "core/Globais.h"
#include "drivers/henry/prisma/ComandoSimplesPrisma.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/fakes/PortaSemServidor.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/Modal.h"

#include <QLabel>
#include <gtest/gtest.h>

using Falha = RelogioPrismaFake::Falha;

namespace {

const QString Local = QStringLiteral("127.0.0.1");

class TfmPrismaTest : public ::testing::Test
{
protected:
    // DadosComando is global, so it is emptied on both sides of a test to keep one test's data out
    // of the next one's request.
    void SetUp() override { Globais::DadosComando.clear(); }
    void TearDown() override { Globais::DadosComando.clear(); }

    int executa(TfmPrisma& janela, const QString& comando)
    {
        janela.AbreComunicacao(Local, relogio.porta(), comando);
        return janela.exec();
    }

    RelogioPrismaFake relogio;

private:
    // Built before the test body runs, so that the exchanges created there start with the short
    // timings; its destructor puts the saved ones back.
    TemposCurtos tempos_;
};

} // namespace

TEST_F(TfmPrismaTest, ExecucaoModalDevolveCodigoETexto)
{
    relogio.memoria.empregador =
        EmpregadorFake{"1", "11222333000181", "0", QStringLiteral("Empresa"), QStringLiteral("Rua A")};
    TfmPrisma janela;
    EXPECT_EQ(executa(janela, QStringLiteral("RH")), QDialog::Accepted);
    EXPECT_EQ(janela.CodigoRetorno(), 0);
    EXPECT_EQ(janela.TextoRetorno(), QString());
    // The reply data is split at "]": "01/02/24 10:20:30]00/00/00]00/00/00" gives three lines.
    EXPECT_EQ(janela.mmStatus(), QStringList({"01/02/24 10:20:30", "00/00/00", "00/00/00"}));
    EXPECT_TRUE(janela.PodeFechar());
    EXPECT_FALSE(janela.isVisible());

    EXPECT_EQ(executa(janela, QStringLiteral("RE")), QDialog::Accepted);
    EXPECT_EQ(janela.mmStatus(), QStringList({"1", "11222333000181", "0", "Empresa", "Rua A"}));

    // The clock counts requests over its whole life: RH was the first, RE the second, so EE is the
    // third.
    relogio.falhaNaRequisicao(3, Falha::CodigoErro, 30);
    Globais::DadosComando = QStringLiteral("1]11222333000181]0]Outra]Rua B");
    EXPECT_EQ(executa(janela, QStringLiteral("EE")), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), 30);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Documento do empregador é inválido"));
    // The lines of the earlier RE are gone: a refused command must not show the previous result as
    // its own.
    EXPECT_TRUE(janela.mmStatus().isEmpty());
    EXPECT_EQ(relogio.requisicoes().last().payload, QByteArray("4+EE+00+1]11222333000181]0]Outra]Rua B"));
    // Three runs of the same dialog made three connections, one for each exchange.
    EXPECT_EQ(relogio.conexoes(), 3);
}

TEST_F(TfmPrismaTest, DuasTrocasSeguidasNaoCarregamNada)
{
    relogio.falhaSempre(Falha::Silencio);
    TfmPrisma janela;
    EXPECT_EQ(executa(janela, QStringLiteral("RH")), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), -1);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("TIMEOUT - Sem resposta"));
    // The label counts resends, not sends: five sends show 4 as the last attempt.
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("lbStatus"))->text(), QStringLiteral("Tentativa 4"));
    EXPECT_EQ(relogio.requisicoes().size(), 5);

    // The next exchange gets its five sends and a clean result.
    relogio.limpaFalhas();
    // Request 6 is the first send of the second exchange. It is met with silence and request 7 is
    // answered, hence the total of 7 below.
    relogio.falhaNaRequisicao(6, Falha::Silencio);
    Globais::DadosComando = QStringLiteral("NR_REP]VOLUME");
    relogio.memoria.defineConfiguracao(QStringLiteral("VOLUME"), QStringLiteral("5"));
    EXPECT_EQ(executa(janela, QStringLiteral("RC")), QDialog::Accepted);
    EXPECT_EQ(janela.CodigoRetorno(), 0);
    EXPECT_EQ(janela.TextoRetorno(), QString());
    EXPECT_EQ(janela.mmStatus(), QStringList({"VOLUME[5]"}));
    EXPECT_EQ(relogio.requisicoes().size(), 7);
}

TEST_F(TfmPrismaTest, FalhasLocaisTerminamComMenosUm)
{
    const int portaFechada = PortaSemServidor();

    TfmPrisma janela;
    janela.AbreComunicacao(Local, portaFechada, QStringLiteral("RH"));
    EXPECT_EQ(janela.exec(), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), -1);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Ocorreu um erro ao conectar"));

    janela.AbreComunicacao(QString(), 3000, QStringLiteral("RH"));
    EXPECT_EQ(janela.exec(), QDialog::Rejected);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Não foi possível conectar ao equipamento."));

    // Data that cannot go to the clock is refused before anything is sent.
    Globais::DadosComando = QStringLiteral("MSG_DISPLAY[€]");
    EXPECT_EQ(executa(janela, QStringLiteral("EC")), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), -1);
    EXPECT_FALSE(janela.TextoRetorno().isEmpty());

    EXPECT_EQ(executa(janela, QStringLiteral("XYZ")), QDialog::Rejected);
    // The first two letters are the command and the rest is its parameter, so "XYZ" is split into
    // "XY" and "Z" before the command is found to be unsupported.
    EXPECT_EQ(janela.ComandoAtual(), QStringLiteral("XY"));
    EXPECT_EQ(janela.ParametroComando(), QStringLiteral("Z"));
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Comando não suportado pelo driver: XY"));
    EXPECT_TRUE(relogio.requisicoes().isEmpty());
}

TEST_F(TfmPrismaTest, NaoFechaDuranteATroca)
{
    relogio.falhaSempre(Falha::Silencio);
    // Starts as false so that the test also fails if the callback never runs.
    bool visivelAposFechar = false;
    aoAbrirModal([&](QWidget* janela) {
        // The clock is silent, so the exchange is still waiting when close is called. The dialog
        // must ignore it and end by itself with the time-out.
        janela->close();
        visivelAposFechar = janela->isVisible();
    });
    TfmPrisma janela;
    EXPECT_EQ(executa(janela, QStringLiteral("RH")), QDialog::Rejected);
    EXPECT_TRUE(visivelAposFechar);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("TIMEOUT - Sem resposta"));
}

TEST_F(TfmPrismaTest, CodigoQueNaoENumero)
{
    TrocaPrisma troca;
    troca.defineDigitosCodigo(3); // the Prisma fake answers "00+", which is no three-digit code
    ASSERT_TRUE(troca.Conecta(Local, relogio.porta()));
    // Old content shows that a failed command empties the list instead of leaving it untouched.
    QStringList status{QStringLiteral("antigo")};
    ExecutaComandoSimples(troca, QStringLiteral("RH"), {}, status);
    EXPECT_EQ(troca.CodigoRetorno(), -1);
    EXPECT_EQ(troca.TextoRetorno(), QStringLiteral("Resposta inválida do equipamento."));
    EXPECT_TRUE(status.isEmpty());
}
