/*
 * Takes a one-file archive apart for the tests: folder length, name length, name, two 32-bit
 * sizes, then the zlib stream. Wrong sizes or a bad stream are reported as test failures, not
 * thrown.
 */
#pragma once

#include <QByteArray>

#include <gtest/gtest.h>
#include <zlib.h>

// The parts of a one-file archive of tbbackupafd, read by position.
struct ArquivoDescompactado
{
    // Stays -1 if the archive is too short to hold both length bytes.
    int tamanhoPasta = -1;
    QByteArray nome;
    quint32 tamanho = 0;
    quint32 tamanhoCompactado = 0;
    QByteArray fluxo;    // the zlib stream
    QByteArray conteudo; // the stream inflated
};

inline ArquivoDescompactado Descompacta(const QByteArray& copia)
{
    ArquivoDescompactado partes;
    if (copia.size() < 2) {
        ADD_FAILURE() << "archive of " << copia.size() << " bytes";
        return partes;
    }
    partes.tamanhoPasta = static_cast<quint8>(copia.at(0));
    const int n = static_cast<quint8>(copia.at(1));
    // Two length bytes and two sizes make 10 bytes besides the name. For a name of 6, the sizes
    // start at 8 and 12 and the stream at 16.
    if (copia.size() < 10 + n) {
        ADD_FAILURE() << "archive of " << copia.size() << " bytes for a name of " << n;
        return partes;
    }
    // Reads the low byte first in storage, so it goes from the last byte down.
    const auto le32 = [&copia](qsizetype inicio) {
        quint32 valor = 0;
        for (qsizetype i = inicio + 3; i >= inicio; --i)
            valor = (valor << 8) | static_cast<quint8>(copia.at(i));
        return valor;
    };
    partes.nome = copia.mid(2, n);
    partes.tamanho = le32(2 + n);
    partes.tamanhoCompactado = le32(6 + n);
    partes.fluxo = copia.mid(10 + n);
    EXPECT_EQ(partes.fluxo.size(), static_cast<qsizetype>(partes.tamanhoCompactado));
    QByteArray saida(static_cast<qsizetype>(partes.tamanho), '\0');
    // Passes the room in saida to uncompress and comes back as the bytes written.
    uLongf tamanho = partes.tamanho;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(saida.data()), &tamanho,
                         reinterpret_cast<const Bytef*>(partes.fluxo.constData()),
                         static_cast<uLong>(partes.fluxo.size())),
              Z_OK);
    saida.truncate(static_cast<qsizetype>(tamanho));
    partes.conteudo = saida;
    return partes;
}
