#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The text of each page of a PDF as pdftotext reads it in its layout: every line with
// its runs of blanks made one, empty lines left out.
inline QList<QStringList> PaginasPdf(const QString& arquivo)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    QList<QStringList> paginas;
    const QStringList textos = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    for (const QString& texto : textos) {
        QStringList linhas;
        for (const QString& linha : texto.split(u'\n')) {
            const QString simples = linha.simplified();
            if (!simples.isEmpty())
                linhas << simples;
        }
        if (!linhas.isEmpty())
            paginas << linhas;
    }
    return paginas;
}
