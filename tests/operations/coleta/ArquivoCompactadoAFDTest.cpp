/*
 * Writes files to a temporary folder, compresses them with CompactaArquivoAFD and takes the result
 * apart with Descompacta to compare name, sizes and content. Empty and unreadable files are tested
 * apart, since they give no archive to take apart.
 */
#include "operations/coleta/ArquivoCompactadoAFD.h"
#include "core/util/Erros.h"
#include "tests/operations/coleta/ArquivoCompactadoTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the path of the written file. The QFile is closed on return, which flushes its buffer,
// so the caller can read the whole content at once.
QString Grava(const QTemporaryDir& pasta, const QString& nome, const QByteArray& conteudo)
{
    const QString caminho = pasta.filePath(nome);
    QFile arquivo(caminho);
    EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
    return caminho;
}

} // namespace

TEST(ArquivoCompactadoAFDTest, ArquivoComNomeTamanhosEFluxoZlib)
{
    QTemporaryDir pasta;
    QByteArray grande;
    // Each record is 9 + 25 + 2 = 36 bytes, 180,000 in total, and so alike that the archive must
    // shrink below a tenth.
    for (int nsr = 1; nsr <= 5000; ++nsr)
        grande += QByteArray::number(nsr).rightJustified(9, '0') + "3010320240800012345678900\r\n";
    const struct
    {
        QString nome;
        QByteArray conteudo;
    } casos[] = {
        {QStringLiteral("AFD2403011200.TXT"),
         "0000000001\r\n9999999990000000000000000000000000000000000009\r\n"},
        {QStringLiteral("grande.txt"), grande},
        {QStringLiteral("umbyte"), "x"},
        {QStringLiteral("çã.txt"), QByteArray("\xe7\x00\xff", 3)}, // Latin-1 name, any bytes
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        const QByteArray copia = CompactaArquivoAFD(Grava(pasta, c.nome, c.conteudo));
        const ArquivoDescompactado partes = Descompacta(copia);
        EXPECT_EQ(partes.tamanhoPasta, 0);
        // The name is stored as Latin-1: "çã.txt" takes 6 bytes, where UTF-8 would need 8.
        EXPECT_EQ(partes.nome, c.nome.toLatin1());
        EXPECT_EQ(partes.tamanho, static_cast<quint32>(c.conteudo.size()));
        EXPECT_EQ(partes.conteudo, c.conteudo);
        // zlib header: deflate, 32 KiB window, default level.
        EXPECT_EQ(partes.fluxo.left(2), QByteArray("\x78\x9c"));
    }
    // Uses the file the loop has left in the folder.
    EXPECT_LT(CompactaArquivoAFD(pasta.filePath(QStringLiteral("grande.txt"))).size(), grande.size() / 10);
}

TEST(ArquivoCompactadoAFDTest, ArquivoVazioEArquivoQueNaoSeLe)
{
    QTemporaryDir pasta;
    const QByteArray vazia = CompactaArquivoAFD(Grava(pasta, QStringLiteral("vazio.txt"), {}));
    EXPECT_TRUE(vazia.isEmpty());
    EXPECT_FALSE(vazia.isNull()); // stored as an empty value, not as null

    EXPECT_THROW(CompactaArquivoAFD(pasta.filePath(QStringLiteral("falta.txt"))), ErroArquivo);
    EXPECT_THROW(CompactaArquivoAFD(pasta.path()), ErroArquivo); // a folder
}
