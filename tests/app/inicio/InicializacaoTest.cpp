/*
 * Runs the program's start-up against a test database and checks how each path ends: main window
 * shown, closed by the operator, aborted or failed. A fixture builds an Inicializacao with a
 * factory for a recording main window, and Executa then goes through settings, login, schema
 * upgrade and company choice while scripted dialogs and messages answer it. Settings pass through
 * a sistema.ini in a temporary folder and results through the Globais variables, which are shared
 * by the whole process and reset before each test. A second fixture adds an HR database and checks
 * the import that follows the company choice. Message and dialog scripts must exist before Executa
 * is called, since the dialogs open inside it.
 */
#include "app/inicio/Inicializacao.h"
#include "core/Globais.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "app/inicio/JanelaPrincipal.h"
#include "app/inicio/TFmSplash.h"
#include "core/login/TfmLogin.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/Esquema.h"
#include "core/schema/Procedimentos.h"
#include "core/schema/TdmCriaBanco.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/TfConfigSistema.h"
#include "core/ui/base/T_FPai.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "core/util/Rotinas.h"
#include "core/util/SenhaHash.h"
#include "registers/tarvelon/TFmImportTarvelon.h"
#include "registers/tarvelon/TfIntegracao.h"
#include "tests/support/BancoTarvelonTeste.h"
#include "tests/support/RoteiroDialogos.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/LogCapturado.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QScopeGuard>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using Mensagens::Tipo;
using Resultado = Inicializacao::Resultado;

namespace {

class JanelaTeste : public JanelaPrincipal
{
public:
    // Keeps the company name the start-up hands over, so a test can compare it without looking
    // into the window's widgets.
    void MostraEmpresa(const QString& razaosocial) override { empresa = razaosocial; }
    QString empresa;
};

// A register on the base form, as the program's registers are.
class CadastroTeste : public T_FPai
{
public:
    // The label's text is what the base form reports as its name, so the audit test expects
    // "Empresas" in pformulario.
    explicit CadastroTeste(Dataset& dataset) : T_FPai(dataset)
    {
        Label1->setText(QStringLiteral("Empresas"));
    }
};

const QString SemEmpresa = QStringLiteral("É preciso selecionar a empresa para continuar!");

QLineEdit* caixa(QWidget* janela, const char* nome)
{
    // Finds the box by its object name. An unknown name gives null, and the callers use the result
    // at once, so the names have to match the dialog's.
    return janela->findChild<QLineEdit*>(QString::fromLatin1(nome));
}

int linhasDaGrade(TfPesquisa* d)
{
    return d->findChild<QAbstractItemView*>(QStringLiteral("DBGrid1"))->model()->rowCount();
}

TFmSplash* splashVisivel()
{
    // Searches the widgets on the screen instead of asking Inicializacao, so a picture left
    // visible is noticed even when inicio->splash() already returns null.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<TFmSplash*>(w); splash && splash->isVisible())
            return splash;
    }
    return nullptr;
}

} // namespace

class InicializacaoTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // These variables outlive a test. Without the reset, the database, company or search
        // result of an earlier start-up could make a later check pass or fail.
        Globais::HostBanco.clear();
        Globais::NomeBanco.clear();
        Globais::PortaBanco = 0;
        Globais::TipoBanco = TiposBanco::MySQL;
        Globais::IdEmpresaAtual = 0;
        Globais::RetornoPesquisa = {};
        // The links go first because they point to both users and companies. What remains is
        // ADMINISTRADOR and EMPRESA INICIAL, the base the tests count on, such as the single row
        // in the company search.
        banco().executar(QStringLiteral("delete from tbempresapermisso"));
        banco().executar(QStringLiteral("delete from tbpermisso where login <> 'ADMINISTRADOR'"));
        banco().executar(QStringLiteral("delete from tbempresa where razaosocial <> 'EMPRESA INICIAL'"));
        novoInicio();
    }

    void novoInicio()
    {
        // The old object must be gone before the new one is built, since both use the connection
        // name ConexaoBD_inicio. Assigning the new object directly would have the two alive
        // together for a moment.
        inicio.reset();
        criada = nullptr;
        inicio = std::make_unique<Inicializacao>(
            [this]() {
                auto janela = std::make_unique<JanelaTeste>();
                // The start-up owns the window through the returned pointer. criada only observes
                // it, stays null when no window was ever asked for, and must not be used after
                // inicio is reset.
                criada = janela.get();
                return janela;
            },
            QStringLiteral("ConexaoBD_inicio"));
    }
    void TearDown() override
    {
        inicio.reset();
        // Executa switches this off unless sistema.ini says otherwise, as
        // SequenciaChegaAJanelaPrincipal checks, so it has to be put back for the tests that
        // follow.
        SimulaComponentes = true; // as every test program runs
    }

    // Only the folder of this path matters here: it is where sistema.ini is looked for and what
    // Globais::PastaSistema must become.
    QString programa() const { return pasta.filePath(QStringLiteral("kyv")); }
    IniFile ini() const { return IniFile(pasta.filePath(QStringLiteral("sistema.ini"))); }

    // sistema.ini of the program folder pointing at `base` on the test server.
    void configura(const QString& base) const
    {
        const ServidorTeste& s = banco().servidor();
        IniFile arquivo = ini();
        gravar(arquivo, Chaves::HostName, s.host);
        gravar(arquivo, Chaves::Database, base);
        gravar(arquivo, Chaves::Porta, s.porta);
        gravar(arquivo, Chaves::QualBanco, TiposBanco::MySQL);
        gravarCredenciais(arquivo, {s.usuario, s.senha});
    }

    // The data module connected to the suite's database, as after the login.
    void conectaDados() const
    {
        // Connects without Executa, for the tests that call AtualizaBanco by itself and for the
        // one where Executa must refuse a connection that is already open.
        const ServidorTeste& s = banco().servidor();
        inicio->dados().ConexaoBD.configura(
            {TiposBanco::MySQL, s.host, s.porta, banco().nome(), s.usuario, s.senha, {}});
        ASSERT_TRUE(inicio->dados().ConexaoBD.abre());
    }

    QVariant valor(const QString& sql) const
    {
        QSqlQuery q(conexao());
        // Runs on the fixture's own connection, so it works whatever state the program's
        // connection is in. Without a row the check fails and an invalid value is returned, which
        // toInt() turns into 0.
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0);
    }

    // After an end of the run: nothing left on the screen, the connection closed.
    void semJanelaNemConexao() const
    {
        // The object's pointers and the screen are checked separately, since either could be
        // cleared without the other.
        EXPECT_EQ(inicio->janela(), nullptr);
        EXPECT_EQ(inicio->splash(), nullptr);
        EXPECT_EQ(splashVisivel(), nullptr);
        EXPECT_FALSE(inicio->dados().ConexaoBD.aberta());
    }

    QTemporaryDir pasta;
    std::unique_ptr<Inicializacao> inicio;
    JanelaTeste* criada = nullptr;
};

TEST_F(InicializacaoTest, SequenciaChegaAJanelaPrincipal)
{
    configura(banco().nome());
    IniFile arquivo = ini();
    // Only three keys are written besides the connection. The other settings must take their
    // defaults, such as "Centro de custo" for RotuloCCusto, and "debug" must not switch on
    // ModoDebugCom.
    arquivo.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("nomedepto"), QStringLiteral("Setor"));
    arquivo.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("debug"), QStringLiteral("1"));
    arquivo.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("portacom"), QStringLiteral("3"));

    MensagensRoteirizadas mensagens;
    RoteiroDialogos roteiro;
    // The answers are used in the order of the start-up: login first, then the company search. The
    // picture must be visible in the first and gone in the second.
    roteiro
        .depois<TfmLogin>([](TfmLogin* d) {
            // The start-up picture shows the version under the login dialog.
            TFmSplash* splash = splashVisivel();
            ASSERT_NE(splash, nullptr);
            EXPECT_EQ(splash->texto(), Rotinas::VersaoExe());
            caixa(d, "edLogin")->setText(QStringLiteral("ADMINISTRADOR"));
            caixa(d, "edSenha")->setText(SenhaAdministradorTeste);
            d->accept();
        })
        .escolheEmpresa([](TfPesquisa* d) {
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                      QStringLiteral("Pesquisa de Empresas"));
            EXPECT_EQ(linhasDaGrade(d), 1);
            EXPECT_EQ(splashVisivel(), nullptr); // gone after the schema check
        });

    ASSERT_EQ(inicio->Executa(programa()), Resultado::Executando);
    ASSERT_NE(criada, nullptr);
    EXPECT_EQ(inicio->janela(), criada);
    EXPECT_TRUE(criada->isVisible());
    EXPECT_EQ(criada->empresa, QStringLiteral("EMPRESA INICIAL"));
    EXPECT_EQ(inicio->splash(), nullptr);
    EXPECT_EQ(dmDados, &inicio->dados());

    EXPECT_EQ(Globais::PastaSistema, QDir(pasta.path()).absolutePath() + u'/');
    EXPECT_EQ(Globais::VersaoSistema, Rotinas::VersaoExe());
    EXPECT_TRUE(Globais::ModoDebug);
    EXPECT_FALSE(Globais::ModoDebugCom);
    EXPECT_FALSE(SimulaComponentes); // off unless sistema.ini turns it on
    EXPECT_EQ(Globais::PortaCom, 3);
    EXPECT_EQ(Globais::RotuloDepto, QStringLiteral("Setor"));
    EXPECT_EQ(Globais::RotuloCCusto, QStringLiteral("Centro de custo"));
    EXPECT_EQ(Globais::NomeBanco, banco().nome());
    EXPECT_EQ(Globais::PortaBanco, banco().servidor().porta);
    EXPECT_EQ(Globais::LoginUsuario, QStringLiteral("ADMINISTRADOR"));
    EXPECT_TRUE(Globais::AcessoTodasEmpresas);
    EXPECT_EQ(Globais::RetornoPesquisa[0].toString(), QStringLiteral("0000000000000"));
    EXPECT_EQ(Globais::IdEmpresaAtual,
              valor(QStringLiteral("select idempresa from tbempresa where razaosocial = 'EMPRESA INICIAL'"))
                  .toInt());
    const Dataset& permisso = *inicio->dados().qyAchaPermisso;
    EXPECT_TRUE(permisso.ativo());
    EXPECT_EQ(permisso.texto(QStringLiteral("login")), QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(permisso.inteiro(QStringLiteral("idpermisso")), Globais::IdPermissoAtual);

    // dmDados points into inicio, so destroying inicio has to clear it; otherwise it would dangle.
    inicio.reset();
    EXPECT_EQ(dmDados, nullptr);
}

// The registers opened after the start-up hand their audit texts to the data module.
TEST_F(InicializacaoTest, CadastrosAuditamNoModuloDeDados)
{
    configura(banco().nome());
    MensagensRoteirizadas mensagens;
    RoteiroDialogos roteiro;
    roteiro.login(QStringLiteral("ADMINISTRADOR"), SenhaAdministradorTeste).escolheEmpresa();
    ASSERT_EQ(inicio->Executa(programa()), Resultado::Executando);

    Dataset empresa(QStringLiteral("tbEmpresa"));
    empresa.setConexao(conexao().connectionName());
    empresa.setSql(QStringLiteral("select * from tbempresa where idempresa = :pidempresa"));
    empresa.setTabela(QStringLiteral("tbempresa"), {QStringLiteral("idempresa")});
    auto* cadastro = new CadastroTeste(empresa);
    cadastro->show();
    // The audit is read from the parameters last bound to the insert query, not from the log
    // table. They therefore show the latest report only: the opening first, then the closing.
    const Dataset& auditoria = *inicio->dados().qyInsereLogSistema;
    EXPECT_EQ(auditoria.parametro(QStringLiteral("plogin")).toString(), QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(auditoria.parametro(QStringLiteral("pformulario")).toString(), QStringLiteral("Empresas"));
    EXPECT_EQ(auditoria.parametro(QStringLiteral("pmensagem")).toString(),
              QStringLiteral("Abertura do formulário"));
    cadastro->close();
    EXPECT_EQ(auditoria.parametro(QStringLiteral("pmensagem")).toString(),
              QStringLiteral("Fechamento do formulário"));
    // A deletion queued by close() waits for an event loop that does not run here. Flushing it
    // removes the form while the dataset and the data module it works with still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without the data module the base form reports to nobody.
    inicio.reset();
    cadastro = new CadastroTeste(empresa);
    cadastro->show();
    cadastro->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(InicializacaoTest, SemSistemaIniAPrimeiraExecucaoCanceladaEncerra)
{
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Não é possível continuar sem configurar o sistema"));
    RoteiroDialogos roteiro;
    // With no sistema.ini written, the settings dialog comes before any login. Cancelling it must
    // leave the host empty, show the message above and never reach TfmLogin.
    roteiro.depois<TfConfigSistema>([](TfConfigSistema* d) {
        EXPECT_NE(splashVisivel(), nullptr);
        d->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    });
    EXPECT_EQ(inicio->Executa(programa()), Resultado::Encerrado);
    EXPECT_TRUE(Globais::HostBanco.isEmpty());
    EXPECT_EQ(roteiro.mostrados("TfmLogin"), 0);
    EXPECT_EQ(criada, nullptr);
    semJanelaNemConexao();
}

// A fresh installation: the first-run dialog proposes the installation's
// administrator password, creates the database and its schema, and the login of
// ADMINISTRADOR with the initial password follows.
TEST_F(InicializacaoTest, PrimeiraExecucaoCriaOBancoEOLoginSegue)
{
    const ServidorTeste& s = banco().servidor();
    // The process number in the name keeps test programs running at the same time from sharing
    // this database. The drop that follows clears one left behind under the same name.
    const QString base = QStringLiteral("kyvt_inicio_primeira_%1").arg(QCoreApplication::applicationPid());
    banco().executar(QStringLiteral("drop database if exists ") + base);
    IniFile arquivo = ini();
    // These two keys create a sistema.ini, and the first-run dialog must still open, so it does
    // not depend on the absence of the file alone. The first key fills the proposed password and
    // the second becomes the password ADMINISTRADOR logs in with.
    gravar(arquivo, Chaves::SenhaAdminMySQL, s.senha);
    gravar(arquivo, Chaves::SenhaInicialAdministrador, QStringLiteral("inicial"));

    MensagensRoteirizadas mensagens;
    RoteiroDialogos roteiro;
    roteiro
        .depois<TfConfigSistema>([&](TfConfigSistema* d) {
            EXPECT_EQ(caixa(d, "edhost")->text(), QStringLiteral("localhost"));
            EXPECT_EQ(caixa(d, "edusuario")->text(), QStringLiteral("root"));
            EXPECT_EQ(caixa(d, "edSenha")->text(), s.senha);
            EXPECT_EQ(caixa(d, "Ed_Porta")->text(), QStringLiteral("3309"));
            caixa(d, "edhost")->setText(s.host);
            caixa(d, "edbase")->setText(base);
            caixa(d, "edusuario")->setText(s.usuario);
            caixa(d, "Ed_Porta")->setText(QString::number(s.porta));
            d->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        })
        .login(QStringLiteral("ADMINISTRADOR"), QStringLiteral("inicial"))
        .escolheEmpresa();

    EXPECT_EQ(inicio->Executa(programa()), Resultado::Executando);
    EXPECT_EQ(criada->empresa, QStringLiteral("EMPRESA INICIAL"));
    EXPECT_EQ(ler(arquivo, Chaves::Database), base);
    EXPECT_EQ(ler(arquivo, Chaves::Porta), s.porta);
    EXPECT_EQ(Globais::NomeBanco, base);
    EXPECT_EQ(valor(QStringLiteral("select max(numeroversao) from %1.tbversao").arg(base)).toInt(),
              UltimaVersaoBanco);
    // Destroys the start-up, and with it its connection, before the database it was using is
    // dropped.
    inicio.reset();
    banco().executar(QStringLiteral("drop database if exists ") + base);
}

// A database left by an older version: schema version 14, `senha` 20 characters
// wide and holding the operator's password in the clear. The start-up goes on to the
// main window and leaves the password's hash in the widened column.
TEST_F(InicializacaoTest, BancoAntigoComSenhaClaraAbreEGuardaOHash)
{
    BancoTeste antigo(QStringLiteral("inicio_antigo"));
    TdmCriaBanco(antigo.conexao(), TiposBanco::MySQL, SenhaAdministradorTeste).CriaBanco();
    // Done before the column is narrowed, because a longer stored value might not fit in 20
    // characters. "clara" has five.
    antigo.executar(QStringLiteral("update tbpermisso set senha = 'clara'"));
    antigo.executar(QStringLiteral("alter table tbpermisso modify senha varchar(20)"));
    antigo.executar(
        QStringLiteral("create table tbversao (numeroversao int not null, dataatualizacao datetime, "
                       "primary key (numeroversao))"));
    // A database at version 14 has the table that upgrade step 6 made and the column of
    // step 2 that a later step indexes.
    antigo.executar(Esquema::tabela(QStringLiteral("tbconfighexa")).sqlCriacao(TiposBanco::MySQL));
    antigo.executar(QStringLiteral("alter table tbcolabrep add acaobiometria varchar(20)"));
    antigo.executar(QStringLiteral("insert into tbversao values (14, now())"));
    configura(antigo.nome());

    MensagensRoteirizadas mensagens;
    RoteiroDialogos roteiro;
    roteiro.login(QStringLiteral("ADMINISTRADOR"), QStringLiteral("clara")).escolheEmpresa();
    EXPECT_EQ(inicio->Executa(programa()), Resultado::Executando)
        << mensagens.textos().join(u'|').toStdString();

    const QStringList senha = antigo.linhas(QStringLiteral("select senha from tbpermisso"));
    ASSERT_EQ(senha.size(), 1);
    EXPECT_TRUE(SenhaHash::Confere(QStringLiteral("clara"), senha[0])) << senha[0].toStdString();
    // The table started with the single row 14 and must end with a single row holding the latest
    // version, so the upgrade may not leave the old number beside the new one.
    EXPECT_EQ(antigo.linhas(QStringLiteral("select numeroversao from tbversao")),
              QStringList{QString::number(UltimaVersaoBanco)});
    // inicio belongs to the fixture and would outlive the local database object, so it is released
    // here while that database still exists.
    inicio.reset();
}

TEST_F(InicializacaoTest, SemEmpresaEscolhidaEncerra)
{
    // An operator limited to his companies sees only the one linked to him; its
    // empty CPF/CNPJ counts as no choice.
    banco().executar(QStringLiteral("insert into tbempresa (razaosocial, cpfcnpj) values ('VISIVEL', ''), "
                                    "('OCULTA', '11222333000181')"));
    QSqlQuery q(conexao());
    q.prepare(
        QStringLiteral("insert into tbpermisso (login, senha, pontogeral) values ('LIMITADO', :senha, 'N')"));
    q.bindValue(QStringLiteral(":senha"), SenhaHash::Gera(QStringLiteral("x"), 1000));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // The link is made by looking up both names, so the test does not depend on the ids the
    // database handed out.
    banco().executar(QStringLiteral("insert into tbempresapermisso (idempresa, idpermisso) select "
                                    "e.idempresa, p.idpermisso from tbempresa e, "
                                    "tbpermisso p where e.razaosocial = 'VISIVEL' and p.login = 'LIMITADO'"));
    configura(banco().nome());

    struct Caso
    {
        QString login;
        QString senha;
        std::function<void(TfPesquisa*)> acao;
    };
    // Two ways of having no company: the administrator closes the search, and the limited user
    // accepts a row whose document is empty. Both must give the same warning and the result
    // Encerrado.
    const Caso casos[] = {
        {QStringLiteral("ADMINISTRADOR"), SenhaAdministradorTeste, [](TfPesquisa* d) { d->reject(); }},
        {QStringLiteral("LIMITADO"), QStringLiteral("x"),
         [](TfPesquisa* d) {
             // Three companies exist at this point, counting EMPRESA INICIAL, but this user is
             // linked to just one.
             EXPECT_EQ(linhasDaGrade(d), 1);
             QTest::keyClick(caixa(d, "EdtIncremental"), Qt::Key_Return);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.login.toStdString());
        novoInicio();
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Aviso, SemEmpresa);
        RoteiroDialogos roteiro;
        roteiro.login(c.login, c.senha).depois<TfPesquisa>(c.acao);
        EXPECT_EQ(inicio->Executa(programa()), Resultado::Encerrado);
        EXPECT_EQ(mensagens.caixas().value(0).titulo, QStringLiteral("Aviso"));
        EXPECT_EQ(criada, nullptr);
        semJanelaNemConexao();
    }
}

TEST_F(InicializacaoTest, LoginCanceladoEncerraETresSenhasErradasAbortam)
{
    configura(banco().nome());
    {
        // The block ends the life of these scripts before the second part creates its own, so
        // answers and expected messages do not mix.
        MensagensRoteirizadas mensagens;
        RoteiroDialogos roteiro;
        roteiro.cancelaLogin();
        EXPECT_EQ(inicio->Executa(programa()), Resultado::Encerrado);
        semJanelaNemConexao();
    }
    novoInicio();
    {
        MensagensRoteirizadas mensagens;
        const QString invalida = QStringLiteral("Senha Inválida!");
        // Each wrong password gives its own warning, and the third is followed by the notice that
        // ends the program. The result is then Abortado, while a cancelled login gives Encerrado.
        mensagens.espera(Tipo::Aviso, invalida)
            .espera(Tipo::Aviso, invalida)
            .espera(Tipo::Aviso, invalida)
            .espera(Tipo::Informacao,
                    QStringLiteral("Tentativas de login excedidas. O sistema será abortado"));
        RoteiroDialogos roteiro;
        for (int i = 0; i < 3; ++i)
            roteiro.login(QStringLiteral("ADMINISTRADOR"), QStringLiteral("errada"));
        EXPECT_EQ(inicio->Executa(programa()), Resultado::Abortado);
        semJanelaNemConexao();
    }
}

TEST_F(InicializacaoTest, OracleNaoAtualizaOBanco)
{
    conectaDados();
    // One version behind, so an upgrade that ran by mistake would change the number.
    banco().executar(QStringLiteral("update tbversao set numeroversao = %1").arg(UltimaVersaoBanco - 1));
    const QString versao = QStringLiteral("select max(numeroversao) from tbversao");

    // Only the global type changes and the connection stays on MySQL. The upgrade must be skipped
    // because of this variable, but the picture still has to go.
    Globais::TipoBanco = TiposBanco::Oracle;
    inicio->MostraSplash();
    inicio->AtualizaBanco();
    EXPECT_EQ(valor(versao).toInt(), UltimaVersaoBanco - 1);
    EXPECT_EQ(inicio->splash(), nullptr);

    // The same call with the type set back does upgrade, which shows that the earlier result came
    // from the type and not from a database that had nothing to do.
    Globais::TipoBanco = TiposBanco::MySQL;
    inicio->AtualizaBanco();
    EXPECT_EQ(valor(versao).toInt(), UltimaVersaoBanco);
}

// An upgrade through the step that moves the group association's marks to employees,
// over a mark whose matricula two companies' employees share: the operator is told how
// many marks were left and why, after the picture went; the log says it too.
TEST_F(InicializacaoTest, MarcasDeixadasPelaAtualizacaoSaoDitas)
{
    conectaDados();
    // Runs on every way out of the test, including a failed check that returns early. The
    // fixture's SetUp does not empty these tables, so rows left here would reach later tests.
    const auto limpa = qScopeGuard([] {
        banco().executar(QStringLiteral("delete from tbselecao"));
        banco().executar(QStringLiteral("delete from tbselecaocolaborador"));
        banco().executar(QStringLiteral("delete from tbcolaborador where matricula = '777'"));
    });
    banco().executar(QStringLiteral("insert into tbcolaborador (matricula, nome, idempresa) values "
                                    "('777', 'ANA', 1), ('777', 'BIA', 2)"));
    banco().executar(QStringLiteral("insert into tbselecao (login, matricula) values ('JOSE', '777')"));
    // Sets the version back so that the step moving the marks runs again over the rows just
    // inserted. Matricula 777 belongs to ANA in company 1 and BIA in company 2, so the mark has no
    // single owner.
    banco().executar(QStringLiteral("update tbversao set numeroversao = 24"));

    MensagensRoteirizadas mensagens;
    const QString deixada = QStringLiteral(
        "1 marca(s) da associação de colaboradores por grupo não foram mantidas: a matrícula delas é de mais de "
        "um colaborador (de empresas diferentes) e não indica qual foi marcado. Marque-os de novo na associação "
        "por grupo. Matrículas: 777.");
    mensagens.espera(Tipo::Aviso, deixada);
    LogCapturado log("kyv.banco");
    inicio->MostraSplash();
    inicio->AtualizaBanco();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(mensagens.caixas().value(0).titulo, QStringLiteral("Atualização do banco de dados"));
    EXPECT_EQ(inicio->splash(), nullptr);
    // The log must hold this text once and nothing else in the category, word for word as the
    // operator saw it.
    EXPECT_EQ(log.mensagens(), QStringList{deixada});
    EXPECT_EQ(valor(QStringLiteral("select max(numeroversao) from tbversao")).toInt(), UltimaVersaoBanco);
}

TEST_F(InicializacaoTest, BancoSemTabelasMostraOErroDoBanco)
{
    BancoTeste vazio(QStringLiteral("inicio_vazio"));
    configura(vazio.nome());
    MensagensRoteirizadas mensagens;
    // The error's wording comes from the database, so any message is accepted here and the checks
    // below look only for the table name the login needs.
    mensagens.aceitaQualquer();
    RoteiroDialogos roteiro;
    roteiro.login(QStringLiteral("ADMINISTRADOR"), SenhaAdministradorTeste);
    EXPECT_EQ(inicio->Executa(programa()), Resultado::Falhou);
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_EQ(mensagens.caixas()[0].tipo, Tipo::Erro);
    EXPECT_EQ(mensagens.caixas()[0].titulo, TituloAplicacao);
    EXPECT_TRUE(mensagens.caixas()[0].texto.contains(QStringLiteral("tbpermisso")))
        << mensagens.caixas()[0].texto.toStdString();
    semJanelaNemConexao();
}

TEST_F(InicializacaoTest, FalhasAntesDaConexao)
{
    {
        SCOPED_TRACE("connection already open");
        // Opens the connection ahead of the start-up. Executa must stop with Abortado and also
        // close this connection, which semJanelaNemConexao checks.
        conectaDados();
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Está conectado ao banco. Favor recompilar"));
        EXPECT_EQ(inicio->Executa(programa()), Resultado::Abortado);
        semJanelaNemConexao();
    }
    novoInicio();
    {
        SCOPED_TRACE("converter library");
        // Replaces the library's registration with a function that fails. The text it returns is
        // the reason, and it must appear after "Dsm.dll: ".
        inicio->registroDsm = [] { return QStringLiteral("acesso negado"); };
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Erro, QStringLiteral("Dsm.dll: acesso negado"));
        EXPECT_EQ(inicio->Executa(programa()), Resultado::Falhou);
        EXPECT_EQ(mensagens.caixas().value(0).titulo, TituloAplicacao);
        semJanelaNemConexao();
    }
    novoInicio();
    {
        SCOPED_TRACE("unreadable settings file");
        // Root reads a file of any mode: a folder in its place cannot be read by anyone.
        ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("sistema.ini")));
        MensagensRoteirizadas mensagens;
        mensagens.aceitaQualquer();
        RoteiroDialogos roteiro; // no first-run dialog on defaults
        EXPECT_EQ(inicio->Executa(programa()), Resultado::Falhou);
        ASSERT_EQ(mensagens.caixas().size(), 1);
        EXPECT_EQ(mensagens.caixas()[0].tipo, Tipo::Erro);
        EXPECT_EQ(mensagens.caixas()[0].titulo, TituloAplicacao);
        // Only the beginning with the path is fixed, since the reason that follows may vary with
        // the system.
        EXPECT_TRUE(mensagens.caixas()[0].texto.startsWith(QStringLiteral("Não foi possível ler o arquivo ") +
                                                           ini().caminho()))
            << mensagens.caixas()[0].texto.toStdString();
        EXPECT_EQ(inicio->splash(), nullptr);
        semJanelaNemConexao();
    }
}

// The HR product on the server, its central database named in sistema.ini: the
// start-up ends with the import of its companies and employees.
class InicializacaoTarvelonTest : public InicializacaoTest
{
protected:
    void SetUp() override
    {
        // Employees refer to companies through idempresa, so they go before the base SetUp deletes
        // companies.
        banco().executar(QStringLiteral("delete from tbcolaborador"));
        InicializacaoTest::SetUp();
        configura(banco().nome());
        IniFile arquivo = ini();
        gravar(arquivo, Chaves::NomeBancoTarvelon, rh.nomeCentral());
        // With these two values the import runs without the dialog and without a question.
        // IntegraExibir true shows TfIntegracao first. IntegraNivel 0 imports unasked, 1 asks
        // first and 2 does not import.
        gravar(arquivo, Chaves::IntegraExibir, false);
        gravar(arquivo, Chaves::IntegraNivel, 0);
    }
    void TearDown() override
    {
        // The base class destroys the start-up before the imported employees are deleted. They
        // must not stay, because the plain InicializacaoTest deletes companies without clearing
        // employees first.
        InicializacaoTest::TearDown();
        banco().executar(QStringLiteral("delete from tbcolaborador"));
    }

    // An HR company with its database and the employees `valores`; its database.
    QString empresaRH(int indice, const QString& documento, const QString& valores)
    {
        // Here the company's code and its database number are the same. The other overload takes
        // them apart for the procedure test, which needs two different values.
        const QString numero = BancoTarvelonTeste::numeroEmpresa(indice);
        return empresaRH(numero, numero, documento, valores);
    }
    QString empresaRH(const QString& codigo, const QString& numeroBanco, const QString& documento,
                      const QString& valores)
    {
        rh.cadastraEmpresa(codigo, documento, QString());
        const QString bd = rh.criaBancoEmpresa(numeroBanco);
        // Each row in valores must follow this column order, and ativo 0 is the value that gets an
        // employee imported.
        rh.executaNaEmpresa(bd, QStringLiteral("insert into arquivo (pis, des_docto, nom_user, cpf, ativo, "
                                               "dta_cadastro, demissao) values ") +
                                    valores);
        return bd;
    }

    // Starts the program to its main window; `depois` answers the dialogs after the
    // company choice.
    void inicia(MensagensRoteirizadas& mensagens, std::function<void(TfIntegracao*)> integracao = {})
    {
        novoInicio();
        RoteiroDialogos roteiro;
        roteiro.login(QStringLiteral("ADMINISTRADOR"), SenhaAdministradorTeste).escolheEmpresa();
        // An empty function means that TfIntegracao is not expected, so no answer is scripted for
        // it.
        if (integracao)
            roteiro.depois<TfIntegracao>(integracao);
        ASSERT_EQ(inicio->Executa(programa()), Resultado::Executando) << mensagens.textos().join(u'|').toStdString();
        EXPECT_TRUE(criada->isVisible());
        EXPECT_EQ(mensagens.pendentes(), 0);
    }

    // Employees with their company's document.
    QStringList colaboradores() const
    {
        // Sorted by employee name, so expected lists follow that order and not the order of
        // import: "Dois" comes before "Um".
        return banco().linhas(QStringLiteral("select concat_ws('|', e.cpfcnpj, c.nome) from tbcolaborador c join "
                                             "tbempresa e on e.idempresa = c.idempresa order by c.nome"));
    }

    // The summary windows open over the main window.
    QList<TFmImportTarvelon*> resumos() const { return criada->findChildren<TFmImportTarvelon*>(); }

    static void clicaOpcao(QAbstractButton* botao)
    {
        // Clicks near the left edge, where the mark is drawn. The centre of a wide check box or
        // radio button may lie beyond its text, where a click has no effect.
        QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(8, botao->height() / 2));
    }

    BancoTarvelonTeste rh;
};

const QString PerguntaTarvelon =
    QStringLiteral("Banco de dados do Tarvelon RH foi encontrado. Deseja importar colaboradores do Tarvelon?");

TEST_F(InicializacaoTarvelonTest, PerguntaImportaEMostraOResumoUmaVez)
{
    // The first employee has ativo 0 and the second 1, so only Ana may arrive. The company's
    // document has punctuation here and must be stored as digits alone, "11222333000181".
    empresaRH(0, QStringLiteral("11.222.333/0001-81"),
              QStringLiteral("('123.456.789-01', '10', 'Ana', '', 0, '2020-01-01', null), "
                             "('22222222222', '20', 'Inativo', '', 1, '2020-01-01', null)"));
    IniFile arquivo = ini();
    gravar(arquivo, Chaves::IntegraExibir, true);
    gravar(arquivo, Chaves::IntegraNivel, 1);
    // Esc on the dialog writes nothing of what was chosen.
    const auto escapa = [](TfIntegracao* d) {
        EXPECT_TRUE(d->rbPergunte->isChecked());
        clicaOpcao(d->rbNunca);
        clicaOpcao(d->CheckBox1);
        QTest::keyClick(d, Qt::Key_Escape);
    };
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, PerguntaTarvelon, Mensagens::Resposta::Sim);
        inicia(mensagens, escapa);
    }
    // Level 1 is still in force after Esc, which is why the question is asked as well once the
    // dialog has closed.
    EXPECT_EQ(ler(ini(), Chaves::IntegraNivel), 1);
    EXPECT_TRUE(ler(ini(), Chaves::IntegraExibir));
    EXPECT_EQ(colaboradores(), QStringList{QStringLiteral("11222333000181|Ana")});
    EXPECT_EQ(banco().linhas(QStringLiteral("select localtrabalho from tbempresa where cpfcnpj = '11222333000181'")),
              QStringList{QStringLiteral("Favor informar o endereço")});
    const QList<TFmImportTarvelon*> janelas = resumos();
    ASSERT_EQ(janelas.size(), 1);
    EXPECT_TRUE(janelas[0]->isVisible());
    EXPECT_TRUE(janelas[0]->Memo1->toPlainText().contains(QStringLiteral("EMPRESA : 11.222.333/0001-81")));
    EXPECT_TRUE(janelas[0]->Memo1->toPlainText().endsWith(QStringLiteral("Cadastrados Importados : 1")));
    // Both Tags must be back at 0 after the import, on success here and after a failure in
    // EmpresasRuinsSaoAvisadasEFalhaNaoParaOInicio.
    EXPECT_EQ(inicio->dados().tbcolaborador->Tag, 0);
    EXPECT_EQ(inicio->dados().tbEmpresa->Tag, 0);

    // A second start imports nobody and shows no summary.
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, PerguntaTarvelon, Mensagens::Resposta::Sim);
        inicia(mensagens, escapa);
    }
    EXPECT_EQ(colaboradores(), QStringList{QStringLiteral("11222333000181|Ana")});
    // EMPRESA INICIAL and the imported company: the second start has to recognise the existing one
    // by its document instead of adding it again.
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbempresa")), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(resumos().isEmpty());
}

TEST_F(InicializacaoTarvelonTest, NuncaOuNaoNaoImportaEOKDoDialogoGravaAsDuasChaves)
{
    empresaRH(1, QStringLiteral("11.222.333/0001-81"),
              QStringLiteral("('12345678901', '10', 'Ana', '', 0, '2020-01-01', null)"));
    struct Caso
    {
        const char* nome;
        bool exibir;
        int nivel;
        bool pergunta; // the question is asked and answered No
        bool ok;       // the dialog: "Nunca integrar", no showing, OK
    };
    // In the last row the level starts at 1, yet no question is expected: the dialog comes first,
    // and its OK has already changed the level to 2.
    const Caso casos[] = {
        {"nivel 2", false, 2, false, false},
        {"nivel 1, No", false, 1, true, false},
        {"dialog OK", true, 1, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        IniFile arquivo = ini();
        // Both keys are written again for each row, so a row does not depend on what the previous
        // run left in sistema.ini.
        gravar(arquivo, Chaves::IntegraExibir, c.exibir);
        gravar(arquivo, Chaves::IntegraNivel, c.nivel);
        MensagensRoteirizadas mensagens;
        if (c.pergunta)
            mensagens.espera(Tipo::Pergunta, PerguntaTarvelon, Mensagens::Resposta::Nao);
        std::function<void(TfIntegracao*)> dialogo;
        if (c.ok) {
            dialogo = [](TfIntegracao* d) {
                clicaOpcao(d->rbNunca);
                clicaOpcao(d->CheckBox1);
                QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
            };
        }
        inicia(mensagens, dialogo);
        EXPECT_TRUE(colaboradores().isEmpty());
        EXPECT_TRUE(resumos().isEmpty());
        // Rows without the dialog must leave the keys as they were. The one with OK has to store
        // both choices, level 2 and no showing.
        EXPECT_EQ(ler(ini(), Chaves::IntegraNivel), c.ok ? 2 : c.nivel);
        EXPECT_EQ(ler(ini(), Chaves::IntegraExibir), c.ok ? false : c.exibir);
    }
}

// Companies that cannot be read are told and passed over; a failed insert ends the
// import with its message, keeps what came before, and the start-up goes on with the
// register checks on.
TEST_F(InicializacaoTarvelonTest, EmpresasRuinsSaoAvisadasEFalhaNaoParaOInicio)
{
    // The code "1x" is not a number, which gives the first notice. The next company is registered
    // with a valid number but has no database, which gives the second.
    rh.cadastraEmpresa(QStringLiteral("1x"), QStringLiteral("77.777.777/0001-77"), QString());
    const QString semBanco = BancoTarvelonTeste::numeroEmpresa(2);
    rh.cadastraEmpresa(semBanco, QStringLiteral("88.888.888/0001-88"), QString());
    empresaRH(3, QStringLiteral("11.222.333/0001-81"),
              QStringLiteral("('11111111111', '1', 'Um', '', 0, '2020-01-01', null)"));
    empresaRH(4, QStringLiteral("44.555.333/0001-81"),
              QStringLiteral("('22222222222', '2', 'Dois', '', 0, '2020-01-01', null)"));
    const QString quebrada = empresaRH(5, QStringLiteral("55.555.555/0001-55"),
                                       QStringLiteral("('33333333333', '3', 'Tres', '', 0, '2020-01-01', null)"));
    // Takes away a column the import needs, so company 5 fails with a database error naming it.
    // Company 6 is intact and stands after it to show that the import stopped there.
    rh.executaNaEmpresa(quebrada, QStringLiteral("alter table arquivo drop column nom_user"));
    empresaRH(6, QStringLiteral("66.666.666/0001-66"),
              QStringLiteral("('44444444444', '4', 'Quatro', '', 0, '2020-01-01', null)"));

    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    inicia(mensagens);
    const QList<Mensagens::Caixa>& caixas = mensagens.caixas();
    ASSERT_EQ(caixas.size(), 3) << mensagens.textos().join(u'|').toStdString();
    EXPECT_EQ(caixas[0].tipo, Tipo::Informacao);
    EXPECT_TRUE(caixas[0].texto.contains(QStringLiteral("\"1x\""))) << caixas[0].texto.toStdString();
    EXPECT_EQ(caixas[1].tipo, Tipo::Informacao);
    EXPECT_TRUE(caixas[1].texto.contains(QStringLiteral("emp") + semBanco)) << caixas[1].texto.toStdString();
    EXPECT_EQ(caixas[2].tipo, Tipo::Erro);
    EXPECT_TRUE(caixas[2].texto.contains(QStringLiteral("nom_user"))) << caixas[2].texto.toStdString();
    // Two companies by whole document; the one after the failure is not reached.
    EXPECT_EQ(colaboradores(),
              (QStringList{QStringLiteral("44555333000181|Dois"), QStringLiteral("11222333000181|Um")}));
    // One summary window for each company imported before the failure, so the error does not take
    // away what was already reported.
    EXPECT_EQ(resumos().size(), 2);
    EXPECT_EQ(inicio->dados().tbcolaborador->Tag, 0);
    EXPECT_EQ(inicio->dados().tbEmpresa->Tag, 0);
    // Both HR connections must be closed even though the import ended in an error.
    EXPECT_FALSE(inicio->dados().ConexaoTarvelon.aberta());
    EXPECT_FALSE(inicio->dados().ConexaoEmpTarv.aberta());
}

// FORMAIMP 1: the database procedure imports; its failure is a warning and the
// start-up goes on.
TEST_F(InicializacaoTarvelonTest, ProcedimentoImportaQuandoEscolhido)
{
    // The procedure reads the company databases by a prefix of its own and the code
    // in three digits.
    const QString numero = BancoTarvelonTeste::numeroEmpresa(7);
    // The code is "7" while the database number ends in "007", because the procedure puts the
    // database name together from the prefix given below and the code padded to three digits.
    empresaRH(QStringLiteral("7"), numero + QStringLiteral("007"), QStringLiteral("11.222.333/0001-81"),
              QStringLiteral("('12345678901', '10', 'Ana', '', 0, '2020-01-01', null)"));
    IniFile arquivo = ini();
    gravar(arquivo, Chaves::IntegraFormaImp, 1);
    // The suite's procedure comes back on every way out.
    struct AoSair
    {
        std::function<void()> acao;
        // A destructor also runs when a failed ASSERT returns early, so later tests find the
        // suite's procedure again.
        ~AoSair() { acao(); }
    } const restaura{[] {
        // Needs "if exists" because the second half of the test leaves no procedure behind, while
        // an early exit may leave the changed one.
        banco().executar(QStringLiteral("drop procedure if exists spSincronizaKyv"));
        banco().executar(Procedimentos::TextoSincronizaKyv());
    }};
    banco().executar(QStringLiteral("drop procedure spSincronizaKyv"));
    banco().executar(Procedimentos::TextoSincronizaKyv(rh.nomeCentral(), QStringLiteral("emp") + numero));
    {
        MensagensRoteirizadas mensagens;
        inicia(mensagens);
    }
    EXPECT_EQ(colaboradores(), QStringList{QStringLiteral("11222333000181|Ana")});
    // Importing through the procedure opens no summary window, unlike the import by the program.
    EXPECT_TRUE(resumos().isEmpty());

    // With the procedure gone the call has to fail. inicia still requires the main window, so the
    // failure may cost no more than one warning.
    banco().executar(QStringLiteral("drop procedure spSincronizaKyv"));
    {
        MensagensRoteirizadas mensagens;
        mensagens.aceitaQualquer();
        inicia(mensagens);
        ASSERT_EQ(mensagens.caixas().size(), 1);
        EXPECT_EQ(mensagens.caixas()[0].tipo, Tipo::Aviso);
        EXPECT_TRUE(mensagens.caixas()[0].texto.startsWith(
            QStringLiteral("Ocorreu uma falha ao sincronizar dados com o Tarvelon. Favor verificar. Mensagem: ")));
    }
}
