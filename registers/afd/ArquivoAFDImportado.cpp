/*
 * Reads the content of an AFD file into lines, sorts each line into record, refused or passed
 * over, and finds where the NSR numbering leaps. The lines from Linhas serve NumeroREP and Le; the
 * NSRs and refusals that Le yields become the places that Saltos examines, and PerguntaSaltos
 * turns the leaps into a question for the operator. The functions keep no state between calls.
 */
#include "registers/afd/ArquivoAFDImportado.h"

#include "drivers/afd/CamposRegistroAFD.h"

#include <QStringList>

#include <algorithm>

namespace ArquivoAFDImportado {

namespace {

constexpr qsizetype TamanhoNumeroREP = 17;

bool IdentificaREP(const QByteArray& numero)
{
    return std::any_of(numero.cbegin(), numero.cend(), [](char c) { return c != ' ' && c != '0'; });
}

} // namespace

bool Cabecalho(const QByteArray& linha)
{
    return linha.startsWith("0000000001");
}

std::optional<QString> NumeroREPDoCabecalho(const QByteArray& linha)
{
    if (!Cabecalho(linha))
        return std::nullopt;
    // Offsets count from 0, so position 190 is 189. A line that ends before position 253 cannot
    // give "003" and is read at 187, where it needs 204 bytes.
    const qsizetype inicio = linha.mid(250, 3) == "003" ? 189 : 187;
    if (linha.size() < inicio + TamanhoNumeroREP)
        return std::nullopt;
    const QByteArray numero = linha.mid(inicio, TamanhoNumeroREP);
    if (!IdentificaREP(numero))
        return std::nullopt;
    return QString::fromLatin1(numero);
}

QList<QByteArray> Linhas(const QByteArray& conteudo)
{
    QList<QByteArray> linhas = conteudo.split('\n');
    // A final LF leaves one empty piece after it. Only that one goes; empty lines elsewhere stay,
    // so an index still gives the line number in the file.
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
        // A later header without a usable number does not erase an earlier one.
        if (const std::optional<QString> doCabecalho = NumeroREPDoCabecalho(linha))
            numero = doCabecalho;
    }
    return numero;
}

bool Trailer(const QByteArray& linha)
{
    // The ten others are the leading nines and the final 9: a 46-character line leaves 36, which
    // is four counts.
    const qsizetype contagens = linha.size() - 10;
    return linha.startsWith("999999999") && linha.endsWith('9') && contagens >= 9 && contagens % 9 == 0 &&
           std::all_of(linha.cbegin(), linha.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

LinhaLida Le(const QByteArray& linha)
{
    if (linha.isEmpty() || Cabecalho(linha) || Trailer(linha))
        return {};
    QString defeito = CamposRegistroAFD::Defeito(linha);
    if (!defeito.isEmpty())
        return {std::nullopt, defeito};
    return {RegistroAFD{linha.left(9).toInt(), linha}, {}};
}

QString TextoDosBytes(const QByteArray& linha)
{
    constexpr qsizetype Mostrados = 400;
    QString texto = QStringLiteral("\"");
    for (const char c : linha.left(Mostrados)) {
        // char may be signed; as unsigned, a byte such as 0xe7 prints as \xe7 rather than as a
        // negative number.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\')
            texto += QLatin1Char(c);
        else
            texto += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    texto += u'"';
    if (linha.size() > Mostrados)
        texto += QStringLiteral("... (%1 bytes)").arg(linha.size());
    return texto;
}

QList<Salto> Saltos(int maiorArmazenado, const QList<Lugar>& lugares, const QSet<int>& armazenados)
{
    QList<Salto> saltos;
    QSet<int> vistos;
    qint64 anterior = maiorArmazenado;
    qint64 recusadasDesde = 0; // refused lines since the record before
    for (qsizetype i = 0; i < lugares.size(); ++i) {
        if (!lugares.at(i)) {
            ++recusadasDesde;
            continue;
        }
        const int nsr = *lugares.at(i);
        // With 12 before it and one refused line between, 13 and 14 are in sequence and 15 is not.
        const bool emSequencia = nsr > anterior && nsr <= anterior + 1 + recusadasDesde;
        if (!emSequencia && !vistos.contains(nsr) && !armazenados.contains(nsr))
            saltos.append({i, int(anterior), nsr, 0, vistos.isEmpty()});
        // Done after the leap test, which needs vistos without this record. The leaping NSR
        // becomes the new reference, so records that follow it in order raise no further leap.
        vistos.insert(nsr);
        anterior = nsr;
        recusadasDesde = 0;
    }
    for (qsizetype k = 0; k < saltos.size(); ++k) {
        // A leap's stretch ends at the next one, known only once all are found; refused lines in
        // it are not counted.
        const qsizetype fim = k + 1 < saltos.size() ? saltos.at(k + 1).indice : lugares.size();
        saltos[k].registros = std::count_if(lugares.cbegin() + saltos.at(k).indice, lugares.cbegin() + fim,
                                            [](const Lugar& lugar) { return lugar.has_value(); });
    }
    return saltos;
}

QString PerguntaSaltos(const QList<Salto>& saltos, qsizetype antes, qsizetype todos)
{
    constexpr qsizetype Nomeados = 20;
    QStringList linhas{QStringLiteral("A numeração (NSR) do arquivo salta em %1 ponto(s):").arg(saltos.size())};
    for (const Salto& salto : saltos.mid(0, Nomeados)) {
        const QString origem = !salto.primeiroRegistro ? QStringLiteral("do NSR %1").arg(salto.de)
                               : salto.de > 0 ? QStringLiteral("do NSR %1 (o maior já gravado)").arg(salto.de)
                                              : QStringLiteral("do início (nenhum NSR gravado)");
        linhas << QStringLiteral("%1 ao NSR %2: %3 registro(s) a partir dele")
                      .arg(origem)
                      .arg(salto.para)
                      .arg(salto.registros);
    }
    if (saltos.size() > Nomeados)
        linhas << QStringLiteral("... e mais %1 salto(s)").arg(saltos.size() - Nomeados);
    linhas << QString()
           << QStringLiteral("Sim: grava todos os %1 registro(s) do arquivo ainda não gravados.").arg(todos)
           << QStringLiteral("Não: grava só os %1 registro(s) antes do primeiro salto.").arg(antes) << QString()
           << QStringLiteral("Gravar também os registros a partir dos saltos?");
    return linhas.join(u'\n');
}

} // namespace ArquivoAFDImportado
