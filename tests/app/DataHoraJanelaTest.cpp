/*
 * Drives the two date/time windows as an operator would, by typing into the edits and clicking
 * toolbar buttons, and compares the result with what each fake clock received or holds. The
 * windows are modal, so every test hands its steps to a hook that runs while the window is open
 * and then closes it. Message boxes are scripted beforehand and counted afterwards. Timeouts and
 * waits are global settings that the tests shorten and then restore.
 */
#include "app/ListaEquipamentos.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "drivers/henry/prisma/TrocaPrisma.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "drivers/vendor/serialrep/TrocaREP.h"
#include "operations/datahora/DataHoraRelogio.h"
#include "operations/datahora/TfEnviaDataHora.h"
#include "operations/datahora/TfmDataHora.h"
#include "platform/controlid671/EnviaPost.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/fakes/serialrep/RelogioSerialFake.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// "Data/hora" > "Configurável" and "Envio múltiplo de data/hora" from the main window,
// against the models' fake clocks.
class DataHoraJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // Removes the status wait for the duration of the test; the old value is written back in
        // TearDown.
        esperaID671_ = std::exchange(TfID671::EsperaStatusMs(), 0);
    }
    void TearDown() override
    {
        // The window is destroyed before the wait is restored and before the base fixture is torn
        // down.
        janela.reset();
        TfID671::EsperaStatusMs() = esperaID671_;
        JanelaPrincipalTeste::TearDown();
    }

    // Description and model are separate here because some tests list several clocks of one model
    // and must tell them apart.
    int relogio(const QString& descricao, const QString& modelo, const QString& ip, quint16 porta)
    {
        Coletor c{descricao, modelo};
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

    // Opens the window of the clock from its popup item and runs `acao` on it.
    void configuravel(const QString& descricao, const std::function<void(TfmDataHora*)>& acao)
    {
        // Opened on first use, so a test can either register its clocks and come straight here or
        // open the window itself when it needs the list earlier.
        if (!janela)
            abreJanela();
        janela->lista()->seleciona(int(captions().indexOf(descricao)));
        bool aberta = false;
        // Must be armed before the trigger, which does not return until the window closes. An
        // ASSERT that fails inside `acao` leaves only that callback, so the close still runs and
        // the test goes on instead of hanging.
        aoAbrirModal<TfmDataHora>([&](TfmDataHora* j) {
            aberta = true;
            acao(j);
            j->close();
        });
        // The parameter `acao` hides the fixture's method of the same name, hence the explicit
        // `this`.
        this->acao(QStringLiteral("Configurvel1"))->trigger();
        // Without this check a window that never opened would skip every expectation in the
        // callback and the test would pass.
        EXPECT_TRUE(aberta);
    }

    // Clicks the real button instead of triggering the action, so a button that is disabled or
    // missing from the toolbar shows up as a failure. The window needs a toolbar named ToolBar1
    // that holds the action.
    static void clica(QWidget* janela, const char* nomeAcao)
    {
        QWidget* botao = janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"))
                             ->widgetForAction(janela->findChild<QAction*>(QLatin1String(nomeAcao)));
        ASSERT_NE(botao, nullptr);
        QTest::mouseClick(botao, Qt::LeftButton);
    }
    // Replaces a masked edit's text by typing `digitos` over it.
    static void digita(QLineEdit* edit, const QString& digitos)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        // Selecting everything first makes the typed digits replace the old text. The mask
        // supplies the separators, so "05032026" ends up as "05/03/2026".
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, digitos);
    }
    static void digitaDataHora(TfmDataHora* j, const QString& data, const QString& hora)
    {
        digita(j->edData, data);
        digita(j->edHora, hora);
    }

    // Shortens the Prisma and Hexa times together while it is in scope. The member initialisers
    // swap the short values in and keep the old ones, and the destructor puts them back, so it has
    // to be a named local that lives as long as the exchanges it covers.
    struct TemposCurtos
    {
        TrocaPrisma::Tempos prisma = std::exchange(TrocaPrisma::TemposPadrao(), {100, 2, 2000});
        SessaoHexa::Tempos hexa = std::exchange(SessaoHexa::TemposPadrao(), {300, 5, 2000, 1000, 0});
        ~TemposCurtos()
        {
            TrocaPrisma::TemposPadrao() = prisma;
            SessaoHexa::TemposPadrao() = hexa;
        }
    };

private:
    int esperaID671_ = 0;
};

} // namespace

TEST_F(DataHoraJanelaTest, PrismaSemHorarioDeVeraoEnviaOsSegundosZeroEUmaDataInexistenteNaoSaiDaJanela)
{
    RelogioPrismaFake prisma;
    relogio(QStringLiteral("PORTARIA"), QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"),
            prisma.porta());
    MensagensRoteirizadas mensagens;
    // The script follows the order of the two sends below: the valid date succeeds first, then the
    // impossible one is refused.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Data/Hora enviadas!"));
    mensagens.espera(Tipo::Aviso, DataHoraInexistente, Resposta::Ok);
    configuravel(QStringLiteral("PORTARIA"), [&](TfmDataHora* j) {
        // With no period ticked the date edits of the period are disabled, and the payload must
        // end in two zeroed fields.
        EXPECT_FALSE(j->CheckBox1->isChecked());
        EXPECT_FALSE(j->edHVeraoIni->isEnabled());
        digitaDataHora(j, QStringLiteral("05032026"), QStringLiteral("0907"));
        EXPECT_EQ(j->edData->text(), QStringLiteral("05/03/2026"));
        EXPECT_EQ(j->edHora->text(), QStringLiteral("09:07"));
        clica(j, "actEnviar");
        ASSERT_EQ(prisma.requisicoes().size(), 1);
        EXPECT_TRUE(prisma.requisicoes().at(0).payload.contains("EH"));
        // The window takes only hours and minutes, so 09:07 goes out as 09:07:00.
        EXPECT_TRUE(prisma.requisicoes().at(0).payload.endsWith("05/03/26 09:07:00]00/00/00]00/00/00"))
            << prisma.requisicoes().at(0).payload.toStdString();

        // 31 February satisfies the mask but is no date. The warning must come from the window
        // itself, so the fake still counts one request.
        digita(j->edData, QStringLiteral("31022026"));
        clica(j, "actEnviar");
        EXPECT_EQ(prisma.requisicoes().size(), 1);
    });
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(DataHoraJanelaTest, ReceberPreencheHoraEPeriodoDoPrismaEDoHexa)
{
    TemposCurtos tempos;
    RelogioPrismaFake prisma;
    // The Prisma fake holds a period and the Hexa fake does not, so the two halves cover the box
    // being ticked and being cleared by what was received.
    prisma.memoria.dataHora = QStringLiteral("24/12/25 18:45:10");
    prisma.memoria.inicioVerao = QStringLiteral("02/11/25");
    prisma.memoria.fimVerao = QStringLiteral("15/02/26");
    RelogioHexaFake hexa;
    hexa.memoria.dataHora = QStringLiteral("07/08/26 06:05:04");
    relogio(QStringLiteral("PRISMA"), QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), prisma.porta());
    relogio(QStringLiteral("HEXA"), QStringLiteral("HEXA"), QStringLiteral("127.0.0.1"), hexa.porta());
    MensagensRoteirizadas mensagens;
    configuravel(QStringLiteral("PRISMA"), [&](TfmDataHora* j) {
        clica(j, "actReceber");
        // The seconds are dropped and the year is widened: "24/12/25 18:45:10" fills the edits
        // with 18:45 and 24/12/2025.
        EXPECT_EQ(j->edHora->text(), QStringLiteral("18:45"));
        EXPECT_EQ(j->edData->text(), QStringLiteral("24/12/2025"));
        EXPECT_TRUE(j->CheckBox1->isChecked());
        EXPECT_TRUE(j->edHVeraoIni->isEnabled());
        EXPECT_EQ(j->edHVeraoIni->date(), QDate(2025, 11, 2));
        EXPECT_EQ(j->edHVeraoFim->date(), QDate(2026, 2, 15));
    });
    configuravel(QStringLiteral("HEXA"), [&](TfmDataHora* j) {
        // Ticked by hand first, so finding it clear after the receive proves that the answer
        // cleared it. The click aims near the left edge because a check box reacts only over its
        // mark and label, which the centre of a wide one can miss.
        QTest::mouseClick(j->CheckBox1, Qt::LeftButton, {}, QPoint(8, j->CheckBox1->height() / 2));
        ASSERT_TRUE(j->CheckBox1->isChecked());
        clica(j, "actReceber");
        EXPECT_EQ(j->edHora->text(), QStringLiteral("06:05"));
        EXPECT_EQ(j->edData->text(), QStringLiteral("07/08/2026"));
        EXPECT_FALSE(j->CheckBox1->isChecked()); // "00/00/00": no period
    });
    bool pedido = false;
    for (const QByteArray& texto : hexa.textos())
        pedido = pedido || texto == "01+RH+00";
    EXPECT_TRUE(pedido);
    // A successful receive is silent; the filled edits are its only sign.
    EXPECT_TRUE(mensagens.caixas().isEmpty());

    // A clock that does not answer leaves the edits as they were.
    prisma.falhaSempre(RelogioPrismaFake::Falha::Silencio);
    mensagens.espera(Tipo::Informacao,
                     QStringLiteral("Falha ao receber as configurações. Resposta: TIMEOUT - Sem resposta"));
    configuravel(QStringLiteral("PRISMA"), [&](TfmDataHora* j) {
        // The text is taken after the window has opened, so it compares the edits just before and
        // just after the failed receive.
        const QString antes = j->edData->text();
        clica(j, "actReceber");
        EXPECT_EQ(j->edData->text(), antes);
    });
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(DataHoraJanelaTest, ControlIdSemPeriodoRecebeOsSegundosDoComputador)
{
    RelogioControlidFake cid;
    cid.login = QStringLiteral("rep");
    cid.senha = QStringLiteral("1234");
    relogio(QStringLiteral("CI671"), QStringLiteral("CI671"), QStringLiteral("127.0.0.1"), cid.porta());
    MensagensRoteirizadas mensagens;
    // The certificate question comes ahead of the success box, since the clock is contacted for
    // the first time on this send.
    mensagens.espera(Tipo::Pergunta, TextoConfirmaCertificado(EnviaPost::ImpressaoLegivel(cid.impressao())),
                     Resposta::Sim);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Data/hora enviados com sucesso!"));
    configuravel(QStringLiteral("CI671"), [&](TfmDataHora* j) {
        EXPECT_TRUE(j->gbVerao->isHidden());
        // Replaces the window's clock before sending. Its date, hour and minute all differ from
        // the typed ones, so only the 42 seconds may appear in the body; a 2030 or a 23 there
        // would mean the wrong source was used.
        j->agora = [] { return QDateTime(QDate(2030, 1, 1), QTime(23, 59, 42)); };
        digitaDataHora(j, QStringLiteral("05032026"), QStringLiteral("0907"));
        clica(j, "actEnviar");
    });
    EXPECT_EQ(mensagens.pendentes(), 0);
    ASSERT_EQ(cid.endpoints(),
              (QStringList{QStringLiteral("login.fcgi"), QStringLiteral("set_system_date_time.fcgi")}));
    // Typed 05/03/2026 and 09:07 combine with the replaced clock's 42 seconds, written without
    // leading zeros.
    EXPECT_EQ(cid.requisicoes().at(1).corpo,
              R"({"day": 5,"month": 3,"year": 2026,"hour": 9,"minute": 7,"second": 42})");

    // "&Receber" reads it back into the edits.
    configuravel(QStringLiteral("CI671"), [&](TfmDataHora* j) {
        clica(j, "actReceber");
        EXPECT_EQ(j->edHora->text(), QStringLiteral("09:07"));
        EXPECT_EQ(j->edData->text(), QStringLiteral("05/03/2026"));
    });
}

TEST_F(DataHoraJanelaTest, OutroREPNaSerialNaoRecebeAHora)
{
    struct Intervalo
    {
        // A guard for the serial interval, restored on leaving the test even after a failed
        // ASSERT.
        int salvo = std::exchange(TrocaREP::IntervaloPadraoMs(), 100);
        ~Intervalo() { TrocaREP::IntervaloPadraoMs() = salvo; }
    } intervalo;
    RelogioSerialFake rep;
    // Points the COM7 entry at the fake's device. The clock is registered with port 7, which is
    // how the driver gets from the record to the fake.
    dm->ArquivoIni.gravarTexto(QStringLiteral("PORTAS"), QStringLiteral("COM7"), rep.dispositivo());
    Coletor c{QStringLiteral("REP SERIAL"), QStringLiteral("REPIP")};
    c.com = QStringLiteral("7");
    c.tipocomunicacao = QStringLiteral("2");
    const int id = insereColetor(c);
    // Changes the registered number of the same clock between the two halves, so that number is
    // the only thing that differs between the refused and the accepted send.
    const auto codigo = [&](const QString& numero) {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("update tbcoletor set codigocoletor = :c where idcoletor = :id"));
        q.bindValue(QStringLiteral(":c"), numero);
        q.bindValue(QStringLiteral(":id"), id);
        ASSERT_TRUE(q.exec());
    };
    // Saved before any send, as the reference for proving that the refusal left the clock
    // untouched.
    const QDateTime relogioAntes = rep.memoria.relogio;
    MensagensRoteirizadas mensagens;
    // The fake identifies itself as the number ending in 123, so a record ending in 999 describes
    // another clock and must block the send.
    codigo(QStringLiteral("00004000000000999"));
    mensagens.espera(Tipo::Informacao,
                     QStringLiteral("O coletor selecionado é diferente do que está ligado.\n"
                                    "Código do REP ligado a serial: 00004000000000123"));
    configuravel(QStringLiteral("REP SERIAL"), [&](TfmDataHora* j) {
        digitaDataHora(j, QStringLiteral("05032026"), QStringLiteral("0907"));
        clica(j, "actEnviar");
    });
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(rep.memoria.relogio, relogioAntes);

    codigo(QStringLiteral("00004000000000123"));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Data/Hora enviados!"));
    configuravel(QStringLiteral("REP SERIAL"), [&](TfmDataHora* j) {
        digitaDataHora(j, QStringLiteral("05032026"), QStringLiteral("0907"));
        clica(j, "actEnviar");
    });
    EXPECT_EQ(mensagens.pendentes(), 0);
    // The typed time has no seconds and the clock must end up at exactly 09:07:00.
    EXPECT_EQ(rep.memoria.relogio, QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
}

TEST_F(DataHoraJanelaTest, SeteXEnviaEPeriodoERecebeComORodapeDaJanelaPrincipal)
{
    insereColetor({QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")});
    abreJanela();
    // The list position is turned into the kernel index, which is what the kernel calls are logged
    // with and what the window must have been given.
    const int indice =
        janela->Relogios().at(int(captions().indexOf(QStringLiteral("RELOGIO 7X")))).IndiceKernel;
    const QDate hoje = QDate::currentDate();
    configuravel(QStringLiteral("RELOGIO 7X"), [&](TfmDataHora* j) {
        EXPECT_EQ(j->IndiceKernel, indice);
        digitaDataHora(j, QStringLiteral("05032026"), QStringLiteral("0907"));
        QTest::mouseClick(j->CheckBox1, Qt::LeftButton, {}, QPoint(8, j->CheckBox1->height() / 2));
        clica(j, "actEnviar"); // a period of one day that ends where it starts
        // The call does reach the kernel, so the refusal of this empty period is its answer, and
        // the footer reports it.
        EXPECT_EQ(kernel->chamadas().constLast(), QStringLiteral("EnviaDataHoraVerao(%1)").arg(indice));
        EXPECT_EQ(janela->painel(0)->text(), QStringLiteral("Data/hora não enviadas"));

        // End moves to the last section of the date and Up raises it. The test does not fix the
        // new date; it only requires one after today and keeps it for the final comparison.
        QTest::mouseClick(j->edHVeraoFim, Qt::LeftButton);
        QTest::keyClick(j->edHVeraoFim, Qt::Key_End);
        QTest::keyClick(j->edHVeraoFim, Qt::Key_Up);
        const QDate fim = j->edHVeraoFim->date();
        ASSERT_GT(fim, hoje);
        clica(j, "actEnviar");
        EXPECT_EQ(janela->painel(0)->text(), QStringLiteral("Data/hora enviadas"));

        // Everything just sent is overwritten and the period unticked, so the values checked below
        // can come only from the receive and not from leftovers in the window.
        digitaDataHora(j, QStringLiteral("01012020"), QStringLiteral("0000"));
        QTest::mouseClick(j->CheckBox1, Qt::LeftButton, {}, QPoint(8, j->CheckBox1->height() / 2));
        clica(j, "actReceber");
        EXPECT_EQ(kernel->chamadas().constLast(), QStringLiteral("RecebeDataHora(%1)").arg(indice));
        EXPECT_EQ(janela->painel(0)->text(), QStringLiteral("Data/hora recebidas"));
        EXPECT_EQ(j->edData->text(), QStringLiteral("05/03/2026"));
        EXPECT_TRUE(j->CheckBox1->isChecked());
        // The start was never edited and so is still today; the end is the date raised with the
        // keyboard.
        EXPECT_EQ(j->edHVeraoIni->date(), hoje);
        EXPECT_EQ(j->edHVeraoFim->date(), fim);
    });
}

TEST_F(DataHoraJanelaTest, EnvioMultiploMarcaCadaRelogioPeloResultado)
{
    TemposCurtos tempos;
    RelogioPrismaFake um;
    RelogioPrismaFake dois;
    RelogioPrismaFake tres;
    // The silent clock sits in the middle, so the test also shows that a failure does not stop the
    // ones after it.
    dois.falhaSempre(RelogioPrismaFake::Falha::Silencio);
    relogio(QStringLiteral("A PRIMEIRO"), QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), um.porta());
    relogio(QStringLiteral("B SEGUNDO"), QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), dois.porta());
    relogio(QStringLiteral("C TERCEIRO"), QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"),
            tres.porta());
    // No fake listens for this one. It is registered, like the inactive clock below, to prove that
    // the window leaves it out.
    relogio(QStringLiteral("HEXA FORA"), QStringLiteral("HEXA"), QStringLiteral("127.0.0.1"), 1);
    Coletor inativo{QStringLiteral("INATIVO FORA"), QStringLiteral("REPSUP")};
    inativo.ativo = QStringLiteral("N");
    insereColetor(inativo);
    abreJanela();
    MensagensRoteirizadas mensagens;
    // A single closing box is scripted for the whole batch, although one of the clocks fails.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Processo concluído!"));
    bool aberta = false;
    aoAbrirModal<TfEnviaDataHora>([&](TfEnviaDataHora* j) {
        aberta = true;
        QTreeWidget* lista = j->lvEquipamentos;
        // Five clocks are registered and three listed: the HEXA model and the inactive record are
        // filtered out.
        ASSERT_EQ(lista->topLevelItemCount(), 3);
        EXPECT_EQ(lista->topLevelItem(0)->text(0), QStringLiteral("A PRIMEIRO"));
        EXPECT_EQ(lista->topLevelItem(0)->text(1), QStringLiteral("127.0.0.1:%1").arg(um.porta()));
        const QPoint local = lista->visualItemRect(lista->topLevelItem(1)).center();
        // The event is built by hand and sent to the viewport, whose coordinates visualItemRect
        // uses; the global point is where the menu would open on screen.
        QContextMenuEvent evento(QContextMenuEvent::Mouse, local, lista->viewport()->mapToGlobal(local));
        QApplication::sendEvent(lista->viewport(), &evento);
        ASSERT_TRUE(j->pmSelecao->isVisible());
        for (QAction* a : j->pmSelecao->actions())
            if (a->text() == QStringLiteral("Selecionar todos")) {
                // Triggering an action from code does not close its menu, and an open popup would
                // get in the way of the toolbar click that follows.
                j->pmSelecao->hide();
                a->trigger();
            }
        const QDateTime antes = QDateTime::currentDateTime();
        clica(j, "actEnvia");
        QList<int> imagens;
        for (int i = 0; i < 3; ++i)
            imagens << lista->topLevelItem(i)->data(0, TfEnviaDataHora::PapelImagem).toInt();
        // In list order: 1 marks the two clocks that answered and 2 the silent one.
        EXPECT_EQ(imagens, (QList<int>{1, 2, 1}));
        for (const RelogioPrismaFake* fake : {&um, &tres}) {
            ASSERT_EQ(fake->requisicoes().size(), 1);
            const QByteArray payload = fake->requisicoes().at(0).payload;
            EXPECT_TRUE(payload.endsWith("]00/00/00]00/00/00")) << payload.toStdString();
            // Same slicing as the payload allows everywhere: 35 characters from the right, less
            // the 18 of the zeroed period, leave the 17 of the date and time.
            const QDateTime enviado = QDateTime::fromString(QString::fromLatin1(payload.right(35).left(17)),
                                                            QStringLiteral("dd/MM/yy HH:mm:ss"));
            // The parsed year falls in the 1900s and is moved up a century. The margin is 10
            // seconds because `antes` is taken before the whole batch, which includes waiting on
            // the silent clock.
            EXPECT_LE(qAbs(enviado.addYears(100).secsTo(antes)), 10) << payload.toStdString();
        }
        j->close();
    });
    // Returns only after the callback has closed the window, so `aberta` and the pending boxes are
    // final when they are checked.
    acao(QStringLiteral("m24"))->trigger();
    EXPECT_TRUE(aberta);
    EXPECT_EQ(mensagens.pendentes(), 0);
}
