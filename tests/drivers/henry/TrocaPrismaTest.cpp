/*
 * Exercises TrocaPrisma, the exchange of requests and replies with a clock, over a real loopback
 * connection to RelogioPrismaFake. Conecta opens a clean exchange, Envia sends a payload and
 * returns the parsed reply or nothing, and MensagemRetorno or Falha closes it with a code and a
 * text. The fake is told which of its requests to spoil, and the number of requests it saw shows
 * whether the driver sent again. The two log tests also switch the debug globals and read the
 * files written.
 */
#include "drivers/henry/prisma/TrocaPrisma.h"
#include "core/Globais.h"
#include "drivers/henry/prisma/TextosPrisma.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/fakes/PortaSemServidor.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/Arquivos.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using Falha = RelogioPrismaFake::Falha;

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

// Each fifth byte depends on semente and the rest equal ETX. Two seeds give two different
// templates, so swapped or mixed-up ones would not compare equal.
QByteArray modeloCom03(char semente)
{
    QByteArray modelo(384, '\x03');
    for (int i = 0; i < modelo.size(); i += 5)
        modelo[i] = static_cast<char>(semente + i);
    return modelo;
}

class TrocaPrismaTest : public ::testing::Test
{
protected:
    // A new exchange connected to the fake clock.
    void conecta(TrocaPrisma& troca)
    {
        // A fatal assertion leaves only this helper. The test body goes on after a failed
        // connection, and its own checks then fail as well.
        ASSERT_TRUE(troca.Conecta(Loopback, relogio.porta())) << troca.TextoRetorno().toStdString();
    }

    RelogioPrismaFake relogio;

private:
    // Shortens the default timings before a test creates its TrocaPrisma, and restores them
    // afterwards; a silent clock then costs about half a second, five sends of 100 ms.
    TemposCurtos tempos_;
};

} // namespace

TEST_F(TrocaPrismaTest, RespostaNormal)
{
    TrocaPrisma troca;
    conecta(troca);
    const auto resposta = troca.Envia("0+RH+0");
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->comando, QByteArray("RH"));
    EXPECT_EQ(resposta->codigo, 0);
    EXPECT_EQ(resposta->dados, QByteArray("01/02/24 10:20:30]00/00/00]00/00/00"));
    // A reply does not end the exchange, so further requests may follow on the same connection. It
    // ends when MensagemRetorno records the final code.
    EXPECT_FALSE(troca.encerrada());

    ASSERT_EQ(relogio.requisicoes().size(), 1);
    EXPECT_EQ(relogio.requisicoes()[0].pacote, QByteArray::fromHex("020600302B52482B301C03"));
    EXPECT_TRUE(relogio.requisicoes()[0].checksumOk);

    troca.MensagemRetorno(*resposta->codigo);
    EXPECT_TRUE(troca.encerrada());
    EXPECT_EQ(troca.CodigoRetorno(), 0);
    EXPECT_EQ(troca.TextoRetorno(), QString());
}

TEST_F(TrocaPrismaTest, RespostaEmPedacosComETXNosDados)
{
    // Must come before the exchanges below are created, as they start from these defaults. The
    // destructor of tempos_ restores the saved timings, so the change does not outlive the test.
    TrocaPrisma::TemposPadrao().respostaMs = 5000; // the pieces are the point here, not the time
    const QString matricula = QStringLiteral("00000000000000000042");
    relogio.memoria.colaboradores.append(
        {QStringLiteral("012345678901"), QStringLiteral("ANA"), true, matricula, {}});
    relogio.memoria.digitais.insert(matricula, {modeloCom03(1), modeloCom03(9)});
    const QByteArray esperado =
        "D]" + matricula.toLatin1() + "}2}0{" + modeloCom03(1) + "1{" + modeloCom03(9);

    for (const Falha falha : {Falha::Dividida, Falha::ByteAByte}) {
        relogio.falhaSempre(falha);
        TrocaPrisma troca;
        QSignalSpy progresso(&troca, &TrocaPrisma::progressoPacote);
        conecta(troca);
        const auto resposta = troca.Envia("0+RD+00+D]" + matricula.toLatin1());
        ASSERT_TRUE(resposta) << troca.TextoRetorno().toStdString();
        EXPECT_EQ(resposta->dados, esperado);
        ASSERT_GE(progresso.size(), 3) << "the reply came in one piece";
        // The signal reports the bytes received so far, counted over the whole frame: 797 bytes of
        // data, 9 for "01+RD+00+" and 5 for STX, length, checksum and ETX make 811.
        EXPECT_EQ(progresso.last().at(0).value<qsizetype>(), esperado.size() + 9 + 5);
    }
    // One request for each of the two ways of splitting: a reply that trickles in is waited for,
    // not asked for again.
    EXPECT_EQ(relogio.requisicoes().size(), 2); // no resend
}

TEST_F(TrocaPrismaTest, RelogioMudoRecebeCincoEnviosETimeout)
{
    relogio.falhaSempre(Falha::Silencio);
    TrocaPrisma troca;
    QSignalSpy tentativas(&troca, &TrocaPrisma::tentativa);
    conecta(troca);
    EXPECT_FALSE(troca.Envia("0+RH+0"));
    EXPECT_TRUE(troca.encerrada());
    EXPECT_EQ(troca.CodigoRetorno(), -1);
    EXPECT_EQ(troca.TextoRetorno(), QStringLiteral("TIMEOUT - Sem resposta"));

    ASSERT_EQ(relogio.requisicoes().size(), 5);
    // A resend repeats the same bytes, so the clock sees the same request again.
    for (const auto& r : relogio.requisicoes())
        EXPECT_EQ(r.pacote, relogio.requisicoes()[0].pacote);
    // The signal marks resends and counts from 1, so five sends give attempts 1 to 4.
    ASSERT_EQ(tentativas.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tentativas[i].at(0).toInt(), i + 1);

    // The exchange has ended: nothing more is sent.
    EXPECT_FALSE(troca.Envia("0+RE+0"));
    EXPECT_EQ(relogio.requisicoes().size(), 5);
}

TEST_F(TrocaPrismaTest, NumeroDeEnviosAjustavel)
{
    relogio.falhaSempre(Falha::Silencio);
    TrocaPrisma troca;
    // Timings set on the object replace the defaults it was created with. The count includes the
    // first send, so 1 means no resend at all.
    troca.defineTempos({100, 1, 5000});
    conecta(troca);
    EXPECT_FALSE(troca.Envia("0+RH+0"));
    EXPECT_EQ(troca.TextoRetorno(), QStringLiteral("TIMEOUT - Sem resposta"));
    EXPECT_EQ(relogio.requisicoes().size(), 1);
}

TEST_F(TrocaPrismaTest, RespostaInvalidaNaoValeERequisicaoReenviada)
{
    for (const Falha falha : {Falha::ChecksumErrado, Falha::LixoAntes}) {
        // A new clock for each fault starts the request count at zero. Only request 1 is spoiled,
        // so the resend gets a good reply.
        RelogioPrismaFake outro;
        outro.falhaNaRequisicao(1, falha);
        TrocaPrisma troca;
        ASSERT_TRUE(troca.Conecta(Loopback, outro.porta()));
        const auto resposta = troca.Envia("0+RH+0");
        ASSERT_TRUE(resposta) << static_cast<int>(falha);
        EXPECT_EQ(resposta->codigo, 0);
        // The damaged reply is dropped and not handed to the caller; the second request is what
        // brings the answer.
        EXPECT_EQ(outro.requisicoes().size(), 2);
    }
}

TEST_F(TrocaPrismaTest, FalhasDeConexao)
{
    const int portaFechada = PortaSemServidor();

    struct Caso
    {
        QString host;
        int porta;
        const char* texto;
    } casos[] = {
        {Loopback, portaFechada, "Ocorreu um erro ao conectar"},
        {QString(), 3000, "Não foi possível conectar ao equipamento."},
        {Loopback, 0, "Não foi possível conectar ao equipamento."},
        {Loopback, 70000, "Não foi possível conectar ao equipamento."},
    };
    for (const Caso& c : casos) {
        TrocaPrisma troca;
        EXPECT_FALSE(troca.Conecta(c.host, c.porta));
        EXPECT_TRUE(troca.encerrada());
        EXPECT_EQ(troca.CodigoRetorno(), -1);
        EXPECT_EQ(troca.TextoRetorno(), QString::fromUtf8(c.texto));
        // After a failed connection Envia returns nothing, so a caller that goes on regardless
        // gets no reply.
        EXPECT_FALSE(troca.Envia("0+RH+0"));
    }
}

TEST_F(TrocaPrismaTest, ConexaoFechadaPeloRelogio)
{
    relogio.falhaSempre(Falha::FechaConexao);
    TrocaPrisma troca;
    conecta(troca);
    EXPECT_FALSE(troca.Envia("0+RH+0"));
    EXPECT_EQ(troca.CodigoRetorno(), -1);
    EXPECT_EQ(troca.TextoRetorno(), QStringLiteral("Ocorreu um erro ao receber dados"));
    // A closed connection ends the exchange at once. Unlike a silence or a damaged reply, it leads
    // to no resend.
    EXPECT_EQ(relogio.requisicoes().size(), 1);
}

TEST_F(TrocaPrismaTest, CodigoDeErroNaEnesimaRequisicao)
{
    relogio.falhaNaRequisicao(2, Falha::CodigoErro, 22);
    TrocaPrisma troca;
    conecta(troca);
    const auto primeira = troca.Envia("0+RH+0");
    ASSERT_TRUE(primeira);
    EXPECT_EQ(primeira->codigo, 0);
    const auto segunda = troca.Envia("0+RH+0");
    ASSERT_TRUE(segunda);
    // An error code from the clock is still a valid reply: Envia returns it and the caller
    // decides. The table text appears only once MensagemRetorno is given the code.
    EXPECT_EQ(segunda->codigo, 22);
    troca.MensagemRetorno(*segunda->codigo);
    EXPECT_EQ(troca.CodigoRetorno(), 22);
    EXPECT_EQ(troca.TextoRetorno(), QStringLiteral("Usuário não cadastrado"));
}

TEST_F(TrocaPrismaTest, CadaTrocaComecaLimpa)
{
    // Requests 1 to 5 use up the sends of the first exchange.
    relogio.falhaNaRequisicao(1, Falha::Silencio);
    relogio.falhaNaRequisicao(2, Falha::Silencio);
    relogio.falhaNaRequisicao(3, Falha::Silencio);
    relogio.falhaNaRequisicao(4, Falha::Silencio);
    relogio.falhaNaRequisicao(5, Falha::Silencio);
    TrocaPrisma troca;
    conecta(troca);
    EXPECT_FALSE(troca.Envia("0+RH+0"));
    EXPECT_EQ(troca.TextoRetorno(), QStringLiteral("TIMEOUT - Sem resposta"));

    // The next exchange has its own five sends and leaves no code or text behind.
    relogio.falhaNaRequisicao(6, Falha::Silencio);
    // The same object connects again. Conecta clears the ended state, the code, the text and the
    // received bytes; without that, Envia would go on refusing to send.
    conecta(troca);
    EXPECT_EQ(troca.CodigoRetorno(), 0);
    EXPECT_EQ(troca.TextoRetorno(), QString());
    EXPECT_TRUE(troca.PacoteRecepcao().isEmpty());
    const auto resposta = troca.Envia("0+RH+0");
    ASSERT_TRUE(resposta);
    // Five sends from the first exchange, then request 6 in silence and request 7 answered.
    EXPECT_EQ(relogio.requisicoes().size(), 7);
    troca.MensagemRetorno(0);
    EXPECT_EQ(troca.CodigoRetorno(), 0);
}

TEST_F(TrocaPrismaTest, TextosDoFimDaTroca)
{
    struct Caso
    {
        int codigo;
        // The text used when the code is not in the table. It never replaces a table entry, as 22
        // shows, nor the empty text of code 0. When it is empty too, as with 130, only the code
        // tells of the error.
        QString semTabela;
        const char* texto;
    } casos[] = {
        {0, Prisma::SemRespostaDoEquipamento, ""},
        {13, Prisma::SemRespostaDoEquipamento, "Erro de checksum"},
        {57, Prisma::SemRespostaDoEquipamento, "Reservado (57)"},
        {123, Prisma::SemRespostaDoEquipamento, "Não houve resposta do equipamento."},
        {130, QString(), ""},
        {22, QString(), "Usuário não cadastrado"},
    };
    for (const Caso& c : casos) {
        // No connection is needed here: an exchange can be closed with a code without having been
        // opened.
        TrocaPrisma troca;
        troca.defineTextoSemTabela(c.semTabela);
        troca.MensagemRetorno(c.codigo);
        EXPECT_EQ(troca.CodigoRetorno(), c.codigo);
        EXPECT_EQ(troca.TextoRetorno(), QString::fromUtf8(c.texto)) << c.codigo;
    }
    TrocaPrisma troca;
    troca.Falha(QStringLiteral("Ocorreu um erro ao enviar dados"));
    EXPECT_EQ(troca.CodigoRetorno(), -1);
    EXPECT_EQ(troca.TextoRetorno(), QStringLiteral("Ocorreu um erro ao enviar dados"));
}

TEST_F(TrocaPrismaTest, RespostaComTresDigitos)
{
    // Both sides must agree on the width of the code. The reply does not announce it, and the
    // driver cuts the digits out by position.
    relogio.protocolo.digitosCodigo = 3;
    relogio.falhaNaRequisicao(2, Falha::CodigoErro, 130);
    TrocaPrisma troca;
    troca.defineDigitosCodigo(3);
    conecta(troca);
    const auto resposta = troca.Envia("0+RH+0");
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->codigo, 0);
    EXPECT_EQ(resposta->dados, QByteArray("01/02/24 10:20:30]00/00/00]00/00/00"));
    EXPECT_EQ(troca.Envia("0+RH+0")->codigo, 130);
}

TEST_F(TrocaPrismaTest, LogDeDepuracaoSemSegredos)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString pastaAntes = Globais::PastaSistema;
    // The folder is given with its closing slash; the files are looked for directly inside it
    // below.
    Globais::PastaSistema = pasta.path() + u'/';
    Globais::ModoDebug = true;

    const QByteArray modelo = QByteArray(384, 'Q');
    const QByteArray matricula = "00000000000000000007";
    relogio.memoria.colaboradores.append({"098765432109", QStringLiteral("BETO"), true, matricula, {}});
    relogio.memoria.defineConfiguracao(QStringLiteral("SENHA_MENU"), QStringLiteral("918273"));
    TrocaPrisma troca;
    conecta(troca);
    // These requests carry private data both ways: ED and EU send a template and a card number
    // that RD and RU bring back, and EC sends a password that RC reads. The checks ask only that a
    // reply came, not what its code was.
    EXPECT_TRUE(troca.Envia("0+EU+00+1+I[098765432109[BETO[1[1[" + matricula));
    EXPECT_TRUE(troca.Envia("0+ED+00+D]" + matricula + "}1}0{" + modelo));
    EXPECT_TRUE(troca.Envia("0+RD+00+D]" + matricula));
    EXPECT_TRUE(troca.Envia("0+RU+00+1]0"));
    EXPECT_TRUE(troca.Envia("4+EC+00+SENHA_MENU[918273]VOLUME[5]"));
    EXPECT_TRUE(troca.Envia("0+RC+00+SENHA_MENU]VOLUME"));
    relogio.falhaSempre(Falha::Silencio);
    EXPECT_FALSE(troca.Envia("0+RD+00+D]" + matricula));
    // Nothing since the debug mode was switched on can return early from the test body, as the
    // checks there are non-fatal or inside conecta. The globals are thus put back even after a
    // failure.
    Globais::ModoDebug = false;
    Globais::PastaSistema = pastaAntes;

    QFile log(pasta.filePath(QStringLiteral("log1.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray texto = log.readAll();
    EXPECT_TRUE(texto.contains(">>> 02 ")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("<<< ")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("<384 bytes omitidos>"));
    EXPECT_TRUE(texto.contains("TIMEOUT RECEPÇÃO:  5"));
    EXPECT_TRUE(texto.contains("VOLUME[5]"));
    EXPECT_FALSE(texto.contains("098765432109"));
    // The log holds both a text and a hex form of the traffic, so each secret is looked for in
    // both: 'Q' is 0x51, hence "51 51 51".
    EXPECT_FALSE(texto.contains("QQQQ"));
    EXPECT_FALSE(texto.contains("51 51 51"));
    EXPECT_FALSE(texto.contains("918273"));
    EXPECT_FALSE(texto.contains("39 31 38 32 37 33"));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("log.err"))));
}

TEST_F(TrocaPrismaTest, LogDeRegistrosSemPisEArquivosSoDoDono)
{
    // With this mask a newly created file would normally be readable by others. An owner-only mode
    // at the end must therefore come from the logging code and not from the environment.
    const mode_t mascaraAntes = ::umask(022);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString log1 = pasta.filePath(QStringLiteral("log1.txt"));
    const QString logErr = pasta.filePath(QStringLiteral("log.err"));
    {
        // Left by an older version, readable by everyone.
        QFile antigo(log1);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo\n");
    }
    // Set explicitly so that the starting mode does not depend on how QFile created the file.
    // log1.txt thus tests an existing file and log.err a new one.
    ASSERT_EQ(::chmod(QFile::encodeName(log1).constData(), 0644), 0);
    const QString pastaAntes = Globais::PastaSistema;
    Globais::PastaSistema = pasta.path() + u'/';
    Globais::ModoDebug = true;

    const QByteArray pis = "012345678900";
    relogio.memoria.adicionaMarcacoes(3, QString::fromLatin1(pis));
    TrocaPrisma troca;
    conecta(troca);
    EXPECT_TRUE(troca.Envia("0+RR+00+N]10]1"));
    // Half a reply is never a complete frame, so each send times out with bytes already received,
    // and those are what the dump in log.err shows.
    relogio.falhaSempre(Falha::Metade); // the first record arrives whole before every time-out
    EXPECT_FALSE(troca.Envia("0+RR+00+N]10]1"));
    Globais::ModoDebug = false;
    Globais::PastaSistema = pastaAntes;
    ::umask(mascaraAntes);

    QFile arquivo(log1);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray texto = arquivo.readAll();
    // The log is appended to: tightening its permissions must not cost the old content.
    EXPECT_TRUE(texto.startsWith("antigo\n"));
    // Each record keeps its NSR and type.
    EXPECT_TRUE(texto.contains("<<< ")) << texto.toStdString();
    // A record has 34 characters: nine of NSR and one of type are kept, and 12 of date and time
    // plus 12 of document number make the 24 omitted.
    EXPECT_TRUE(texto.contains("0000000013<24 bytes omitidos>")) << texto.toStdString();
    EXPECT_FALSE(texto.contains(pis)) << texto.toStdString();
    // The dump before a time-out, one byte per line, put back together.
    QByteArray recebidos;
    // Matches dump lines such as "48 - 0" and captures the character. Omission notes do not match
    // and drop out, as does a dumped line feed, which breaks its own line in two.
    const QRegularExpression byte(QStringLiteral("^\\d+ - (.)$"));
    for (const QString& linha : QString::fromUtf8(LeArquivo(logErr)).split(u'\n')) {
        const QRegularExpressionMatch m = byte.match(linha);
        if (m.hasMatch())
            recebidos += m.captured(1).toLatin1();
    }
    EXPECT_TRUE(recebidos.contains("0000000013")) << recebidos.toStdString();
    // The first six digits are enough to look for, so a document number cut short by the time-out
    // would be found too.
    EXPECT_FALSE(recebidos.contains(pis.left(6))) << recebidos.toStdString();

    for (const QString& caminho : {log1, logErr}) {
        // The word struct is needed because the function stat hides the type of the same name.
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(caminho).constData(), &info), 0) << caminho.toStdString();
        // The mask 0777 drops the file type bits, leaving the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << caminho.toStdString();
    }
}

// A reply says whether its request went more than once. The clock that answered only
// after a resend gets twice the time from then on (up to the bound), and a renewed
// connection leaves the late reply of the other send behind: the next request is read at
// its first send, with its own records. (A late reply was dropped only when its bytes
// equalled the batch taken last; the same batch asked again was waited for in vain.)
TEST_F(TrocaPrismaTest, RespostaAposReenvioDobraOPrazoEANovaConexaoDeixaAAtrasadaParaTras)
{
    relogio.memoria.adicionaMarcacoes(7);
    TrocaPrisma troca;
    // In order: 100 ms for a reply, five sends, 5 s to connect, and 300 ms as the bound up to
    // which the reply time may grow.
    troca.defineTempos({100, 5, 5000, 300});
    conecta(troca);
    const auto primeira = troca.Envia("0+RR+00+N]2]1");
    ASSERT_TRUE(primeira);
    EXPECT_FALSE(primeira->reenviada);
    EXPECT_EQ(troca.tempos().respostaMs, 100);
    const auto deNovo = troca.Envia("0+RR+00+N]2]1");
    ASSERT_TRUE(deNovo) << "the same request, the same bytes: an answer all the same";
    EXPECT_EQ(deNovo->dados, primeira->dados);

    // The first send times out at 100 ms and the request goes again; the answer to the first send
    // arrives at 130 ms and is taken. The answer to the second is still on its way, so this
    // connection has one reply too many.
    relogio.atrasoMs = 130; // past the 100 ms of a send: answered after the resend
    const auto atrasada = troca.Envia("0+RR+00+N]2]3");
    ASSERT_TRUE(atrasada);
    EXPECT_TRUE(atrasada->reenviada);
    EXPECT_TRUE(atrasada->dados.contains("000000003"));
    EXPECT_EQ(troca.tempos().respostaMs, 200);

    const int conexoes = relogio.conexoes();
    // Renova opens a new connection to the same clock without ending the exchange, and keeps the
    // 200 ms reached so far.
    ASSERT_TRUE(troca.Renova()) << troca.TextoRetorno().toStdString();
    EXPECT_EQ(relogio.conexoes(), conexoes + 1);
    const qsizetype enviados = relogio.requisicoes().size();
    const auto seguinte = troca.Envia("0+RR+00+N]2]5");
    ASSERT_TRUE(seguinte) << troca.TextoRetorno().toStdString();
    EXPECT_FALSE(seguinte->reenviada) << "read within the doubled time";
    EXPECT_TRUE(seguinte->dados.contains("000000005"));
    EXPECT_FALSE(seguinte->dados.contains("000000003"));
    // Just one more request: 130 ms now fits within the 200 ms, so the first send is enough.
    EXPECT_EQ(relogio.requisicoes().size(), enviados + 1);

    // Slower still: the time doubles once more, and stops at the bound.
    relogio.atrasoMs = 230;
    const auto lenta = troca.Envia("0+RR+00+N]2]7");
    ASSERT_TRUE(lenta && lenta->reenviada);
    // A delay of 230 ms is past 200, so there is a resend and the time doubles again; 400 is cut
    // to the bound of 300.
    EXPECT_EQ(troca.tempos().respostaMs, 300);
}

// A renewal that cannot connect ends the exchange with the failure, and nothing is sent.
TEST_F(TrocaPrismaTest, RenovacaoQueNaoConectaEncerraATroca)
{
    // Held by pointer so that the clock can be destroyed in mid-test while the exchange lives on.
    auto outro = std::make_unique<RelogioPrismaFake>();
    TrocaPrisma troca;
    ASSERT_TRUE(troca.Conecta(Loopback, outro->porta()));
    ASSERT_TRUE(troca.Envia("0+RH+0"));
    outro.reset(); // the clock is gone: its port refuses
    // Renova takes no address: it goes back to the host and port given to Conecta, where nobody
    // listens now.
    EXPECT_FALSE(troca.Renova());
    EXPECT_TRUE(troca.encerrada());
    EXPECT_EQ(troca.CodigoRetorno(), -1);
    EXPECT_EQ(troca.TextoRetorno(), QStringLiteral("Ocorreu um erro ao conectar"));
    EXPECT_FALSE(troca.Envia("0+RH+0"));
}
