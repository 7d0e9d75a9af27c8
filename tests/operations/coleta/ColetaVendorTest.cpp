#include "core/settings/ChavesIni.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistrosRecusados.h"
#include "drivers/vendor/ServicosDriver.h"
#include "drivers/vendor/TfTopData.h"
#include "platform/innerrepplus/InnerRepPlusSimulado.h"
#include "platform/repcid/RepCidSimulado.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

const QString Ip = QStringLiteral("127.0.0.1");
constexpr int Porta = 3570;
const QString FalhaComunicacao = QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ");

// The records of the clocks: the employer, then punches of 1 March 2024 from 08:01.
QList<QByteArray> Registros(int quantidade)
{
    QList<QByteArray> registros = {
        QByteArray("0000000012010320240800112345678000199000000000000EMPRESA COLETA LTDA")
            .leftJustified(299, ' ')};
    for (int nsr = 2; nsr <= quantidade; ++nsr) {
        registros << QByteArray::number(nsr).rightJustified(9, '0') + "3010320240" +
                         QByteArray::number(800 + nsr).right(3) +
                         QByteArray::number(nsr).rightJustified(12, '0');
    }
    return registros;
}

class ColetaVendorTest : public ColetaREPTeste
{
protected:
    void SetUp() override
    {
        ColetaREPTeste::SetUp();
        EscalaEsperas = 0;
        repCid.registros = Registros(20);
        inner.registros = Registros(20);
    }
    void TearDown() override
    {
        RepCidSimulado::limpa();
        InnerRepPlusSimulado::limpa();
        EscalaEsperas = 100;
        TfTopData::LeiturasPorRegistro = 1000;
        TfTopData::RegistrosPorLote = 100;
        ColetaREPTeste::TearDown();
    }

    int relogio(const QString& modelo)
    {
        const int id = insereRelogio(modelo, Ip, Porta, QStringLiteral("00009999000011111"));
        vinculaEmpresa(id);
        if (modelo == QLatin1String("TOPD")) // the login of a Top Data clock is a CPF
            banco().executar(
                QStringLiteral("update tbcoletor set loginhexa = '52998224725' where idcoletor = %1")
                    .arg(id));
        return id;
    }
    // Runs "&Coletar" with the window open on the clock; the file's path.
    QString coleta(int id)
    {
        TfmColetaREP janela(nullptr);
        EXPECT_TRUE(abre(janela, id));
        janela.Edit1->setText(caminho(QStringLiteral("AFD-%1.txt").arg(id)));
        janela.actColetar->trigger();
        EXPECT_TRUE(janela.Button1->isEnabled() && janela.actColetar->isEnabled());
        return janela.Edit1->text();
    }
    // Collection times of the stored rows, by NSR.
    QMap<int, QDateTime> coletadosEm(int id)
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(
            q.exec(QStringLiteral("select nsr, datahoracoleta from tbafd where idcoletor = %1").arg(id)));
        QMap<int, QDateTime> horas;
        while (q.next())
            horas.insert(q.value(0).toInt(), q.value(1).toDateTime());
        return horas;
    }

    RelogioRepCid& repCid = RepCidSimulado::relogio(Ip, Porta);
    RelogioInner& inner = InnerRepPlusSimulado::relogio(Ip, Porta);
};

TEST_F(ColetaVendorTest, CollectsTheRecordsIntoTbafdAndTheGoldenFileThenOnlyTheNewOnes)
{
    for (const char* modelo : {"CLASS", "TOPD"}) {
        SCOPED_TRACE(modelo);
        const int id = relogio(QString::fromLatin1(modelo));
        {
            MensagensRoteirizadas mensagens;
            mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado! (simulado)"));
            const QDateTime antes = QDateTime::currentDateTime();
            const QString arquivo = coleta(id);
            const QDateTime depois = QDateTime::currentDateTime();
            EXPECT_EQ(LinhasArmazenadas(conexao(), id), Registros(20));
            const QByteArray esperado = LeArquivo(ArquivoReferencia(__FILE__, "afd-coleta-vendor.txt"));
            ASSERT_FALSE(esperado.isEmpty());
            EXPECT_EQ(SemHoraDeGravacao(LeArquivo(arquivo), antes, depois), esperado);
        }
        const QMap<int, QDateTime> primeira = coletadosEm(id);
        banco().executar(QStringLiteral("update tbafd set datahoracoleta = '2001-01-01 00:00:00' where "
                                        "idcoletor = %1")
                             .arg(id));
        repCid.registros = inner.registros = Registros(23);
        inner.chamadas.clear();
        {
            MensagensRoteirizadas mensagens;
            mensagens.espera(Tipo::Pergunta,
                             PerguntaSubstituir(caminho(QStringLiteral("AFD-%1.txt").arg(id))),
                             Mensagens::Resposta::Sim);
            mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado! (simulado)"));
            coleta(id);
        }
        EXPECT_EQ(LinhasArmazenadas(conexao(), id), Registros(23));
        const QMap<int, QDateTime> segunda = coletadosEm(id);
        EXPECT_EQ(segunda.value(20), QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
        EXPECT_NE(segunda.value(21), QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
        if (qstrcmp(modelo, "TOPD") == 0) {
            EXPECT_TRUE(inner.chamadas.contains(QStringLiteral("SolicitaRegistroAFD(21)")));
        }
        // 20, the highest stored, is read again once: the check that the same clock answers.
        if (qstrcmp(modelo, "TOPD") == 0) {
            EXPECT_EQ(inner.chamadas.count(QStringLiteral("SolicitaRegistroAFD(20)")), 1);
        }
        repCid.registros = inner.registros = Registros(20);
        EXPECT_EQ(primeira.size(), 20);
    }
}

TEST_F(ColetaVendorTest, ARefusedIDClassConnectionWarnsAndWritesNoFile)
{
    const int id = relogio(QStringLiteral("CLASS"));
    repCid.recusaConexao = true;
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Aviso, QStringLiteral("Falha ao conectar com o REP"));
    EXPECT_FALSE(QFile::exists(coleta(id)));
    EXPECT_TRUE(LinhasArmazenadas(conexao(), id).isEmpty());
    EXPECT_TRUE(repCid.chamadas.contains(QStringLiteral("Conecta")));

    repCid.recusaConexao = false;
    repCid.falha = QStringLiteral("LeAFD");
    // Nothing stored: no file; the box says where the next run goes on.
    mensagens.espera(Tipo::Aviso,
                     QStringLiteral("Falha ao coletar afd. 0 registros gravados; a próxima coleta continua do NSR 1."));
    EXPECT_FALSE(QFile::exists(coleta(id)));
}

// A clock that stops answering (a request stuck below 2, refused, or an error of the
// component) ends the run: the box says how many records it stored and from which NSR the
// next run goes on, and the file holds what is stored. The next run completes.
TEST_F(ColetaVendorTest, ATopDataRequestStuckBelowTwoKeepsEarlierRowsAndTheNextRunCompletes)
{
    const int id = relogio(QStringLiteral("TOPD"));
    TfTopData::LeiturasPorRegistro = 3;
    const QString arquivo = caminho(QStringLiteral("AFD-%1.txt").arg(id));
    const auto encerrada = [](const char* motivo, int gravados, int proximo) {
        return FalhaComunicacao + QString::fromUtf8(motivo) +
               QStringLiteral(". %1 registros gravados; a próxima coleta continua do NSR %2.").arg(gravados).arg(proximo);
    };
    inner.nsrPreso = 8;
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Aviso, encerrada("Timeout", 7, 8));
    EXPECT_EQ(coleta(id), arquivo);
    EXPECT_EQ(LeArquivo(arquivo).count("\r\n"), 7 + 2);
    EXPECT_EQ(LinhasArmazenadas(conexao(), id), Registros(7));
    EXPECT_EQ(inner.chamadas.first(), QStringLiteral("Conecta"));
    EXPECT_EQ(inner.chamadas.at(1), QStringLiteral("SolicitaRegistroAFD(1)")); // record 1 first

    QFile::remove(arquivo); // no question to replace it
    inner.nsrPreso = 0;
    inner.nsrRecusado = 12;
    mensagens.espera(Tipo::Aviso, encerrada("Erro", 4, 12));
    coleta(id);
    EXPECT_EQ(LinhasArmazenadas(conexao(), id), Registros(11));

    QFile::remove(arquivo);
    inner.nsrRecusado = 0;
    inner.falha = QStringLiteral("TextoRegistro");
    mensagens.espera(Tipo::Aviso, encerrada("Exceção", 0, 12));
    coleta(id);
    EXPECT_EQ(LinhasArmazenadas(conexao(), id), Registros(11));

    QFile::remove(arquivo);
    inner.falha.clear();
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado! (simulado)"));
    EXPECT_TRUE(QFile::exists(coleta(id)));
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(LinhasArmazenadas(conexao(), id), Registros(20));
}

TEST_F(ColetaVendorTest, ATopDataLoginThatIsNotACpfStopsAndABadRecordIsKeptAndPassed)
{
    const int id = relogio(QStringLiteral("TOPD"));
    banco().executar(QStringLiteral("update tbcoletor set loginhexa = 'rep' where idcoletor = %1").arg(id));
    MensagensRoteirizadas mensagens;
    // Refused before anything goes to the clock: the box names the setting, not a failure
    // to talk to the clock.
    inner.chamadas.clear();
    mensagens.espera(Tipo::Informacao, QStringLiteral("O CPF cadastrado para o relógio não é válido: nada foi enviado "
                                                      "ao relógio.\nInforme o CPF do relógio em \"Alterar\" (botão "
                                                      "direito do mouse sobre o relógio)."));
    EXPECT_FALSE(QFile::exists(coleta(id)));
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_TRUE(inner.chamadas.isEmpty()) << inner.chamadas.join(u' ').toStdString();

    // A record without NSR is read again on a new connection and, the same twice, kept as
    // it came and told with the outcome; the run reads on to the end.
    banco().executar(
        QStringLiteral("update tbcoletor set loginhexa = '52998224725' where idcoletor = %1").arg(id));
    TfTopData::RegistrosPorLote = 3;
    inner.registros[4] = QByteArray("00000000A30103202408050000000000");
    mensagens.aceitaQualquer();
    EXPECT_TRUE(QFile::exists(coleta(id)));
    ASSERT_EQ(mensagens.caixas().size(), 2);
    EXPECT_EQ(mensagens.caixas().at(1).tipo, Tipo::Aviso);
    EXPECT_TRUE(mensagens.caixas().at(1).texto.startsWith(
        QStringLiteral("Arquivo coletado! (simulado)\nRegistro de NSR 5 recusado: ")))
        << mensagens.caixas().at(1).texto.toStdString();
    QList<QByteArray> esperadas = Registros(20);
    esperadas.removeAt(4);
    EXPECT_EQ(LinhasArmazenadas(conexao(), id), esperadas);
    EXPECT_EQ(FaixasRecusadas(conexao(), id), (QList<FaixaNsr>{{5, 5}}));
}

} // namespace

// An iDClass file whose record 8 is dated 32/13 and whose last record reads a far NSR:
// one run reads each again on a new connection and refuses it in its place; each is told
// once with the outcome and the others are stored. The next collection gets the punches
// added meanwhile.
TEST_F(ColetaVendorTest, AnIDClassRecordDatedWronglyOrNumberedFarIsRefusedInItsPlace)
{
    const int id = relogio(QStringLiteral("CLASS"));
    QList<QByteArray> registros = Registros(20);
    registros[7].replace(10, 4, "3213");
    registros[19].replace(0, 9, "099999999");
    repCid.registros = registros;
    const auto coletaComTexto = [&] {
        QFile::remove(caminho(QStringLiteral("AFD-%1.txt").arg(id))); // no question to replace it
        MensagensRoteirizadas mensagens;
        mensagens.aceitaQualquer();
        coleta(id);
        EXPECT_EQ(mensagens.caixas().size(), 1);
        EXPECT_EQ(mensagens.caixas().value(0).tipo, Tipo::Aviso);
        return mensagens.caixas().value(0).texto;
    };
    const QString texto = coletaComTexto();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Arquivo coletado! (simulado)\nRegistro de NSR 8 recusado: ")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\nRegistro de NSR 20 recusado: "))) << texto.toStdString();
    QList<QByteArray> esperadas = Registros(19);
    esperadas.removeAt(7);
    EXPECT_EQ(LinhasArmazenadas(conexao(), id), esperadas);

    registros << Registros(23).mid(20);
    repCid.registros = registros;
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Pergunta, PerguntaSubstituir(caminho(QStringLiteral("AFD-%1.txt").arg(id))),
                     Mensagens::Resposta::Sim);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado! (simulado)"));
    coleta(id);
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(LinhasArmazenadas(conexao(), id), esperadas << Registros(23).mid(20));
    EXPECT_EQ(banco().linhas(QStringLiteral("select group_concat(concat_ws('-', nsrinicial, nsrfinal) order by "
                                            "nsrinicial) from tbafdrecusado where idcoletor = %1")
                                 .arg(id)),
              QStringList{QStringLiteral("8-8,20-20")});
}
