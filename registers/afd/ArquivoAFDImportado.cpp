#include "registers/afd/ArquivoAFDImportado.h"

#include "drivers/afd/CamposRegistroAFD.h"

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

bool Trailer(const QByteArray& linha)
{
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

SequenciaNsr::SequenciaNsr(int maiorArmazenado, QList<int> nsrs, qsizetype linhas)
    : nsrs_(std::move(nsrs)), ordenados_(nsrs_), maior_(maiorArmazenado), salto_(linhas)
{
    std::sort(ordenados_.begin(), ordenados_.end());
}

QString SequenciaNsr::confere(qsizetype indice)
{
    const qint64 nsr = nsrs_.at(indice);
    if (nsr > maior_ + salto_ && !saltoDoArquivo(indice))
        return QStringLiteral("NSR %1 fora da sequência: o maior até aqui é %2 e o arquivo tem %3 linhas")
            .arg(nsr)
            .arg(maior_)
            .arg(salto_);
    maior_ = std::max(maior_, nsr);
    return {};
}

bool SequenciaNsr::saltoDoArquivo(qsizetype indice) const
{
    if (indice != 0 || indice + 1 >= nsrs_.size())
        return false;
    const int nsr = nsrs_.at(indice);
    const qint64 seguinte = nsrs_.at(indice + 1);
    if (seguinte <= nsr || seguinte > nsr + salto_)
        return false;
    const qsizetype abaixo = std::lower_bound(ordenados_.cbegin(), ordenados_.cend(), nsr) - ordenados_.cbegin();
    return ordenados_.size() - abaixo >= abaixo;
}

} // namespace ArquivoAFDImportado
