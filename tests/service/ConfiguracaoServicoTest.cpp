/*
 * Checks how the service's settings are read from an ini file and how the service is installed as
 * a systemd unit. The settings tests write small ini files to a temporary folder and compare the
 * fields and the connection values derived from them. The installation tests pass the folder for
 * the unit and the commands as arguments, with small scripts or /bin/true and /bin/false in place
 * of systemctl and useradd, so the machine's own units and users are left alone. The scripts
 * append their arguments to one file, which shows both what was called and in what order.
 */
#include "service/ConfiguracaoServico.h"
#include "service/InstalacaoServico.h"

#include "core/db/MotorBanco.h"
#include "core/settings/IniFile.h"
#include "core/util/Erros.h"
#include "tests/support/Arquivos.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A stand-in for the command `nome` in `dir` that appends its arguments, one call a
// line, to the file `chamadas`; its path, or empty when it cannot be written.
QString ComandoQueAnota(const QTemporaryDir& dir, const QString& nome, const QString& chamadas)
{
    QFile script(dir.filePath(nome));
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // echo joins the arguments with single spaces, so a line does not tell an argument holding a
    // space from two arguments. The quotes around the path let the temporary folder's name hold
    // spaces.
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(chamadas).toUtf8());
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script.fileName();
}

} // namespace

TEST(ConfiguracaoServico, SemArquivoValemOsPadroes)
{
    QTemporaryDir dir;
    // The ini file is never created, so each value below is a default.
    const ConfiguracaoServico c =
        LeConfiguracaoServico(IniFile(dir.filePath(QStringLiteral("sistema.ini"))), QStringLiteral("/x/"));
    EXPECT_EQ(c.host, QStringLiteral("localhost"));
    EXPECT_EQ(c.porta, QStringLiteral("3306"));
    EXPECT_EQ(c.database, QStringLiteral("kyv"));
    EXPECT_TRUE(c.usuario.isEmpty());
    EXPECT_TRUE(c.senha.isEmpty());
    EXPECT_FALSE(c.debug);
    EXPECT_EQ(c.portaTcp, 3000);
    // The port is kept as text and becomes a number only in parametros().
    EXPECT_EQ(c.parametros().porta, 3306);
    EXPECT_EQ(c.agoraServidor(), QStringLiteral("now()"));
}

TEST(ConfiguracaoServico, LeOsValoresSemDiferencaDeCaixa)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("sistema.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // User and password are written in base64 and come back decoded: dXN1 is read as "usu".
    f.write("[dados]\nhostname=db1\nporta=3310\ndatabase=base\nusuario=dXN1\nsenha=c2Vu\nqualbanco=1\n"
            "[config]\ndebug=1\ndebugcom=1\nportatcp=3111\n");
    f.close();
    const ConfiguracaoServico c = LeConfiguracaoServico(IniFile(f.fileName()), QStringLiteral("/x/"));
    EXPECT_EQ(c.host, QStringLiteral("db1"));
    EXPECT_EQ(c.parametros().porta, 3310);
    EXPECT_EQ(c.parametros().banco, QStringLiteral("base"));
    EXPECT_EQ(c.usuario, QStringLiteral("usu"));
    EXPECT_EQ(c.senha, QStringLiteral("sen"));
    EXPECT_TRUE(c.debug && c.debugCom);
    EXPECT_EQ(c.portaTcp, 3111);
    EXPECT_EQ(c.parametros().tipoBanco, 1);
    // The same qualbanco=1 that goes into tipoBanco also turns the server's time expression from
    // now() into getdate().
    EXPECT_EQ(c.agoraServidor(), QStringLiteral("getdate()"));
    // SQL Server is reached through the ODBC driver of [DADOS] driverodbc (FreeTDS unless set).
    EXPECT_TRUE(MotorBanco::exige(1).textoConexao(c.parametros()).startsWith(u"DRIVER={FreeTDS};SERVER=db1;"))
        << MotorBanco::exige(1).textoConexao(c.parametros()).toStdString();
    QFile outro(dir.filePath(QStringLiteral("outro.ini")));
    ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    // The driver name has to arrive between the braces whole, with its spaces.
    outro.write("[dados]\nqualbanco=1\ndriverodbc=ODBC Driver 18 for SQL Server\n");
    outro.close();
    const ConfiguracaoServico nomeado = LeConfiguracaoServico(IniFile(outro.fileName()), QStringLiteral("/x/"));
    EXPECT_TRUE(MotorBanco::exige(1)
                    .textoConexao(nomeado.parametros())
                    .startsWith(u"DRIVER={ODBC Driver 18 for SQL Server};"));
}

// The switch is taken in any mix of cases but needs its slash: a bare "install" asks for nothing,
// and neither does the program name alone.
TEST(InstalacaoServico, ChaveDaLinhaDeComando)
{
    using InstalacaoServico::Acao;
    const struct
    {
        QStringList argumentos;
        Acao acao;
    } casos[] = {
        {{QStringLiteral("drennic"), QStringLiteral("/install")}, Acao::Instalar},
        {{QStringLiteral("drennic"), QStringLiteral("/INSTALL")}, Acao::Instalar},
        {{QStringLiteral("drennic"), QStringLiteral("/UnInstall")}, Acao::Desinstalar},
        {{QStringLiteral("drennic")}, Acao::Nenhuma},
        {{QStringLiteral("drennic"), QStringLiteral("install")}, Acao::Nenhuma},
    };
    for (const auto& c : casos)
        EXPECT_EQ(InstalacaoServico::AcaoDe(c.argumentos), c.acao) << c.argumentos.join(u' ').toStdString();
}

TEST(InstalacaoServico, InstalaEDesinstalaAUnidade)
{
    QTemporaryDir dir;
    const QString chamadas = dir.filePath(QStringLiteral("chamadas"));
    const QString systemctl = ComandoQueAnota(dir, QStringLiteral("systemctl"), chamadas);
    ASSERT_FALSE(systemctl.isEmpty());

    const QString programa = ComandoQueAnota(dir, QStringLiteral("drennic"), chamadas);
    ASSERT_FALSE(programa.isEmpty());

    // The user root already exists, so nobody has to be created and /bin/false can stand as the
    // useradd command.
    InstalacaoServico::Instala(dir.path(), programa, {systemctl, QStringLiteral("/bin/false")},
                               QStringLiteral("root"));
    const QString unidade =
        QString::fromUtf8(LeArquivo(dir.filePath(QStringLiteral("ServidorRepTCP.service"))));
    EXPECT_TRUE(unidade.contains(QStringLiteral("Description=Tarvelon - Servidor REP Superfacil TCP/IP\n")));
    EXPECT_TRUE(unidade.contains(QStringLiteral("ExecStart=\"%1\"\n").arg(programa)));
    EXPECT_TRUE(unidade.contains(QStringLiteral("WorkingDirectory=%1\n").arg(dir.path())));
    EXPECT_TRUE(unidade.contains(QStringLiteral("LimitNOFILE=65536\n")));
    // An exact comparison, so the order counts: systemd rereads its units before the new one is
    // enabled. The fake program writes to the same file, so this also shows that installing does
    // not start it.
    EXPECT_EQ(LeArquivo(chamadas), QByteArray("daemon-reload\nenable ServidorRepTCP.service\n"));

    InstalacaoServico::Desinstala(dir.path(), systemctl);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ServidorRepTCP.service"))));
    // The file keeps growing, so the first two lines are still those of the installation. Removal
    // disables the unit first and makes systemd reread its units last.
    EXPECT_EQ(
        LeArquivo(chamadas),
        QByteArray(
            "daemon-reload\nenable ServidorRepTCP.service\ndisable ServidorRepTCP.service\ndaemon-reload\n"));
}

TEST(InstalacaoServico, FalhaDoSystemctlEAvisada)
{
    QTemporaryDir dir;
    const QString programa =
        ComandoQueAnota(dir, QStringLiteral("drennic"), dir.filePath(QStringLiteral("chamadas")));
    ASSERT_FALSE(programa.isEmpty());
    // Here systemctl is /bin/false, which always exits with 1. With root as the user there is
    // nobody to create, so the error comes from systemctl and not from useradd.
    EXPECT_THROW(InstalacaoServico::Instala(dir.path(), programa,
                                            {QStringLiteral("/bin/false"), QStringLiteral("/bin/false")},
                                            QStringLiteral("root")),
                 ErroSistema);
}

// The service runs as its own user, confined to its logs folder, from a path that spaces,
// specifiers or variables cannot split or change (systemd takes a program and a folder
// literally apart from its specifiers); a path that could break the unit is refused.
TEST(InstalacaoServico, UnidadeComUsuarioProprioERestricoes)
{
    // With no user given, the unit falls back to drennic. A percent sign opens a specifier in
    // systemd, so 100% must be written as 100%% both in the command and in the folder, which is
    // the program's path without its last part.
    const QString unidade =
        InstalacaoServico::TextoUnidade(QStringLiteral("/opt/meu kyv/100%/$HOME/drennic"));
    for (const char* linha :
         {"User=drennic\n", "Group=drennic\n", "ExecStart=\"/opt/meu kyv/100%%/$HOME/drennic\"\n",
          "WorkingDirectory=/opt/meu kyv/100%%/$HOME\n", "NoNewPrivileges=yes\n", "ProtectSystem=strict\n",
          "PrivateTmp=yes\n", "LogsDirectory=ServidorRepTCP\n"})
        EXPECT_TRUE(unidade.contains(QString::fromUtf8(linha))) << linha << "\n" << unidade.toStdString();
    // A double quote would end the quoted ExecStart path early, a line break would let the rest of
    // the path add settings such as User=root, and a backslash starts an escape sequence.
    for (const char* caminho :
         {"/opt/k\"yv/drennic", "/opt/kyv\n[Service]\nUser=root/drennic", "/opt/k\\yv/drennic"})
        EXPECT_THROW(InstalacaoServico::TextoUnidade(QString::fromUtf8(caminho)), ErroSistema) << caminho;
}

// A missing user is created as a system user without login, with the program folder
// as his home; when he still does not exist the installation stops before writing the
// unit.
TEST(InstalacaoServico, CriaOUsuarioDoServico)
{
    QTemporaryDir dir;
    const QString chamadas = dir.filePath(QStringLiteral("chamadas"));
    const QString useradd = ComandoQueAnota(dir, QStringLiteral("useradd"), chamadas);
    ASSERT_FALSE(useradd.isEmpty());

    // The fake useradd succeeds but creates nobody, so the user is still missing afterwards. With
    // /bin/true as systemctl, the error cannot come from there. The test relies on the machine
    // having no user of this name.
    EXPECT_THROW(InstalacaoServico::Instala(dir.path(), QStringLiteral("/opt/kyv/drennic"),
                                            {QStringLiteral("/bin/true"), useradd},
                                            QStringLiteral("kyvusuarioinexistente")),
                 ErroSistema);
    // The home folder is /opt/kyv, taken from the program's path and not from the folder that
    // receives the unit.
    EXPECT_EQ(LeArquivo(chamadas),
              QByteArray("--system --user-group --no-create-home --home-dir /opt/kyv --shell "
                         "/usr/sbin/nologin kyvusuarioinexistente\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ServidorRepTCP.service"))));
}
