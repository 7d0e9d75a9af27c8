/*
 * Runs scripts/setup-deps.sh once per row of a table and compares its exit code and the commands
 * it issued with what the row expects. The fixture's temporary folder is the script's entire PATH
 * and also holds the logs. The test fills that folder with small bash programs, hands them the
 * row's values through environment variables, and reads the logs back once the process has ended.
 */
#include "tests/support/Arquivos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// scripts/setup-deps.sh run with stand-in commands first (and alone) on PATH:
// `id` gives the user's number, `dpkg-query` reports the packages of FAKE_MISSING as
// not installed, `apt-get` and `sudo` record their arguments. Nothing is installed.
namespace {

// The texts are compared byte for byte with the logs, so the order of the calls and the newline
// after each one count.
struct Caso
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* nome;
    const char* uid;
    const char* faltando;   // package reported missing, "" for none
    bool sudoPermitido;     // a sudo that may run without a prompt is on PATH
    int saida;
    const char* chamadasApt; // apt-get calls, one a line
    const char* chamadasSudo;
};

// GoogleTest finds this by argument lookup; without it a failing row would be printed as the raw
// bytes of the struct.
void PrintTo(const Caso& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

class SetupDepsTest : public ::testing::TestWithParam<Caso>
{
protected:
    // The shebang is an absolute path because bash itself is not on the script's PATH. The execute
    // permission is what lets bash run the file as a command.
    void escreve(const QString& nome, const QByteArray& texto)
    {
        QFile arquivo(pasta_.filePath(nome));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("#!/bin/bash\n" + texto);
        arquivo.close();
        arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir pasta_;
};

TEST_P(SetupDepsTest, InstalaSoOQueFalta)
{
    const Caso& caso = GetParam();
    ASSERT_TRUE(pasta_.isValid());
    const QString registro = pasta_.filePath(QStringLiteral("registro"));
    // Only the stand-ins and grep are reachable, so a sudo of the machine cannot interfere.
    ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable(QStringLiteral("grep")),
                            pasta_.filePath(QStringLiteral("grep"))));
    escreve(QStringLiteral("id"), "[ \"$1\" = -u ] && echo \"$FAKE_UID\"\n");
    // The package is the last argument. An empty FAKE_MISSING equals no package name, so
    // everything is then reported as installed.
    escreve(QStringLiteral("dpkg-query"),
            "pkg=\"${@: -1}\"\n"
            "[ \"$pkg\" = \"$FAKE_MISSING\" ] && exit 1\n"
            "printf 'install ok installed'\n");
    // Logging DEBIAN_FRONTEND as well proves that the variable reaches apt-get, through sudo too.
    escreve(QStringLiteral("apt-get"), "echo \"apt-get $* DEBIAN_FRONTEND=$DEBIAN_FRONTEND\" >> \"$LOG\"\n");
    // Logs its call, drops the leading options and runs the rest: "sudo -n -E apt-get update -qq"
    // leaves a line in each log.
    if (caso.sudoPermitido)
        escreve(QStringLiteral("sudo"),
                "echo \"sudo $*\" >> \"$LOG.sudo\"\n"
                "while [ \"${1#-}\" != \"$1\" ]; do shift; done\n"
                "\"$@\"\n");

    QProcess processo;
    // Starts empty, so nothing set in the environment of the test run reaches the script.
    QProcessEnvironment ambiente;
    ambiente.insert(QStringLiteral("PATH"), pasta_.path());
    ambiente.insert(QStringLiteral("FAKE_UID"), QString::fromLatin1(caso.uid));
    ambiente.insert(QStringLiteral("FAKE_MISSING"), QString::fromLatin1(caso.faltando));
    ambiente.insert(QStringLiteral("LOG"), registro);
    processo.setProcessEnvironment(ambiente);
    processo.start(QStringLiteral("/bin/bash"),
                   {ArquivoFonte(QStringLiteral("scripts/setup-deps.sh"))});
    ASSERT_TRUE(processo.waitForFinished(30000));

    const QByteArray erro = processo.readAllStandardError();
    EXPECT_EQ(processo.exitCode(), caso.saida) << erro.constData();
    EXPECT_EQ(LeArquivo(registro), QByteArray(caso.chamadasApt));
    EXPECT_EQ(LeArquivo(registro + QStringLiteral(".sudo")), QByteArray(caso.chamadasSudo));
    if (caso.saida != 0) {
        EXPECT_TRUE(erro.contains("run this script as root or as a user with sudo rights")) << erro.constData();
    }
}

const char* const InstalaSocat = "apt-get update -qq DEBIAN_FRONTEND=noninteractive\n"
                                 "apt-get install -y -qq --no-install-recommends socat "
                                 "DEBIAN_FRONTEND=noninteractive\n";

// UsuarioNadaFalta ends with 0 although there is no sudo: rights matter only once a package is
// missing.
INSTANTIATE_TEST_SUITE_P(
    Casos, SetupDepsTest,
    ::testing::Values(
        Caso{"RootFaltaUm", "0", "socat", false, 0, InstalaSocat, ""},
        Caso{"RootNadaFalta", "0", "", false, 0, "", ""},
        Caso{"UsuarioComSudo", "1000", "socat", true, 0, InstalaSocat,
             "sudo -n true\nsudo -n -E apt-get update -qq\n"
             "sudo -n -E apt-get install -y -qq --no-install-recommends socat\n"},
        Caso{"UsuarioSemSudo", "1000", "socat", false, 1, "", ""},
        Caso{"UsuarioNadaFalta", "1000", "", false, 0, "", ""}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

} // namespace
