#include "app/inicio/Inicializacao.h"
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "app/inicio/JanelaPrincipal.h"
#include "app/inicio/TFmSplash.h"
#include "core/login/TfmLogin.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/Esquema.h"
#include "core/schema/TdmCriaBanco.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/TfConfigSistema.h"
#include "core/ui/base/T_FPai.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "core/util/Rotinas.h"
#include "core/util/SenhaHash.h"
#include "tests/support/RoteiroDialogos.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using Mensagens::Tipo;
using Resultado = Inicializacao::Resultado;

namespace {

class JanelaTeste : public JanelaPrincipal
{
public:
    void MostraEmpresa(const QString& razaosocial) override { empresa = razaosocial; }
    QString empresa;
};

// A register on the base form, as the program's registers are.
class CadastroTeste : public T_FPai
{
public:
    explicit CadastroTeste(Dataset& dataset) : T_FPai(dataset)
    {
        Label1->setText(QStringLiteral("Empresas"));
    }
};

const QString SemEmpresa = QStringLiteral("É preciso selecionar a empresa para continuar!");

QLineEdit* caixa(QWidget* janela, const char* nome)
{
    return janela->findChild<QLineEdit*>(QString::fromLatin1(nome));
}

int linhasDaGrade(TfPesquisa* d)
{
    return d->findChild<QAbstractItemView*>(QStringLiteral("DBGrid1"))->model()->rowCount();
}

TFmSplash* splashVisivel()
{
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
        Globais::HostBanco.clear();
        Globais::NomeBanco.clear();
        Globais::PortaBanco = 0;
        Globais::TipoBanco = TiposBanco::MySQL;
        Globais::IdEmpresaAtual = 0;
        Globais::RetornoPesquisa = {};
        banco().executar(QStringLiteral("delete from tbempresapermisso"));
        banco().executar(QStringLiteral("delete from tbpermisso where login <> 'ADMINISTRADOR'"));
        banco().executar(QStringLiteral("delete from tbempresa where razaosocial <> 'EMPRESA INICIAL'"));
        novoInicio();
    }

    void novoInicio()
    {
        inicio.reset();
        criada = nullptr;
        inicio = std::make_unique<Inicializacao>(
            [this]() {
                auto janela = std::make_unique<JanelaTeste>();
                criada = janela.get();
                return janela;
            },
            QStringLiteral("ConexaoBD_inicio"));
    }
    void TearDown() override { inicio.reset(); }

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
        const ServidorTeste& s = banco().servidor();
        inicio->dados().ConexaoBD.configura(
            {TiposBanco::MySQL, s.host, s.porta, banco().nome(), s.usuario, s.senha, {}});
        ASSERT_TRUE(inicio->dados().ConexaoBD.abre());
    }

    QVariant valor(const QString& sql) const
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0);
    }

    // After an end of the run: nothing left on the screen, the connection closed.
    void semJanelaNemConexao() const
    {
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
    arquivo.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("nomedepto"), QStringLiteral("Setor"));
    arquivo.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("debug"), QStringLiteral("1"));
    arquivo.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("portacom"), QStringLiteral("3"));

    MensagensRoteirizadas mensagens;
    RoteiroDialogos roteiro;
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
    const Dataset& auditoria = *inicio->dados().qyInsereLogSistema;
    EXPECT_EQ(auditoria.parametro(QStringLiteral("plogin")).toString(), QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(auditoria.parametro(QStringLiteral("pformulario")).toString(), QStringLiteral("Empresas"));
    EXPECT_EQ(auditoria.parametro(QStringLiteral("pmensagem")).toString(),
              QStringLiteral("Abertura do formulário"));
    cadastro->close();
    EXPECT_EQ(auditoria.parametro(QStringLiteral("pmensagem")).toString(),
              QStringLiteral("Fechamento do formulário"));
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
    const QString base = QStringLiteral("kyvt_inicio_primeira_%1").arg(QCoreApplication::applicationPid());
    banco().executar(QStringLiteral("drop database if exists ") + base);
    IniFile arquivo = ini();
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
    antigo.executar(QStringLiteral("update tbpermisso set senha = 'clara'"));
    antigo.executar(QStringLiteral("alter table tbpermisso modify senha varchar(20)"));
    antigo.executar(
        QStringLiteral("create table tbversao (numeroversao int not null, dataatualizacao datetime, "
                       "primary key (numeroversao))"));
    // A database at version 14 has the table that upgrade step 6 made.
    antigo.executar(Esquema::tabela(QStringLiteral("tbconfighexa")).sqlCriacao(TiposBanco::MySQL));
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
    EXPECT_EQ(antigo.linhas(QStringLiteral("select numeroversao from tbversao")),
              QStringList{QString::number(UltimaVersaoBanco)});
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
    const Caso casos[] = {
        {QStringLiteral("ADMINISTRADOR"), SenhaAdministradorTeste, [](TfPesquisa* d) { d->reject(); }},
        {QStringLiteral("LIMITADO"), QStringLiteral("x"),
         [](TfPesquisa* d) {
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
    banco().executar(QStringLiteral("update tbversao set numeroversao = %1").arg(UltimaVersaoBanco - 1));
    const QString versao = QStringLiteral("select max(numeroversao) from tbversao");

    Globais::TipoBanco = TiposBanco::Oracle;
    inicio->MostraSplash();
    inicio->AtualizaBanco();
    EXPECT_EQ(valor(versao).toInt(), UltimaVersaoBanco - 1);
    EXPECT_EQ(inicio->splash(), nullptr);

    Globais::TipoBanco = TiposBanco::MySQL;
    inicio->AtualizaBanco();
    EXPECT_EQ(valor(versao).toInt(), UltimaVersaoBanco);
}

TEST_F(InicializacaoTest, BancoSemTabelasMostraOErroDoBanco)
{
    BancoTeste vazio(QStringLiteral("inicio_vazio"));
    configura(vazio.nome());
    MensagensRoteirizadas mensagens;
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
        conectaDados();
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Está conectado ao banco. Favor recompilar"));
        EXPECT_EQ(inicio->Executa(programa()), Resultado::Abortado);
        semJanelaNemConexao();
    }
    novoInicio();
    {
        SCOPED_TRACE("converter library");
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
        EXPECT_TRUE(mensagens.caixas()[0].texto.startsWith(QStringLiteral("Não foi possível ler o arquivo ") +
                                                           ini().caminho()))
            << mensagens.caixas()[0].texto.toStdString();
        EXPECT_EQ(inicio->splash(), nullptr);
        semJanelaNemConexao();
    }
}
