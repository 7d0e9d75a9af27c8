/*
 * Drives the collection window against a simulated 7X clock and checks the log row, the downloaded
 * file and its compressed copy in the database. Triggering actColetar opens a log row and starts
 * the download; the Kernel's closing event later re-enables the window, and on success Timer1
 * leads to the final steps. The tests therefore look at the state right after the trigger and
 * again once the event loop has run. Failing downloads must leave the log row open. Expected
 * message boxes are scripted before the action that shows them.
 */
#include "core/Globais.h"
#include "operations/coleta/TfmColetaREP.h"
#include "platform/kernel7x/Kernel7xSimulado.h"
#include "tests/operations/coleta/ArquivoCompactadoTeste.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/FusoHorario.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

// A 7X clock registered in the simulated Kernel, with punches in its AFD; the Kernel's
// end-of-download event reaches the open collection window as the main window passes it.
class Coleta7xTest : public ColetaREPTeste
{
protected:
    void SetUp() override
    {
        ColetaREPTeste::SetUp();
        SComConfig conexao;
        conexao.tipoConexao = SComConfig::TcpIp;
        conexao.tcpip = {QStringLiteral("10.0.0.7"), 3000};
        // Fills indice, which then finds the clock here and tells the window which one to use.
        ASSERT_TRUE(kernel.RegistraEquipamento(conexao, indice));
        relogio = kernel.relogio(indice);
        // The second punch lies exactly on the filter time used below, 01/03/2024 08:00. A
        // filtered download must hold it and the third, which shows that the limit is inclusive.
        relogio->marca(QStringLiteral("101"), QDateTime(QDate(2024, 2, 20), QTime(8, 0)));
        relogio->marca(QStringLiteral("102"), QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        relogio->marca(QStringLiteral("101"), QDateTime(QDate(2024, 3, 2), QTime(17, 30)));
        // The window pointer is checked because the event may come with no collection window open.
        QObject::connect(&kernel, &Kernel7x::OnColetaEventos, &kernel,
                         [](int, bool resultado, int, const QString&) {
                             if (fmColetaREP)
                                 fmColetaREP->HabilitaTela(true, resultado);
                         });
        // Same address and port as the connection registered in the Kernel above.
        idColetor = insereRelogio(QStringLiteral("7X"), QStringLiteral("10.0.0.7"), 3000);
        vinculaEmpresa(idColetor);
        // The value expected in idpermisso of the stored copy.
        Globais::IdPermissoAtual = 7;
    }

    // The window on the clock, with Timer1 at once.
    void prepara(TfmColetaREP& janela)
    {
        janela.IndiceKernel = indice;
        // With an interval of 0 the timer fires on the next pass of the event loop, so the test
        // does not wait for it.
        janela.Timer1->setInterval(0);
        ASSERT_TRUE(abre(janela, idColetor));
        janela.Edit1->setText(caminho(QStringLiteral("AFD7X.TXT")));
    }

    // The tblogcoleta rows: sucesso, whether datahorafim is set, filtro.
    QStringList logs() const
    {
        // Gives one text per log row, oldest first, followed by the clock and whether a start time
        // is set. A null filtro becomes an empty text and leaves two spaces in a row, as in "N 0
        // 12 1".
        QSqlQuery q(conexao());
        EXPECT_TRUE(
            q.exec(QStringLiteral("select sucesso, datahorafim is not null, filtro, idcoletor, "
                                  "datahorainicio is not null from tblogcoleta order by idlogcoleta")));
        QStringList linhas;
        while (q.next())
            linhas << QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(q.value(0).toString(), q.value(1).toString(),
                               q.value(2).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                               q.value(3).toString(), q.value(4).toString());
        return linhas;
    }

    Kernel7xSimulado kernel;
    int indice = -1;
    // Points to the clock kept by kernel and is not deleted here.
    Relogio7xSimulado* relogio = nullptr;
    int idColetor = 0;
};

} // namespace

// Runs the full download with and without the date filter, checking the window while it is busy
// and the database once it is done.
TEST_F(Coleta7xTest, FimDoDownloadFechaORegistroEGuardaACopiaDoArquivo)
{
    struct Caso
    {
        bool filtrar;
        const char* chamada;
        const char* filtro;
        int marcacoes;
    };
    // Unfiltered, the three punches are collected; from 01/03/2024 08:00 on, two remain. The name
    // is the Kernel call each choice must lead to.
    const Caso casos[] = {{false, "RecebeAFD", "", 3}, {true, "RecebeAFDPorData", "01/03/2024 08:00", 2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chamada);
        // Both cases share one database, so the rows of the first would spoil the exact
        // comparisons of the second.
        banco().executar(QStringLiteral("delete from tblogcoleta"));
        banco().executar(QStringLiteral("delete from tbbackupafd"));
        MensagensRoteirizadas mensagens;
        if (QFile::exists(caminho(QStringLiteral("AFD7X.TXT")))) // the previous case's
            mensagens.espera(Tipo::Pergunta, PerguntaSubstituir(caminho(QStringLiteral("AFD7X.TXT"))),
                             Mensagens::Resposta::Sim);
        mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta do AFD concluída!"));
        TfmColetaREP janela(&kernel);
        prepara(janela);
        janela.CheckBox1->setChecked(c.filtrar);
        // Filled in for both cases: with the box unchecked the date must have no effect.
        janela.edData->setText(QStringLiteral("01/03/2024 08:00"));

        janela.actColetar->trigger();
        EXPECT_EQ(kernel.chamadas().last(),
                  QStringLiteral("%1(%2)").arg(QLatin1String(c.chamada)).arg(indice));
        EXPECT_GT(janela.IdLogColeta, 0);
        // Downloading: nothing can be changed and the window cannot be closed.
        EXPECT_FALSE(janela.Button1->isEnabled());
        EXPECT_FALSE(janela.actColetar->isEnabled());
        EXPECT_FALSE(janela.close());
        EXPECT_TRUE(janela.isVisible());
        // The row is written before the download ends, with sucesso N and no end time.
        EXPECT_EQ(logs(),
                  QStringList{QStringLiteral("N 0 %1 %2 1").arg(QLatin1String(c.filtro)).arg(idColetor)});

        // Runs the event loop until the scripted boxes have been shown, the last being the one
        // that announces the end.
        ASSERT_TRUE(QTest::qWaitFor([&mensagens] { return mensagens.pendentes() == 0; }, 10000));
        EXPECT_EQ(logs(),
                  QStringList{QStringLiteral("S 1 %1 %2 1").arg(QLatin1String(c.filtro)).arg(idColetor)});
        EXPECT_EQ(banco().linhas(QStringLiteral("select idlogcoleta from tblogcoleta")),
                  QStringList{QString::number(janela.IdLogColeta)});

        const QByteArray arquivo = LeArquivo(janela.Edit1->text());
        // The file has two lines besides the punches: 3 + 2 = 5 unfiltered, 2 + 2 = 4 filtered.
        EXPECT_EQ(arquivo.count("\r\n"), c.marcacoes + 2);
        QSqlQuery q(conexao());
        ASSERT_TRUE(
            q.exec(QStringLiteral("select idpermisso, arquivo, datahora is not null from tbbackupafd")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 7);
        const ArquivoDescompactado copia = Descompacta(q.value(1).toByteArray());
        EXPECT_EQ(copia.nome, "AFD7X.TXT");
        EXPECT_EQ(copia.conteudo, arquivo);
        EXPECT_TRUE(q.value(2).toBool());
        // A second row would mean the file was stored twice.
        EXPECT_FALSE(q.next());

        EXPECT_TRUE(janela.Button1->isEnabled());
        EXPECT_TRUE(janela.close());
    }
}

// From a day whose midnight local time skips: the filter is that day's first moment, and a
// punch the clock wrote within the skipped hour is collected.
TEST_F(Coleta7xTest, FiltroNumaMeiaNoiteQueOFusoPula)
{
    // Declared before the date times below are built, because they are taken in local time.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    relogio->marca(QStringLiteral("101"), QDateTime(QDate(2018, 11, 3), QTime(23, 30)));
    // Written as raw text because 00:30 does not exist in local time on that day, so no QDateTime
    // could express it. The record is number 5, after the three punches of SetUp and the one of 3
    // November.
    relogio->afd.append("0000000053041120180030012345678901");
    relogio->marca(QStringLiteral("101"), QDateTime(QDate(2018, 11, 4), QTime(8, 0)));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta do AFD concluída!"));
    TfmColetaREP janela(&kernel);
    prepara(janela);
    janela.CheckBox1->setChecked(true);
    janela.edData->setText(QStringLiteral("04/11/2018 00:00"));
    janela.actColetar->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&mensagens] { return mensagens.pendentes() == 0; }, 10000));
    // The text asked for 00:00, but the log holds 01:00, the first moment that exists that day.
    EXPECT_EQ(logs(), QStringList{QStringLiteral("S 1 04/11/2018 01:00 %1 1").arg(idColetor)});
    const QByteArray arquivo = LeArquivo(janela.Edit1->text());
    EXPECT_FALSE(arquivo.contains("03112018")) << arquivo.toStdString();
    EXPECT_TRUE(arquivo.contains("041120180030012345678901")) << arquivo.toStdString();
    EXPECT_EQ(arquivo.count("\r\n"), 5 + 2); // the three of 2024 and two of 4 November
}

// The refused download ends through the Kernel's event with a failure: the window is usable again,
// but the log row keeps N and no end time, and no copy is stored.
TEST_F(Coleta7xTest, DownloadQueFalhaDeixaORegistroAbertoSemMensagem)
{
    relogio->defineFalha(Falha7x::Recusa, QStringLiteral("RecebeAFD"));
    MensagensRoteirizadas mensagens; // no box
    TfmColetaREP janela(&kernel);
    prepara(janela);
    janela.actColetar->trigger();
    // There is no box to wait for here, so the re-enabled button marks the end.
    ASSERT_TRUE(QTest::qWaitFor([&janela] { return janela.Button1->isEnabled(); }, 10000));
    QCoreApplication::processEvents(); // Timer1 would run now
    EXPECT_FALSE(janela.Timer1->isActive());
    EXPECT_EQ(logs(), QStringList{QStringLiteral("N 0  %1 1").arg(idColetor)});
    EXPECT_TRUE(banco().linhas(QStringLiteral("select idbackupafd from tbbackupafd")).isEmpty());
    EXPECT_TRUE(janela.actColetar->isEnabled());
    EXPECT_TRUE(janela.close());
}

// With the clock out of reach the call fails at once. The checks follow the trigger directly,
// without waiting for an event.
TEST_F(Coleta7xTest, DownloadQueNaoComecaAvisaEDeixaORegistroAberto)
{
    relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("RecebeAFD"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Não foi possível gerar o AFD!"));
    TfmColetaREP janela(&kernel);
    prepara(janela);
    janela.actColetar->trigger();
    EXPECT_TRUE(janela.Button1->isEnabled());
    EXPECT_EQ(logs(), QStringList{QStringLiteral("N 0  %1 1").arg(idColetor)});
    EXPECT_FALSE(QFile::exists(janela.Edit1->text()));
}

// Calls SalvaAFD directly, without a download: its return value must agree with whether a row was
// stored.
TEST_F(Coleta7xTest, CopiaDoArquivoNoBanco)
{
    struct Caso
    {
        const char* nome;
        QByteArray conteudo;
        // False leaves the file missing, so SalvaAFD must return false and add no row.
        bool cria;
    };
    const Caso casos[] = {
        {"AFD.TXT", "0000000001\r\n999999999\r\n", true},
        {"VAZIO.TXT", "", true}, // an empty archive
        {"FALTA.TXT", "", false},
    };
    TfmColetaREP janela(&kernel);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco().executar(QStringLiteral("delete from tbbackupafd"));
        const QString arquivo = caminho(QString::fromLatin1(c.nome));
        if (c.cria) {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conteudo);
        }
        EXPECT_EQ(janela.SalvaAFD(arquivo, 3), c.cria);
        QSqlQuery q(conexao());
        ASSERT_TRUE(q.exec(QStringLiteral("select idpermisso, arquivo, arquivo is null from tbbackupafd")));
        ASSERT_EQ(q.next(), c.cria);
        if (!c.cria)
            continue;
        EXPECT_EQ(q.value(0).toInt(), 3);
        // An empty file is stored as an empty value and not as null.
        EXPECT_FALSE(q.value(2).toBool());
        // Descompacta reports a failure below 2 bytes, so the empty archive is checked without it.
        if (c.conteudo.isEmpty())
            EXPECT_TRUE(q.value(1).toByteArray().isEmpty());
        else
            EXPECT_EQ(Descompacta(q.value(1).toByteArray()).conteudo, c.conteudo);
    }
}
