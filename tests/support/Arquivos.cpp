/*
 * Builds file paths from folders and program paths that macros fix at compile time, so the working
 * directory plays no part in choosing them.
 */
#include "tests/support/Arquivos.h"

#include <QDir>
#include <QFileInfo>

QString ArquivoFonte(const QString& relativo)
{
    return QStringLiteral(KYV_SOURCE_DIR "/") + relativo;
}

QString ProgramaConstruido(const QString& nome)
{
    if (nome == QLatin1String("drennic"))
        return QStringLiteral(KYV_PROGRAMA_DRENNIC);
    if (nome == QLatin1String("quillom"))
        return QStringLiteral(KYV_PROGRAMA_QUILLOM);
    if (nome == QLatin1String("tarvelon"))
        return QStringLiteral(KYV_PROGRAMA_TARVELON);
    // An unknown name yields a null string, with no test failure recorded here.
    return QString();
}

QString ArquivoReferencia(const char* fonte, const char* nome)
{
    const QString caminho = QString::fromUtf8(fonte);
    QFileInfo arquivoFonte(QDir(QStringLiteral(KYV_SOURCE_DIR)), caminho);
    if (!arquivoFonte.exists())
        arquivoFonte = QFileInfo(QDir(QStringLiteral(KYV_BUILD_DIR)), caminho);
    // absolutePath() drops the file name: "tests/a/B.cpp" with "x.txt" ends in
    // "tests/a/golden/x.txt".
    return arquivoFonte.absolutePath() + QStringLiteral("/golden/") + QString::fromUtf8(nome);
}
