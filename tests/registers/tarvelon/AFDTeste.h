/*
 * Builds fixed-width text lines from a few test values and joins them into the bytes of a file. A
 * field's place depends on the widths before it, so short values are padded. Nothing here checks
 * sequence numbers or trailer totals against the other lines, which lets a test write a mismatch
 * on purpose.
 */
#pragma once

#include <QString>
#include <QStringList>

// AFD lines in the Portaria 1510 layout (and a 671 header) for the HR check's tests.
namespace AFDTeste {

inline QString cabecalho(const QString& cnpj, const QString& cei,
                         const QString& rep = QStringLiteral("00004000000001234"))
{
    // Truncation is on for both numbers, so they stay at 14 and 12 characters and rep starts at
    // offset 187 (10 + 1 + 14 + 12 + 150).
    return QStringLiteral("0000000001") + u'1' + cnpj.leftJustified(14, u' ', true) +
           cei.leftJustified(12, u' ', true) + QStringLiteral("EMPRESA TESTE").leftJustified(150) + rep +
           QStringLiteral("01012026") + QStringLiteral("31012026") + QStringLiteral("010220260800");
}

inline QString cabecalho671(const QString& cnpj, const QString& rep = QStringLiteral("00004000000005678"))
{
    // Fourteen blanks, against the twelve characters in cabecalho, move rep to offset 189.
    const QString antes = QStringLiteral("0000000001") + u'1' + cnpj.leftJustified(14) + QString(14, u' ') +
                          QStringLiteral("EMPRESA 671").leftJustified(150);
    return (antes.leftJustified(189) + rep).leftJustified(250) + QStringLiteral("003") +
           QStringLiteral("0000");
}

inline QString empresa(int nsr)
{
    return QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0')) + QStringLiteral("2010220260800") +
           QString(27, u' ') + QStringLiteral("NOVA RAZAO").leftJustified(150) +
           QStringLiteral("NOVO LOCAL").leftJustified(100);
}

inline QString ponto(int nsr)
{
    return QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0')) + QStringLiteral("3020120260800") +
           QStringLiteral("012345678900");
}

inline QString colaborador(int nsr, QChar acao, const QString& pis)
{
    // pis goes in unpadded: eleven digits after the zero give the twelve that ponto writes.
    return QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0')) + QStringLiteral("5020120260800") + acao +
           u'0' + pis + QStringLiteral("FULANO DE TAL").leftJustified(52);
}

inline QString trailer(int t2, int t3, int t4, int t5)
{
    QString linha = QStringLiteral("999999999");
    for (int n : {t2, t3, t4, t5})
        linha += QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
    return linha + u'9';
}

inline QByteArray arquivo(const QStringList& linhas)
{
    // The last line ends in CRLF too.
    return (linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

} // namespace AFDTeste
