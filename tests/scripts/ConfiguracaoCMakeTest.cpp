#include "tests/support/Arquivos.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

// The tree configured as a user builds it, with no option: a warning of a newer compiler
// (or of an optimiser, as GCC 12's false -Wrestrict at -O3) does not stop the build. The
// test, fuzz and benchmark scripts ask for -DKYV_WERROR=ON.
TEST(ConfiguracaoCMakeTest, BuildDoUsuarioNaoParaEmAviso)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QProcess cmake;
    cmake.start(QStringLiteral("cmake"),
                {QStringLiteral("-S"), ArquivoFonte(QStringLiteral(".")), QStringLiteral("-B"), pasta.path(),
                 QStringLiteral("-G"), QStringLiteral("Ninja"),
                 QStringLiteral("-DCMAKE_BUILD_TYPE=Release")});
    ASSERT_TRUE(cmake.waitForFinished(120000));
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().constData();
    const QByteArray comandos = LeArquivo(pasta.filePath(QStringLiteral("compile_commands.json")));
    EXPECT_TRUE(comandos.contains(" -Wall -Wextra "));
    EXPECT_FALSE(comandos.contains("-Werror"));
}
