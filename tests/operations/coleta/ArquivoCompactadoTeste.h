#pragma once

#include <QByteArray>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

// The parts of a one-file archive of tbbackupafd, read by position.
struct ArquivoDescompactado
{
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
    partes.nome = copia.mid(2, n);
    partes.tamanho = qFromLittleEndian<quint32>(copia.constData() + 2 + n);
    partes.tamanhoCompactado = qFromLittleEndian<quint32>(copia.constData() + 6 + n);
    partes.fluxo = copia.mid(10 + n);
    EXPECT_EQ(partes.fluxo.size(), static_cast<qsizetype>(partes.tamanhoCompactado));
    QByteArray saida(static_cast<qsizetype>(partes.tamanho), '\0');
    uLongf tamanho = partes.tamanho;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(saida.data()), &tamanho,
                         reinterpret_cast<const Bytef*>(partes.fluxo.constData()),
                         static_cast<uLong>(partes.fluxo.size())),
              Z_OK);
    saida.truncate(static_cast<qsizetype>(tamanho));
    partes.conteudo = saida;
    return partes;
}
