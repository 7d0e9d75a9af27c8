/*
 * Drives the Prisma settings dialog against a fake clock and a test database, checking what goes
 * over the wire, what is stored in tbconfigprisma and what the operator sees. A typical test fills
 * the fake's memory or inserts a row, opens the dialog, queues the message boxes it expects and
 * triggers actReceber or actEnviar. Receiving carries data from the clock through the dialog into
 * the row; sending goes the other way. The order of Itens ties the two together, as the expected
 * columns and the expected command are both built from it. Boxes must be queued before the action,
 * because the results are checked as soon as trigger() returns.
 */
#include "drivers/henry/prisma/TfmConfigPrisma.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/drivers/henry/configuracao/ConfiguracaoTeste.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/MensagensRoteirizadas.h"

#include "tests/support/Modal.h"

#include <QApplication>
#include <QLabel>
#include <QToolBar>
#include <QLineEdit>

using Mensagens::Tipo;

namespace {

// One setting as the clock names it, the value the fake gives it and the tbconfigprisma column
// that should hold it. Values are compared as text after a round trip through the database, so
// write them as it gives them back: VOLUME as 7, not 07.
struct Item
{
    const char* chave;
    const char* valor;
    const char* coluna; // nullptr: not kept
};

// The clock's settings, in the order the dialog sends them, then what it does not keep.
const QList<Item>& Itens()
{
    // Position matters. The first 26 entries, CORTE_PAPEL to LUMINOSIDADE, are the ones expected
    // back in the send command. NR_REP is the 27th, stored but not sent, and the five after it
    // have no column. A new key that is sent must go before NR_REP, and the 26 in the send test
    // must grow with it.
    static const QList<Item> itens = {
        {"CORTE_PAPEL", "P", "corte_papel"},
        {"VOLUME", "7", "volume"},
        {"MSG_DISPLAY", "BOM DIA", "msg_display"},
        {"HAB_TECLADO", "H", "hab_teclado"},
        {"BEEP_TECLADO", "D", "beep_teclado"},
        {"GER_INTELIGENTE", "H", "ger_inteligente"},
        {"SENHA_MENU", "123456", "senha_menu"},
        {"LAYOUT_TECLADO_USB", "U", "layout_teclado_usb"},
        {"IP", "192.168.0.10", "ip"},
        {"MASC_SUBREDE", "255.255.255.0", "masc_subrede"},
        {"DNS", "8.8.8.8", "dns"},
        {"GATEWAY", "192.168.0.1", "gateway"},
        {"MAC", "00:1A:2B:3C:4D:5E", "mac"},
        {"PORTA_TCP", "3000", "porta_tcp"},
        {"VEL_SERIAL", "115200", "vel_serial"},
        {"TIPO_COM", "T", "tipo_com"},
        {"CON_SEGURA", "D", "con_segura"},
        {"IP_CON_SEGURA", "10.0.0.2", "ip_con_segura"},
        {"DSP_SENSIBILIDADE", "55", "dsp_sensibilidade"},
        {"DSP_SEGURANCA", "48", "dsp_seguranca"},
        {"DSP_QLDE_IMG", "51", "dsp_qlde_img"},
        {"DSP_MODO_RAPIDO", "52", "dsp_modo_rapido"},
        {"MIN_BIO_QUALITY", "80", "min_bio_quality"},
        {"AUTO_ON", "H", "auto_on"},
        {"1:N", "D", "dig1_n"},
        {"LUMINOSIDADE", "E", "luminosidade"},
        {"NR_REP", "00004004330040000", "nr_rep"},
        {"NR_EQUIP", "1", nullptr},
        {"STATUS_ON", "S", nullptr},
        {"EVENTO_ON", "S", nullptr},
        {"MODELO", "PRIMME", nullptr},
        {"LEITOR_CARTAOLEITOR_BIOMETRIA", "X", nullptr},
    };
    return itens;
}

class TfmConfigPrismaTest : public ConfiguracaoTeste
{
protected:
    void SetUp() override
    {
        ConfiguracaoTeste::SetUp();
        // The fake is a member, so it already exists and has its port when SetUp runs. The
        // collector is registered with that port so that the dialog talks to the fake.
        insereColetor(QStringLiteral("PRISMA"), relogio.porta());
    }
    // The stored columns of the clock's row, in Itens' order.
    QStringList linha() const
    {
        QStringList colunas;
        for (const Item& i : Itens()) {
            // concat_ws drops nulls, which would shift the later columns to the left. The '-'
            // keeps each one in its place: P, null and BOM DIA read P|-|BOM DIA.
            if (i.coluna)
                colunas << QStringLiteral("coalesce(%1, '-')").arg(QLatin1String(i.coluna));
        }
        // With no row, value(0) gives an empty string and split turns it into a list of one empty
        // element, so the comparison fails without an index error. A value containing '|' would be
        // cut in two; keep that character out of Itens.
        return banco()
            .linhas(QStringLiteral("select concat_ws('|', %1) from tbconfigprisma where idcoletor = %2")
                        .arg(colunas.join(u','))
                        .arg(idColetor))
            .value(0)
            .split(u'|');
    }
    QList<QByteArray> comandos() const { return relogio.comandos(); }

    // Declared ahead of the fake, so it is built before it and destroyed after it.
    TemposCurtos tempos;
    RelogioPrismaFake relogio;
};

} // namespace

// Opening the dialog is enough to create the row: the count is 1 although nothing was received.
// Sending stays disabled while nr_rep is null, and opening the window must not send the clock a
// command.
TEST_F(TfmConfigPrismaTest, PrimeiraAberturaCriaLinhaVaziaEEnviarFicaDesabilitado)
{
    TfmConfigPrisma janela;
    janela.show();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Configurações Prisma"));
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from tbconfigprisma where idcoletor = %1 and nr_rep is null "
                             "and corte_papel is null and volume is null")
                  .arg(idColetor)),
        QStringLiteral("1"));
    EXPECT_FALSE(acao(janela, "actEnviar")->isEnabled());
    EXPECT_TRUE(acao(janela, "actReceber")->isEnabled());
    EXPECT_TRUE(comandos().isEmpty());
}

// The dialog is not kept on top of everything, and the box "Receber" raises belongs to
// it (shows above it) even when the window manager left no window active.
TEST_F(TfmConfigPrismaTest, CaixaDoReceberPertenceAoDialogoQueNaoFicaSempreNoTopo)
{
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330040000"));
    TfmConfigPrisma janela;
    EXPECT_FALSE(janela.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Configurações recebidas!"));
    // exec() below blocks until the dialog closes, so the steps to run inside it are registered
    // first. The final reject() is what lets exec() return.
    aoAbrirModal<QDialog>([&](QDialog* d) {
        QApplication::setActiveWindow(nullptr);
        auto* barra = d->findChild<QToolBar*>();
        ASSERT_NE(barra, nullptr);
        // The click goes to the button widget, as an operator's would, instead of calling
        // trigger() on the action.
        QWidget* botao = barra->widgetForAction(acao(*d, "actReceber"));
        ASSERT_NE(botao, nullptr);
        QTest::mouseClick(botao, Qt::LeftButton);
        d->reject();
    });
    janela.exec();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // Asserted before indexing, as donos()[0] would be out of range if no box had appeared.
    ASSERT_EQ(mensagens.donos().size(), 1);
    EXPECT_EQ(mensagens.donos()[0], &janela);
}

// A full round trip: the clock's memory is received into the row and then sent back. A key stored
// in the wrong column shows in the first comparison, a key sent out of order in the second. The
// fake also holds the five settings that have no column, and receiving must succeed with them
// there.
TEST_F(TfmConfigPrismaTest, ReceberGuardaCadaChaveEmSuaColunaEEnviarMandaAs26EmOrdem)
{
    for (const Item& i : Itens())
        relogio.memoria.defineConfiguracao(QString::fromLatin1(i.chave), QString::fromLatin1(i.valor));
    TfmConfigPrisma janela;
    janela.show();
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Configurações recebidas!"));
    acao(janela, "actReceber")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);

    ASSERT_EQ(relogio.requisicoes().size(), 1);
    // The request lists the keys it wants, and the test takes them from ChavesLidas, so a key
    // added there changes the expected payload too.
    EXPECT_EQ(relogio.requisicoes()[0].payload, "0+RC+00+" + TfmConfigPrisma::ChavesLidas.toLatin1());
    QStringList esperada;
    for (const Item& i : Itens()) {
        if (i.coluna)
            esperada << QString::fromLatin1(i.valor);
    }
    EXPECT_EQ(linha(), esperada);
    EXPECT_TRUE(acao(janela, "actEnviar")->isEnabled());
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("nr_rep"))->text(),
              QStringLiteral("00004004330040000"));

    mensagens.espera(Tipo::Informacao, QStringLiteral("Configurações enviadas!"));
    acao(janela, "actEnviar")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // NR_EQUIP leads the command although it has no column, so its 1 cannot come from the row. The
    // rest follows as key and bracketed value: CORTE_PAPEL[P]VOLUME[7] and so on up to
    // LUMINOSIDADE[E].
    QByteArray ec = "4+EC+00+NR_EQUIP[1]";
    for (const Item& i : Itens().mid(0, 26))
        ec += QByteArray(i.chave) + '[' + i.valor + ']';
    ASSERT_EQ(relogio.requisicoes().size(), 2);
    EXPECT_EQ(relogio.requisicoes()[1].payload, ec);
}

// Covers bad values in both directions. ']' closes a value in the EC command, so MSG_DISPLAY[A]B]
// would be ambiguous; the dialog warns and sends nothing. On receive, one value that does not fit
// keeps the whole reply out of the row.
TEST_F(TfmConfigPrismaTest, ValorDigitadoComSeparadorNaoSaiEValorRecebidoQueNaoCabeNaoGrava)
{
    // The stored nr_rep leaves actEnviar enabled. A disabled action ignores trigger(), and no box
    // would appear.
    banco().executar(
        QStringLiteral("insert into tbconfigprisma (idcoletor, nr_rep, volume) values (%1, '123', 3)")
            .arg(idColetor));
    TfmConfigPrisma janela;
    janela.show();
    auto* mensagem = janela.findChild<QLineEdit*>(QStringLiteral("msg_display"));
    mensagem->setFocus();
    QTest::keyClicks(mensagem, QStringLiteral("A]B"));
    MensagensRoteirizadas mensagens;
    // Accepts whatever box comes and records it, since just part of the wording is checked. The
    // record keeps growing, so the box from the receive is at index 1.
    mensagens.aceitaQualquer();
    acao(janela, "actEnviar")->trigger();
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_EQ(mensagens.caixas()[0].tipo, Tipo::Aviso);
    EXPECT_TRUE(mensagens.caixas()[0].texto.contains(QStringLiteral("MSG_DISPLAY")));
    EXPECT_TRUE(comandos().isEmpty());

    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("999"));
    relogio.memoria.defineConfiguracao(QStringLiteral("VOLUME"), QStringLiteral("alto"));
    acao(janela, "actReceber")->trigger();
    ASSERT_EQ(mensagens.caixas().size(), 2);
    EXPECT_TRUE(mensagens.caixas()[1].texto.contains(QStringLiteral("VOLUME")));
    // The reply also brought NR_REP 999. Finding 123 still stored shows that the reply is saved
    // whole or not at all.
    EXPECT_EQ(valor(QStringLiteral("select concat(nr_rep, '|', volume) from tbconfigprisma")),
              QStringLiteral("123|3"));
}

TEST_F(TfmConfigPrismaTest, RelogioMudoNaoMudaALinha)
{
    banco().executar(
        QStringLiteral("insert into tbconfigprisma (idcoletor, nr_rep) values (%1, '123')").arg(idColetor));
    // The fake stays silent, so the receive ends in a timeout, told in an information box. The row
    // must keep its 123 and its null volume.
    relogio.falhaSempre(RelogioPrismaFake::Falha::Silencio);
    TfmConfigPrisma janela;
    janela.show();
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao,
                     QStringLiteral("Falha ao receber as configurações. Resposta: TIMEOUT - Sem resposta"));
    acao(janela, "actReceber")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(
        valor(QStringLiteral("select concat_ws('|', nr_rep, coalesce(volume, '-')) from tbconfigprisma")),
        QStringLiteral("123|-"));
}

// On the Empregador tab the same two actions deal with the employer instead of the settings.
// Receiving finds the company by CNPJ: its name in the database wins over the clock's, cei and
// localtrabalho come from the clock, and the link moves to it from ANTIGA. Sending links the
// selected company in the same way.
TEST_F(TfmConfigPrismaTest, EmpregadorRecebidoAtualizaAEmpresaDoCnpjEEnviadoVaiComOnzeDigitosDoCpf)
{
    const int cnpj = insereEmpresa(QStringLiteral("NOME NO BANCO"), QStringLiteral("12345678000195"));
    const int antiga = insereEmpresa(QStringLiteral("ANTIGA"), QStringLiteral("11111111000191"));
    // The CPF is stored padded to fourteen digits: 00012345678901 stands for 12345678901.
    insereEmpresa(QStringLiteral("PESSOA"), QStringLiteral("00012345678901"), QStringLiteral("F"),
                  QStringLiteral("5"), QStringLiteral("CASA"));
    liga(antiga, idColetor);
    banco().executar(
        QStringLiteral("insert into tbconfigprisma (idcoletor, nr_rep) values (%1, '123')").arg(idColetor));
    relogio.memoria.empregador =
        EmpregadorFake{QStringLiteral("1"), QStringLiteral("12345678000195"), QStringLiteral("123456789012"),
                       QStringLiteral("NOME NO RELOGIO"), QStringLiteral("RUA")};
    TfmConfigPrisma janela;
    janela.show();
    mostraAba(janela, QStringLiteral("Empregador"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Empregador recebido!"));
    acao(janela, "actReceber")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(vinculadas(), QStringList{QStringLiteral("NOME NO BANCO")});
    EXPECT_EQ(
        valor(QStringLiteral("select concat_ws('|', razaosocial, cei, localtrabalho) from tbempresa where "
                             "idempresa = %1")
                  .arg(cnpj)),
        QStringLiteral("NOME NO BANCO|123456789012|RUA"));
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("lbRazaoSocial"))->text(),
              QStringLiteral("NOME NO BANCO"));
    // Green marks the linked company in the list and white an unlinked one, so two rows must
    // change colour after the send below.
    EXPECT_EQ(empresa(janela, QStringLiteral("NOME NO BANCO")).data(Qt::BackgroundRole),
              QVariant(QColor(Qt::green)));

    clicaEmpresa(janela, QStringLiteral("PESSOA"));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Empregador enviado!"));
    acao(janela, "actEnviar")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // The fields are type, document, cei, name and place: 2 for a person, the last eleven of the
    // fourteen digits, then 5, PESSOA and CASA.
    EXPECT_EQ(relogio.requisicoes().last().payload, "4+EE+00+2]12345678901]5]PESSOA]CASA");
    EXPECT_EQ(vinculadas(), QStringList{QStringLiteral("PESSOA")});
    EXPECT_EQ(empresa(janela, QStringLiteral("PESSOA")).data(Qt::BackgroundRole),
              QVariant(QColor(Qt::green)));
    EXPECT_EQ(empresa(janela, QStringLiteral("NOME NO BANCO")).data(Qt::BackgroundRole),
              QVariant(QColor(Qt::white)));
}
