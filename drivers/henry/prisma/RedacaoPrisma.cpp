/*
 * Renders frames as log text with personal and secret parts replaced by a count of the bytes left
 * out. TrechosSigilosos picks the ranges by command and direction, percorre walks the frame around
 * them, and the three ...ParaLog functions differ only in how they write a byte. Ranges must be in
 * ascending order and must not overlap, since percorre passes over the frame once.
 */
#include "drivers/henry/prisma/RedacaoPrisma.h"

#include "drivers/henry/prisma/PacotePrisma.h"

#include <functional>

namespace Prisma {

namespace {

// Templates are raw bytes that may contain "}" or "D]", so modelos steps over them by this length
// and does not search inside them.
constexpr qsizetype TamanhoModelo = 384;

// Position after the n-th "+" of the payload, or -1.
qsizetype depoisDoMais(const QByteArray& payload, int n)
{
    // Starting at -1 makes the first search begin at 0. For "0+EU+00+X" and n = 3 the result is 8;
    // it equals the payload size when the last "+" closes the payload.
    qsizetype pos = -1;
    for (int i = 0; i < n; ++i) {
        pos = payload.indexOf('+', pos + 1);
        if (pos < 0)
            return -1;
    }
    return pos + 1;
}

// A field that runs from `inicio` to the next `fim` (or the end).
Trecho campoAte(const QByteArray& payload, qsizetype inicio, char fim)
{
    // The closing character is not part of the range.
    const qsizetype final = payload.indexOf(fim, inicio);
    return {inicio, (final < 0 ? payload.size() : final) - inicio};
}

// "D]" matricula "}" n "}" and n entries of index "{" and 384 bytes, one record after
// another.
void modelos(const QByteArray& payload, qsizetype pos, QList<Trecho>& trechos)
{
    while (pos < payload.size()) {
        const qsizetype inicioRegistro = pos;
        // Once the layout is not the expected one, template bytes can no longer be located, so
        // everything from `de` to the end is omitted.
        const auto corta = [&](qsizetype de) { trechos.append({de, payload.size() - de}); };
        if (payload.mid(pos, 2) != "D]")
            return corta(inicioRegistro);
        const qsizetype fimMatricula = payload.indexOf('}', pos + 2);
        const qsizetype fimQuantidade = fimMatricula < 0 ? -1 : payload.indexOf('}', fimMatricula + 1);
        // The header is not complete, so no template has begun and there is nothing to omit.
        if (fimQuantidade < 0)
            return;
        bool ok = false;
        const int quantidade = payload.mid(fimMatricula + 1, fimQuantidade - fimMatricula - 1).toInt(&ok);
        if (!ok || quantidade < 0)
            return corta(fimQuantidade + 1);
        pos = fimQuantidade + 1;
        for (int i = 0; i < quantidade && pos < payload.size(); ++i) {
            // With an entry at 20, "{" must be at 21, the template starts at 22 and the next entry
            // at 406. A payload that ends right after the index passes this test; its range then
            // lies past the end and is dropped by TrechosSigilosos.
            if (pos + 1 < payload.size() && payload[pos + 1] != '{')
                return corta(pos);
            pos += 2;
            trechos.append({pos, TamanhoModelo});
            pos += TamanhoModelo;
        }
    }
}

// Punch records, one per line from the first "]" (or from `pos` without one): the NSR
// and the type (10 characters) stay, the rest of each line (a PIS or CPF, an employer's
// document) is omitted.
void registros(const QByteArray& payload, qsizetype pos, QList<Trecho>& trechos)
{
    constexpr qsizetype Visivel = 10;
    // What comes before the "]" is not a record, and counting it would shift the ten visible
    // characters of the first line.
    if (const qsizetype fecha = payload.indexOf(']', pos); fecha >= 0)
        pos = fecha + 1;
    while (pos < payload.size()) {
        qsizetype fim = payload.indexOf("\r\n", pos);
        if (fim < 0)
            fim = payload.size();
        // A 34-character line starting at 50 hides 24 characters from 60 on. Lines of up to ten
        // characters stay whole.
        if (fim - pos > Visivel)
            trechos.append({pos + Visivel, fim - pos - Visivel});
        // Skips the two bytes of the line break; after a last line without one this passes the end
        // and stops the loop.
        pos = fim + 2;
    }
}

void valoresSecretos(const QByteArray& payload, qsizetype pos, QList<Trecho>& trechos)
{
    while (pos < payload.size()) {
        const Trecho item = campoAte(payload, pos, ']');
        const qsizetype abre = payload.indexOf('[', item.inicio);
        // The search for "[" is not limited to the item, so one found beyond its end belongs to a
        // later item and is ignored.
        if (abre >= 0 && abre < item.inicio + item.tamanho) {
            const QByteArray chave = payload.mid(item.inicio, abre - item.inicio).toUpper();
            // The key stays visible and only its value is hidden: "login[ab]" leaves out "ab". The
            // key was put in upper case, so its case does not matter.
            if (chave.contains("SENHA") || chave.contains("LOGIN"))
                trechos.append({abre + 1, item.inicio + item.tamanho - abre - 1});
        }
        pos = item.inicio + item.tamanho + 1;
    }
}

// Walks the bytes of a frame, calling `byte` for each byte shown and `omitidos` for
// each omitted range.
void percorre(const QByteArray& pacote, const std::function<void(char)>& byte,
              const std::function<void(qsizetype)>& omitidos)
{
    QList<Trecho> trechos;
    const qsizetype inicio = pacote.indexOf(STX);
    // Without STX or both length bytes no payload can be located, and the bytes are written as
    // they are.
    if (inicio >= 0 && pacote.size() >= inicio + 3) {
        const qsizetype deslocamento = inicio + 3;
        const qsizetype tamanho =
            static_cast<quint8>(pacote[inicio + 1]) | (static_cast<quint8>(pacote[inicio + 2]) << 8);
        // A frame received in part is still covered: mid stops at the bytes present. The ranges
        // count from the payload start and are shifted to frame positions.
        for (Trecho t : TrechosSigilosos(pacote.mid(deslocamento, tamanho))) {
            t.inicio += deslocamento;
            trechos.append(t);
        }
    }
    qsizetype i = 0;
    for (const Trecho& t : trechos) {
        for (; i < t.inicio; ++i)
            byte(pacote[i]);
        omitidos(t.tamanho);
        i = t.inicio + t.tamanho;
    }
    for (; i < pacote.size(); ++i)
        byte(pacote[i]);
}

QString omitidos(qsizetype n)
{
    return QStringLiteral("<%1 bytes omitidos>").arg(n);
}

} // namespace

QList<Trecho> TrechosSigilosos(const QByteArray& payload)
{
    QList<Trecho> trechos;
    // A request starts with a one-character number, a reply with a two-character index.
    const qsizetype inicioComando = payload.indexOf('+') + 1;
    // "0+" gives 2, a request; "01+" gives 3, a reply. Other positions, including 0 for no "+",
    // are not a known payload.
    if (inicioComando < 2 || inicioComando > 3)
        return trechos;
    const QByteArray comando = payload.mid(inicioComando, 2);
    const bool requisicao = inicioComando == 2;
    const qsizetype dados = depoisDoMais(payload, 3);
    if (dados < 0)
        return trechos;

    // Direction matters: templates travel in the request of ED but in the reply of RD. The same
    // holds for EU and RU, and for EC and RC, below.
    if ((requisicao && comando == "ED") || (!requisicao && comando == "RD")) {
        if (payload.mid(dados, 2) == "D]")
            modelos(payload, dados, trechos);
    } else if (requisicao && comando == "EU") {
        const qsizetype pis = payload.indexOf('[', dados);
        if (pis >= 0)
            trechos.append(campoAte(payload, pis + 1, '['));
    } else if (!requisicao && comando == "RU") {
        const qsizetype pis = payload.indexOf('+', dados);
        // In an RU reply the field starts after the first "+" of the data, while in an EU request
        // it starts after the first "[".
        if (pis >= 0)
            trechos.append(campoAte(payload, pis + 1, '['));
    } else if (!requisicao && comando == "RR") {
        registros(payload, dados, trechos);
    } else if ((requisicao && comando == "EC") || (!requisicao && comando == "RC")) {
        valoresSecretos(payload, dados, trechos);
    }
    QList<Trecho> dentro;
    // Cuts ranges to the payload, so the count written to the log is of bytes really present: a
    // template with only 100 of its 384 bytes received counts as 100.
    for (const Trecho& t : trechos) {
        if (t.inicio < payload.size() && t.tamanho > 0)
            dentro.append({t.inicio, qMin(t.tamanho, payload.size() - t.inicio)});
    }
    return dentro;
}

QString HexaParaLog(const QByteArray& pacote)
{
    QString texto;
    percorre(
        pacote,
        [&](char c) {
            // The width of 2 with zero fill keeps columns even: byte 0x0A becomes "0A ".
            texto += QStringLiteral("%1 ").arg(static_cast<quint8>(c), 2, 16, QLatin1Char('0')).toUpper();
        },
        [&](qsizetype n) { texto += omitidos(n) + u' '; });
    return texto;
}

QString TextoParaLog(const QByteArray& pacote)
{
    QString texto;
    percorre(
        pacote, [&](char c) { texto += QChar(static_cast<uchar>(c)); },
        [&](qsizetype n) { texto += omitidos(n); });
    return texto;
}

QStringList BytesParaLog(const QByteArray& pacote)
{
    QStringList linhas;
    percorre(
        pacote,
        [&](char c) {
            // Byte 0x41 becomes the line "65 - A"; an omitted range takes a single line.
            linhas.append(
                QStringLiteral("%1 - %2").arg(static_cast<quint8>(c)).arg(QChar(static_cast<uchar>(c))));
        },
        [&](qsizetype n) { linhas.append(omitidos(n)); });
    return linhas;
}

} // namespace Prisma
