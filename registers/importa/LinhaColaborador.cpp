/*
 * Cuts fixed-width text lines into employee values and splits a file's bytes into those lines.
 * DeTextos turns typed positions and widths into the layout's fields, Linhas yields the lines, and
 * Corta applies the layout to one line. No state is kept between calls.
 */
#include "registers/importa/LinhaColaborador.h"

#include "core/util/Base64.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"

namespace {

constexpr int TamanhoMatricula = 20;
constexpr int TamanhoPis = 12;

QString Trecho(const QString& linha, const CampoLinha& campo)
{
    if (campo.tamanho <= 0)
        return {};
    return linha.mid(qMax(campo.posicao, 1) - 1, campo.tamanho);
}

QString PisArmazenado(const QString& digitos)
{
    // Without this, a line with no PIS would carry twelve zeros as if it had one.
    if (digitos.isEmpty())
        return {};
    qsizetype zeros = 0;
    // Zeros go only while more than 12 characters remain: 00012345678901 loses two and becomes
    // 012345678901. Thirteen digits starting with 1 stay whole.
    while (digitos.size() - zeros > TamanhoPis && digitos.at(zeros) == u'0')
        ++zeros;
    return digitos.mid(zeros).rightJustified(TamanhoPis, u'0');
}

int Inteiro(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    if (!ok)
        throw ErroSistema(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return valor;
}

} // namespace

CampoLinha CampoLinha::DeTextos(const QString& posicao, const QString& tamanho)
{
    return {Inteiro(posicao), Inteiro(tamanho)};
}

namespace LinhaImportada {

ColaboradorLinha Corta(const QString& linha, const LayoutLinha& layout)
{
    ColaboradorLinha c;
    c.nome = Trecho(linha, layout.nome);
    c.matricula = Rotinas::CompletaTexto(Rotinas::ApenasDigitos(Trecho(linha, layout.matricula)),
                                         TamanhoMatricula, false, QStringLiteral("0"));
    c.pis = PisArmazenado(Rotinas::ApenasDigitos(Trecho(linha, layout.pis)));
    c.cpf = Rotinas::ApenasDigitos(Trecho(linha, layout.cpf));
    return c;
}

QStringList Linhas(const QByteArray& conteudo)
{
    QStringList linhas = TextoDeBytes(conteudo).split(u'\n');
    // Splitting gives at least one element, so constLast is valid; an empty file ends as no lines.
    if (linhas.constLast().isEmpty())
        linhas.removeLast();
    for (QString& linha : linhas)
        if (linha.endsWith(u'\r'))
            linha.chop(1);
    return linhas;
}

} // namespace LinhaImportada
