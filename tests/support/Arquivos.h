#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of a file; empty when it cannot be read.
inline QByteArray LeArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// A reference file of a test: golden/`nome` beside the test source `fonte` (its __FILE__,
// relative to the build tree when the compiler was given a relative path, as ccache does).
QString ArquivoReferencia(const char* fonte, const char* nome);
