/*
 * Drives the settings dialogs of the Hexa family from the user's side: a fake clock answers on a
 * local port, message boxes are scripted, and actions are triggered on the real window. A test
 * inserts a clock pointing at the fake, opens the dialog for its model, triggers actReceber or
 * actEnviar, then compares the requests the fake saw with the rows left in the database. The clock
 * must be inserted before the dialog opens, since the model is read from tbColetor. The tab in
 * front decides whether settings or the employer travel.
 */
#include "drivers/henry/hexa/TfmConfigHexa.h"
#include "core/settings/ChavesIni.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "drivers/henry/hexa/TfMorvenza.h"
#include "tests/drivers/henry/configuracao/ConfiguracaoTeste.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

using Mensagens::Tipo;

namespace {

// The keys a receive asks for, in the order of the request. The tests append them to the 01+RC+00+
// command and compare the whole text, so a changed order fails too.
const QByteArray ChavesHexa =
    "LEITOR_VER_DIG]TAM_BOB]EVENTO_ON]NR_REP]LEITOR_CARTAO]LEITOR_BIOMETRIA]MODELO]ID_SOFTWARE]VERSAO_"
    "PRODUTO]IP]"
    "MASC_SUBREDE]DNS]GATEWAY]MAC]PORTA_TCP]VEL_SERIAL]TIPO_COM]CON_SEGURA]IP_CON_SEGURA]DHCP]MODE]IP_SERVER]"
    "SERVER_PORT]HOSTNAME";

// The classes of the windows shown while it lives.
class JanelasMostradas : public QObject
{
public:
    // Installed on the application, the filter sees the events of windows that the test holds no
    // pointer to, such as a driver window opened during an action.
    JanelasMostradas() { qApp->installEventFilter(this); }
    ~JanelasMostradas() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Show && objeto->isWidgetType())
            classes << QString::fromLatin1(objeto->metaObject()->className());
        // False lets the event go on to its receiver; true would swallow it and disturb the window
        // being shown.
        return false;
    }
    QStringList classes;
};

class TfmConfigHexaTest : public ConfiguracaoTeste
{
protected:
    void SetUp() override
    {
        ConfiguracaoTeste::SetUp();
        // Both calls give access to settings shared by the whole program, so TearDown has to
        // restore the defaults or later tests would run with these times.
        SessaoHexa::TemposPadrao() = {300, 5, 2000, 1000, 0};
        TfMorvenza::TemposPadrao() = {0, 300, 0};
    }
    void TearDown() override
    {
        SessaoHexa::TemposPadrao() = {};
        TfMorvenza::TemposPadrao() = {};
        ConfiguracaoTeste::TearDown();
    }
    // The dialog of the clock's model.
    std::unique_ptr<TfmConfigHexa> abre()
    {
        // The two branches make different pointer types, so the first is wrapped as the base type
        // by hand for the conditional to compile.
        auto janela = dm->tbColetor->texto(QStringLiteral("tipoequipamento")) == u"COMPAC"
                          ? std::unique_ptr<TfmConfigHexa>(new TfmConfigMorvenza)
                          : std::make_unique<TfmConfigHexa>();
        janela->show();
        return janela;
    }
    // The texts of the requests after the login.
    QList<QByteArray> pedidos() const
    {
        QList<QByteArray> textos = relogio.textos();
        textos.removeIf([](const QByteArray& t) { return t.startsWith("01+RA") || t.startsWith("01+EA"); });
        return textos;
    }
    // A row that exists before the dialog opens and has a nr_rep; with nr_rep null the dialog
    // keeps actEnviar disabled.
    void comNumeroREP() const
    {
        banco().executar(
            QStringLiteral("insert into tbconfighexa (idcoletor, nr_rep, login) values (%1, '123', 'rep')")
                .arg(idColetor));
    }

    RelogioHexaFake relogio;
};

} // namespace

TEST_F(TfmConfigHexaTest, LinhaNovaTemOLoginDoSistemaIniEEnviarDesabilitado)
{
    for (const char* modelo : {"HEXA", "SFADV", "COMPAC"}) {
        insereColetor(QString::fromLatin1(modelo), relogio.porta());
        const auto janela = abre();
        // Opening the dialog is enough to create the row. Its nr_rep is still null, shown here as
        // a dash, and that is why sending is disabled.
        EXPECT_EQ(
            valor(QStringLiteral("select concat(login, '|', coalesce(nr_rep, '-')) from tbconfighexa where "
                                 "idcoletor = %1")
                      .arg(idColetor)),
            QStringLiteral("rep|-"))
            << modelo;
        EXPECT_FALSE(ConfiguracaoTeste::acao(*janela, "actEnviar")->isEnabled());
    }
    // The clock's own loginhexa is still rep, so reading outro back proves that the login comes
    // from the ini key.
    gravar(dm->ArquivoIni, Chaves::LoginConfigHexa, QStringLiteral("outro"));
    insereColetor(QStringLiteral("HEXA"), relogio.porta());
    // The window is destroyed at the end of this statement; only the row it wrote is needed.
    abre();
    EXPECT_EQ(valor(QStringLiteral("select login from tbconfighexa where idcoletor = %1").arg(idColetor)),
              QStringLiteral("outro"));
}

TEST_F(TfmConfigHexaTest, ReceberGuardaSoAsChavesDoMapaMesmoComMaisNaPrimeira)
{
    insereColetor(QStringLiteral("HEXA"), relogio.porta());
    // Two login requests come first, so the third is the one for the settings. The doubled plus
    // leaves one in front of LEITOR_VER_DIG, which must be recognised all the same. LOGIN,
    // SENHA_MENU, CHAVE_PUBLICA and idcoletor name real columns that a reply may not write.
    relogio.falhaNaRequisicao(3, RelogioHexaFake::Falha::TextoCru, 0,
                              "01+RC+00++LEITOR_VER_DIG[H]NR_REP[00004004330040000]VEL_SERIAL[115200]"
                              "CHAVE_PUBLICA[CHAVE DO RELOGIO]LOGIN[intruso]SENHA_MENU[999999]idcoletor[77]"
                              "VERSAO_PRODUTO[3.0]MODELO[HEXA A]NR_EQUIP[1]");
    const auto janela = abre();
    MensagensRoteirizadas mensagens;
    // The box has to be scripted before the trigger, because the action runs to its end, message
    // included, inside that call.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Configurações recebidas!"));
    ConfiguracaoTeste::acao(*janela, "actReceber")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);

    EXPECT_EQ(pedidos().value(0), "01+RC+00+" + ChavesHexa);
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', leitor_ver_dig, nr_rep, vel_serial, login, "
                                   "coalesce(senha_menu, '-'), versao_produto, modelo) from tbconfighexa "
                                   "where idcoletor = %1")
                        .arg(idColetor)),
              QStringLiteral("H|00004004330040000|115200|rep|-|3.0|HEXA A"));
    // The idcoletor[77] in the reply must neither move the row to another clock nor add a second
    // one.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbconfighexa")), QStringLiteral("1"));
    EXPECT_NE(valor(QStringLiteral("select coalesce(chave_publica, '') from tbconfighexa")),
              QStringLiteral("CHAVE DO RELOGIO"));
    // The reply brought a nr_rep, so sending is now allowed.
    EXPECT_TRUE(ConfiguracaoTeste::acao(*janela, "actEnviar")->isEnabled());
}

TEST_F(TfmConfigHexaTest, MorvenzaNaoPedeNemMudaAVersaoDoProduto)
{
    insereColetor(QStringLiteral("COMPAC"), relogio.porta());
    // Inserted before the dialog opens, so that there is a version the reply could overwrite: it
    // offers 3.0 and 1.0 has to stay.
    banco().executar(QStringLiteral("insert into tbconfighexa (idcoletor, versao_produto) values (%1, '1.0')")
                         .arg(idColetor));
    relogio.falhaNaRequisicao(3, RelogioHexaFake::Falha::TextoCru, 0,
                              "01+RC+00+NR_REP[42]VERSAO_PRODUTO[3.0]");
    const auto janela = abre();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Configurações Morvenza"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Configurações recebidas!"));
    ConfiguracaoTeste::acao(*janela, "actReceber")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    QByteArray semVersao = "01+RC+00+" + ChavesHexa;
    // One separator is put back in place of the two around the key, so the neighbouring keys stay
    // apart.
    semVersao.replace("]VERSAO_PRODUTO]", "]");
    EXPECT_EQ(pedidos().value(0), semVersao);
    EXPECT_EQ(valor(QStringLiteral("select concat(nr_rep, '|', versao_produto) from tbconfighexa")),
              QStringLiteral("42|1.0"));
}

TEST_F(TfmConfigHexaTest, CadaModeloFalaPeloSeuDriverEEnviaOsValoresGuardados)
{
    struct Caso
    {
        const char* modelo;
        const char* driver;
    };
    for (const Caso& c :
         {Caso{"HEXA", "TfHexa"}, Caso{"SFADV", "TfSFAdvance"}, Caso{"COMPAC", "TfMorvenza"}}) {
        insereColetor(QString::fromLatin1(c.modelo), relogio.porta());
        banco().executar(
            QStringLiteral("insert into tbconfighexa (idcoletor, nr_rep, tam_bob, vel_serial, ip) "
                           "values (%1, '1', '300', '115200', '10.0.0.9')")
                .arg(idColetor));
        const auto janela = abre();
        // Created after the settings dialog is already visible, so it records only windows that
        // the send itself opens.
        JanelasMostradas mostradas;
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Configurações enviadas!"));
        ConfiguracaoTeste::acao(*janela, "actEnviar")->trigger();
        EXPECT_EQ(mensagens.pendentes(), 0) << c.modelo;
        EXPECT_TRUE(mostradas.classes.contains(QString::fromLatin1(c.driver))) << c.modelo;
        // The newest request is compared because earlier rounds left theirs in the fake. Null
        // columns travel as empty brackets, and nr_rep is not sent although the row holds it.
        EXPECT_EQ(pedidos().last(),
                  "01+EC+00+LEITOR_VER_DIG[]TAM_BOB[300]EVENTO_ON[]IP[10.0.0.9]MASC_SUBREDE[]"
                  "DNS[]GATEWAY[]MAC[]PORTA_TCP[]VEL_SERIAL[115200]TIPO_COM[]CON_SEGURA[]"
                  "IP_CON_SEGURA[]")
            << c.modelo;
    }
}

TEST_F(TfmConfigHexaTest, ValorComSeparadorOuPortaQueNaoENumeroNaoEnviaNada)
{
    insereColetor(QStringLiteral("HEXA"), relogio.porta());
    comNumeroREP();
    auto janela = abre();
    auto* bobina = janela->findChild<QLineEdit*>(QStringLiteral("tam_bob"));
    bobina->setFocus();
    // The bracket delimits values in the KEY[value] format, so 1[2 cannot be sent as it is and the
    // message has to name the key.
    QTest::keyClicks(bobina, QStringLiteral("1[2"));
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    ConfiguracaoTeste::acao(*janela, "actEnviar")->trigger();
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_TRUE(mensagens.caixas()[0].texto.contains(QStringLiteral("TAM_BOB")));

    // The first dialog goes away before tbColetor moves on to another clock.
    janela.reset();
    // The port number 0 is not used here, since the text 30x0 takes its place in the row.
    insereColetor(QStringLiteral("SFADV"), 0, QStringLiteral("30x0"));
    comNumeroREP();
    janela = abre();
    ConfiguracaoTeste::acao(*janela, "actEnviar")->trigger();
    ASSERT_EQ(mensagens.caixas().size(), 2);
    EXPECT_TRUE(mensagens.caixas()[1].texto.contains(QStringLiteral("porta")));
    // Both refusals come before a connection is opened, so the clock never notices the attempt.
    EXPECT_EQ(relogio.conexoes(), 0);
}

TEST_F(TfmConfigHexaTest, EmpregadorSemDocumentoGuardaZerosEEnviadoDeixaUmVinculoVerde)
{
    insereColetor(QStringLiteral("HEXA"), relogio.porta());
    comNumeroREP();
    const int antiga = insereEmpresa(QStringLiteral("ANTIGA"), QStringLiteral("11111111000191"));
    liga(antiga, idColetor);
    insereEmpresa(QStringLiteral("COM PONTO"), QStringLiteral("12.345.678/001"));
    // A clock whose employer has no document: the company is stored with fourteen zeros and takes
    // over the link from ANTIGA.
    relogio.memoria.empregador = EmpregadorFake{QStringLiteral("1"), {}, {}, QStringLiteral("SEM DOC"), {}};
    const auto janela = abre();
    // With this tab in front the same two actions send the RE and EE commands instead of RC and
    // EC.
    mostraAba(*janela, QStringLiteral("Empregador"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Empregador recebido!"));
    ConfiguracaoTeste::acao(*janela, "actReceber")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(pedidos().value(0), "01+RE+00");
    EXPECT_EQ(vinculadas(), QStringList{QStringLiteral("SEM DOC")});
    EXPECT_EQ(valor(QStringLiteral("select cpfcnpj from tbempresa where razaosocial = 'SEM DOC'")),
              QStringLiteral("00000000000000"));

    clicaEmpresa(*janela, QStringLiteral("COM PONTO"));
    mensagens.aceitaQualquer();
    // Counted before the attempt, so an equal size afterwards proves that the punctuated document
    // was stopped with a warning and no request. The link must then still be on SEM DOC.
    const qsizetype antes = pedidos().size();
    ConfiguracaoTeste::acao(*janela, "actEnviar")->trigger();
    EXPECT_EQ(pedidos().size(), antes);
    EXPECT_EQ(mensagens.caixas().last().tipo, Tipo::Aviso);
    EXPECT_EQ(vinculadas(), QStringList{QStringLiteral("SEM DOC")});

    clicaEmpresa(*janela, QStringLiteral("ANTIGA"));
    ConfiguracaoTeste::acao(*janela, "actEnviar")->trigger();
    EXPECT_EQ(mensagens.caixas().last().texto, QStringLiteral("Empregador enviado!"));
    // The fields are kind, document, CEI, name and workplace, split by a closing bracket. The
    // empty CEI gives two brackets in a row and the empty workplace leaves one at the end.
    EXPECT_EQ(pedidos().last(), "01+EE+00+1]11111111000191]]ANTIGA]");
    EXPECT_EQ(vinculadas(), QStringList{QStringLiteral("ANTIGA")});
    // Grid and label have to follow the new link in the open window, without the dialog being
    // opened again.
    EXPECT_EQ(empresa(*janela, QStringLiteral("ANTIGA")).data(Qt::BackgroundRole),
              QVariant(QColor(Qt::green)));
    EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("lbRazaoSocial"))->text(), QStringLiteral("ANTIGA"));
}
