/*
 * Tests the MySQL accounts that the program makes for its users, first without a server and then
 * on a real one. ClassificaDireitos judges an account by its grant rows, and
 * ConfiguracaoContasMySQL takes the administrator and the hosts from the settings. On the server
 * an account is created, then given its rights, and only then accepts a new password, since that
 * change is limited to accounts holding exactly the program's rights. SessaoConta signs in as the
 * account to see what it can really do.
 */
#include "core/usuarios/ContasMySQL.h"
#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"
#include "tests/core/usuarios/ContasTeste.h"

#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using Direitos = ContasMySQL::Direitos;

TEST(ClassificaDireitosTest, SoOsDireitosDoProgramaNoBancoDoSistema)
{
    // In a grant "_" matches any one character, so an unescaped kyv_base would cover kyvxbase too.
    const QString objeto = ObjetoBancoMySQL(QStringLiteral("kyv_base"));
    EXPECT_EQ(objeto, QStringLiteral("`kyv\\_base`.*")); // "_" is no wildcard
    // USAGE means no global rights. The password clause that some servers add to this row must not
    // change the result.
    const QString uso = QStringLiteral("GRANT USAGE ON *.* TO `u`@`%` IDENTIFIED BY PASSWORD '*AB12'");
    const QString programa =
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON `kyv\\_base`.* TO `u`@`%`");
    // No rows means no account, and a lone USAGE row an account without rights. DoPrograma takes
    // exactly one USAGE row and one row with the five rights on this database, in whatever order
    // they are named. Anything more, less or different is Outros, including a role, a grant option
    // or a repeated USAGE row.
    struct
    {
        QStringList linhas;
        Direitos esperado;
    } const casos[] = {
        {{}, Direitos::Inexistente},
        {{uso}, Direitos::Nenhum},
        {{QStringLiteral("GRANT USAGE ON *.* TO 'u'@'localhost'")}, Direitos::Nenhum},
        {{uso, programa}, Direitos::DoPrograma},
        {{uso, QStringLiteral("GRANT EXECUTE, DELETE, UPDATE, INSERT, SELECT ON `kyv\\_base`.* TO `u`@`%`")},
         Direitos::DoPrograma},
        {{programa}, Direitos::Outros}, // no USAGE row: global rights elsewhere
        {{QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO `root`@`localhost` WITH GRANT OPTION")},
         Direitos::Outros},
        {{uso, programa + QStringLiteral(" WITH GRANT OPTION")}, Direitos::Outros},
        {{uso, QStringLiteral("GRANT SELECT ON `kyv\\_base`.* TO `u`@`%`")}, Direitos::Outros},
        {{uso, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON `kyv_base`.* TO `u`@`%`")},
         Direitos::Outros}, // a wildcard grant reaches other databases
        {{uso, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON `outro`.* TO `u`@`%`")},
         Direitos::Outros},
        {{uso, programa, QStringLiteral("GRANT SELECT ON `mysql`.`user` TO `u`@`%`")}, Direitos::Outros},
        {{uso, programa, QStringLiteral("GRANT `papel` TO `u`@`%`")}, Direitos::Outros},
        {{uso, QStringLiteral("GRANT PROXY ON ''@'%' TO 'u'@'%'")}, Direitos::Outros},
        {{uso, programa, QStringLiteral("SET DEFAULT ROLE `papel` FOR `u`@`%`")}, Direitos::Outros},
        {{uso, uso}, Direitos::Outros},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ContasMySQL::ClassificaDireitos(caso.linhas, objeto), caso.esperado)
            << caso.linhas.join(u'|').toStdString();
}

TEST(ConfiguracaoContasTest, AdministradorEHostsDasConfiguracoes)
{
    QTemporaryDir pasta;
    IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
    ParametrosConexao conexao;
    conexao.tipoBanco = TiposBanco::MySQL;
    conexao.host = QStringLiteral("servidor");
    conexao.porta = 3306;
    conexao.banco = QStringLiteral("kyv");
    conexao.usuario = QStringLiteral("operacao");
    conexao.senha = QStringLiteral("segredo");

    // Nothing is in the ini yet, so the defaults show. Host and port come from the system's
    // connection, but its user and password do not become the administrator's.
    ConfiguracaoContas c = ConfiguracaoContasMySQL(conexao, ini);
    EXPECT_EQ(c.administrador.host, QStringLiteral("servidor"));
    EXPECT_EQ(c.administrador.porta, 3306);
    EXPECT_EQ(c.administrador.banco, QString()); // the server, not the database
    EXPECT_EQ(c.administrador.usuario, QStringLiteral("root"));
    EXPECT_EQ(c.administrador.senha, QString());
    EXPECT_EQ(c.banco, QStringLiteral("kyv"));
    EXPECT_EQ(c.hosts, QStringList({QStringLiteral("localhost"), QStringLiteral("%")}));

    gravar(ini, Chaves::UsuarioAdminContas, QStringLiteral("admin"));
    gravar(ini, Chaves::SenhaAdminContas, QStringLiteral("s3nh@"));
    // The list is split at the commas, trimmed, and rid of empty entries: this one gives two
    // hosts.
    gravar(ini, Chaves::HostsContas, QStringLiteral(" 192.168.0.% , ,localhost"));
    c = ConfiguracaoContasMySQL(conexao, ini);
    EXPECT_EQ(c.administrador.usuario, QStringLiteral("admin"));
    EXPECT_EQ(c.administrador.senha, QStringLiteral("s3nh@"));
    EXPECT_EQ(c.hosts, QStringList({QStringLiteral("192.168.0.%"), QStringLiteral("localhost")}));
}

class ContasMySQLTest : public TesteComBanco
{
protected:
    // Being static, this hides the function of the base class, so it has to call that one itself
    // before it uses the database.
    static void SetUpTestSuite()
    {
        TesteComBanco::SetUpTestSuite();
        // The table and the procedure give the five rights something to act on.
        banco().executar(QStringLiteral("create table tbteste (id int primary key, nome varchar(20))"));
        banco().executar(QStringLiteral("create procedure spconta() select count(*) from tbteste"));
    }

    // A database whose name the system's database, as a wildcard, would match.
    QString bancoVizinho() const
    {
        // Swaps the first "_" for an "x", as in kyv_base and kyvxbase; the name must contain a
        // "_".
        QString nome = banco().nome();
        nome[nome.indexOf(u'_')] = u'x';
        return nome;
    }

    ContasDoServidor servidor{banco()};
};

TEST_F(ContasMySQLTest, ContaCriadaEntraComExatamenteOsDireitosConcedidos)
{
    const QString login = servidor.anota(NovoLoginTeste());
    // A quote, a backslash, a double quote, a "%1" and a comment mark: each could break or alter a
    // statement put together without escaping, and "%1" would be replaced by a later QString::arg.
    const QString senha = QStringLiteral("a'b\\c\"d%1 --");
    {
        ContasMySQL contas(ContasDoTeste(banco()));
        contas.CriaUsuarioMySQL(login, senha);
        contas.ConcedePermissoesMySQL(login);
    }
    const QString objeto = ObjetoBancoMySQL(banco().nome());
    // To MySQL the login at each host is an account of its own, with its own grants, so both are
    // checked.
    for (const char* host : {"localhost", "%"})
        EXPECT_EQ(
            ContasMySQL::ClassificaDireitos(servidor.direitos(login, QString::fromLatin1(host)), objeto),
            Direitos::DoPrograma)
            << host;

    // The password up to its backslash must not open a session, which shows that it was not cut
    // there.
    EXPECT_FALSE(SessaoConta(banco(), login, QStringLiteral("a'b")).aberta());
    SessaoConta sessao(banco(), login, senha, banco().nome());
    ASSERT_TRUE(sessao.aberta()) << sessao.erro().toStdString();
    // The order counts: the update needs the inserted row. Together the five statements use each
    // of the five rights once.
    for (const char* permitido :
         {"insert into tbteste values (1, 'um')", "update tbteste set nome = 'dois' where id = 1",
          "select * from tbteste", "call spconta()", "delete from tbteste where id = 1"})
        EXPECT_TRUE(sessao.executa(QString::fromLatin1(permitido)))
            << permitido << ": " << sessao.erro().toStdString();
    for (const char* negado :
         {"create table tbnova (id int)", "drop table tbteste", "alter table tbteste add column x int",
          "create index ix on tbteste (nome)", "create procedure spnova() select 1",
          "grant select on tbteste to current_user()", "select count(*) from mysql.user"})
        EXPECT_FALSE(sessao.executa(QString::fromLatin1(negado))) << negado;

    // It must exist before the attempt, because a session on a missing database would fail as well
    // and prove nothing about the grant.
    banco().executar(QStringLiteral("create database `%1`").arg(bancoVizinho()));
    EXPECT_FALSE(SessaoConta(banco(), login, senha, bancoVizinho()).aberta());
    banco().executar(QStringLiteral("drop database `%1`").arg(bancoVizinho()));
}

TEST_F(ContasMySQLTest, RecusaNomeForaDoPadraoOuJaExistente)
{
    const QString existente = servidor.anota(NovoLoginTeste());
    // Made at one host only, so that the login is taken at "localhost" but still free at "%".
    banco().executar(QStringLiteral("create user '%1'@'localhost' identified by 'x'").arg(existente));
    ContasMySQL contas(ContasDoTeste(banco()));
    const QString admin = banco().servidor().usuario;
    struct
    {
        QString login;
        QString senha;
    } const casos[] = {
        {QString(), QStringLiteral("s")},
        {QStringLiteral("joão"), QStringLiteral("s")},
        {QStringLiteral("a'b"), QStringLiteral("s")},
        {QStringLiteral("a b"), QStringLiteral("s")},
        {QString(65, u'a'), QStringLiteral("s")},
        {QStringLiteral("novo"), QString()}, // no password
        {QStringLiteral("root"), QStringLiteral("s")},
        {admin, QStringLiteral("s")},
        {existente, QStringLiteral("s")}, // exists at localhost only
    };
    for (const auto& caso : casos) {
        // Compared with the count from before, because some of these logins exist already and a
        // fixed zero would not suit them.
        const int antes = servidor.quantas(caso.login);
        EXPECT_THROW(contas.CriaUsuarioMySQL(caso.login, caso.senha), ErroSistema)
            << caso.login.toStdString();
        EXPECT_EQ(servidor.quantas(caso.login), antes) << caso.login.toStdString();
    }
    // No rows means no account: the refusal came before anything was made at the free host.
    EXPECT_EQ(servidor.direitos(existente, QStringLiteral("%")), QStringList());
}

TEST_F(ContasMySQLTest, SenhaSoMudaEmContaDoPrograma)
{
    const QString login = servidor.anota(NovoLoginTeste());
    ContasMySQL contas(ContasDoTeste(banco()));
    contas.CriaUsuarioMySQL(login, QStringLiteral("primeira"));
    // Created but without its rights yet: not an account of the program.
    EXPECT_THROW(contas.AlteraSenhaMySQL(login, QStringLiteral("outra")), ErroSistema);
    // From here on the account classifies as DoPrograma, which is what lets its password change.
    contas.ConcedePermissoesMySQL(login);
    contas.AlteraSenhaMySQL(login, QStringLiteral("segunda"));
    EXPECT_FALSE(SessaoConta(banco(), login, QStringLiteral("primeira")).aberta());
    EXPECT_TRUE(SessaoConta(banco(), login, QStringLiteral("segunda")).aberta());
    // An empty password is refused here as it is on creation, even for an account of the program.
    EXPECT_THROW(contas.AlteraSenhaMySQL(login, QString()), ErroSistema);

    // Accounts the program did not make, or that hold more than its rights.
    const QString alheia = servidor.anota(NovoLoginTeste());
    // Made at both hosts, like an account of the program, but with a select on the whole server.
    for (const char* host : {"localhost", "%"}) {
        banco().executar(QStringLiteral("create user '%1'@'%2' identified by 'dele'")
                             .arg(alheia, QString::fromLatin1(host)));
        banco().executar(
            QStringLiteral("grant select on *.* to '%1'@'%2'").arg(alheia, QString::fromLatin1(host)));
    }
    const QString ampliada = servidor.anota(NovoLoginTeste());
    contas.CriaUsuarioMySQL(ampliada, QStringLiteral("minha"));
    contas.ConcedePermissoesMySQL(ampliada);
    // One right too many at one of the two hosts is enough to refuse the whole login.
    banco().executar(QStringLiteral("grant create on `%1`.* to '%2'@'%'").arg(banco().nome(), ampliada));
    for (const QString& conta : {alheia, ampliada, QStringLiteral("root"), banco().servidor().usuario,
                                 QStringLiteral("ninguem_aqui")}) {
        EXPECT_THROW(contas.AlteraSenhaMySQL(conta, QStringLiteral("tomada")), ErroSistema)
            << conta.toStdString();
        // Granting is refused as well; otherwise it could add the program's rights to an account
        // that is not its own.
        EXPECT_THROW(contas.ConcedePermissoesMySQL(conta), ErroSistema) << conta.toStdString();
    }
    // The old passwords still open a session, so the refused calls changed nothing.
    EXPECT_TRUE(SessaoConta(banco(), alheia, QStringLiteral("dele")).aberta());
    EXPECT_TRUE(SessaoConta(banco(), ampliada, QStringLiteral("minha")).aberta());
    EXPECT_TRUE(SessaoConta(banco(), banco().servidor().usuario, banco().servidor().senha).aberta());
}

TEST_F(ContasMySQLTest, FalhasDoAdministradorEDasConfiguracoesChegamAoChamador)
{
    const QString login = servidor.anota(NovoLoginTeste());
    ConfiguracaoContas recusado = ContasDoTeste(banco());
    recusado.administrador.senha = QStringLiteral("errada");
    // A try block instead of EXPECT_THROW, because the message is checked too; ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        ContasMySQL(recusado).CriaUsuarioMySQL(login, QStringLiteral("s"));
        ADD_FAILURE() << "no error";
    } catch (const ErroSistema& e) {
        EXPECT_TRUE(e.mensagem().startsWith(MensagemFalhaConexao)) << e.mensagem().toStdString();
    }

    ConfiguracaoContas hostRuim = ContasDoTeste(banco());
    // The bad host comes second, so an account made at the first one before the check would show
    // in the count below.
    hostRuim.hosts = {QStringLiteral("localhost"), QStringLiteral("x' or '1")};
    EXPECT_THROW(ContasMySQL(hostRuim).CriaUsuarioMySQL(login, QStringLiteral("s")), ErroSistema);
    ConfiguracaoContas semHost = ContasDoTeste(banco());
    // With no hosts there would be nothing to create, and the call must not pass that off as
    // success.
    semHost.hosts.clear();
    EXPECT_THROW(ContasMySQL(semHost).CriaUsuarioMySQL(login, QStringLiteral("s")), ErroSistema);
    EXPECT_EQ(servidor.quantas(login), 0);

    // A host part the server refuses (the account is there by then): the account made
    // at the first one goes again.
    ConfiguracaoContas repetido = ContasDoTeste(banco());
    // The second creation clashes with the first, which makes the server fail halfway through the
    // hosts.
    repetido.hosts = {QStringLiteral("localhost"), QStringLiteral("localhost")};
    try {
        ContasMySQL(repetido).CriaUsuarioMySQL(login, QStringLiteral("segredo-da-conta"));
        ADD_FAILURE() << "no error";
    } catch (const ErroSistema& e) {
        // The failing statement carries the password, so its text must not reach the error
        // message.
        EXPECT_FALSE(e.mensagem().contains(QLatin1String("segredo-da-conta"))) << e.mensagem().toStdString();
    }
    EXPECT_EQ(servidor.quantas(login), 0);
}

} // namespace
