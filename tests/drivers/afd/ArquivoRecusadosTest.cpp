#include "drivers/afd/RegistrosRecusados.h"

#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray Marcacao(int nsr)
{
    return QByteArray::number(nsr).rightJustified(9, '0') + "3010220240800012345678901";
}

class ArquivoRecusadosTest : public TesteComEsquema
{
protected:
    static constexpr int Relogio = 11;

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        banco().executar(QStringLiteral("delete from tbafdrecusado"));
    }

    static mode_t Modo(const QString& caminho)
    {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(caminho).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    QTemporaryDir pasta;
};

} // namespace

// The refused-record file holds a PIS or CPF: it is made with mode 0600 under the usual
// umask 022, and an older one left wider is brought to it.
TEST_F(ArquivoRecusadosTest, ArquivoNasceSoDoDono)
{
    const QString novo = pasta.filePath(QStringLiteral("prisma11.err"));
    const QString antigo = pasta.filePath(QStringLiteral("recusados11.err"));
    {
        QFile arquivo(antigo);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(antigo).constData(), 0644), 0);
    const mode_t mascaraAntes = ::umask(022);
    const QStringList avisosNovo =
        RegistrosRecusados(conexao(), Relogio, novo).anota({{{5, 5}, Marcacao(5), QStringLiteral("curto")}});
    const QStringList avisosAntigo = RegistrosRecusados(conexao(), Relogio, antigo)
                                         .anota({{{6, 6}, Marcacao(6), QStringLiteral("curto")}});
    ::umask(mascaraAntes);
    EXPECT_EQ(avisosNovo.size(), 1);
    EXPECT_EQ(avisosAntigo.size(), 1);
    EXPECT_EQ(Modo(novo), 0600u);
    EXPECT_EQ(Modo(antigo), 0600u);
    EXPECT_TRUE(LeArquivo(novo).contains(Marcacao(5)));
}

// A test program gives the program folder a temporary folder of its own: a record that a
// collection under test refuses is kept there, never in the working folder the test runs
// in (nor, run by hand, at the repository's root).
TEST_F(ArquivoRecusadosTest, NaPastaDoProgramaDeTesteNuncaNaDeTrabalho)
{
    const QFileInfo arquivo(ArquivoRecusados(Relogio));
    EXPECT_TRUE(arquivo.isAbsolute()) << arquivo.filePath().toStdString();
    EXPECT_NE(arquivo.absoluteDir(), QDir::current());
    EXPECT_TRUE(arquivo.absoluteDir().exists());
}
