/*
 * Checks what sending the computer's current time puts on the wire for each clock model, and which
 * message box the operator then sees. Each test registers clocks that point at a local fake or an
 * in-memory simulator, scripts the expected boxes, triggers the menu action and inspects what the
 * clock received. The boxes have to be scripted before the action runs, since it shows them while
 * it executes. Waits and simulators are process-wide state, so the fixture and small guard objects
 * put them back afterwards.
 */
#include "operations/datahora/DataHoraAtual.h"

#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "platform/controlid671/EnviaPost.h"
#include "platform/repcid/RepCidSimulado.h"
#include "platform/watchcomm/WatchCommSimulado.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/RoteiroDialogos.h"

#include <QAction>
#include <QSqlQuery>

#include <gtest/gtest.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

// Fixed dates make the formats comparable byte by byte. 5 March at 09:07:02 exposes padding: the
// JSON body must carry 5, 3, 9, 7 and 2 as bare numbers, while the Prisma data pads to two digits
// and shortens the year to 26.
TEST(DataHoraAtual, CorpoControlIdSemZerosAEsquerdaNaOrdemDaParte)
{
    EXPECT_EQ(CorpoDataHoraID671(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2))),
              R"({"day": 5,"month": 3,"year": 2026,"hour": 9,"minute": 7,"second": 2})");
    EXPECT_EQ(CorpoDataHoraID671(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))),
              R"({"day": 31,"month": 12,"year": 2026,"hour": 23,"minute": 59,"second": 58})");
    // The two trailing 00/00/00 fields are the start and end of the daylight saving period, zeroed
    // when there is none.
    EXPECT_EQ(Prisma::DadosDataHora(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2))),
              QStringLiteral("05/03/26 09:07:02]00/00/00]00/00/00"));
}

namespace {

// "Data/hora" > "Atual" on the clock list, against each model's fake clock.
class DataHoraAtualTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // The exchange sets the status wait to zero and keeps the old value, which TearDown writes
        // back for later tests.
        esperaSalva_ = std::exchange(TfID671::EsperaStatusMs(), 0);
        RepCidSimulado::limpa();
        WatchCommSimulado::limpa();
    }
    void TearDown() override
    {
        // The window goes first, while the simulators and the base fixture it was opened on are
        // still in place.
        janela.reset();
        RepCidSimulado::limpa();
        WatchCommSimulado::limpa();
        TfID671::EsperaStatusMs() = esperaSalva_;
        JanelaPrincipalTeste::TearDown();
    }

    // The model code doubles as the description, so a test finds its clock in the list by model.
    // The credentials are written by a separate update, and the login test gives its fake the same
    // pair.
    int relogio(const QString& modelo, const QString& ip, quint16 porta)
    {
        Coletor c{modelo, modelo};
        c.ip = ip;
        c.portaip = QString::number(porta);
        const int id = insereColetor(c);
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral(
            "update tbcoletor set loginhexa = 'rep', senhahexa = '1234' where idcoletor = :id"));
        q.bindValue(QStringLiteral(":id"), id);
        EXPECT_TRUE(q.exec());
        return id;
    }
    // Opens the main window, selects the clock and runs "Atual".
    void atual(const QString& descricao)
    {
        // The window is opened on the first call and reused after that, so the tests register
        // their clocks before calling this.
        if (!janela)
            abreJanela();
        janela->lista()->seleciona(int(captions().indexOf(descricao)));
        acao(QStringLiteral("Atual1"))->trigger();
    }

private:
    int esperaSalva_ = 0;
};

} // namespace

TEST_F(DataHoraAtualTest, PrismaESuperfacilRecebemEHSemHorarioDeVerao)
{
    RelogioPrismaFake prisma;
    RelogioPrismaFake superfacil;
    superfacil.protocolo.digitosCodigo = 3;
    relogio(QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), prisma.porta());
    relogio(QStringLiteral("REPSUP"), QStringLiteral("127.0.0.1"), superfacil.porta());
    MensagensRoteirizadas mensagens;
    for (auto [descricao, fake] : {std::pair{"PRISMA", &prisma}, std::pair{"REPSUP", &superfacil}}) {
        SCOPED_TRACE(descricao);
        mensagens.espera(Tipo::Informacao, QStringLiteral("Data/hora enviada"));
        const QDateTime antes = QDateTime::currentDateTime();
        atual(QString::fromLatin1(descricao));
        EXPECT_EQ(mensagens.pendentes(), 0);
        ASSERT_FALSE(fake->requisicoes().isEmpty());
        // The last request is the one examined, whatever the driver exchanged before it.
        const QByteArray payload = fake->requisicoes().constLast().payload;
        EXPECT_TRUE(payload.contains("EH")) << payload.toStdString();
        EXPECT_TRUE(payload.endsWith("]00/00/00]00/00/00")) << payload.toStdString();
        // The tail is 35 characters long: 17 for the date and time, then 18 for the two zeroed
        // period fields. Taking the right 35 and then the left 17 isolates a text such as
        // "05/03/26 09:07:02".
        const QDateTime enviado = QDateTime::fromString(QString::fromLatin1(payload.right(35).left(17)),
                                                        QStringLiteral("dd/MM/yy HH:mm:ss"));
        // Qt reads a two-digit year as 19yy, so 26 becomes 1926 and needs the added century. The 5
        // seconds absorb the time between taking `antes` and sending.
        EXPECT_LE(qAbs(enviado.addYears(100).secsTo(antes)), 5) << payload.toStdString();
    }

    // A silent clock: the driver's text in the "AVISO" box.
    struct TemposPrismaCurtos
    {
        // The shorter times apply from here to the end of the test, and the destructor restores
        // the saved ones even when an ASSERT returns early.
        TrocaPrisma::Tempos salvos = std::exchange(TrocaPrisma::TemposPadrao(), {100, 2, 2000});
        ~TemposPrismaCurtos() { TrocaPrisma::TemposPadrao() = salvos; }
    } tempos;
    prisma.falhaSempre(RelogioPrismaFake::Falha::Silencio);
    mensagens.aceitaQualquer();
    atual(QStringLiteral("PRISMA"));
    // Two boxes come from the successful sends above, so the failure is the third, at index 2.
    ASSERT_EQ(mensagens.caixas().size(), 3);
    EXPECT_EQ(mensagens.caixas().at(2).tipo, Tipo::Aviso);
    EXPECT_EQ(mensagens.caixas().at(2).titulo, QStringLiteral("AVISO"));
    EXPECT_EQ(mensagens.caixas().at(2).texto,
              QStringLiteral("Falha ao comunicar com equipamento. Mensagem: TIMEOUT - Sem resposta"));
}

TEST_F(DataHoraAtualTest, HexaRecebeEHNaSessaoDoRelogio)
{
    struct TemposHexaCurtos
    {
        // Same guard as for the Prisma times: swapped in on construction, put back on destruction.
        SessaoHexa::Tempos salvos = std::exchange(SessaoHexa::TemposPadrao(), {300, 5, 2000, 1000, 0});
        ~TemposHexaCurtos() { SessaoHexa::TemposPadrao() = salvos; }
    } tempos;
    RelogioHexaFake hexa;
    relogio(QStringLiteral("HEXA"), QStringLiteral("127.0.0.1"), hexa.porta());
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Data/hora enviada"));
    atual(QStringLiteral("HEXA"));
    EXPECT_EQ(mensagens.pendentes(), 0);
    bool pedido = false;
    // The session may carry other texts too, so the search accepts the time command at any
    // position, as long as it begins with the EH header and ends without a daylight saving period.
    for (const QByteArray& texto : hexa.textos())
        pedido = pedido || (texto.startsWith("01+EH+00+") && texto.endsWith("]00/00/00]00/00/00"));
    EXPECT_TRUE(pedido);
}

TEST_F(DataHoraAtualTest, ControlIdEnviaOCorpoDaHoraDoPedidoDepoisDoLogin)
{
    RelogioControlidFake cid;
    cid.login = QStringLiteral("rep");
    cid.senha = QStringLiteral("1234");
    relogio(QStringLiteral("CI671"), QStringLiteral("127.0.0.1"), cid.porta());
    MensagensRoteirizadas mensagens;
    // The question text is built from the fake's own fingerprint, so the test also proves that the
    // operator is shown the certificate of this clock. Without the "Sim" the script would not
    // reach the success box.
    mensagens.espera(Tipo::Pergunta, TextoConfirmaCertificado(EnviaPost::ImpressaoLegivel(cid.impressao())),
                     Resposta::Sim);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Data/hora enviados com sucesso!"));
    atual(QStringLiteral("CI671"));
    EXPECT_EQ(mensagens.pendentes(), 0);
    // The exact list fixes the order: the login precedes the time, and nothing else is requested.
    ASSERT_EQ(cid.endpoints(),
              (QStringList{QStringLiteral("login.fcgi"), QStringLiteral("set_system_date_time.fcgi")}));
    EXPECT_TRUE(cid.requisicoes().at(1).corpo.startsWith("{\"day\": "))
        << cid.requisicoes().at(1).corpo.toStdString();

    // A refused login: its text, no time sent.
    cid.senha = QStringLiteral("outra");
    mensagens.aceitaQualquer();
    atual(QStringLiteral("CI671"));
    EXPECT_TRUE(
        mensagens.caixas().constLast().texto.startsWith(QStringLiteral("Falha ao realizar login. \n")));
    // The single call left over from the successful send proves that the refused login stopped
    // before the time.
    EXPECT_EQ(cid.endpoints().count(QStringLiteral("set_system_date_time.fcgi")), 1);
}

TEST_F(DataHoraAtualTest, IDClassDimepETopData)
{
    relogio(QStringLiteral("CLASS"), QStringLiteral("10.1.1.1"), 3000);
    relogio(QStringLiteral("MDREP"), QStringLiteral("10.1.1.2"), 3000);
    relogio(QStringLiteral("TOPD"), QStringLiteral("10.1.1.3"), 3000);
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Data/hora enviada (simulado)"));
    atual(QStringLiteral("CLASS"));
    EXPECT_TRUE(RepCidSimulado::relogio(QStringLiteral("10.1.1.1"), 3000)
                    .chamadas.contains(QStringLiteral("AcertaDataHora")));

    // The simulator finds a clock by address and port, so the flag lands on the same clock that
    // has just accepted the time.
    RepCidSimulado::relogio(QStringLiteral("10.1.1.1"), 3000).recusaConexao = true;
    mensagens.espera(Tipo::Aviso, QStringLiteral("Falha ao conectar com o REP"));
    atual(QStringLiteral("CLASS"));

    mensagens.espera(Tipo::Informacao, QStringLiteral("Comando executado com êxito. (simulado)"));
    atual(QStringLiteral("MDREP"));
    EXPECT_TRUE(WatchCommSimulado::relogio(QStringLiteral("10.1.1.2"), 3000)
                    .chamadas.contains(QStringLiteral("AcertaDataHora")));

    atual(QStringLiteral("TOPD")); // nothing at all
    EXPECT_EQ(mensagens.pendentes(), 0);
    // One success, one refused connection and one success on MDREP make three; a box from TOPD
    // would make it four.
    EXPECT_EQ(mensagens.caixas().size(), 3);
}
