#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

// The bytes of a file; empty when it cannot be read.
inline QByteArray LeArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// A reference file of a test: golden/`nome` beside the test source `fonte` (its __FILE__).
inline QString ArquivoReferencia(const char* fonte, const char* nome)
{
    return QFileInfo(QString::fromUtf8(fonte)).absolutePath() + QStringLiteral("/golden/") +
           QString::fromUtf8(nome);
}
