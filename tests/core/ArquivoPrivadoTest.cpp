/*
 * Checks that writing leaves a file with mode 0600, whether the call creates it or finds it with
 * wider permissions. Content is appended by default and replaced when the last argument is false.
 */
#include "core/util/ArquivoPrivado.h"
#include "tests/support/Arquivos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives the permission bits, or 0 when stat fails, which cannot pass for 0600.
mode_t Modo(const QString& caminho)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(caminho).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST(ArquivoPrivado, CriaEAjustaParaSoODono)
{
    // Under umask 022 a file created with the usual 0666 request gets 0644, so a 0600 result
    // cannot come from the umask. It is process-wide, hence the saved value.
    const mode_t mascaraAntes = ::umask(022);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString novo = pasta.filePath(QStringLiteral("novo.txt"));
    const QString antigo = pasta.filePath(QStringLiteral("antigo.txt"));
    {
        QFile arquivo(antigo);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("velho\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(antigo).constData(), 0644), 0);

    EXPECT_TRUE(ArquivoPrivado::Grava(novo, "a\n"));
    EXPECT_TRUE(ArquivoPrivado::Grava(novo, "b\n"));
    EXPECT_TRUE(ArquivoPrivado::Grava(antigo, "novo\n"));
    ::umask(mascaraAntes);

    EXPECT_EQ(LeArquivo(novo), QByteArray("a\nb\n"));
    EXPECT_EQ(Modo(novo), 0600u);
    EXPECT_EQ(LeArquivo(antigo), QByteArray("velho\nnovo\n"));
    EXPECT_EQ(Modo(antigo), 0600u);

    // Written anew.
    EXPECT_TRUE(ArquivoPrivado::Grava(antigo, "so isto\n", false));
    EXPECT_EQ(LeArquivo(antigo), QByteArray("so isto\n"));
    EXPECT_EQ(Modo(antigo), 0600u);

    // The parent folder does not exist, so the call must report failure.
    EXPECT_FALSE(ArquivoPrivado::Grava(pasta.filePath(QStringLiteral("nao/existe.txt")), "x"));
}
