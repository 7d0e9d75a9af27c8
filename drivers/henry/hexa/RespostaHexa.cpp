/*
 * Splits a decrypted reply into index, command, code and data, and turns the data of each command
 * into lines, counts, pages or records. SeparaResposta comes first; the readers then take its data
 * field and keep no state between calls. Most of them cut at "]" through corta and end texts at
 * the first zero byte through ateZero, while the binary templates are taken by length. A reply
 * that lacks a needed count or template raises ErroSistema instead of giving a partial result.
 */
#include "drivers/henry/hexa/RespostaHexa.h"

#include "core/util/Erros.h"

namespace Hexa {

namespace {

QByteArray ateZero(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// Accepts only digits with an optional leading "-", up to the first zero byte. The check comes
// before toInt because toInt would also take blanks and a "+"; a value beyond int gives nothing.
std::optional<int> numero(const QByteArray& texto)
{
    const QByteArray digitos = ateZero(texto);
    bool ok = !digitos.isEmpty();
    for (qsizetype i = 0; i < digitos.size() && ok; ++i)
        ok = (digitos[i] >= '0' && digitos[i] <= '9') || (i == 0 && digitos[i] == '-' && digitos.size() > 1);
    const int valor = ok ? digitos.toInt(&ok) : 0;
    return ok ? std::optional<int>(valor) : std::nullopt;
}

QByteArray semPrefixo(const QByteArray& dados, const char* prefixo)
{
    return dados.startsWith(prefixo) ? dados.mid(qstrlen(prefixo)) : dados;
}

// Pieces before each "]" and the rest after the last one.
struct Pedacos
{
    QList<QByteArray> antes;
    QByteArray resto;
};
Pedacos corta(const QByteArray& dados)
{
    Pedacos p;
    // split gives at least one piece even for empty data, so takeLast has something to take: "a]b"
    // leaves "a" in antes and "b" in resto, "" leaves antes empty.
    p.antes = dados.split(']');
    p.resto = p.antes.takeLast();
    return p;
}

QStringList linhas(const QList<QByteArray>& pedacos)
{
    QStringList saida;
    for (const QByteArray& pedaco : pedacos)
        saida << Linha(pedaco);
    return saida;
}

} // namespace

std::optional<RespostaHexa> SeparaResposta(const QByteArray& texto)
{
    RespostaHexa r;
    r.texto = texto;
    const qsizetype mais1 = texto.indexOf('+');
    const qsizetype mais2 = mais1 < 0 ? -1 : texto.indexOf('+', mais1 + 1);
    if (mais2 < 0)
        return std::nullopt;
    // The third "+" is optional. In "01+RC+000+X[1]" the "+" are at 2, 5 and 9, so the code is 0
    // and the data starts at 10; without the third, the code runs to the end and numero drops the
    // zero fill.
    const qsizetype mais3 = texto.indexOf('+', mais2 + 1);
    const std::optional<int> indice = numero(texto.left(mais1));
    const std::optional<int> codigo =
        numero(mais3 < 0 ? texto.mid(mais2 + 1) : texto.mid(mais2 + 1, mais3 - mais2 - 1));
    if (!indice || !codigo)
        return std::nullopt;
    r.indice = *indice;
    r.comando = texto.mid(mais1 + 1, mais2 - mais1 - 1);
    r.codigo = *codigo;
    if (mais3 >= 0) {
        r.temDados = true;
        r.inicioDados = mais3 + 1;
        r.dados = texto.mid(r.inicioDados);
    } else {
        r.inicioDados = texto.size();
    }
    return r;
}

QString Linha(const QByteArray& bytes)
{
    return QString::fromLatin1(ateZero(bytes));
}

QByteArray Aparado(const QByteArray& bytes)
{
    qsizetype inicio = 0;
    qsizetype fim = bytes.size();
    // The cast matters where char is signed: bytes above 127 would compare as negative and be
    // trimmed as blanks.
    while (inicio < fim && static_cast<quint8>(bytes[inicio]) <= ' ')
        ++inicio;
    while (fim > inicio && static_cast<quint8>(bytes[fim - 1]) <= ' ')
        --fim;
    return bytes.mid(inicio, fim - inicio);
}

QStringList LeListaRetorno(const QByteArray& dados)
{
    const Pedacos p = corta(dados);
    return linhas(p.antes) << Linha(p.resto);
}

QStringList LeConfiguracoes(const QByteArray& dados)
{
    QStringList saida;
    QByteArray resto = ateZero(dados);
    // Each pass consumes one setting, so the loop ends: "A[1]B[2]" gives "A[1]" and "B[2]". A name
    // without "[" becomes "name[]", and a value without "]" takes all that is left; both end the
    // list.
    while (!resto.isEmpty()) {
        const qsizetype abre = resto.indexOf('[');
        const QByteArray nome = abre < 0 ? resto : resto.left(abre);
        const QByteArray depois = abre < 0 ? QByteArray() : resto.mid(abre + 1);
        const qsizetype fecha = depois.indexOf(']');
        saida << QString::fromLatin1(nome + '[' + (fecha < 0 ? depois : depois.left(fecha)) + ']');
        resto = fecha < 0 ? QByteArray() : depois.mid(fecha + 1);
    }
    return saida << QString();
}

int LeContagem(const QByteArray& dados)
{
    // Without a "]" lastIndexOf gives -1 and the whole data is read. Blanks must go before numero,
    // which refuses them.
    const QByteArray texto = Aparado(ateZero(dados.mid(dados.lastIndexOf(']') + 1)));
    if (texto.isEmpty())
        throw ErroSistema(QStringLiteral("O equipamento não informou a quantidade pedida."));
    const std::optional<int> contagem = numero(texto);
    if (!contagem || *contagem < 0 || *contagem > MaximoContagem)
        throw ErroSistema(QStringLiteral("O equipamento informou uma quantidade inválida: %1.")
                              .arg(QString::fromLatin1(texto.left(20))));
    return *contagem;
}

Pagina LeUsuarios(const QByteArray& dados)
{
    const qsizetype mais = dados.indexOf('+');
    const Pedacos p = corta(mais < 0 ? dados : dados.mid(mais + 1));
    Pagina pagina;
    pagina.linhas = linhas(p.antes) << Linha(p.resto);
    // Counts the users of the page: "x+A]B" has one "]" and advances by 2. Empty data still gives
    // one empty line and an advance of 1.
    pagina.avanco = static_cast<int>(p.antes.size()) + 1;
    return pagina;
}

Pagina LeDonosDigitais(const QByteArray& dados)
{
    const QByteArray lista = semPrefixo(dados, "L]");
    const Pedacos p = corta(lista);
    Pagina pagina;
    // Judged after "L]" is removed, so a reply of just "L]" and zero fill is an empty page.
    // "L]10]20" gives two lines and an advance of 2.
    pagina.vazia = Aparado(lista).isEmpty();
    pagina.linhas = linhas(p.antes);
    if (!Aparado(p.resto).isEmpty())
        pagina.linhas << Linha(p.resto);
    pagina.avanco = static_cast<int>(p.antes.size()) + 1;
    return pagina;
}

QStringList LeDigitais(const QByteArray& dados)
{
    const QByteArray registro = semPrefixo(dados, "D]");
    const qsizetype fimMatricula = registro.indexOf('}');
    const qsizetype fimQuantidade = fimMatricula < 0 ? -1 : registro.indexOf('}', fimMatricula + 1);
    const std::optional<int> quantidade =
        fimQuantidade < 0 ? std::nullopt
                          : numero(registro.mid(fimMatricula + 1, fimQuantidade - fimMatricula - 1));
    // A valid count implies that both "}" were found, so the positions used below are not
    // negative.
    if (!quantidade || *quantidade < 0)
        throw ErroSistema(QStringLiteral("O equipamento não informou a quantidade de digitais."));
    QStringList saida{Linha(registro.left(fimMatricula))};
    qsizetype pos = fimQuantidade + 1;
    for (int i = 0; i < *quantidade; ++i) {
        const qsizetype abre = registro.indexOf('{', pos);
        // The check keeps mid from returning a shorter template when the data ends early.
        if (abre < 0 || registro.size() - (abre + 1) < TamanhoDigital)
            throw ErroSistema(QStringLiteral("A digital %1 de %2 veio incompleta do equipamento.")
                                  .arg(i + 1)
                                  .arg(*quantidade));
        saida << QString::fromLatin1(registro.mid(abre + 1, TamanhoDigital).toHex().toUpper());
        // Jumps over the whole template, since its raw bytes may themselves hold "{" or zeros; the
        // next search starts after them.
        pos = abre + 1 + TamanhoDigital;
    }
    return saida;
}

QString LeDigitalPorDedo(const QByteArray& dados)
{
    const QByteArray registro = semPrefixo(dados, "T]");
    qsizetype pos = 0;
    // Steps past four "}", and pos stays -1 once one is missing: "T]a}b}c}d}{XYZ" gives "XYZ".
    for (int i = 0; i < 4 && pos >= 0; ++i) {
        pos = registro.indexOf('}', pos);
        pos = pos < 0 ? -1 : pos + 1;
    }
    const qsizetype abre = pos < 0 ? -1 : registro.indexOf('{', pos);
    if (abre < 0)
        throw ErroSistema(QStringLiteral("O equipamento não enviou a digital pedida."));
    // Trimming comes first, because Linha stops at the first zero byte and a leading one would
    // leave the text empty.
    return Linha(Aparado(registro.mid(abre + 1)));
}

QStringList LeQuantidadeDedos(const QByteArray& dados)
{
    const Pedacos p = corta(semPrefixo(dados, "Q]"));
    QStringList saida = linhas(p.antes);
    const QByteArray resto = Aparado(ateZero(p.resto));
    const qsizetype chave = resto.indexOf('}');
    // "Q]5}3" gives "3"; without a "}" the count reads "0".
    return saida << (chave < 0 ? QStringLiteral("0") : QString::fromLatin1(resto.mid(chave + 1)));
}

QList<QByteArray> LeRegistros(const QByteArray& dados)
{
    QList<QByteArray> registros;
    for (QByteArray linha : dados.mid(dados.lastIndexOf(']') + 1).split('\n')) {
        // The zero fill goes first, so that a "\r" before it becomes the last byte and can be
        // dropped; a line of fill alone ends up empty and is left out.
        linha = ateZero(linha);
        if (linha.endsWith('\r'))
            linha.chop(1);
        if (!linha.isEmpty())
            registros << linha;
    }
    return registros;
}

} // namespace Hexa
