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

// The paths below are known to Arquivos.cpp alone, so that no other test source carries
// the clone's or the build's folder and a fresh clone reuses the compiler cache.

// A file of the source tree, by its path from the root ("scripts/db.sh").
QString ArquivoFonte(const QString& relativo);

// A program this build made: "drennic", "quillom" or "tarvelon".
QString ProgramaConstruido(const QString& nome);

// A reference file of a test: golden/`nome` beside the test source `fonte` (its __FILE__:
// relative to the source root through the build's macro prefix map, or to the build tree
// when ccache handed the compiler a relative path).
QString ArquivoReferencia(const char* fonte, const char* nome);
