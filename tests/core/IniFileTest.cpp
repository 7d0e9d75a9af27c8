/*
 * Checks how settings are read from and written to an ini file, both through the typed keys of
 * Chaves and through direct section and key calls. The fixture gives each test a new temporary
 * folder and a path in it. Its helpers write and read the raw bytes without IniFile, so line ends,
 * encoding and untouched lines are compared as they are on disk. The last tests cover refused
 * access, where the error has to name the file.
 */
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    // Must stay declared before caminho: members are initialised in declaration order, and the
    // path is built from this folder.
    QTemporaryDir pasta;
    // Just a path: the file does not exist until a test calls escrever or IniFile writes it.
    QString caminho = pasta.filePath(QStringLiteral("sistema.ini"));

    // A failed ASSERT here ends the helper but not the calling test. The file is flushed and
    // closed when f goes out of scope, before an IniFile opens it.
    void escrever(const QByteArray& conteudo)
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // A file that does not open gives an empty array, the same as an empty file.
    QByteArray conteudo()
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniFileTest, ArquivoAusenteDaOsPadroesDaTabela)
{
    const IniFile ini(caminho);
    EXPECT_EQ(ler(ini, Chaves::HostName), QString());
    EXPECT_EQ(ler(ini, Chaves::Porta), 0);
    EXPECT_EQ(ler(ini, Chaves::Provider), QStringLiteral("SQLNCLI.1"));
    EXPECT_EQ(ler(ini, Chaves::DatabaseTarv), QStringLiteral("tarvelonport"));
    EXPECT_FALSE(ler(ini, Chaves::Debug));
    EXPECT_EQ(ler(ini, Chaves::PortaCom), 1);
    EXPECT_EQ(ler(ini, Chaves::NomeDepto), QStringLiteral("Departamento"));
    EXPECT_EQ(ler(ini, Chaves::NomeCCusto), QStringLiteral("Centro de custo"));
    EXPECT_TRUE(ler(ini, Chaves::ExibirInativos));
    EXPECT_EQ(ler(ini, Chaves::Exibir), QStringLiteral("ICONE"));
    EXPECT_TRUE(ler(ini, Chaves::ValidaPis));
    EXPECT_EQ(ler(ini, Chaves::QualidadeMinima), 80);
    EXPECT_EQ(ler(ini, Chaves::PortaTcp), 3000);
    EXPECT_EQ(ler(ini, Chaves::NumRegistro), 10);
    EXPECT_EQ(ler(ini, Chaves::TimeoutRecepcao), 5000);
    EXPECT_EQ(ler(ini, Chaves::IntegraNivel), 1);
    EXPECT_EQ(ler(ini, Chaves::IntegraMultiEmp), QStringLiteral("N"));
    EXPECT_EQ(ler(ini, Chaves::Ds9Inicio), 7);
    EXPECT_EQ(ler(ini, Chaves::ImportaTN), QStringLiteral("40"));
    EXPECT_EQ(ler(ini, Chaves::BkpFormatoData), QStringLiteral("yyyy-mm-dd"));
    // The default of this key is passed by the caller as the third argument.
    EXPECT_EQ(ler(ini, Chaves::AfdFolder, QStringLiteral("/programa/")), QStringLiteral("/programa/"));
    // Reading defaults must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(caminho));
}

TEST_F(IniFileTest, SecoesEChavesSemDiferencaDeCaixa)
{
    // Section and key are stored in a different case from the one used in the lookups below.
    escrever("[dados]\r\nHostName=servidor\r\n[Config]\r\nDEBUG=1\r\n");
    const IniFile ini(caminho);
    EXPECT_EQ(ini.lerTexto(QStringLiteral("DADOS"), QStringLiteral("hostname")), QStringLiteral("servidor"));
    EXPECT_EQ(ler(ini, Chaves::HostName), QStringLiteral("servidor"));
    EXPECT_TRUE(ler(ini, Chaves::Debug));
}

TEST_F(IniFileTest, InteirosEBooleanosMalFormadosDaoOPadrao)
{
    // "true" and "abc" are not numbers, so the defaults false and 1 come back; 2 is not zero, so
    // it reads as true. Both 0x10 and $20 are hexadecimal: 1*16 = 16 and 2*16 = 32. An empty value
    // also gives the default.
    escrever("[CONFIG]\ndebug=true\ndebugcom=2\nportacom=abc\nPORTATCP=0x10\nqualidademinima=$20\n"
             "[DADOS]\nporta=\n");
    const IniFile ini(caminho);
    EXPECT_FALSE(ler(ini, Chaves::Debug)) << "only numbers are booleans";
    EXPECT_TRUE(ler(ini, Chaves::DebugCom));
    EXPECT_EQ(ler(ini, Chaves::PortaCom), 1);
    EXPECT_EQ(ler(ini, Chaves::PortaTcp), 16);
    EXPECT_EQ(ler(ini, Chaves::QualidadeMinima), 32);
    EXPECT_EQ(ler(ini, Chaves::Porta), 0);
}

TEST_F(IniFileTest, GravarMantemORestoDoArquivo)
{
    escrever("; comentario\r\n[DADOS]\r\nhostname=a\r\ndatabase=kyv\r\n\r\n[OUTRA]\r\nchave=valor\r\n");
    IniFile ini(caminho);
    ini.gravarTexto(QStringLiteral("dados"), QStringLiteral("HOSTNAME"), QStringLiteral("b"));
    ini.gravarInteiro(QStringLiteral("DADOS"), QStringLiteral("PORTA"), 3309);
    ini.gravarBooleano(QStringLiteral("CONFIG"), QStringLiteral("debug"), true);
    // The existing hostname line is replaced in place and takes the caller's spelling of the key.
    // PORTA goes after the last entry of its section, ahead of the blank line, and the missing
    // CONFIG section is added at the end after a blank line.
    EXPECT_EQ(conteudo(),
              QByteArray("; comentario\r\n[DADOS]\r\nHOSTNAME=b\r\ndatabase=kyv\r\nPORTA=3309\r\n\r\n"
                         "[OUTRA]\r\nchave=valor\r\n\r\n[CONFIG]\r\ndebug=1\r\n"));
    // The comparison is exact, so a permission left for group or others fails. The file can hold
    // the database password.
    EXPECT_EQ(std::filesystem::status(caminho.toStdString()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(ini.lerInteiro(QStringLiteral("dados"), QStringLiteral("porta"), 0), 3309);
}

TEST_F(IniFileTest, ArquivoLatin1EhLidoSemPerderAcentos)
{
    // 0xE7 and 0xE3 are ç and ã in Latin-1. In this sequence they are not valid UTF-8, so decoding
    // the file as UTF-8 would lose them.
    escrever(QByteArray("[CONFIG]\nnomedepto=Se") + char(0xE7) + QByteArray("\xE3o\n"));
    EXPECT_EQ(ler(IniFile(caminho), Chaves::NomeDepto), QStringLiteral("Seção"));
}

TEST_F(IniFileTest, CredenciaisEmBase64)
{
    IniFile ini(caminho);
    gravarCredenciais(ini, {QStringLiteral("kyv"), QStringLiteral("s3nhã")});
    // The three bytes 6B 79 76 split into the 6-bit values 26, 55, 37 and 54, which are a, 3, l
    // and 2, with no padding.
    EXPECT_EQ(ler(ini, Chaves::Usuario), QStringLiteral("a3l2"));
    const Credenciais lidas = lerCredenciais(ini);
    EXPECT_EQ(lidas.usuario, QStringLiteral("kyv"));
    EXPECT_EQ(lidas.senha, QStringLiteral("s3nhã"));
    // Three lengths that are not a multiple of four, then two texts of four characters with one
    // outside the alphabet. A damaged value reads as an empty password, not as an error or a
    // partly decoded text.
    for (const char* invalida : {"a", "ab", "abc", "a3l*", "a3 2"}) {
        ini.gravarTexto(QStringLiteral("DADOS"), QStringLiteral("senha"), QString::fromLatin1(invalida));
        EXPECT_EQ(lerCredenciais(ini).senha, QString()) << invalida;
    }
}

TEST_F(IniFileTest, GravacaoRecusadaNomeiaOArquivo)
{
    // The parent folders do not exist, so the write cannot create the file.
    IniFile ini(pasta.filePath(QStringLiteral("nao/existe/sistema.ini")));
    try {
        ini.gravarTexto(QStringLiteral("DADOS"), QStringLiteral("hostname"), QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const ErroArquivo& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("sistema.ini")));
    }
}

// An existing file that cannot be read is an error, never an empty file: reads do
// not fall back to the defaults and writes do not replace it.
TEST_F(IniFileTest, LeituraRecusadaNomeiaOArquivo)
{
    // A folder takes the place of the file: the path exists but cannot be opened as a file.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("sistema.ini")));
    const QString casos[] = {
        caminho,                          // a folder in the file's place: it does not open
        QStringLiteral("/proc/self/mem"), // it opens, but reading fails (also for root)
    };
    for (const QString& arquivo : casos) {
        SCOPED_TRACE(arquivo.toStdString());
        IniFile ini(arquivo);
        // The lambdas hold ini by reference, so the list must not outlive this pass of the loop.
        // The write is here too because it has to read the old content before changing it.
        const std::function<void()> acessos[] = {
            [&] { ini.lerTexto(QStringLiteral("DADOS"), QStringLiteral("hostname"), QStringLiteral("x")); },
            [&] { ini.lerInteiro(QStringLiteral("DADOS"), QStringLiteral("porta"), 0); },
            [&] { ini.lerBooleano(QStringLiteral("CONFIG"), QStringLiteral("debug"), false); },
            [&] { ini.existeChave(QStringLiteral("DADOS"), QStringLiteral("hostname")); },
            [&] { ini.chaves(QStringLiteral("DADOS")); },
            [&] {
                ini.gravarTexto(QStringLiteral("DADOS"), QStringLiteral("hostname"), QStringLiteral("x"));
            },
        };
        for (const auto& acesso : acessos) {
            try {
                acesso();
                // Not FAIL, which would return and skip the remaining accesses and the second
                // path.
                ADD_FAILURE() << "no error";
            } catch (const ErroArquivo& e) {
                EXPECT_TRUE(
                    e.mensagem().startsWith(QStringLiteral("Não foi possível ler o arquivo ") + arquivo))
                    << e.mensagem().toStdString();
            }
        }
    }
    // The refused write must leave the folder as it was.
    EXPECT_TRUE(QFileInfo(caminho).isDir());
}

TEST_F(IniFileTest, ValorQuebraDeLinhaNaoCriaOutraChave)
{
    IniFile ini(caminho);
    // Written as it stands, the value would put "senha=x" on a line of its own, and the next read
    // would take it for a key of DADOS.
    ini.gravarTexto(QStringLiteral("DADOS"), QStringLiteral("hostname"), QStringLiteral("a\nsenha=x"));
    EXPECT_FALSE(ini.existeChave(QStringLiteral("DADOS"), QStringLiteral("senha")));
}

} // namespace
