/*
 * Tests the Superfacil settings dialog and the .rep files it exports and imports, using a fake
 * clock with one port for commands and another for a web page. Receiving stores the settings from
 * the RC reply and then settles nr_rep by what the page gives. A .rep file carries a clock's
 * number, MAC and company as scrambled lines; importing one writes the row and links the company.
 * The tests insert collectors themselves, because the model, REPSUP or REPSUP671, decides the
 * defaults of a new row.
 */
#include "drivers/henry/superfacil/TfmConfigSuperfacil.h"
#include "core/settings/ChavesIni.h"
#include "drivers/henry/superfacil/ArquivoREP.h"
#include "drivers/henry/superfacil/EmbaralhaTexto.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/drivers/henry/configuracao/ConfiguracaoTeste.h"
#include "tests/drivers/henry/superfacil/TemposWebCurtos.h"
#include "tests/fakes/PortaSemServidor.h"
#include "tests/fakes/superfacil/RelogioSuperfacilFake.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/SubstituicaoClicada.h"
#include "tests/support/Modal.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

using Mensagens::Tipo;

namespace {

class TfmConfigSuperfacilTest : public ConfiguracaoTeste
{
protected:
    void SetUp() override
    {
        ConfiguracaoTeste::SetUp();
        // The web port comes from the ini file, apart from the collector's own port, so it is
        // written before a dialog opens.
        gravar(dm->ArquivoIni, Chaves::PortaWebSuperfacil, int(relogio.web.porta()));
    }
    // The caller owns the window. Ignoring the result destroys it at once, which is enough when a
    // test wants just the row that opening creates.
    std::unique_ptr<TfmConfigSuperfacil> abre()
    {
        auto janela = std::make_unique<TfmConfigSuperfacil>();
        janela->show();
        return janela;
    }
    // Uses idColetor as it is at the moment of the call, so after a second insereColetor it
    // answers for the new collector. Nulls come back as '-', which tells them from an empty
    // string. The name goes into the SQL as it is and must be a column of tbconfigrepsup.
    QString coluna(const char* nome) const
    {
        return valor(QStringLiteral("select coalesce(%1, '-') from tbconfigrepsup where idcoletor = %2")
                         .arg(QLatin1String(nome))
                         .arg(idColetor));
    }
    // Settings the clock answers RC with, "+" before the first.
    void configuracoes()
    {
        relogio.protocolo.antesDasConfiguracoes = "+";
        // This NR_REP differs from the number on the fake's page, so a test can tell which of the
        // two sources ended up stored.
        for (const auto& [chave, valor] : {std::pair{"NR_REP", "00004004330040000"},
                                           {"NR_EQUIP", "1"},
                                           {"CORTE_PAPEL", "P"},
                                           {"SENHA_MENU", "580796"},
                                           {"MAC", "00:1A:2B:3C:4D:5E"},
                                           {"MODO", "C"},
                                           {"IP_SERVIDOR", "10.1.1.1"}})
            relogio.memoria.defineConfiguracao(QString::fromLatin1(chave), QString::fromLatin1(valor));
    }
    // Each line is scrambled on its own, so the file is split first and decoded afterwards. The
    // piece after the last newline is empty and is skipped. The open is checked with EXPECT_TRUE
    // because ASSERT_TRUE works just in functions that return void.
    QStringList decodifica(const QString& arquivo) const
    {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList linhas;
        for (const QByteArray& linha : f.readAll().split('\n')) {
            if (!linha.isEmpty())
                linhas << DesembaralhaTexto(QString::fromLatin1(linha));
        }
        return linhas;
    }
    void escreve(const QString& arquivo, const QStringList& linhas) const
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The line end is added after scrambling; scrambled with the text, it would no longer
        // separate the lines.
        for (const QString& linha : linhas)
            f.write(EmbaralhaTexto(linha).toLatin1() + "\r\n");
    }

    // "Importar" with a file of these lines chosen in its dialog.
    void importaArquivo(TfmConfigSuperfacil& janela, const QStringList& linhas) const
    {
        const QString arquivo = pasta.filePath(QStringLiteral("entrada.rep"));
        escreve(arquivo, linhas);
        // The click on btnImportar does not return until the file dialog closes, so the handler
        // that picks the file and presses Open must be registered before it.
        aoAbrirModal<QFileDialog>([arquivo](QFileDialog* dialogo) {
            dialogo->selectFile(arquivo);
            auto* botoes = dialogo->findChild<QDialogButtonBox*>();
            QTest::mouseClick(botoes->button(QDialogButtonBox::Open), Qt::LeftButton);
        });
        QTest::mouseClick(janela.findChild<QPushButton*>(QStringLiteral("btnImportar")), Qt::LeftButton);
    }

    TemposCurtos tempos;
    TemposWebCurtos temposWeb;
    RelogioSuperfacilFake relogio;
};

} // namespace

// Opening the dialog on a collector without a row creates one with the model's defaults. REPSUP671
// gets its own login and a menu password; REPSUP gets the login rep and a null password, read as
// '-'. With no number stored yet, sending is disabled.
TEST_F(TfmConfigSuperfacilTest, LinhaNovaTemOLoginDoModeloEASenhaDoMenuSoNo671)
{
    insereColetor(QStringLiteral("REPSUP671"), relogio.porta());
    // The window is a temporary, gone before the next line, but the row it created stays.
    abre();
    EXPECT_EQ(coluna("login") + u'|' + coluna("senha_menu"), QStringLiteral("tijeyzgh|580796"));
    insereColetor(QStringLiteral("REPSUP"), relogio.porta());
    const auto janela = abre();
    EXPECT_EQ(coluna("login") + u'|' + coluna("senha_menu"), QStringLiteral("rep|-"));
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Configurações Superfacil"));
    EXPECT_FALSE(acao(*janela, "actEnviar")->isEnabled());
}

// Two sources feed nr_rep. The RC reply brings 00004004330040000, then the page's 0004567 takes
// its place and is what the column holds at the end.
TEST_F(TfmConfigSuperfacilTest, ReceberGuardaAsChavesEDepoisONumeroDaPagina)
{
    insereColetor(QStringLiteral("REPSUP671"), relogio.porta());
    configuracoes();
    const auto janela = abre();
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Configurações recebidas!"));
    acao(*janela, "actReceber")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(relogio.requisicoes().value(0).payload,
              "0+RC+00+" + TfmConfigSuperfacil::ChavesLidas.toLatin1());
    EXPECT_EQ(coluna("nr_rep"), QStringLiteral("0004567"));
    EXPECT_EQ(coluna("corte_papel") + coluna("modo") + coluna("mac") + coluna("ip_servidor"),
              QStringLiteral("PC00:1A:2B:3C:4D:5E10.1.1.1"));
    EXPECT_TRUE(acao(*janela, "actEnviar")->isEnabled());

    mensagens.espera(Tipo::Informacao, QStringLiteral("Configurações enviadas!"));
    acao(*janela, "actEnviar")->trigger();
    // Of the seven settings received, CORTE_PAPEL goes back after a leading NR_EQUIP[1]. Others,
    // such as MODO and MAC, are stored but not sent.
    EXPECT_EQ(relogio.requisicoes().last().payload, "4+EC+00+NR_EQUIP[1]CORTE_PAPEL[P]");
}

// Tells apart two ways of not getting the number from the page. A page that loads without a number
// clears nr_rep, even though the RC reply had brought one, and disables sending. A page that
// cannot be reached leaves the RC number in place, and sending is allowed. In both cases the other
// settings still count as received, so the usual box follows the specific one.
TEST_F(TfmConfigSuperfacilTest, PaginaSemNumeroEsvaziaEPortaFechadaGuardaONumeroDoRC)
{
    insereColetor(QStringLiteral("REPSUP671"), relogio.porta());
    configuracoes();
    relogio.web.paginaNumero = QStringLiteral("<html><body>Login</body></html>");
    auto janela = abre();
    MensagensRoteirizadas mensagens;
    mensagens
        .espera(Tipo::Informacao,
                QStringLiteral("Número do REP não encontrado, verifique o login e a senha!"))
        .espera(Tipo::Informacao, QStringLiteral("Configurações recebidas!"));
    acao(*janela, "actReceber")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(coluna("nr_rep"), QStringLiteral("-"));
    EXPECT_EQ(janela->findChild<QLineEdit*>(QStringLiteral("nr_rep"))->text(), QString());
    EXPECT_FALSE(acao(*janela, "actEnviar")->isEnabled());

    // The window is still open, so the dialog must read the port from the ini file when it
    // receives, not once when it opens.
    gravar(dm->ArquivoIni, Chaves::PortaWebSuperfacil, int(PortaSemServidor()));
    mensagens
        .espera(Tipo::Informacao, QStringLiteral("A página do equipamento não foi lida; o Número REP fica o "
                                                 "recebido nas configurações."))
        .espera(Tipo::Informacao, QStringLiteral("Configurações recebidas!"));
    acao(*janela, "actReceber")->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(coluna("nr_rep"), QStringLiteral("00004004330040000"));
    EXPECT_TRUE(acao(*janela, "actEnviar")->isEnabled());
}

// Works on ArquivoREP directly, without the dialog. A clock with no linked company still exports
// the four company lines with nothing after the '=', so the file keeps its six lines. Importing it
// must neither create a company nor link one.
TEST_F(TfmConfigSuperfacilTest, ArquivoDeRelogioSemEmpresaVoltaSemEmpresa)
{
    const int origem = insereColetor(QStringLiteral("REPSUP"), relogio.porta());
    banco().executar(QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values (%1, "
                                    "'00004004330040000', '00:1A:2B:3C:4D:5E')")
                         .arg(origem));
    const QString arquivo = pasta.filePath(QStringLiteral("relogio.rep"));
    ArquivoREP::Grava(arquivo, ArquivoREP::DoRelogio(*dm, origem));
    const QStringList linhas = decodifica(arquivo);
    EXPECT_EQ(linhas, (QStringList{"NR_REP=00004004330040000", "MAC=00:1A:2B:3C:4D:5E",
                                   "EMPRESA=", "TIPO=", "CNPJ=", "LOCAL="}));
    ArquivoREP::Grava(pasta.filePath(QStringLiteral("outro.rep")), ArquivoREP::DoRelogio(*dm, origem));
    QFile a(arquivo), b(pasta.filePath(QStringLiteral("outro.rep")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Two exports of the same clock differ in their bytes, so files have to be compared after
    // decoding.
    EXPECT_NE(a.readAll(), b.readAll());

    // From here on coluna() reads this new collector, which has no row until the import creates
    // it.
    const int destino = insereColetor(QStringLiteral("REPSUP671"), relogio.porta());
    const qsizetype empresas = banco().linhas(QStringLiteral("select idempresa from tbempresa")).size();
    // The file carries no login or password, so the caller passes the ones meant for the new row.
    ArquivoREP::Importa(*dm, destino, ArquivoREP::Le(arquivo), QStringLiteral("tijeyzgh"),
                        QStringLiteral("580796"));
    EXPECT_EQ(coluna("nr_rep") + u'|' + coluna("mac") + u'|' + coluna("login"),
              QStringLiteral("00004004330040000|00:1A:2B:3C:4D:5E|tijeyzgh"));
    EXPECT_EQ(banco().linhas(QStringLiteral("select idempresa from tbempresa")).size(), empresas);
    EXPECT_TRUE(vinculadas().isEmpty());
}

// "relogio" typed names relogio.rep, which exists: replaced only after "Sim".
TEST_F(TfmConfigSuperfacilTest, ExportarSobreArquivoExistenteSoComSim)
{
    const auto janela = abre();
    auto* exportar = janela->findChild<QPushButton*>(QStringLiteral("btnExportar"));
    ASSERT_TRUE(exportar);
    const QString arquivo = pasta.filePath(QStringLiteral("relogio.rep"));
    EXPECT_EQ(SubstituiSoComSim([&] { QTest::mouseClick(exportar, Qt::LeftButton); }, pasta.path(),
                                QStringLiteral("relogio"), arquivo),
              QStringLiteral("O arquivo %1 já existe. Substituir?").arg(arquivo));
    // The seven characters NR_REP= show that the file now holds an export; the number after them
    // is not checked.
    EXPECT_EQ(decodifica(arquivo).value(0).left(7), QStringLiteral("NR_REP="));
}

// Each bad file must raise one warning and leave the row and the company link as they were. The
// good file then brings the CNPJ of a company already stored: the link moves to it from ANTIGA,
// and its own name, type and place are kept over those in the file.
TEST_F(TfmConfigSuperfacilTest, ImportarRecusaLinhaErradaEReligaEmpresaExistente)
{
    insereColetor(QStringLiteral("REPSUP"), relogio.porta());
    banco().executar(
        QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, login) values (%1, '1', 'rep')")
            .arg(idColetor));
    const int antiga = insereEmpresa(QStringLiteral("ANTIGA"), QStringLiteral("11111111000191"));
    liga(antiga, idColetor);
    insereEmpresa(QStringLiteral("NOME GUARDADO"), QStringLiteral("12345678000195"), QStringLiteral("J"), {},
                  QStringLiteral("RUA VELHA"));
    const auto janela = abre();
    const auto importa = [&](const QStringList& linhas) { importaArquivo(*janela, linhas); };

    struct Caso
    {
        QStringList linhas;
        const char* mensagem;
    };
    // The first case has MAX where MAC belongs and still gets the message about the number. The
    // fourth lacks its LOCAL line. The last has 18 digits in NR_REP, one more than the 17 accepted
    // further down.
    const Caso casos[] = {
        {{"NR_REP=2", "MAX=00", "EMPRESA=X", "TIPO=J", "CNPJ=1", "LOCAL="}, "Número do REP é inválido!"},
        {{"NR_REP=2", "MAC=00", "EMPRESA=X", "TIPO=Q", "CNPJ=1", "LOCAL="}, "Tipo de pessoa é inválido!"},
        {{"NR_REP=2", "MAC=00", "EMPRESA=X", "TIPO=J", "CNPJ=1.2", "LOCAL="}, "CNPJ é inválido!"},
        {{"NR_REP=2", "MAC=00", "EMPRESA=X", "TIPO=J", "CNPJ=1"}, "Local é inválido!"},
        {{"NR_REP=000040043300400001", "MAC=00", "EMPRESA=", "TIPO=", "CNPJ=", "LOCAL="},
         "Número do REP é inválido!"},
    };
    for (const Caso& c : casos) {
        // A new script for each case, so that pendentes() counts the box of that case alone.
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Aviso, QString::fromUtf8(c.mensagem));
        importa(c.linhas);
        EXPECT_EQ(mensagens.pendentes(), 0) << c.mensagem;
    }
    // No bad file carries NR_REP=1, so finding 1 here shows that none of them was stored.
    EXPECT_EQ(coluna("nr_rep"), QStringLiteral("1"));
    EXPECT_EQ(vinculadas(), QStringList{QStringLiteral("ANTIGA")});

    // Nothing is queued, because a successful import shows no box.
    MensagensRoteirizadas nenhuma;
    importa({"NR_REP=00004004330040000", "MAC=00:1A:2B:3C:4D:5E", "EMPRESA=OUTRO NOME", "TIPO=F",
             "CNPJ=12345678000195", "LOCAL=OUTRO LUGAR"});
    EXPECT_TRUE(nenhuma.caixas().isEmpty());
    EXPECT_EQ(coluna("nr_rep") + u'|' + coluna("mac"), QStringLiteral("00004004330040000|00:1A:2B:3C:4D:5E"));
    EXPECT_EQ(janela->findChild<QLineEdit*>(QStringLiteral("nr_rep"))->text(),
              QStringLiteral("00004004330040000"));
    EXPECT_EQ(vinculadas(), QStringList{QStringLiteral("NOME GUARDADO")});
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', tipopessoafj, localtrabalho) from tbempresa where "
                                   "razaosocial = 'NOME GUARDADO'")),
              QStringLiteral("J|RUA VELHA"));
    // The import must also leave exactly one tbagendamonitora row for the company it links.
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from tbagendamonitora a join tbempresa e on e.idempresa = "
                             "a.idempresa where e.razaosocial = 'NOME GUARDADO'")),
        QStringLiteral("1"));
}

// An import in the middle of editing must not lose what was typed and not yet saved. tam_bob is 10
// in the row and 80 in the field; after the import both hold 80, next to the number from the file.
TEST_F(TfmConfigSuperfacilTest, ImportarGuardaOQueOOperadorDigitou)
{
    insereColetor(QStringLiteral("REPSUP"), relogio.porta());
    banco().executar(QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, login, tam_bob) values "
                                    "(%1, '1', 'rep', '10')")
                         .arg(idColetor));
    const auto janela = abre();
    auto* bobina = janela->findChild<QLineEdit*>(QStringLiteral("tam_bob"));
    ASSERT_NE(bobina, nullptr);
    // Without the selection the typed digits would join the old 10 instead of replacing it.
    bobina->selectAll();
    QTest::keyClicks(bobina, QStringLiteral("80"));

    MensagensRoteirizadas nenhuma;
    importaArquivo(*janela, {"NR_REP=00004004330040000", "MAC=00:1A:2B:3C:4D:5E",
                             "EMPRESA=", "TIPO=", "CNPJ=", "LOCAL="});
    EXPECT_TRUE(nenhuma.caixas().isEmpty());
    EXPECT_EQ(bobina->text(), QStringLiteral("80"));
    EXPECT_EQ(coluna("tam_bob") + u'|' + coluna("nr_rep"), QStringLiteral("80|00004004330040000"));
}
