#include "registers/afd/ArquivoAFDImportado.h"

namespace ArquivoAFDImportado {

namespace {

constexpr qsizetype TamanhoNumeroREP = 17;

bool SoDigitos(const QByteArray& texto)
{
    return !texto.isEmpty() && std::all_of(texto.cbegin(), texto.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<QString> NumeroREPDoCabecalho(const QByteArray& linha)
{
    if (!linha.startsWith("000000000"))
        return std::nullopt;
    const qsizetype inicio = linha.mid(250, 3) == "003" ? 189 : 187;
    if (linha.size() < inicio + TamanhoNumeroREP)
        return std::nullopt;
    return QString::fromLatin1(linha.mid(inicio, TamanhoNumeroREP));
}

QList<QByteArray> Linhas(const QByteArray& conteudo)
{
    QList<QByteArray> linhas = conteudo.split('\n');
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    for (QByteArray& linha : linhas) {
        if (linha.endsWith('\r'))
            linha.chop(1);
    }
    return linhas;
}

std::optional<QString> NumeroREP(const QList<QByteArray>& linhas)
{
    std::optional<QString> numero;
    for (const QByteArray& linha : linhas) {
        if (const std::optional<QString> doCabecalho = NumeroREPDoCabecalho(linha))
            numero = doCabecalho;
    }
    return numero;
}

std::optional<RegistroAFD> Registro(const QByteArray& linha)
{
    const QByteArray nsr = linha.left(9);
    if (nsr.size() < 9 || !SoDigitos(nsr) || nsr == "999999999")
        return std::nullopt;
    const int numero = nsr.toInt();
    if (numero < 1)
        return std::nullopt;
    return RegistroAFD{numero, linha};
}

} // namespace ArquivoAFDImportado
