/*
 * Covers the simulated Kernel7x component call by call: registration, links, punches,
 * collaborators, lists, fingerprints, date and time, settings and online events. Tests register a
 * link, get an index and pass it to later calls, while kernel.relogio gives direct access to the
 * clock behind that index to prepare or inspect its state. Lists follow one pattern: items are
 * queued and sent, then received and read one at a time until the read returns false. Time comes
 * from the fixture's agora field, so stamped records can be compared as exact text.
 */
#include "platform/kernel7x/HamsterSimulado.h"
#include "platform/kernel7x/Kernel7xSimulado.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace {

SComConfig tcp(const QString& ip, int porta = 3000)
{
    SComConfig conexao;
    conexao.tipoConexao = SComConfig::TcpIp;
    conexao.tcpip = {ip, porta};
    return conexao;
}

SComConfig serial(const QString& porta, int velocidade)
{
    SComConfig conexao;
    conexao.tipoConexao = SComConfig::Serial232;
    conexao.serial = {1, porta, velocidade};
    return conexao;
}

SUsuarioEquipamento colaborador(const QString& codigos, const QString& pis, const QString& nome,
                                int operacao = SUsuarioEquipamento::Inclusao)
{
    // One text can carry several codes separated by semicolons, as in "15;900". Exclusions pass an
    // empty name.
    return {codigos, pis, nome, true, operacao};
}

// Every item a read-next loop hands out.
template <class T> QList<T> leTudo(const std::function<bool(T&)>& leProximo)
{
    // The loop stops at the first false, so leProximo has to run dry or this never returns.
    // Callers must name T, because it cannot be deduced from a lambda passed as a std::function.
    QList<T> itens;
    T item;
    while (leProximo(item))
        itens.append(item);
    return itens;
}

class Kernel7xTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Capturing this lets a test move the time by changing agora, as the date and time test
        // does.
        kernel.defineFonteHora([this] { return agora; });
    }

    // Gives -1 when the registration fails, and marks the test as failed without stopping it.
    int registra(const SComConfig& conexao)
    {
        int indice = -1;
        EXPECT_TRUE(kernel.RegistraEquipamento(conexao, indice));
        return indice;
    }

    QList<SUsuarioEquipamento> colaboradoresDe(int indice)
    {
        // The receive loads the list that the reads then drain, so it must run again before each
        // full reading.
        EXPECT_TRUE(kernel.RecebeColaboradores(indice));
        return leTudo<SUsuarioEquipamento>(
            [&](SUsuarioEquipamento& c) { return kernel.LeProximoColaborador(indice, c); });
    }

    Kernel7xSimulado kernel;
    QDateTime agora{QDate(2024, 3, 10), QTime(8, 0)};
};

TEST_F(Kernel7xTest, VersaoPadraoEAjustavel)
{
    EXPECT_EQ(kernel.LeVersao(), "7.2.0.47");
    kernel.defineVersao(QStringLiteral("7.2.0.50"));
    EXPECT_EQ(kernel.LeVersao(), "7.2.0.50");
}

TEST_F(Kernel7xTest, RegistroDaOMenorIndiceLivreEReencontraORelogioDoEndereco)
{
    EXPECT_EQ(registra(tcp("10.0.0.1")), 0);
    EXPECT_EQ(registra(tcp("10.0.0.2")), 1);
    EXPECT_EQ(registra(tcp("10.0.0.3")), 2);
    EXPECT_TRUE(kernel.RemoveEquipamento(1));
    EXPECT_FALSE(kernel.RemoveEquipamento(1));
    int quantidade = -1;
    EXPECT_FALSE(kernel.LeQtdeRegistros(1, quantidade));
    // Indices 0 and 2 are taken, so the freed 1 is given out again; the next registration finds no
    // gap and gets 3.
    EXPECT_EQ(registra(tcp("10.0.0.4")), 1);

    ASSERT_TRUE(kernel.EnviaColaborador(0, colaborador("15", "123.45678.90-1", "ANA")));
    // The spaces around the address are ignored. The link gets a new index but leads to the same
    // clock, so the collaborator sent through index 0 is visible through index 3.
    const int deNovo = registra(tcp(" 10.0.0.1 "));
    EXPECT_EQ(deNovo, 3);
    EXPECT_EQ(kernel.relogio(deNovo), kernel.relogio(0));
    EXPECT_EQ(colaboradoresDe(deNovo).size(), 1);

    SComConfig invalida = tcp("10.0.0.9");
    // An unknown connection type is refused at registration and leaves the index untouched, unlike
    // an empty address, which registers and fails only when used.
    invalida.tipoConexao = 5;
    int indice = -1;
    EXPECT_FALSE(kernel.RegistraEquipamento(invalida, indice));
    EXPECT_EQ(indice, -1);
}

TEST_F(Kernel7xTest, LigacaoQueNaoResponde)
{
    SComConfig usb;
    usb.tipoConexao = SComConfig::Usb;
    SComConfig semTelefone;
    semTelefone.tipoConexao = SComConfig::Modem;
    const struct
    {
        SComConfig conexao;
        bool responde;
    } casos[] = {{tcp("10.0.0.1"), true},     {tcp(""), false},
                 {tcp("10.0.0.1", 0), false}, {usb, true},
                 {semTelefone, false},        {serial("COM1", 9600), true},
                 {serial("", 9600), false}};
    for (const auto& caso : casos) {
        // Registration succeeds for every case, even those with no address, port or phone; the bad
        // link shows at the first exchange.
        const int indice = registra(caso.conexao);
        int quantidade = -1;
        EXPECT_EQ(kernel.LeQtdeRegistros(indice, quantidade), caso.responde) << indice;
        EXPECT_EQ(kernel.EnviaBip(indice, 0), caso.responde) << indice;
    }
    // Indices are given in the order of casos, so the USB entry, fourth in the array, has index 3.
    // Reordering the array breaks this.
    const int indiceUsb = 3;
    EXPECT_TRUE(kernel.DesativaUSB());
    int quantidade = -1;
    EXPECT_FALSE(kernel.LeQtdeRegistros(indiceUsb, quantidade));
    EXPECT_TRUE(kernel.LeQtdeRegistros(0, quantidade));
}

TEST_F(Kernel7xTest, VelocidadeDetectadaEDefinidaReataALigacaoSerial)
{
    // The clock is set to 19200 before the link is registered at 9600, so the two disagree and the
    // first exchange fails. Detection still works across the mismatch, and defining the detected
    // speed makes the link answer.
    kernel.relogio(serial("COM2", 9600)).velocidade = 19200;
    const int indice = registra(serial("COM2", 9600));
    int quantidade = -1;
    EXPECT_FALSE(kernel.LeQtdeRegistros(indice, quantidade));
    int velocidade = 0;
    ASSERT_TRUE(kernel.DetectaVelocidade(indice, velocidade));
    EXPECT_EQ(velocidade, 19200);
    ASSERT_TRUE(kernel.DefineVelocidade(indice, velocidade));
    EXPECT_TRUE(kernel.LeQtdeRegistros(indice, quantidade));

    const int rede = registra(tcp("10.0.0.1"));
    // Detection is refused on a TCP link, which has no serial speed.
    EXPECT_FALSE(kernel.DetectaVelocidade(rede, velocidade));
}

TEST_F(Kernel7xTest, PacotesSaoLidosApagadosERecuperados)
{
    const int indice = registra(tcp("10.0.0.1"));
    Relogio7xSimulado& relogio = *kernel.relogio(indice);
    for (int i = 0; i < 250; ++i)
        relogio.marca(QString::number(1000 + i), agora.addSecs(60 * i));
    SRegistro registro;
    // Punches exist in the clock, but no packet has been received yet, so there is nothing to read
    // or erase.
    EXPECT_FALSE(kernel.LeProximoRegistro(indice, registro));
    EXPECT_FALSE(kernel.ApagaPacote(indice));

    int quantidade = 0;
    ASSERT_TRUE(kernel.LeQtdeRegistros(indice, quantidade));
    EXPECT_EQ(quantidade, 250);
    QList<qsizetype> pacotes;
    QStringList matriculas;
    // Each pass receives a packet, reads it to the end and erases it before asking for the next.
    // The 250 punches come as 100, 100 and 50, and the receive after that returns false.
    while (kernel.RecebePacote(indice)) {
        const auto lidos =
            leTudo<SRegistro>([&](SRegistro& r) { return kernel.LeProximoRegistro(indice, r); });
        pacotes.append(lidos.size());
        for (const SRegistro& lido : lidos)
            matriculas.append(lido.matricula);
        // Leaving on a failed erase keeps the loop from running on over punches that are never
        // removed.
        if (!kernel.ApagaPacote(indice))
            break;
    }
    EXPECT_EQ(pacotes, (QList<qsizetype>{100, 100, 50}));
    EXPECT_EQ(matriculas.first(), "1000");
    EXPECT_EQ(matriculas.last(), "1249");
    ASSERT_TRUE(kernel.LeQtdeRegistros(indice, quantidade));
    EXPECT_EQ(quantidade, 0);

    // Erasing packets only takes punches off the pending count; this call makes all 250 pending
    // again.
    ASSERT_TRUE(kernel.RecuperaRegistros(indice));
    ASSERT_TRUE(kernel.LeQtdeRegistros(indice, quantidade));
    EXPECT_EQ(quantidade, 250);
    EXPECT_EQ(relogio.afd.size(), 250); // the AFD keeps every punch
}

TEST_F(Kernel7xTest, ColaboradoresPorPisComRegistroNoAfd)
{
    const int indice = registra(tcp("10.0.0.1"));
    EXPECT_TRUE(kernel.IniciaAtualizacao(indice));
    EXPECT_TRUE(kernel.EnviaColaborador(indice, colaborador("15;900", "12345678901", "JOÃO")));
    EXPECT_TRUE(kernel.EnviaColaborador(indice, colaborador("16", "10987654321", "MARIA")));
    // The match is by PIS with its punctuation removed, so this changes the first collaborator and
    // replaces both codes and name.
    EXPECT_TRUE(kernel.EnviaColaborador(
        indice, colaborador("15;901", "123.45678.90-1", "JOAO S", SUsuarioEquipamento::Alteracao)));
    EXPECT_TRUE(
        kernel.EnviaColaborador(indice, colaborador("16", "10987654321", "", SUsuarioEquipamento::Exclusao)));
    // The collaborator is already gone, so a second exclusion fails.
    EXPECT_FALSE(
        kernel.EnviaColaborador(indice, colaborador("16", "10987654321", "", SUsuarioEquipamento::Exclusao)));
    EXPECT_FALSE(kernel.EnviaColaborador(indice, colaborador("17", "", "SEM PIS")));
    EXPECT_TRUE(kernel.FinalizaAtualizacao(indice));

    const auto lidos = colaboradoresDe(indice);
    ASSERT_EQ(lidos.size(), 1);
    EXPECT_EQ(lidos[0].codigos, "15;901");
    EXPECT_EQ(lidos[0].nome, "JOAO S");
    SUsuarioEquipamento depois;
    EXPECT_FALSE(kernel.LeProximoColaborador(indice, depois));

    const QList<QByteArray>& afd = kernel.relogio(indice)->afd;
    // Four sends were accepted, each leaving one record; the repeated exclusion and the one
    // without PIS left none.
    ASSERT_EQ(afd.size(), 4);
    // Number in 9 digits, type 5, date, time, then the operation letter at offset 22 (9 + 1 + 8 +
    // 4). The PIS is filled to 12 digits, and the name loses its accent and is padded to 52.
    EXPECT_EQ(afd[0], "0000000015100320240800I012345678901" + QByteArray("JOAO").leftJustified(52, ' '));
    EXPECT_EQ(afd[2].mid(9, 14), "51003202408"
                                 "00A"); // NSR 3, type 5, change
    EXPECT_EQ(afd[3].at(22), 'E');
}

TEST_F(Kernel7xTest, ListasEnviadasPorFilaERecebidasPorLeitura)
{
    const int indice = registra(tcp("10.0.0.1"));
    const QList<QDate> feriados{QDate(2024, 1, 1), QDate(2024, 4, 21)};
    for (const QDate& dia : feriados)
        ASSERT_TRUE(kernel.AdicionaFeriado(indice, dia));
    // A null date is refused and leaves the two queued holidays as they were.
    EXPECT_FALSE(kernel.AdicionaFeriado(indice, QDate()));
    ASSERT_TRUE(kernel.EnviaFeriados(indice));
    ASSERT_TRUE(kernel.RecebeFeriados(indice));
    EXPECT_EQ(leTudo<QDate>([&](QDate& d) { return kernel.LeProximoFeriado(indice, d); }), feriados);

    SAcionamento sirene;
    sirene.hora = QTime(6, 30);
    sirene.duracao = 10;
    sirene.segunda = sirene.sexta = true;
    ASSERT_TRUE(kernel.AdicionaAcionamento(indice, sirene));
    ASSERT_TRUE(kernel.EnviaAcionamentos(indice));
    ASSERT_TRUE(kernel.RecebeAcionamentos(indice));
    const auto acionamentos =
        leTudo<SAcionamento>([&](SAcionamento& a) { return kernel.LeProximoAcionamento(indice, a); });
    ASSERT_EQ(acionamentos.size(), 1);
    EXPECT_EQ(acionamentos[0].hora, QTime(6, 30));
    EXPECT_TRUE(acionamentos[0].sexta);

    SItemAcesso item;
    item.matricula = QStringLiteral("1250");
    item.acesso = 126;
    ASSERT_TRUE(kernel.IniciaAtualizacao(indice));
    ASSERT_TRUE(kernel.AdicionaItemAcesso(indice, item));
    ASSERT_TRUE(kernel.EnviaListaAcesso(indice));
    ASSERT_TRUE(kernel.FinalizaAtualizacao(indice));
    ASSERT_TRUE(kernel.RecebeListaAcesso(indice));
    const auto itens =
        leTudo<SItemAcesso>([&](SItemAcesso& i) { return kernel.LeProximoItemAcesso(indice, i); });
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens[0].acesso, 126);

    // A send with nothing queued empties the clock's list.
    ASSERT_TRUE(kernel.EnviaFeriados(indice));
    EXPECT_TRUE(kernel.relogio(indice)->feriados.isEmpty());

    SMsgEspecifica mensagem;
    mensagem.mensagem = {0, QStringLiteral("BOM DIA"), QString(), 5};
    ASSERT_TRUE(kernel.AdicionaMsgEspecifica(indice, mensagem));
    ASSERT_TRUE(kernel.EnviaMsgEspecificas(indice));
    EXPECT_EQ(kernel.relogio(indice)->msgEspecificas.size(), 1);

    SMsgPadrao padrao;
    padrao.entrada = {189, QStringLiteral("0000000000000001"), QStringLiteral("ENTRADA"), 99};
    // Standard messages use no queue: one structure is sent and read back whole.
    ASSERT_TRUE(kernel.EnviaMsgPadrao(indice, padrao));
    SMsgPadrao lida;
    ASSERT_TRUE(kernel.RecebeMsgPadrao(indice, lida));
    EXPECT_EQ(lida.entrada.linha2, "ENTRADA");
    EXPECT_EQ(lida.entrada.duracao, 99);
}

TEST_F(Kernel7xTest, DigitaisPorDonoEDedo)
{
    const int indice = registra(tcp("10.0.0.1"));
    HamsterSimulado hamster;
    const QByteArray modelo(384, '\x5a');
    QByteArray convertida;
    // Conversion puts 4 bytes of identifier before the 384 of the template, which is why 388 come
    // back later and the template starts at offset 4. Letters in the identifier are refused.
    ASSERT_TRUE(hamster.ConverteDigital(modelo, QStringLiteral("4410"), convertida));
    EXPECT_FALSE(hamster.ConverteDigital(modelo, QStringLiteral("44A"), convertida));

    QString id;
    // The three refusals are for the first argument 2, an identifier of 21 digits and finger 10.
    EXPECT_FALSE(kernel.MontaIdDigital(2, QStringLiteral("4410"), 0, id));
    EXPECT_FALSE(kernel.MontaIdDigital(3, QString(21, u'1'), 0, id));
    EXPECT_FALSE(kernel.MontaIdDigital(3, QStringLiteral("4410"), 10, id));
    ASSERT_TRUE(kernel.MontaIdDigital(3, QStringLiteral("4410"), 1, id));
    // The owner is filled with zeros to 20 digits and the finger is added as digit 21. Characters
    // 12 to 19 are thus the last eight digits of the owner, the short form used below.
    EXPECT_EQ(id, "000000000000000044101");
    EXPECT_EQ(id.mid(12, 8), "00004410");

    // No finger is passed here: it comes from the last MontaIdDigital call and serves one send
    // only, so the identical send that follows has to pick a free finger.
    ASSERT_TRUE(kernel.EnviaDigital(indice, convertida));                 // finger 1, from the identifier
    ASSERT_TRUE(kernel.EnviaDigital(indice, convertida));                 // lowest free finger: 0
    EXPECT_FALSE(kernel.EnviaDigital(indice, QByteArray("\1\0\0\0", 4))); // no template bytes
    EXPECT_TRUE(kernel.ExisteDigital(indice, id));
    // The eight-digit form names the owner without a finger, so any stored finger matches; the
    // 21-digit form must match the finger too.
    EXPECT_TRUE(kernel.ExisteDigital(indice, QStringLiteral("00004410")));
    EXPECT_FALSE(kernel.ExisteDigital(indice, QStringLiteral("000000000000000044102")));

    ASSERT_TRUE(kernel.RecebeUsuariosBio(indice));
    const auto usuarios =
        leTudo<SUsuarioBioEx>([&](SUsuarioBioEx& u) { return kernel.LeProximoUsuarioBio(indice, u); });
    ASSERT_EQ(usuarios.size(), 2);
    EXPECT_EQ(usuarios[0].idUsuario, "4410");
    // Reading goes by finger, not by order of arrival: finger 0 was sent second but comes first.
    EXPECT_EQ(usuarios[0].dedo, 0);
    EXPECT_EQ(usuarios[1].dedo, 1);
    QByteArray lida;
    ASSERT_TRUE(kernel.RecebeDigital(indice, usuarios[1].numeroDigital, lida));
    EXPECT_EQ(lida.size(), 388);
    EXPECT_EQ(lida.mid(4), modelo);
    EXPECT_FALSE(kernel.RecebeDigital(indice, 99, lida));

    // The owner form removes more than finger 0 despite the argument: id stands for finger 1, and
    // the last check finds it gone as well.
    EXPECT_TRUE(kernel.ExcluiDigital(indice, QStringLiteral("00004410"), 0));
    EXPECT_FALSE(kernel.ExcluiDigital(indice, id, -1));
    EXPECT_FALSE(kernel.ExisteDigital(indice, id));
}

TEST_F(Kernel7xTest, DataHoraDoRelogioSegueOComputador)
{
    const int indice = registra(tcp("10.0.0.1"));
    const QDateTime acertada(QDate(2024, 3, 10), QTime(9, 15));
    ASSERT_TRUE(kernel.EnviaDataHora(indice, acertada));
    agora = agora.addSecs(90);
    SDataHora lida;
    ASSERT_TRUE(kernel.RecebeDataHora(indice, lida));
    // The clock keeps its offset from agora. It was set 75 minutes ahead, so when agora reaches
    // 08:01:30 it shows 09:16:30.
    EXPECT_EQ(lida.dataHora, acertada.addSecs(90));
    EXPECT_FALSE(lida.horarioVerao);
    // A type 4 record holds the time before the change, 08:00, followed by the new one, 09:15.
    EXPECT_EQ(kernel.relogio(indice)->afd.value(0), "0000000014100320240800100320240915");

    SDataHora verao{acertada, true, QDateTime(QDate(2024, 11, 3), QTime()),
                    QDateTime(QDate(2025, 2, 16), QTime())};
    ASSERT_TRUE(kernel.EnviaDataHoraVerao(indice, verao));
    ASSERT_TRUE(kernel.RecebeDataHora(indice, lida));
    EXPECT_TRUE(lida.horarioVerao);
    EXPECT_EQ(lida.fimVerao.date(), QDate(2025, 2, 16));
    // With the dates swapped, summer time would end before it starts, so the send is refused.
    std::swap(verao.inicioVerao, verao.fimVerao);
    EXPECT_FALSE(kernel.EnviaDataHoraVerao(indice, verao));
    EXPECT_FALSE(kernel.EnviaDataHora(indice, QDateTime()));
}

TEST_F(Kernel7xTest, EmpregadorConfiguracaoEFormatacao)
{
    const int indice = registra(tcp("10.0.0.1"));
    SEmpregador empregador;
    EXPECT_FALSE(kernel.RecebeEmpregador(indice, empregador));
    empregador = {'2', QStringLiteral("12.345.678/0001-90"), QString(), QStringLiteral("ACME"),
                  QStringLiteral("SP")};
    SEmpregador semTipo = empregador;
    // The type is a character: the number 2 is refused where '2' is accepted.
    semTipo.tipo = 2;
    EXPECT_FALSE(kernel.EnviaEmpregador(indice, semTipo));
    ASSERT_TRUE(kernel.EnviaEmpregador(indice, empregador));
    SEmpregador lido;
    ASSERT_TRUE(kernel.RecebeEmpregador(indice, lido));
    EXPECT_EQ(lido.razaosocial, "ACME");
    const QByteArray linha = kernel.relogio(indice)->afd.value(0);
    // The parts are 9 + 1 + 8 + 4 + 1 + 14 + 12 + 150 + 100 = 299; name and place keep their full
    // width even when short.
    EXPECT_EQ(linha.size(), 299);
    EXPECT_EQ(linha.mid(9, 28), "2100320240800"
                                "112345678000190");

    SConfiguracao configuracao;
    ASSERT_TRUE(kernel.RecebeConfiguracoes(indice, configuracao));
    EXPECT_EQ(configuracao.placa, 3);
    configuracao.placa = 0;
    configuracao.versao = QStringLiteral("9");
    configuracao.teclado = 5;
    configuracao.senha = QStringLiteral("1234");
    ASSERT_TRUE(kernel.EnviaConfiguracoes(indice, configuracao));
    SConfiguracao lida;
    ASSERT_TRUE(kernel.RecebeConfiguracoes(indice, lida));
    EXPECT_EQ(lida.placa, 3);
    EXPECT_EQ(lida.versao, "1.0.3.11");
    EXPECT_EQ(lida.teclado, 5);
    EXPECT_EQ(lida.senha, "1234");
    SConfigBiometria biometria;
    ASSERT_TRUE(kernel.RecebeConfigBiometria(indice, biometria));
    EXPECT_EQ(biometria.securitylevel, 80);

    SFormatacao formatacao;
    formatacao.posicoes = {0, 512, 0, 0, 0, 0, 0, 532};
    // The holiday is placed directly in the clock so that the test can show formatting wipes it.
    kernel.relogio(indice)->feriados = {QDate(2024, 1, 1)};
    kernel.relogio(indice)->marca(QStringLiteral("1"), agora);
    EXPECT_FALSE(kernel.EnviaFormatacao(indice, formatacao)); // punches in the clock
    // Emptying the pending punches is what allows the format; the same positions were refused a
    // moment earlier.
    kernel.relogio(indice)->pendentes.clear();
    ASSERT_TRUE(kernel.EnviaFormatacao(indice, formatacao));
    SFormatacao lidaFormatacao;
    ASSERT_TRUE(kernel.RecebeFormatacao(indice, lidaFormatacao));
    EXPECT_EQ(lidaFormatacao.posicoes, formatacao.posicoes);
    EXPECT_TRUE(kernel.relogio(indice)->feriados.isEmpty());
    formatacao.posicoes = {600, 512, 0, 0, 0, 0, 0, 700};
    // No punches are pending now, so the positions themselves cause this refusal.
    EXPECT_FALSE(kernel.EnviaFormatacao(indice, formatacao));
}

TEST_F(Kernel7xTest, RegistroOnlineERegistrosOff)
{
    const int indice = registra(tcp("10.0.0.1"));
    QSignalSpy online(&kernel, &Kernel7x::OnRegistro);
    ASSERT_TRUE(kernel.marcaOnline(indice, QStringLiteral("57")));
    EXPECT_EQ(online.count(), 0); // raised through the event loop
    ASSERT_TRUE(online.wait(5000));
    EXPECT_EQ(online.at(0).at(0).toInt(), indice);
    SRegistro registro;
    // The event announces the punch and this call fetches it. Each punch is handed out once, so
    // the second read returns false.
    ASSERT_TRUE(kernel.LeRegistroOnline(indice, registro));
    EXPECT_EQ(registro.matricula, "57");
    EXPECT_EQ(registro.dataHora, agora);
    EXPECT_FALSE(kernel.LeRegistroOnline(indice, registro));
    ASSERT_TRUE(kernel.EnviaResposta(indice, {129, QStringLiteral("Liberado"), 3}));
    ASSERT_EQ(kernel.relogio(indice)->respostas.size(), 1);
    EXPECT_EQ(kernel.relogio(indice)->respostas[0].codigo, 129);

    kernel.relogio(indice)->marca(QStringLiteral("58"), agora);
    QSignalSpy off(&kernel, &Kernel7x::OnExistOff);
    ASSERT_TRUE(kernel.avisaRegistrosOff(indice));
    ASSERT_TRUE(off.wait(5000));
    // One offline punch is stored and the event carries 1; the online punch read earlier is not
    // included.
    EXPECT_EQ(off.at(0).at(1).toInt(), 1);
    // Index 7 was never registered, so no punch can be raised for it.
    EXPECT_FALSE(kernel.marcaOnline(7, QStringLiteral("1")));
}

} // namespace
