/*
 * Exercises the AFD download of the simulated Kernel7x component, and the failures a test can
 * order from a clock. A download starts with a call that returns at once, runs on the Qt event
 * loop and ends with OnColetaEventos, so tests attach a QSignalSpy first and then wait on it. The
 * finished file is read back and compared field by field. Failures are set on the clock object,
 * which the fixture fetches by index after registering it in SetUp.
 */
#include "platform/kernel7x/Kernel7xSimulado.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Kernel7xColetaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // The lambda reads agora at each call, so records and file headers get this fixed time
        // instead of the computer's.
        kernel.defineFonteHora([this] { return agora; });
        SComConfig conexao;
        conexao.tipoConexao = SComConfig::TcpIp;
        conexao.tcpip = {QStringLiteral("10.0.0.1"), 3000};
        ASSERT_TRUE(kernel.RegistraEquipamento(conexao, indice));
        relogio = kernel.relogio(indice);
    }

    QString caminho() const { return pasta.filePath(QStringLiteral("AFD.TXT")); }

    QList<QByteArray> linhasDoArquivo() const
    {
        QFile arquivo(caminho());
        if (!arquivo.open(QIODevice::ReadOnly))
            return {};
        // Lines end in CR LF, so splitting at LF leaves an empty last piece, dropped below, and a
        // CR on each line, checked and then cut. A file that cannot be opened gives an empty list.
        QList<QByteArray> linhas = arquivo.readAll().split('\n');
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        for (QByteArray& linha : linhas) {
            EXPECT_TRUE(linha.endsWith('\r'));
            linha.chop(1);
        }
        return linhas;
    }

    QTemporaryDir pasta;
    Kernel7xSimulado kernel;
    QDateTime agora{QDate(2024, 5, 20), QTime(17, 45)};
    int indice = -1;
    Relogio7xSimulado* relogio = nullptr;
};

TEST_F(Kernel7xColetaTest, DownloadDoAfdTerminaComOnColetaEventos)
{
    ASSERT_TRUE(kernel.EnviaEmpregador(
        indice, {'2', QStringLiteral("12345678000190"), QStringLiteral("1"), QStringLiteral("ACME"), {}}));
    // The employer already took record number 1, so these punches get 2 to 6. Six records plus
    // header and trailer make the 8 lines expected below.
    for (int dia = 1; dia <= 5; ++dia)
        relogio->marca(QStringLiteral("57"), QDateTime(QDate(2024, 5, dia), QTime(8, 0)));
    kernel.defineLinhasPorBloco(3);
    QSignalSpy progresso(&kernel, &Kernel7x::OnProgresso);
    QSignalSpy fim(&kernel, &Kernel7x::OnColetaEventos);

    ASSERT_TRUE(kernel.RecebeAFD(indice, caminho()));
    EXPECT_EQ(fim.count(), 0);
    EXPECT_FALSE(kernel.RecebeAFD(indice, caminho())); // one download at a time
    ASSERT_TRUE(fim.wait(5000));
    ASSERT_EQ(fim.count(), 1);
    EXPECT_EQ(fim.at(0).at(0).toInt(), indice);
    EXPECT_TRUE(fim.at(0).at(1).toBool());
    // Counts records only: one employer plus five punches, without header and trailer.
    EXPECT_EQ(fim.at(0).at(2).toInt(), 6);
    EXPECT_EQ(fim.at(0).at(3).toString(), caminho());

    // 8 lines in blocks of 3; the last event reaches the whole size.
    ASSERT_EQ(progresso.count(), 3);
    EXPECT_EQ(progresso.last().at(1), progresso.last().at(2));
    EXPECT_EQ(progresso.last().at(3).toInt(), 3);
    EXPECT_EQ(progresso.last().at(4).toInt(), 3);

    const QList<QByteArray> linhas = linhasDoArquivo();
    ASSERT_EQ(linhas.size(), 8);
    const QByteArray& cabecalho = linhas.first();
    // Field offsets add up to the size: the name starts at 37 and takes 150, the clock number
    // starts at 187 and takes 17, two dates at 204 take 16, and the creation date and time at 220
    // take 12, giving 232.
    EXPECT_EQ(cabecalho.size(), 232);
    EXPECT_EQ(cabecalho.left(25), "0000000001"
                                  "112345678000190");
    EXPECT_EQ(cabecalho.mid(37, 4), "ACME");
    EXPECT_EQ(cabecalho.mid(187, 17), relogio->numeroRep.toLatin1());
    // The range follows record order, not the calendar: the employer record is stamped 20/05 from
    // agora, while the last punch is dated 05/05.
    EXPECT_EQ(cabecalho.mid(204, 16), "2005202405052024"); // first and last record
    EXPECT_EQ(cabecalho.mid(220), "200520241745");
    EXPECT_EQ(linhas[1].left(10), "0000000012");
    EXPECT_EQ(linhas[6].left(22), "0000000063050520240800");
    // Nine nines, then four counts of nine digits: 1 employer record, 5 punches and two zeros,
    // closed by the type digit 9.
    EXPECT_EQ(linhas.last(), "999999999000000001000000005000000000000000000"
                             "9");
}

TEST_F(Kernel7xColetaTest, DownloadPorDataLevaOsRegistrosDesdeOInicio)
{
    for (int dia = 1; dia <= 5; ++dia)
        relogio->marca(QStringLiteral("57"), QDateTime(QDate(2024, 5, dia), QTime(8, 0)));
    QSignalSpy fim(&kernel, &Kernel7x::OnColetaEventos);
    EXPECT_FALSE(kernel.RecebeAFDPorData(indice, caminho(), {}, QDateTime()));
    // The start is 30 seconds past the punch of day 3, yet that punch is included, so seconds do
    // not count. Days 3, 4 and 5 give the 3 records.
    ASSERT_TRUE(
        kernel.RecebeAFDPorData(indice, caminho(), {}, QDateTime(QDate(2024, 5, 3), QTime(8, 0, 30))));
    ASSERT_TRUE(fim.wait(5000));
    EXPECT_EQ(fim.at(0).at(2).toInt(), 3);
    const QList<QByteArray> linhas = linhasDoArquivo();
    ASSERT_EQ(linhas.size(), 5);
    // Records keep the number they have in the clock; a partial file is not renumbered from 1.
    EXPECT_EQ(linhas[1].left(9), "000000003");
    EXPECT_EQ(linhas[0].mid(204, 16), "0305202405052024");
    EXPECT_EQ(linhas.last().mid(18, 9), "000000003");
}

TEST_F(Kernel7xColetaTest, DownloadQueFalha)
{
    QSignalSpy fim(&kernel, &Kernel7x::OnColetaEventos);

    relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("RecebeAFD"));
    EXPECT_FALSE(kernel.RecebeAFD(indice, caminho())); // cannot start: no event
    EXPECT_FALSE(kernel.RecebeAFD(indice, QStringLiteral("  ")));
    EXPECT_FALSE(kernel.RecebeAFD(indice + 1, caminho()));

    // The count of 1 lets the start succeed and spends the refusal on the running download, which
    // then ends in an event carrying false.
    relogio->defineFalha(Falha7x::Recusa, QStringLiteral("RecebeAFD"), 1);
    ASSERT_TRUE(kernel.RecebeAFD(indice, caminho()));
    ASSERT_TRUE(fim.wait(5000));
    EXPECT_FALSE(fim.at(0).at(1).toBool());
    EXPECT_FALSE(QFile::exists(caminho()));

    ASSERT_TRUE(kernel.RecebeAFD(indice, caminho()));
    // Removing the equipment in mid-download must still end it with an event. The spy accumulates,
    // so this one is entry 1.
    ASSERT_TRUE(kernel.RemoveEquipamento(indice));
    ASSERT_TRUE(fim.wait(5000));
    EXPECT_FALSE(fim.at(1).at(1).toBool());

    int outro = -1;
    SComConfig conexao;
    conexao.tipoConexao = SComConfig::Usb;
    ASSERT_TRUE(kernel.RegistraEquipamento(conexao, outro));
    // The folder does not exist, but the start accepts the path; the failure arrives only with the
    // event.
    ASSERT_TRUE(kernel.RecebeAFD(outro, pasta.filePath(QStringLiteral("sem/pasta/AFD.TXT"))));
    ASSERT_TRUE(fim.wait(5000));
    EXPECT_FALSE(fim.at(2).at(1).toBool());
}

TEST_F(Kernel7xColetaTest, FalhasSobDemanda)
{
    // Refused a number of times, then answered.
    relogio->defineFalha(Falha7x::Recusa, QStringLiteral("EnviaBip"), 2);
    EXPECT_FALSE(kernel.EnviaBip(indice, 0));
    EXPECT_FALSE(kernel.EnviaBip(indice, 1));
    EXPECT_TRUE(kernel.EnviaBip(indice, 1));
    // Both ordered refusals are spent by now, so this one comes from the value 2 itself.
    EXPECT_FALSE(kernel.EnviaBip(indice, 2));
    EXPECT_EQ(relogio->bips, (QList<int>{1}));

    // A clock that does not answer fails every exchange; queueing stays in the component,
    // and the send that fails still consumes the queue.
    relogio->defineFalha(Falha7x::Inacessivel);
    int quantidade = 0;
    EXPECT_FALSE(kernel.LeQtdeRegistros(indice, quantidade));
    EXPECT_FALSE(kernel.RecebeColaboradores(indice));
    EXPECT_TRUE(kernel.AdicionaFeriado(indice, QDate(2024, 12, 25)));
    EXPECT_FALSE(kernel.EnviaFeriados(indice));
    relogio->defineFalha(Falha7x::Nenhuma);
    EXPECT_TRUE(kernel.EnviaFeriados(indice));
    EXPECT_TRUE(relogio->feriados.isEmpty());

    // An operation that stays in the component fails only when named.
    relogio->defineFalha(Falha7x::Recusa, QStringLiteral("AdicionaFeriado"));
    EXPECT_FALSE(kernel.AdicionaFeriado(indice, QDate(2024, 12, 25)));
    EXPECT_TRUE(kernel.EnviaFeriados(indice));

    // The registration of a link whose clock refuses it.
    SComConfig conexao;
    conexao.tipoConexao = SComConfig::TcpIp;
    conexao.tcpip = {QStringLiteral("10.0.0.2"), 3000};
    // The clock can be reached by its link before it has an index, which is the only way to order
    // a failure for the registration.
    kernel.relogio(conexao).defineFalha(Falha7x::Recusa, QStringLiteral("RegistraEquipamento"), 1);
    int outro = -1;
    EXPECT_FALSE(kernel.RegistraEquipamento(conexao, outro));
    EXPECT_TRUE(kernel.RegistraEquipamento(conexao, outro));

    // Refused calls are logged too, and a registration shows no index because it has none yet.
    EXPECT_EQ(kernel.chamadas().mid(kernel.chamadas().size() - 4),
              (QStringList{"AdicionaFeriado(0)", "EnviaFeriados(0)", "RegistraEquipamento()",
                           "RegistraEquipamento()"}));
}

} // namespace
