/*
 * Turns a request or reply into log text in two steps: it collects the byte ranges to omit, from
 * the Prisma rules and from those particular to this family, then copies the text around them.
 * Ranges are positions in the whole text, so a rule that works on a shortened copy must shift its
 * results back. The public functions differ only in direction and start position.
 */
#include "drivers/henry/hexa/RedacaoHexa.h"

#include "drivers/henry/prisma/RedacaoPrisma.h"

#include <algorithm>

namespace Hexa {

namespace {

using Prisma::Trecho;

// Position after the third "+", or -1.
qsizetype inicioDados(const QByteArray& texto)
{
    // "01+RH+00" has only two "+", so the result is -1 and trechosHexa finds nothing to omit.
    qsizetype pos = -1;
    for (int i = 0; i < 3; ++i) {
        pos = texto.indexOf('+', pos + 1);
        if (pos < 0)
            return -1;
    }
    return pos + 1;
}

Trecho ateOFim(const QByteArray& texto, qsizetype inicio)
{
    return {inicio, texto.size() - inicio};
}

// The ranges the Prisma-family shapes share (ED D, RD D, EU, EC, RC); a Hexa request
// carries a two-character message number, which those rules read as a reply's index.
QList<Trecho> trechosComuns(const QByteArray& texto, bool requisicao)
{
    if (!requisicao)
        return Prisma::TrechosSigilosos(texto);
    // Without its first character "01+ED" reads as "1+ED"; the ranges then count from the
    // shortened text, so each start moves up by one.
    QList<Trecho> trechos = Prisma::TrechosSigilosos(texto.mid(1));
    for (Trecho& t : trechos)
        ++t.inicio;
    return trechos;
}

QList<Trecho> trechosHexa(const QByteArray& texto, bool requisicao)
{
    const QByteArray comando = texto.mid(texto.indexOf('+') + 1, 2);
    const qsizetype dados = inicioDados(texto);
    QList<Trecho> trechos;
    if (dados < 0)
        return trechos;
    const auto depoisDe = [&](char c) {
        const qsizetype pos = texto.indexOf(c, dados);
        if (pos >= 0)
            trechos << ateOFim(texto, pos + 1);
    };
    if (requisicao && comando == "EA") {
        trechos << ateOFim(texto, dados);
    } else if (comando == (requisicao ? "ED" : "RD") && texto.mid(dados, 2) == "T]") {
        depoisDe('{');
    } else if (!requisicao && comando == "RR") {
        depoisDe(']');
    } else if (!requisicao && comando == "RU") {
        // Every user of the page: its PIS runs to the first "[".
        const qsizetype mais = texto.indexOf('+', dados);
        // pos is the start of a user: "111[A]222[B" gives the ranges of 111 and 222. A "[" counts
        // only before the user's own "]", and a user without "]" ends the loop.
        for (qsizetype pos = mais < 0 ? dados : mais + 1; pos >= 0 && pos < texto.size();) {
            const qsizetype abre = texto.indexOf('[', pos);
            const qsizetype fim = texto.indexOf(']', pos);
            if (abre >= 0 && (fim < 0 || abre < fim))
                trechos << Trecho{pos, abre - pos};
            pos = fim < 0 ? -1 : fim + 1;
        }
    }
    return trechos;
}

QString paraLog(const QByteArray& texto, bool requisicao, qsizetype inicio)
{
    QList<Trecho> trechos = trechosComuns(texto, requisicao) + trechosHexa(texto, requisicao);
    // The copy below only moves forward, so ranges must come in order of their start.
    std::sort(trechos.begin(), trechos.end(),
              [](const Trecho& a, const Trecho& b) { return a.inicio < b.inicio; });
    QString saida;
    qsizetype pos = inicio;
    const auto copia = [&](qsizetype ate) {
        for (; pos < ate; ++pos) {
            if (texto[pos] != '\0')
                saida += QChar(static_cast<uchar>(texto[pos]));
        }
    };
    for (const Trecho& t : trechos) {
        const qsizetype fim = t.inicio + t.tamanho;
        // Ranges may overlap or end before the start position: 10 to 20 and 15 to 30 give two
        // notices of 10 bytes each.
        if (fim <= pos || t.tamanho <= 0)
            continue;
        copia(t.inicio);
        saida += QStringLiteral("<%1 bytes omitidos>").arg(fim - pos);
        pos = fim;
    }
    copia(texto.size());
    return saida;
}

} // namespace

QString RequisicaoParaLog(const QByteArray& texto)
{
    return paraLog(texto, true, 0);
}

QString RespostaParaLog(const QByteArray& texto)
{
    return paraLog(texto, false, 0);
}

QString RespostaParaLog(const QByteArray& texto, qsizetype inicio)
{
    return paraLog(texto, false, inicio);
}

} // namespace Hexa
