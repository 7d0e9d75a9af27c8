/*
 * Runs the OperacoesREP operations against a fake clock on a pseudo-terminal and checks both ends:
 * the result left in Globais::RetornoREP and the bytes the clock received. An exchange starts with
 * the handshake "#" and then sends a command; when the reply fails, time-outs lead to a repetition
 * or to the end. executa runs one operation and returns its result after terminou, so the
 * operations of a test follow each other on the same clock, whose record of bytes and commands
 * keeps growing.
 */
#include "tests/drivers/vendor/serialrep/LinhaREPTeste.h"
#include "tests/support/FusoHorario.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

using Falha = RelogioSerialFake::Falha;

// The LinhaREPTeste base sets the 100 ms time-out in its constructor, so it is in place before
// SetUp makes the OperacoesREP.
class OperacoesREPTest : public ::testing::Test, public LinhaREPTeste
{
protected:
    void SetUp() override { preparaDados(QStringLiteral("ConexaoBD_linharep")); }

    // Gives the commands in order of arrival without the "#" of the handshake, which recebidos
    // does include. A wrong sum is reported here but does not stop the test, so the caller still
    // compares the bytes.
    QList<QByteArray> comandos() const
    {
        QList<QByteArray> lista;
        for (const auto& c : relogio.comandos()) {
            EXPECT_TRUE(c.somaOk) << c.bytes.toStdString();
            lista += c.bytes;
        }
        return lista;
    }
};

// Both status sizes, 50 and 52 bytes, must give the same text.
TEST_F(OperacoesREPTest, StatusDeCinquentaOuCinquentaEDoisBytes)
{
    for (const bool longo : {false, true}) {
        relogio.memoria.statusLongo = longo;
        EXPECT_EQ(executa([](OperacoesREP& op) { op.LeStatus(Porta); }),
                  QStringLiteral("0;14/01/25 15:30:00;000000123;00004000000000123;"));
        EXPECT_EQ(Globais::PortaCom, Porta);
    }
    // Each operation makes its own handshake, so the second status is again preceded by "#".
    EXPECT_EQ(relogio.recebidos(), QByteArray("#TCM#TCM"));
    // Characters 31 to 47 are the serial number, as the callers read them.
    EXPECT_EQ(Globais::RetornoREP.mid(30, 17), QStringLiteral("00004000000000123"));
}

// The replies MR and ME turn into codes 16 and 17. The command is the same in the three cases,
// because the refusal is the clock's answer to a command it has already received.
TEST_F(OperacoesREPTest, DataHoraAcertadaOuRecusadaPeloRelogio)
{
    const struct
    {
        std::optional<Falha> falha;
        QString retorno;
    } casos[] = {
        {std::nullopt, QStringLiteral("0;Data/Hora acertadas")},
        {Falha::MR, QStringLiteral("16;MRP Cheia - data/hora não acertadas")},
        {Falha::ME, QStringLiteral("17;Erro na mrp - data/hora não acertadas - consulte seu fornecedor")},
    };
    for (const auto& c : casos) {
        if (c.falha)
            relogio.falha(*c.falha);
        EXPECT_EQ(executa([](OperacoesREP& op) {
                      op.EnviaDataHora(Porta, QStringLiteral("14"), QStringLiteral("01"),
                                       QStringLiteral("2025"), QStringLiteral("15"), QStringLiteral("30"),
                                       QStringLiteral("00"));
                  }),
                  c.retorno);
        EXPECT_EQ(comandos().constLast(), QByteArray("CLK00301503140125"
                                                     "00B9"));
    }
    // Cleared first, so that the time compared below can only come from the command sent next.
    relogio.memoria.relogio = {};
    // A two-digit year is taken in the 2000s: 99 becomes 2099.
    executa([](OperacoesREP& op) {
        op.EnviaDataHora(Porta, QStringLiteral("31"), QStringLiteral("12"), QStringLiteral("99"),
                         QStringLiteral("23"), QStringLiteral("59"), QStringLiteral("58"));
    });
    EXPECT_EQ(relogio.memoria.relogio, QDateTime(QDate(2099, 12, 31), QTime(23, 59, 58)));
}

// A time the computer's local time skips goes to the clock as the first moment after it.
TEST_F(OperacoesREPTest, DataHoraQueOFusoPulaVaiComoOPrimeiroMomentoDepoisDela)
{
    // The zone is set before the operation, because the time is resolved as local time. In this
    // zone 00:30 on 04/11/2018 does not exist, and the first moment after the gap is 01:00:00. The
    // command is compared without its sum, which comandos checks.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    EXPECT_EQ(executa([](OperacoesREP& op) {
                  op.EnviaDataHora(Porta, QStringLiteral("04"), QStringLiteral("11"), QStringLiteral("2018"),
                                   QStringLiteral("00"), QStringLiteral("30"), QStringLiteral("00"));
              }),
              QStringLiteral("0;Data/Hora acertadas"));
    // 01:00:00 on Sunday 04/11/18.
    EXPECT_TRUE(comandos().constLast().startsWith("CLK00000101041118")) << comandos().constLast().toStdString();
}

// Values are checked before the line is used, and each kind of mistake has a code of its own that
// the caller can tell apart.
TEST_F(OperacoesREPTest, ValoresRecusadosNadaEnviam)
{
    const QString nome = QStringLiteral("ANA");
    const struct
    {
        std::function<void(OperacoesREP&)> operacao;
        QString retorno;
    } casos[] = {
        {[](OperacoesREP& op) {
             // Each part is a plausible number, but 30 February is no date, so the parts have to
             // be checked together.
             op.EnviaDataHora(Porta, QStringLiteral("30"), QStringLiteral("02"), QStringLiteral("2025"),
                              QStringLiteral("10"), QStringLiteral("00"), QStringLiteral("00"));
         },
         QStringLiteral("2;Formato de data/hora inválido")},
        {[](OperacoesREP& op) {
             // Hour 24 and seconds that are not a number give the same code as an impossible date.
             op.EnviaDataHora(Porta, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2025"),
                              QStringLiteral("24"), QStringLiteral("00"), QStringLiteral("x"));
         },
         QStringLiteral("2;Formato de data/hora inválido")},
        {[&](OperacoesREP& op) {
             // Thirteen digits do not fit the twelve of the PIS field; they are refused instead of
             // being cut.
             op.EnviaColaboradores(Porta, QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("1234567890123"), nome, 0);
         },
         QStringLiteral("5;Tamanho inválido para o campo PIS")},
        {[&](OperacoesREP& op) {
             op.EnviaColaboradores(Porta, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("12"),
                                   nome, 3);
         },
         QStringLiteral("6;Ação inválida")},
        {[&](OperacoesREP& op) {
             // A ";" in the code is refused, whereas Funcionario simply drops one from a name.
             op.EnviaColaboradores(Porta, QStringLiteral("1;"), QStringLiteral("1"), QStringLiteral("12"),
                                   nome, 0);
         },
         QStringLiteral("3;Valor inválido para o campo CODIGO")},
        {[](OperacoesREP& op) {
             // One character over the 150 of the name field. The next cases go one over the 14 of
             // the document and the 12 of the CEI, and a later one goes one over the 100 of the
             // place.
             op.EnviaEmpregador(Porta, QString(151, u'A'), QStringLiteral("1"), QStringLiteral("1"),
                                QStringLiteral("L"), 0);
         },
         QStringLiteral("9;Tamanho inválido para o campo Nome do Empregador")},
        {[](OperacoesREP& op) {
             op.EnviaEmpregador(Porta, QStringLiteral("A"), QString(15, u'1'), QStringLiteral("1"),
                                QStringLiteral("L"), 0);
         },
         QStringLiteral("10;Tamanho inválido para o CPF/CNPJ")},
        {[](OperacoesREP& op) {
             op.EnviaEmpregador(Porta, QStringLiteral("A"), QStringLiteral("1"), QString(13, u'1'),
                                QStringLiteral("L"), 0);
         },
         QStringLiteral("11;Tamanho inválido para o campo CEI")},
        {[](OperacoesREP& op) {
             // The other tests send types 0 and 1; 2 is the first value above them.
             op.EnviaEmpregador(Porta, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"),
                                QStringLiteral("L"), 2);
         },
         QStringLiteral("12;Valor inválido para o campo Tipo de Empregador")},
        {[](OperacoesREP& op) {
             op.EnviaEmpregador(Porta, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"),
                                QString(101, u'L'), 0);
         },
         QStringLiteral("13;Tamanho inválido para o campo Local de Trabalho")},
        {[](OperacoesREP& op) { op.RecebeColaboradores(Porta, QStringLiteral("  ")); },
         QStringLiteral("7;Nome de arquivo inválido")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(executa(c.operacao), c.retorno);
    // One clock serves all the cases and its record includes the handshake, so an empty record
    // shows that not even a "#" left for any of them.
    EXPECT_TRUE(relogio.recebidos().isEmpty()) << relogio.recebidos().toStdString();
}

// Each refusal has its own code: MT gives 18, MR 19 and ME 20. MR and ME gave 16 and 17 for the
// date command, so the same reply is read according to the operation under way.
TEST_F(OperacoesREPTest, FuncionarioEnviadoOuRecusadoPeloRelogio)
{
    const struct
    {
        std::optional<Falha> falha;
        QString retorno;
    } casos[] = {
        {std::nullopt, QStringLiteral("0;Funcionário enviado")},
        {Falha::MT, QStringLiteral("18;MT cheia - funcionário não enviado - troque o rep")},
        {Falha::MR, QStringLiteral("19;MRP cheia - funcionário não enviado - troque o rep")},
        {Falha::ME, QStringLiteral("20;Erro na mrp - funcionário não enviado - consulte seu fornecedor")},
    };
    // Made before the loop, so it collects terminou from all four runs; the spy inside executa
    // lasts for one run.
    QSignalSpy fim(operacoes.get(), &OperacoesREP::terminou);
    for (const auto& c : casos) {
        if (c.falha)
            relogio.falha(*c.falha);
        EXPECT_EQ(executa([](OperacoesREP& op) {
                      op.EnviaColaboradores(Porta, QStringLiteral("1234567"), QStringLiteral("42"),
                                            QStringLiteral("12345678901"), QStringLiteral("MARIA"), 2);
                  }),
                  c.retorno);
    }
    // The refused employees count too, since the clock received their commands before refusing
    // them.
    ASSERT_EQ(relogio.funcionarios().size(), 4);
    // Action 2 goes out as E, the seven-digit code loses its first digit, and the eleven-digit PIS
    // gets a leading zero. The 1 + 6 + 8 + 12 = 27 characters compared stop just before the name.
    EXPECT_EQ(relogio.funcionarios()[0].left(1 + 6 + 8 + 12), QByteArray("E"
                                                                         "234567"
                                                                         "00000042"
                                                                         "012345678901"));
    // The window closes sooner after an employee.
    EXPECT_EQ(fim.constLast().at(0).toInt(), 100);
}

// Writes an employer and reads it back, so the field widths used for sending and for reading have
// to agree.
TEST_F(OperacoesREPTest, EmpregadorEnviadoELidoNasLargurasInteiras)
{
    EXPECT_EQ(executa([](OperacoesREP& op) {
                  op.EnviaEmpregador(Porta, QStringLiteral("COMÉRCIO DE RELÓGIOS LTDA"),
                                     QStringLiteral("123"), QStringLiteral("45"),
                                     QStringLiteral("RUA DAS HORAS, 10"), 1);
              }),
              QStringLiteral("0;Empresa enviada"));
    // Short values come back filled: the name to 150 characters, 123 to 14 digits, 45 to 12 digits
    // and the place to 100 characters. The blank typed after the name and after the place stands
    // where the ";" was on the line.
    EXPECT_EQ(executa([](OperacoesREP& op) { op.RecebeEmpregador(Porta); }),
              QStringLiteral("0;2|") + QStringLiteral("COMÉRCIO DE RELÓGIOS LTDA ").leftJustified(150, u' ') +
                  u'|' + QStringLiteral("00000000000123") + u'|' + QStringLiteral("000000000045") + u'|' +
                  QStringLiteral("RUA DAS HORAS, 10 ").leftJustified(100, u' '));
    // For the employer the replies MR and ME give codes 21 and 22.
    relogio.falha(Falha::MR);
    EXPECT_EQ(executa([](OperacoesREP& op) {
                  op.EnviaEmpregador(Porta, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"),
                                     QStringLiteral("L"), 0);
              }),
              QStringLiteral("21;MRP cheia - empresa não enviada - troque o rep"));
    relogio.falha(Falha::ME);
    EXPECT_EQ(executa([](OperacoesREP& op) {
                  op.EnviaEmpregador(Porta, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"),
                                     QStringLiteral("L"), 0);
              }),
              QStringLiteral("22;Erro na mrp - empresa não enviada - consulte seu fornecedor"));
    EXPECT_EQ(relogio.memoria.tipoEmpregador, '1');
}

TEST_F(OperacoesREPTest, EmpregadorSemDocumentoPedeEnvio)
{
    // A document of fourteen zeros counts as no employer: instead of the fields, the result is
    // code 23, which MensagemRetornoREP turns into a request to send the employer before
    // collecting.
    relogio.memoria.cpfCnpj = "00000000000000";
    EXPECT_EQ(executa([](OperacoesREP& op) { op.RecebeEmpregador(Porta); }),
              QStringLiteral("23;Envie o empregador"));
}

TEST_F(OperacoesREPTest, LinhasDaMemoriaDeTrabalhoGravadasComoEnviadas)
{
    // The list has an accented letter in Latin-1, an empty line, a control byte and 0xFF, because
    // the file must hold the bytes as they came, with no conversion and no line dropped.
    relogio.memoria.listaMT = {"000001;12345678901;JOS\xC9 DA SILVA", "", "000002;10987654321;ANA\x01\xFF"};
    const QString arquivo = pasta.filePath(QStringLiteral("rcolab.tmp"));
    EXPECT_EQ(executa([&](OperacoesREP& op) { op.RecebeColaboradores(Porta, arquivo); }),
              QStringLiteral("0;Leitura realizada com sucesso"));
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    // Every line gets its CR LF, the last one too. The file is opened without the text flag, so
    // the line ends are compared as they were written.
    EXPECT_EQ(lido.readAll(), relogio.memoria.listaMT.join("\r\n") + "\r\n");
    EXPECT_EQ(comandos(), QList<QByteArray>{"LMT"});

    // The folder does not exist, so the file cannot be created. The reason that follows the fixed
    // text depends on the system, so only the beginning is compared.
    const QString semPasta = pasta.filePath(QStringLiteral("nao/existe.tmp"));
    const QString retorno = executa([&](OperacoesREP& op) { op.RecebeColaboradores(Porta, semPasta); });
    EXPECT_TRUE(retorno.startsWith(QStringLiteral("8;Não foi possível gravar o arquivo. Mensagem: ")))
        << retorno.toStdString();
}

TEST_F(OperacoesREPTest, PortaInexistenteDaOErroDaPorta)
{
    // The 9 passed to LeStatus picks the entry COM9, whose device does not exist, so the failure
    // is that of opening the port.
    dm->ArquivoIni.gravarTexto(QStringLiteral("PORTAS"), QStringLiteral("COM9"),
                               pasta.filePath(QStringLiteral("ttyNada")));
    const QString retorno = executa([](OperacoesREP& op) { op.LeStatus(9); });
    const QString inicio = QStringLiteral("1;Não foi possível abrir a porta de comunicação. Mensagem: ");
    EXPECT_TRUE(retorno.startsWith(inicio)) << retorno.toStdString();
    // Something must follow the fixed text: the detail of the port's error.
    EXPECT_GT(retorno.size(), inicio.size());
    // A failed opening must not leave an exchange marked as running, or later operations would be
    // ignored, as OperacaoDuranteUmaTrocaNadaFaz shows.
    EXPECT_FALSE(operacoes->emAndamento());
}

TEST_F(OperacoesREPTest, RelogioMudoTerminaNaSextaExpiracaoSemResultado)
{
    // The clock never answers: each of the first five expiries sends the "#" again, and the sixth
    // ends the exchange.
    relogio.falha(Falha::Silencio, RelogioSerialFake::Sempre);
    QStringList situacoes;
    QObject::connect(operacoes.get(), &OperacoesREP::situacao, [&](const QString& s) { situacoes += s; });
    // The result ends up empty instead of keeping the "anterior" that preparaDados put there;
    // MensagemRetornoREP has a message for the empty result.
    EXPECT_EQ(executa([](OperacoesREP& op) { op.LeStatus(Porta); }), QString());
    // The handshake and its five repetitions.
    EXPECT_EQ(relogio.recebidos(), QByteArray(6, '#'));
    // The number counts expiries, not repetitions, so it goes up to 6.
    EXPECT_EQ(situacoes, QStringList({QStringLiteral("Sem resposta do terminal.... tentativa 1"),
                                      QStringLiteral("Sem resposta do terminal.... tentativa 2"),
                                      QStringLiteral("Sem resposta do terminal.... tentativa 3"),
                                      QStringLiteral("Sem resposta do terminal.... tentativa 4"),
                                      QStringLiteral("Sem resposta do terminal.... tentativa 5"),
                                      QStringLiteral("Sem resposta do terminal.... tentativa 6"),
                                      QStringLiteral("Fim da comunicação - Sem resposta do terminal")}));
}

TEST_F(OperacoesREPTest, PassosSemRepeticaoTambemTerminamNaSextaExpiracao)
{
    relogio.falha(Falha::Silencio, RelogioSerialFake::Sempre);
    const std::function<void(OperacoesREP&)> passos[] = {
        [](OperacoesREP& op) { op.RecebeEmpregador(Porta); },
        [](OperacoesREP& op) {
            op.EnviaEmpregador(Porta, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"),
                               QStringLiteral("L"), 0);
        },
        [&](OperacoesREP& op) { op.RecebeColaboradores(Porta, pasta.filePath(QStringLiteral("mt.tmp"))); },
    };
    for (const auto& passo : passos)
        EXPECT_EQ(executa(passo), QString());
    // One "#" for each of the three operations, against six for LeStatus alone: these steps wait
    // through the expiries without repeating the handshake.
    EXPECT_EQ(relogio.recebidos(), QByteArray(3, '#'));
}

TEST_F(OperacoesREPTest, ApertoComBytesAMaisNaoEnviaOComando)
{
    // A handshake answer with extra bytes is not accepted, so the "#" is repeated up to the limit
    // and TCM never leaves.
    relogio.falha(Falha::ApertoComExtra, RelogioSerialFake::Sempre);
    EXPECT_EQ(executa([](OperacoesREP& op) { op.LeStatus(Porta); }), QString());
    EXPECT_EQ(relogio.recebidos(), QByteArray(6, '#'));
}

TEST_F(OperacoesREPTest, RespostaQueNuncaCompletaTerminaNaQuintaRepeticao)
{
    // Each reply is a burst that starts the count of expiries anew.
    relogio.falha(Falha::Excesso, RelogioSerialFake::Sempre);
    // Bytes do arrive here, so the end cannot come from six silent waits in a row; the limit on
    // repetitions brings it. Each repetition starts again from the handshake, and the first
    // sending plus five repetitions make six times "#TCM".
    EXPECT_EQ(executa([](OperacoesREP& op) { op.LeStatus(Porta); }), QString());
    EXPECT_EQ(relogio.recebidos(), QByteArray("#TCM").repeated(TrocaREP::Expiracoes));
}

TEST_F(OperacoesREPTest, RespostaDepoisDeUmSilencioRepeteOPasso)
{
    // The clock ignores two handshakes and answers the third, hence three "#" before a single TCM.
    // The earlier expiries do not spoil the result.
    relogio.falha(Falha::Silencio, 2);
    EXPECT_EQ(executa([](OperacoesREP& op) { op.LeStatus(Porta); }).left(2), QStringLiteral("0;"));
    EXPECT_EQ(relogio.recebidos(), QByteArray("###TCM"));
}

TEST_F(OperacoesREPTest, OperacaoDuranteUmaTrocaNadaFaz)
{
    QSignalSpy fim(operacoes.get(), &OperacoesREP::terminou);
    // Called directly, since executa would wait for the end and leave no exchange under way for
    // the second call.
    operacoes->LeStatus(Porta);
    EXPECT_TRUE(operacoes->emAndamento());
    // Ignored: it adds neither a second terminou nor a CLK command.
    operacoes->EnviaDataHora(Porta, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("25"),
                             QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(fim.wait(30000));
    EXPECT_EQ(fim.size(), 1);
    EXPECT_EQ(comandos(), QList<QByteArray>{"TCM"});
}

} // namespace

TEST_F(OperacoesREPTest, FluxoSemFimTerminaNoPrazoTotalDoPasso)
{
    // The deadline is taken from the default when an OperacoesREP is made, so the one from SetUp
    // would keep the long value and a new one is needed. The default goes back right after that,
    // which leaves the other tests alone.
    const int salvo = std::exchange(TrocaREP::PrazoPassoPadraoMs(), 700);
    operacoes = std::make_unique<OperacoesREP>(*dm); // an exchange made under the short deadline
    TrocaREP::PrazoPassoPadraoMs() = salvo;
    // Bytes that keep coming do not let the 100 ms wait expire, so it takes the total deadline of
    // the step, 700 ms here, to end the exchange.
    relogio.falha(Falha::Interminavel);
    QStringList situacoes;
    QObject::connect(operacoes.get(), &OperacoesREP::situacao, [&](const QString& s) { situacoes += s; });
    QElapsedTimer decorrido;
    decorrido.start();
    EXPECT_EQ(executa([&](OperacoesREP& op) { op.RecebeColaboradores(Porta, pasta.filePath(QStringLiteral("mt.tmp"))); }),
              QString());
    // Far above 700 ms to allow for a slow machine, yet well below the 30 s that executa waits.
    EXPECT_LT(decorrido.elapsed(), 10000);
    EXPECT_EQ(situacoes.constLast(), QStringLiteral("Fim da comunicação - tempo total esgotado"));
    // An unfinished list must leave no file that could be taken for a whole one.
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("mt.tmp"))));
}

TEST_F(OperacoesREPTest, LinhaDaMemoriaDeTrabalhoSemFimTerminaNoLimite)
{
    // One line goes on without its end, and a limit on its length stops the reading with a message
    // of its own, distinct from that of the total deadline.
    relogio.falha(Falha::LinhaSemFim);
    QStringList situacoes;
    QObject::connect(operacoes.get(), &OperacoesREP::situacao, [&](const QString& s) { situacoes += s; });
    EXPECT_EQ(executa([&](OperacoesREP& op) { op.RecebeColaboradores(Porta, pasta.filePath(QStringLiteral("mt.tmp"))); }),
              QString());
    EXPECT_EQ(situacoes.constLast(), QStringLiteral("Fim da comunicação - linha da memória de trabalho longa demais"));
    EXPECT_EQ(relogio.recebidos(), QByteArray("#LMT")); // ended at once, not asked again
}
