/*
 * Drives the first-run configuration dialog, alone and through ConfiguraSistema, with a temporary
 * settings file and a real MySQL server. The fixture resets the globals and writes the
 * installation passwords to the file; a test then registers what to do when the modal dialog opens
 * and calls ConfiguraSistema, which waits for that handler to click a button. Results are read
 * back from the globals, from the DADOS section of the file and from the server. The hostname key
 * serves as the sign that a configuration was saved, so tests of refused or cancelled runs check
 * that it is absent.
 */
#include "core/ui/TfConfigSistema.h"
#include "core/Globais.h"
#include "core/db/ConexaoBD.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Base64.h"
#include "core/util/Erros.h"
#include "core/util/SenhaHash.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

using Mensagens::Tipo;

namespace {

// A missing box throws with its name, so a renamed widget ends the test with a readable message
// instead of a null pointer in the caller.
QLineEdit* caixa(QWidget* janela, const char* nome)
{
    auto* edit = janela->findChild<QLineEdit*>(QString::fromLatin1(nome));
    if (!edit)
        throw std::runtime_error(std::string("no box ") + nome);
    return edit;
}

void clica(QWidget* janela, const char* botao)
{
    janela->findChild<QPushButton*>(QString::fromLatin1(botao))->click();
}

// The order is host, base, user, password, port, and the expected lists in the tests depend on it.
QStringList caixas(QWidget* janela)
{
    QStringList textos;
    for (const char* nome : {"edhost", "edbase", "edusuario", "edSenha", "Ed_Porta"})
        textos << caixa(janela, nome)->text();
    return textos;
}

} // namespace

class PrimeiraConfiguracao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta_.isValid());
        // With no host stored the dialog proposes defaults, so values left by an earlier test must
        // be gone before it is built.
        Globais::HostBanco.clear();
        Globais::NomeBanco.clear();
        Globais::PortaBanco = 0;
        Globais::TipoBanco = TiposBanco::MySQL;
        // The three engine passwords differ so that a test can tell which one was proposed. The
        // fourth becomes the password of ADMINISTRADOR when the schema is created.
        gravar(ini_, Chaves::SenhaAdminMySQL, QStringLiteral("pm"));
        gravar(ini_, Chaves::SenhaAdminSqlServer, QStringLiteral("ps"));
        gravar(ini_, Chaves::SenhaAdminOracle, QStringLiteral("po"));
        gravar(ini_, Chaves::SenhaInicialAdministrador, QStringLiteral("primeira"));
    }
    void TearDown() override
    {
        // ConfiguraSistema fills these globals on success, so they are emptied again for tests
        // outside this fixture.
        Globais::HostBanco.clear();
        Globais::NomeBanco.clear();
        Globais::PortaBanco = 0;
        Globais::TipoBanco = TiposBanco::MySQL;
    }

    // Fills the dialog with the test server's values and this database name.
    static void preencheServidor(QWidget* janela, const ServidorTeste& s, const QString& base)
    {
        // The engine comes first because choosing a different one refills the boxes and would
        // overwrite text already typed.
        janela->findChild<QComboBox*>(QStringLiteral("cbbanco"))->setCurrentIndex(TiposBanco::MySQL);
        caixa(janela, "edhost")->setText(s.host);
        caixa(janela, "edbase")->setText(base);
        caixa(janela, "edusuario")->setText(s.usuario);
        caixa(janela, "edSenha")->setText(s.senha);
        caixa(janela, "Ed_Porta")->setText(QString::number(s.porta));
    }

    // The process id keeps two simultaneous runs on one server apart: process 4321 with "novo"
    // gives kyvt_cfg_4321_novo.
    QString nomeDoBanco(const char* sufixo) const
    {
        return QStringLiteral("kyvt_cfg_%1_%2")
            .arg(QCoreApplication::applicationPid())
            .arg(QString::fromLatin1(sufixo));
    }

    QTemporaryDir pasta_;
    // Must stay below pasta_: members are initialised in declaration order and this path is taken
    // from the folder. Destruction runs in reverse, so the folder outlives the settings object.
    IniFile ini_{pasta_.filePath(QStringLiteral("sistema.ini"))};
    ConexaoBD conexao_{QStringLiteral("teste_config")};
};

TEST_F(PrimeiraConfiguracao, PadroesDoMotorEOkSemBaseAvisa)
{
    MensagensRoteirizadas mensagens;
    // Scripted ahead of the click on BitBtn1 that raises this box.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Forneça a Configuração do Banco de Dados !"));
    TfConfigSistema dialogo(ini_);
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Configurações iniciais"));
    auto* cbbanco = dialogo.findChild<QComboBox*>(QStringLiteral("cbbanco"));
    EXPECT_EQ(cbbanco->currentIndex(), TiposBanco::MySQL);
    EXPECT_EQ(caixas(&dialogo),
              (QStringList{QStringLiteral("localhost"), QStringLiteral("kyv"), QStringLiteral("root"),
                           QStringLiteral("pm"), QStringLiteral("3309")}));
    EXPECT_EQ(caixa(&dialogo, "edSenha")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(caixa(&dialogo, "Ed_Porta")->isEnabled());

    // A new engine brings its own user and password, and the port drops to 0 and is locked.
    cbbanco->setCurrentIndex(TiposBanco::SqlServer);
    EXPECT_EQ(caixas(&dialogo),
              (QStringList{QStringLiteral("localhost"), QStringLiteral("kyv"), QStringLiteral("sa"),
                           QStringLiteral("ps"), QStringLiteral("0")}));
    EXPECT_FALSE(caixa(&dialogo, "Ed_Porta")->isEnabled());
    // For Oracle the values also change places: localhost goes into the second box and kyv into
    // the user box.
    cbbanco->setCurrentIndex(TiposBanco::Oracle);
    EXPECT_EQ(caixas(&dialogo),
              (QStringList{QStringLiteral("localhost"), QStringLiteral("localhost"), QStringLiteral("kyv"),
                           QStringLiteral("po"), QStringLiteral("0")}));

    caixa(&dialogo, "edbase")->clear();
    clica(&dialogo, "BitBtn1");
    // Rejected is also the value a QDialog starts with, so this shows that the click did not
    // accept the dialog.
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_EQ(mensagens.caixas()[0].titulo, QStringLiteral("Aviso"));
}

TEST_F(PrimeiraConfiguracao, ValoresGravadosSaoMostradosNaPrimeiraVez)
{
    // A stored host switches the defaults off. User and password therefore appear empty, although
    // the file still holds "pm" for MySQL.
    Globais::HostBanco = QStringLiteral("servidor");
    Globais::NomeBanco = QStringLiteral("base");
    Globais::PortaBanco = 3311;
    Globais::TipoBanco = TiposBanco::MySQL;
    TfConfigSistema dialogo(ini_);
    EXPECT_EQ(caixas(&dialogo), (QStringList{QStringLiteral("servidor"), QStringLiteral("base"), QString(),
                                             QString(), QStringLiteral("3311")}));
}

// A settings file that names the port of the installation's server, with no host yet
// (scripts/run.sh before the first run), has that port proposed for MySQL.
TEST_F(PrimeiraConfiguracao, PortaDoArquivoPropostaParaOMySQL)
{
    Globais::PortaBanco = 3317;
    TfConfigSistema dialogo(ini_);
    EXPECT_EQ(caixas(&dialogo),
              (QStringList{QStringLiteral("localhost"), QStringLiteral("kyv"), QStringLiteral("root"),
                           QStringLiteral("pm"), QStringLiteral("3317")}));
    auto* cbbanco = dialogo.findChild<QComboBox*>(QStringLiteral("cbbanco"));
    // Switching away and back shows that the dialog remembers 3317 after SQL Server has put 0 in
    // the box.
    cbbanco->setCurrentIndex(TiposBanco::SqlServer);
    EXPECT_EQ(caixa(&dialogo, "Ed_Porta")->text(), QStringLiteral("0"));
    cbbanco->setCurrentIndex(TiposBanco::MySQL);
    EXPECT_EQ(caixa(&dialogo, "Ed_Porta")->text(), QStringLiteral("3317"));
}

TEST_F(PrimeiraConfiguracao, CancelarNaoDeixaContinuar)
{
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Não é possível continuar sem configurar o sistema"));
    // Registered first because ConfiguraSistema does not return while its dialog is open.
    aoAbrirModal<TfConfigSistema>([](TfConfigSistema* d) { clica(d, "BitBtn2"); });
    EXPECT_FALSE(ConfiguraSistema(conexao_, ini_));
    EXPECT_FALSE(ini_.existeChave(QStringLiteral("DADOS"), QStringLiteral("hostname")));
}

TEST_F(PrimeiraConfiguracao, ServidorInalcancavelMostraOErroEODialogoVoltaComOsMesmosValores)
{
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    QStringList segundaVez;
    // The handler for the second dialog is registered inside the first one, before BitBtn1 is
    // clicked: the failed connection makes ConfiguraSistema open the dialog again before it
    // returns. The second handler copies the boxes and cancels, which ends the loop.
    aoAbrirModal<TfConfigSistema>([&](TfConfigSistema* d) {
        caixa(d, "edhost")->setText(QStringLiteral("127.0.0.1"));
        caixa(d, "edbase")->setText(QStringLiteral("qualquer"));
        caixa(d, "edusuario")->setText(QStringLiteral("ninguem"));
        // Port 1 on the local machine, where no database server is expected, makes the connection
        // fail.
        caixa(d, "Ed_Porta")->setText(QStringLiteral("1"));
        aoAbrirModal<TfConfigSistema>([&](TfConfigSistema* outra) {
            segundaVez = caixas(outra);
            clica(outra, "BitBtn2");
        });
        clica(d, "BitBtn1");
    });
    EXPECT_FALSE(ConfiguraSistema(conexao_, ini_));
    // "pm" was not typed by the first handler. It is the proposed password, and it comes back
    // along with the typed values.
    EXPECT_EQ(segundaVez,
              (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("qualquer"), QStringLiteral("ninguem"),
                           QStringLiteral("pm"), QStringLiteral("1")}));
    ASSERT_EQ(mensagens.caixas().size(), 2);
    EXPECT_TRUE(mensagens.caixas()[0].texto.startsWith(
        QStringLiteral("Não foi possível conectar ao servidor. \rMensagem: ")));
    // The text must be longer than the fixed message, so a description of the failure has to
    // follow it.
    EXPECT_GT(mensagens.caixas()[0].texto.size(), MensagemFalhaConexao.size());
    EXPECT_EQ(mensagens.caixas()[1].texto,
              QStringLiteral("Não é possível continuar sem configurar o sistema"));
    EXPECT_FALSE(ini_.existeChave(QStringLiteral("DADOS"), QStringLiteral("hostname")));
}

TEST_F(PrimeiraConfiguracao, ServidorBomCriaOBancoEOEsquemaEGravaAConfiguracao)
{
    const ServidorTeste servidor = ServidorTeste::doAmbiente();
    const QString base = nomeDoBanco("novo");
    aoAbrirModal<TfConfigSistema>([&](TfConfigSistema* d) {
        preencheServidor(d, servidor, base);
        clica(d, "BitBtn1");
    });
    EXPECT_TRUE(ConfiguraSistema(conexao_, ini_));
    EXPECT_TRUE(conexao_.aberta());
    EXPECT_EQ(conexao_.banco().databaseName(), base);
    EXPECT_EQ(Globais::HostBanco, servidor.host);
    EXPECT_EQ(Globais::NomeBanco, base);
    EXPECT_EQ(Globais::PortaBanco, servidor.porta);

    // The query uses the connection that ConfiguraSistema left open, so database() is the new
    // database and other databases on the server are not counted.
    QSqlQuery q(conexao_.banco());
    ASSERT_TRUE(q.exec(QStringLiteral(
                    "select count(*) from information_schema.tables where table_schema = database()")) &&
                q.next());
    // The number of tables in the full schema. A table added or removed there changes this value
    // and the one in the test of existing databases.
    EXPECT_EQ(q.value(0).toInt(), 52);
    ASSERT_TRUE(q.exec(QStringLiteral("select senha from tbpermisso where login = 'ADMINISTRADOR'")) &&
                q.next());
    // The column holds a hash, so the password is verified with Confere and not compared as text.
    EXPECT_TRUE(SenhaHash::Confere(QStringLiteral("primeira"), q.value(0).toString()));

    EXPECT_EQ(ini_.lerTexto(QStringLiteral("DADOS"), QStringLiteral("database")), base);
    EXPECT_EQ(ini_.lerTexto(QStringLiteral("DADOS"), QStringLiteral("hostname")), servidor.host);
    EXPECT_EQ(ini_.lerInteiro(QStringLiteral("DADOS"), QStringLiteral("PORTA"), 0), servidor.porta);
    // The fallback of -1 differs from the expected 0, so a key that was not written cannot pass
    // for MySQL.
    EXPECT_EQ(ini_.lerInteiro(QStringLiteral("DADOS"), QStringLiteral("qualbanco"), -1), 0);
    // User and password are stored as the Base64 of their UTF-8 bytes; "root" would be written as
    // cm9vdA==.
    EXPECT_EQ(ini_.lerTexto(QStringLiteral("DADOS"), QStringLiteral("usuario")),
              QString::fromLatin1(CodificaBase64(servidor.usuario.toUtf8())));
    EXPECT_EQ(ini_.lerTexto(QStringLiteral("DADOS"), QStringLiteral("senha")),
              QString::fromLatin1(CodificaBase64(servidor.senha.toUtf8())));
    // The installation's passwords are not kept once the database exists.
    EXPECT_EQ(ler(ini_, Chaves::SenhaAdminMySQL), QString());
    EXPECT_EQ(ler(ini_, Chaves::SenhaInicialAdministrador), QString());
    // The password of an engine that was not chosen stays in the file.
    EXPECT_EQ(ler(ini_, Chaves::SenhaAdminSqlServer), QStringLiteral("ps"));

    // No BancoTeste object owns this database, so the test drops it itself.
    EXPECT_TRUE(q.exec(QStringLiteral("drop database `%1`").arg(base)));
}

TEST_F(PrimeiraConfiguracao, BancoExistenteVazioRecebeOEsquemaEOComTabelasFicaComoEsta)
{
    const ServidorTeste servidor = ServidorTeste::doAmbiente();
    BancoTeste vazio(QStringLiteral("cfg_vazio"));
    BancoTeste ocupado(QStringLiteral("cfg_ocupado"));
    ocupado.executar(QStringLiteral("create table tbqualquer (id int)"));

    // The second pass starts with the first pass's configuration in the globals and the file;
    // preencheServidor replaces what the dialog shows.
    for (const BancoTeste* existente : {&vazio, &ocupado}) {
        aoAbrirModal<TfConfigSistema>([&](TfConfigSistema* d) {
            preencheServidor(d, servidor, existente->nome());
            clica(d, "BitBtn1");
        });
        EXPECT_TRUE(ConfiguraSistema(conexao_, ini_));
        EXPECT_EQ(ini_.lerTexto(QStringLiteral("DADOS"), QStringLiteral("database")), existente->nome());
    }
    // After the last pass conexao_ is still open on ocupado. It is closed before the tables are
    // counted through the databases' own connections.
    conexao_.fecha();
    EXPECT_EQ(vazio.conexao().tables(QSql::Tables).size(), 52);
    // A single existing table was enough to keep the schema out.
    EXPECT_EQ(ocupado.conexao().tables(QSql::Tables), QStringList{QStringLiteral("tbqualquer")});
}

// Without the initial password of ADMINISTRADOR no database is created (nor the
// schema given to an empty one) and nothing is written; a database that already has
// its tables needs no password.
TEST_F(PrimeiraConfiguracao, SemSenhaInicialNenhumBancoECriado)
{
    const ServidorTeste servidor = ServidorTeste::doAmbiente();
    // Replaces the password that SetUp wrote.
    gravar(ini_, Chaves::SenhaInicialAdministrador, QString());
    const QString novo = nomeDoBanco("sem_senha");
    BancoTeste vazio(QStringLiteral("cfg_sem_senha"));
    // The first name does not exist on the server and the second is a database without tables.
    // Both would need the schema, and with it the password.
    for (const QString& base : {novo, vazio.nome()}) {
        SCOPED_TRACE(base.toStdString());
        aoAbrirModal<TfConfigSistema>([&](TfConfigSistema* d) {
            preencheServidor(d, servidor, base);
            clica(d, "BitBtn1");
        });
        try {
            ConfiguraSistema(conexao_, ini_);
            ADD_FAILURE() << "the creation must be refused";
        } catch (const ErroSistema& e) {
            // The message has to name the section and key, so that whoever installs the system
            // knows which setting to fill in.
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("[DADOS] senhainicialadmin")))
                << e.mensagem().toStdString();
        }
        EXPECT_FALSE(ini_.existeChave(QStringLiteral("DADOS"), QStringLiteral("hostname")));
    }
    conexao_.fecha();
    const QString procura =
        QStringLiteral("select schema_name from information_schema.schemata where schema_name = '%1'");
    // The server is asked through vazio's connection, since novo should not exist to connect to.
    EXPECT_TRUE(vazio.linhas(procura.arg(novo)).isEmpty());
    // Finds nothing to drop when the test passes; it cleans up if the database was created after
    // all.
    vazio.executar(QStringLiteral("drop database if exists `%1`").arg(novo));
    EXPECT_TRUE(vazio.conexao().tables(QSql::Tables).isEmpty());

    // The initial password is still empty here, so success depends on the table that is already
    // present.
    BancoTeste pronto(QStringLiteral("cfg_pronto"));
    pronto.executar(QStringLiteral("create table tbpermisso (id int)"));
    aoAbrirModal<TfConfigSistema>([&](TfConfigSistema* d) {
        preencheServidor(d, servidor, pronto.nome());
        clica(d, "BitBtn1");
    });
    EXPECT_TRUE(ConfiguraSistema(conexao_, ini_));
    EXPECT_EQ(ini_.lerTexto(QStringLiteral("DADOS"), QStringLiteral("database")), pronto.nome());
}

TEST_F(PrimeiraConfiguracao, PortaQueNaoENumeroENomeInvalidoTerminamComErro)
{
    const ServidorTeste servidor = ServidorTeste::doAmbiente();
    aoAbrirModal<TfConfigSistema>([&](TfConfigSistema* d) {
        preencheServidor(d, servidor, QStringLiteral("kyv"));
        // Replaces the valid port just filled in. The text begins with digits, so a conversion
        // that stopped at the letter would yield 33 instead of an error.
        caixa(d, "Ed_Porta")->setText(QStringLiteral("33a"));
        clica(d, "BitBtn1");
    });
    EXPECT_THROW(ConfiguraSistema(conexao_, ini_), ErroSistema);

    aoAbrirModal<TfConfigSistema>([&](TfConfigSistema* d) {
        // The backtick would close a quoted identifier, so the name must be refused and not placed
        // in a statement.
        preencheServidor(d, servidor, QStringLiteral("kyv`; drop database mysql; --"));
        clica(d, "BitBtn1");
    });
    EXPECT_THROW(ConfiguraSistema(conexao_, ini_), ErroSistema);
    // Checked after both attempts: neither may leave a configuration behind.
    EXPECT_FALSE(ini_.existeChave(QStringLiteral("DADOS"), QStringLiteral("hostname")));
}
