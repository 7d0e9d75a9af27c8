#include "tests/support/Arquivos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

// The helpers scripts/run.sh sources from scripts/instalacao.sh, called one by one.
namespace {

mode_t Modo(const QString& arquivo)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(arquivo).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class InstalacaoTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(pasta_.isValid()); }

    // Runs `funcao` of scripts/instalacao.sh with `argumentos`; gives its output.
    QByteArray chama(const char* funcao, const QStringList& argumentos)
    {
        QProcess processo;
        processo.start(QStringLiteral("/bin/bash"),
                       QStringList{QStringLiteral("-c"), QStringLiteral(". \"$1\"; shift; \"$@\""),
                                   QStringLiteral("bash"),
                                   ArquivoFonte(QStringLiteral("scripts/instalacao.sh")),
                                   QString::fromLatin1(funcao)} +
                           argumentos);
        EXPECT_TRUE(processo.waitForFinished(30000));
        EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().constData();
        return processo.readAllStandardOutput();
    }

    // The same under umask 022, with `caminho` ahead of PATH.
    QByteArray chamaSobUmask022(const char* funcao, const QStringList& argumentos, const QString& caminho)
    {
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("PATH"), caminho + u':' + ambiente.value(QStringLiteral("PATH")));
        processo.setProcessEnvironment(ambiente);
        processo.start(QStringLiteral("/bin/bash"),
                       QStringList{QStringLiteral("-c"), QStringLiteral("umask 022; . \"$1\"; shift; \"$@\""),
                                   QStringLiteral("bash"),
                                   ArquivoFonte(QStringLiteral("scripts/instalacao.sh")),
                                   QString::fromLatin1(funcao)} +
                           argumentos);
        EXPECT_TRUE(processo.waitForFinished(30000));
        EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().constData();
        return processo.readAllStandardOutput();
    }

    // Runs the bash line `linha` under umask 022, with scripts/instalacao.sh as $0 (for the
    // line to source) and `argumentos` as $1, $2, ...
    struct Saida
    {
        int codigo = -1;
        QByteArray saida;
        QByteArray erros;
    };
    Saida rodaLinha(const QString& linha, const QStringList& argumentos)
    {
        QProcess processo;
        processo.start(QStringLiteral("/bin/bash"),
                       QStringList{QStringLiteral("-c"), QStringLiteral("umask 022; ") + linha,
                                   ArquivoFonte(QStringLiteral("scripts/instalacao.sh"))} +
                           argumentos);
        EXPECT_TRUE(processo.waitForFinished(30000));
        return {processo.exitCode(), processo.readAllStandardOutput().trimmed(),
                processo.readAllStandardError()};
    }

    QString ini() const { return pasta_.filePath(QStringLiteral("sistema.ini")); }

    QTemporaryDir pasta_;
};

TEST_F(InstalacaoTest, IniAddAcrescentaSoAChaveQueFalta)
{
    chama("ini_add",
          {ini(), QStringLiteral("DADOS"), QStringLiteral("senhainicialadmin"), QStringLiteral("a1")});
    EXPECT_EQ(LeArquivo(ini()), QByteArray("[DADOS]\r\nsenhainicialadmin=a1\r\n"));
    const QFile::Permissions permissoes = QFile::permissions(ini());
    EXPECT_TRUE(permissoes.testFlag(QFile::ReadOwner));
    EXPECT_FALSE(permissoes & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    // A key already there, in another letter case, keeps its value; a new one goes
    // under its section's header.
    chama("ini_add",
          {ini(), QStringLiteral("dados"), QStringLiteral("SenhaInicialAdmin"), QStringLiteral("b2")});
    chama("ini_add",
          {ini(), QStringLiteral("Dados"), QStringLiteral("senhaadminmysql"), QStringLiteral("c3")});
    EXPECT_EQ(LeArquivo(ini()), QByteArray("[DADOS]\r\nsenhaadminmysql=c3\r\nsenhainicialadmin=a1\r\n"));
    EXPECT_EQ(chama("ini_get", {ini(), QStringLiteral("DADOS"), QStringLiteral("SENHAINICIALADMIN")}),
              QByteArray("a1\n"));
}

// Under umask 022 no file of the folder is ever readable by others, not even the new
// sistema.ini while awk writes it: an awk ahead of the real one notes the mode of every
// file there each time it runs.
TEST_F(InstalacaoTest, IniAddNuncaDeixaOArquivoAbertoAOutros)
{
    QTemporaryDir ferramentas;
    const QString awk = QStandardPaths::findExecutable(QStringLiteral("awk"));
    ASSERT_FALSE(awk.isEmpty());
    const QString modos = ferramentas.filePath(QStringLiteral("modos"));
    QFile espiao(ferramentas.filePath(QStringLiteral("awk")));
    ASSERT_TRUE(espiao.open(QIODevice::WriteOnly));
    espiao.write(QStringLiteral(
                     "#!/bin/sh\nfor f in '%1'/*; do [ -f \"$f\" ] && stat -c '%a %n' \"$f\"; done >> '%2'\n"
                     "exec '%3' \"$@\"\n")
                     .arg(pasta_.path(), modos, awk)
                     .toUtf8());
    espiao.close();
    ASSERT_TRUE(espiao.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    chamaSobUmask022(
        "ini_add", {ini(), QStringLiteral("DADOS"), QStringLiteral("senhaadminmysql"), QStringLiteral("s3")},
        ferramentas.path());
    chamaSobUmask022(
        "ini_add",
        {ini(), QStringLiteral("DADOS"), QStringLiteral("senhainicialadmin"), QStringLiteral("s4")},
        ferramentas.path());
    EXPECT_EQ(LeArquivo(ini()), QByteArray("[DADOS]\r\nsenhainicialadmin=s4\r\nsenhaadminmysql=s3\r\n"));
    const QList<QByteArray> vistos = LeArquivo(modos).split('\n');
    ASSERT_GT(vistos.size(), 2);
    for (const QByteArray& visto : vistos)
        EXPECT_TRUE(visto.isEmpty() || visto.startsWith("600 ")) << visto.constData();
    EXPECT_EQ(Modo(ini()), 0600u);
}

// The installation settings of a run, kept from an older run at 0644, are written 0600.
TEST_F(InstalacaoTest, InstalacaoEnvSempreSoDoDono)
{
    const QString instalacao = pasta_.filePath(QStringLiteral("instalacao.env"));
    QFile antigo(instalacao);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("SENHA_ADMIN_MYSQL=velha\n");
    antigo.close();
    ASSERT_TRUE(
        antigo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    chamaSobUmask022("grava_instalacao", {instalacao, QStringLiteral("a$b c"), QStringLiteral("x9")},
                     QString());
    EXPECT_EQ(LeArquivo(instalacao), QByteArray("SENHA_ADMIN_MYSQL=a$b c\nSENHA_INICIAL_ADMIN=x9\n"));
    EXPECT_EQ(Modo(instalacao), 0600u);
    EXPECT_EQ(QDir(pasta_.path()).entryList(QDir::Files), QStringList{QStringLiteral("instalacao.env")});
}

// What another user of the folder plants where the file beside the target was once named
// ("<target>.tmp.<pid>", planted here by the calling shell itself, so its pid is known),
// a file open to all or a link to a file of theirs, is left as it is: the passwords go
// to the target alone, 0600.
TEST_F(InstalacaoTest, ArquivoAoLadoNaoSeguePlantados)
{
    const QString instalacao = pasta_.filePath(QStringLiteral("instalacao.env"));
    const QString alheio = pasta_.filePath(QStringLiteral("alheio"));
    const struct
    {
        const char* caso;
        QString planta;
    } casos[] = {
        {"arquivo aberto", QStringLiteral("(umask 0; echo plantado > \"$1.tmp.$$\")")},
        {"link", QStringLiteral("echo plantado > '%1'; ln -s '%1' \"$1.tmp.$$\"").arg(alheio)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(pasta_.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pasta_.path()));
        const Saida saida = rodaLinha(QStringLiteral("%1; plantado=\"$1.tmp.$$\"; . \"$0\"; "
                                                     "grava_instalacao \"$1\" s3 x9 && echo \"$plantado\"")
                                          .arg(c.planta),
                                      {instalacao});
        ASSERT_EQ(saida.codigo, 0) << saida.erros.constData();
        const QString plantado = QString::fromLocal8Bit(saida.saida);

        EXPECT_EQ(LeArquivo(instalacao), QByteArray("SENHA_ADMIN_MYSQL=s3\nSENHA_INICIAL_ADMIN=x9\n"));
        EXPECT_EQ(Modo(instalacao), 0600u);
        EXPECT_FALSE(QFileInfo(instalacao).isSymLink());
        EXPECT_EQ(LeArquivo(plantado), QByteArray("plantado\n"));
        if (QFileInfo(plantado).isSymLink()) {
            EXPECT_EQ(QFileInfo(plantado).symLinkTarget(), alheio);
            EXPECT_EQ(LeArquivo(alheio), QByteArray("plantado\n"));
        } else {
            EXPECT_EQ(Modo(plantado), 0666u);
        }
        QStringList esperados{QStringLiteral("instalacao.env"), QFileInfo(plantado).fileName()};
        if (QFileInfo(alheio).exists())
            esperados << QStringLiteral("alheio");
        esperados.sort();
        EXPECT_EQ(QDir(pasta_.path()).entryList(QDir::Files | QDir::System, QDir::Name), esperados)
            << "no file left beside the target";
    }
}

// What is planted at a private file is refused and leaves no password anywhere: a folder
// at the installation settings (the file went inside it, and success was reported), a
// rename that fails (the new file stayed beside the target), a link at sistema.ini (its
// target was created, then the link replaced as if all were well), a FIFO or a folder at
// sistema.ini (ini_add and ini_set waited on the FIFO for ever).
TEST_F(InstalacaoTest, PlantadosNoDestinoSaoRecusados)
{
    const QString alheia = pasta_.filePath(QStringLiteral("alheia"));
    const struct
    {
        const char* caso;
        QString destino;
        QString planta;
        QString comando;
    } casos[] = {
        {"pasta no destino", pasta_.filePath(QStringLiteral("instalacao.env")),
         QStringLiteral("mkdir \"$1\""), QStringLiteral("grava_instalacao \"$1\" s3 x9")},
        {"renomeação falha", pasta_.filePath(QStringLiteral("instalacao.env")),
         QStringLiteral("mv() { return 1; }"), QStringLiteral("grava_instalacao \"$1\" s3 x9")},
        {"link em sistema.ini", ini(), QStringLiteral("mkdir \"$2\"; ln -s \"$2/sistema.ini\" \"$1\""),
         QStringLiteral("ini_add \"$1\" DADOS senhainicialadmin x9")},
        {"fila em sistema.ini, ini_add", ini(), QStringLiteral("mkfifo \"$1\""),
         QStringLiteral("ini_add \"$1\" DADOS senhainicialadmin x9")},
        {"fila em sistema.ini, ini_set", ini(), QStringLiteral("mkfifo \"$1\""),
         QStringLiteral("ini_set \"$1\" DADOS porta 3317")},
        {"pasta em sistema.ini", ini(), QStringLiteral("mkdir \"$1\""),
         QStringLiteral("ini_add \"$1\" DADOS senhainicialadmin x9")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(pasta_.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pasta_.path()));
        const Saida saida =
            rodaLinha(QStringLiteral("%1; . \"$0\"; %2").arg(c.planta, c.comando), {c.destino, alheia});
        EXPECT_NE(saida.codigo, 0) << "refused";
        if (c.comando.startsWith(QStringLiteral("ini_"))) {
            EXPECT_FALSE(saida.erros.isEmpty()) << "said why";
        }

        QStringList arquivos;
        QDirIterator it(pasta_.path(), QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            arquivos << QDir(pasta_.path()).relativeFilePath(it.next());
        const QFileInfo destino(c.destino);
        if (destino.isSymLink() || (destino.exists() && !destino.isDir())) {
            EXPECT_EQ(arquivos, QStringList{QStringLiteral("sistema.ini")}) << "what was planted alone";
            EXPECT_FALSE(QFileInfo::exists(alheia + QStringLiteral("/sistema.ini")));
        } else {
            EXPECT_TRUE(arquivos.isEmpty()) << arquivos.join(u' ').toStdString();
        }
    }
}

// A writing interrupted (Ctrl-C, a TERM from the service manager, a closed terminal) leaves
// no new file beside the target, and the target as it was. (Before, the temporary file of
// the half-written settings stayed.)
TEST_F(InstalacaoTest, EscritaInterrompidaNaoDeixaArquivoTemporario)
{
    for (const char* sinal : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(sinal);
        QDir(pasta_.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pasta_.path()));
        QFile arquivo(ini());
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("[DADOS]\r\nporta=3309\r\n");
        arquivo.close();
        // The writer sends the signal to the shell writing the file, halfway through.
        const Saida saida = rodaLinha(
            QStringLiteral(". \"$0\"; grava_privado \"$1\" sh -c 'printf metade; kill -s %1 $PPID'; echo $?")
                .arg(QLatin1String(sinal)),
            {ini()});
        EXPECT_NE(saida.saida, QByteArray("0")) << saida.erros.constData();
        EXPECT_EQ(QDir(pasta_.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                  QStringList{QStringLiteral("sistema.ini")});
        EXPECT_EQ(LeArquivo(ini()), QByteArray("[DADOS]\r\nporta=3309\r\n"));
    }
}

// The initial password is printed at the first run only, while sistema.ini names no
// database yet.
TEST_F(InstalacaoTest, SenhaInicialMostradaSoNaPrimeiraExecucao)
{
    const QString instalacao = pasta_.filePath(QStringLiteral("instalacao.env"));
    chama("ini_add",
          {ini(), QStringLiteral("DADOS"), QStringLiteral("senhainicialadmin"), QStringLiteral("x9y8")});

    const QByteArray primeira = chama("mostra_login", {ini(), instalacao});
    EXPECT_TRUE(primeira.contains("first run")) << primeira.constData();
    EXPECT_TRUE(primeira.contains("initial login: ADMINISTRADOR  password: x9y8\n")) << primeira.constData();

    chama("ini_add", {ini(), QStringLiteral("DADOS"), QStringLiteral("database"), QStringLiteral("kyv")});
    const QByteArray depois = chama("mostra_login", {ini(), instalacao});
    EXPECT_FALSE(depois.contains("x9y8")) << depois.constData();
    EXPECT_TRUE(depois.contains("database: kyv")) << depois.constData();
    EXPECT_TRUE(depois.contains(("login: ADMINISTRADOR (its initial password was shown at the first run "
                                 "and is kept in " +
                                 instalacao + ")\n")
                                    .toUtf8()))
        << depois.constData();
}

// The first run tells the port scripts/run.sh wrote for the first-run dialog, the port the
// database listens on; 3309 when the file names none.
TEST_F(InstalacaoTest, PrimeiraExecucaoDizAPortaDoBanco)
{
    const QString instalacao = pasta_.filePath(QStringLiteral("instalacao.env"));
    chama("ini_add",
          {ini(), QStringLiteral("DADOS"), QStringLiteral("senhainicialadmin"), QStringLiteral("x9")});
    EXPECT_TRUE(chama("mostra_login", {ini(), instalacao}).contains("MySQL on localhost:3309, database kyv"));

    chama("ini_set", {ini(), QStringLiteral("DADOS"), QStringLiteral("porta"), QStringLiteral("3317")});
    const QByteArray primeira = chama("mostra_login", {ini(), instalacao});
    EXPECT_TRUE(primeira.contains("MySQL on localhost:3317, database kyv")) << primeira.constData();
}

// ini_set replaces the key's value in its section (any letter case), leaves the same key of
// another section and every other line as they were, and adds a key that is missing.
TEST_F(InstalacaoTest, IniSetTrocaOValorDaChaveNaSuaSecao)
{
    QFile arquivo(ini());
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("[CONFIG]\r\nporta=1\r\n[dados]\r\nsenhainicialadmin=x9\r\nPORTA = 3309\r\nhostname=h\r\n");
    arquivo.close();
    chama("ini_set", {ini(), QStringLiteral("DADOS"), QStringLiteral("porta"), QStringLiteral("3317")});
    EXPECT_EQ(
        LeArquivo(ini()),
        QByteArray("[CONFIG]\r\nporta=1\r\n[dados]\r\nporta=3317\r\nsenhainicialadmin=x9\r\nhostname=h\r\n"));
    chama("ini_set", {ini(), QStringLiteral("DADOS"), QStringLiteral("database"), QStringLiteral("kyv")});
    EXPECT_EQ(chama("ini_get", {ini(), QStringLiteral("DADOS"), QStringLiteral("database")}),
              QByteArray("kyv\n"));
    EXPECT_EQ(Modo(ini()), 0600u);
}

} // namespace
