/*
 * Packs one file into an archive held in memory: the content is read whole, compressed in a single
 * zlib call and appended after a header with its name and both sizes. Failures leave as
 * ErroArquivo, before any archive is returned.
 */
#include "operations/coleta/ArquivoCompactadoAFD.h"

#include "core/util/Erros.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <limits>
#include <zlib.h>

namespace {

// Fixes the byte order whatever the host's: 1000 (0x03E8) is appended as E8 03 00 00.
void AcrescentaTamanho(QByteArray& destino, quint32 valor)
{
    char bytes[4];
    qToLittleEndian(valor, bytes);
    destino.append(bytes, 4);
}

} // namespace

QByteArray CompactaArquivoAFD(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroArquivo(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    const QByteArray conteudo = arquivo.readAll();
    // readAll has no failure result of its own, so a read cut short shows only here.
    if (arquivo.error() != QFileDevice::NoError)
        throw ErroArquivo(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    if (conteudo.isEmpty())
        return QByteArray("");

    const QByteArray nome = QFileInfo(caminho).fileName().toLatin1();
    // The name's length must fit the single byte written below.
    if (nome.size() > 255)
        throw ErroArquivo(
            QStringLiteral("Nome de arquivo longo demais para a cópia do AFD: %1").arg(caminho));
    uLongf tamanhoCompactado = compressBound(static_cast<uLong>(conteudo.size()));
    // The original size is tested too: where uLong has 32 bits, the bound could come from a
    // truncated size.
    if (static_cast<quint64>(conteudo.size()) > std::numeric_limits<quint32>::max() ||
        tamanhoCompactado > std::numeric_limits<quint32>::max())
        throw ErroArquivo(QStringLiteral("Arquivo grande demais para a cópia do AFD: %1").arg(caminho));

    QByteArray compactado(static_cast<qsizetype>(tamanhoCompactado), Qt::Uninitialized);
    // tamanhoCompactado goes in as the buffer's capacity, the worst case, and comes back as the
    // bytes used.
    if (compress2(reinterpret_cast<Bytef*>(compactado.data()), &tamanhoCompactado,
                  reinterpret_cast<const Bytef*>(conteudo.constData()), static_cast<uLong>(conteudo.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw ErroArquivo(QStringLiteral("Não foi possível compactar o arquivo %1").arg(caminho));
    compactado.truncate(static_cast<qsizetype>(tamanhoCompactado));

    QByteArray copia;
    copia.reserve(2 + nome.size() + 8 + compactado.size());
    copia.append('\0');
    copia.append(static_cast<char>(nome.size()));
    copia.append(nome);
    AcrescentaTamanho(copia, static_cast<quint32>(conteudo.size()));
    AcrescentaTamanho(copia, static_cast<quint32>(compactado.size()));
    copia.append(compactado);
    return copia;
}
