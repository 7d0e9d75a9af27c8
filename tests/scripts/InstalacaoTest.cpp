#include "tests/support/Arquivos.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The helpers scripts/run.sh sources from scripts/instalacao.sh, called one by one.
namespace {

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

} // namespace
