/*
 * Builds an AFD file from stored lines in two passes. After the filter, the REP number and the
 * line lengths are checked, the first pass finds the first and last lines that pass, because the
 * header that opens the file carries their dates. The second writes the passing lines and counts
 * types 2 to 5 for the trailer. Selecao makes the same decision in both passes, and Bloco collects
 * the bytes for a QSaveFile, which replaces the target only at its commit. A refusal by the checks
 * comes before the file is opened.
 */
#include "drivers/afd/GravaArquivoAFD.h"

#include "core/util/ArquivoPrivado.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"

#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr qsizetype TamanhoBloco = qsizetype(1) << 20; // bytes handed to the file at a time
constexpr char FimDeLinha[] = "\r\n";

struct Intervalo
{
    qsizetype de; // characters counted from 1, both ends included
    qsizetype ate;
};

// Where a layout keeps a line's date and time: 1510 "ddmmyyyyhhmm", 671 "yyyy-mm-ddThh:mm".
struct Posicoes
{
    Intervalo data;                 // the date as the header repeats it
    std::array<Intervalo, 5> chave; // year, month, day, then hour and minute: "yyyymmddhhnn"
    int pecasDia;                   // pieces of `chave` that make "yyyymmdd"
    int pecasMinuto;                // pieces that make "yyyymmddhhnn"
    qsizetype fimDataHora;          // the last character of the date and time
};

// Only the first four pieces exist in 1510, where hour and minute are one run: "050320241430" in
// characters 11 to 22 becomes "2024" "03" "05" "1430". The {0, 0} entry is a filler that Trecho
// must not be given, as it would start before the line; pecasMinuto = 4 keeps it out of reach.
constexpr Posicoes Posicoes1510{{11, 18}, {{{15, 18}, {13, 14}, {11, 12}, {19, 22}, {0, 0}}}, 3, 4, 22};
// 671 has separators between its numbers, so hour and minute are separate pieces:
// "2024-03-05T14:30" in characters 11 to 26 gives "202403051430", the same key as in 1510.
constexpr Posicoes Posicoes671{{11, 20}, {{{11, 14}, {16, 17}, {19, 20}, {22, 23}, {25, 26}}}, 3, 5, 26};

// The characters of `intervalo` as far as the line reaches.
std::string_view Trecho(const QByteArray& linha, Intervalo intervalo)
{
    const qsizetype inicio = intervalo.de - 1;
    if (inicio >= linha.size())
        return {};
    return {linha.constData() + inicio, size_t(std::min(intervalo.ate - inicio, linha.size() - inicio))};
}

// The type is the tenth character, right after the nine of the NSR. A line of nine characters or
// fewer has none.
bool TipoLegivel(const QByteArray& linha)
{
    return linha.size() >= 10 && linha[9] >= '0' && linha[9] <= '9';
}

// A line's date and time rearranged as "yyyymmdd[hhnn]", to be compared as text.
class Chave
{
public:
    Chave(const QByteArray& linha, const Posicoes& posicoes, int pecas)
    {
        for (int i = 0; i < pecas; ++i) {
            const std::string_view peca = Trecho(linha, posicoes.chave[size_t(i)]);
            // There is no bound check here: the pieces of either layout add up to at most 12
            // characters, the size of `bytes_`. A wider or additional piece needs a larger array.
            std::copy(peca.cbegin(), peca.cend(), bytes_.begin() + qsizetype(tamanho_));
            tamanho_ += peca.size();
        }
    }
    std::string_view texto() const { return {bytes_.data(), tamanho_}; }

private:
    std::array<char, 12> bytes_{};
    size_t tamanho_ = 0;
};

// Decides, line by line, what goes into the file.
class Selecao
{
public:
    // The limits are turned into text once, in the same digit order as Chave, so that each line
    // costs only a text comparison. With fixed widths and the year first, text order is date
    // order.
    Selecao(LayoutAFD layout, const FiltroAFD& filtro)
        : posicoes_(layout == LayoutAFD::Portaria1510 ? Posicoes1510 : Posicoes671), forma_(filtro.forma),
          semTipoEscrita_(layout == LayoutAFD::Portaria671Superfacil &&
                          filtro.forma == FiltroAFD::Forma::Nenhum)
    {
        if (forma_ == FiltroAFD::Forma::PosteriorA) {
            limite_ = filtro.momento.toString(QStringLiteral("yyyyMMddHHmm")).toStdString();
        } else if (forma_ == FiltroAFD::Forma::Periodo) {
            primeiroDia_ = filtro.primeiroDia.toString(QStringLiteral("yyyyMMdd")).toStdString();
            ultimoDia_ = filtro.ultimoDia.toString(QStringLiteral("yyyyMMdd")).toStdString();
        }
    }

    const Posicoes& posicoes() const { return posicoes_; }

    // A line of no type is never read for a date; the others hold theirs (`LinhaCurta`).
    bool passa(const QByteArray& linha) const
    {
        if (!TipoLegivel(linha))
            return semTipoEscrita_;
        switch (forma_) {
        case FiltroAFD::Forma::Nenhum:
            break;
        case FiltroAFD::Forma::PosteriorA:
            // Equal counts as not later: with a limit of "202403051430" a line of 14:30 is left
            // out and one of 14:31 goes in.
            if (Chave(linha, posicoes_, posicoes_.pecasMinuto).texto() <= limite_)
                return false;
            break;
        case FiltroAFD::Forma::Periodo: {
            const Chave dia(linha, posicoes_, posicoes_.pecasDia);
            // Only the eight digits of the day are compared, so the whole of the last day is
            // included, up to 23:59.
            if (dia.texto() < primeiroDia_ || dia.texto() > ultimoDia_)
                return false;
            break;
        }
        }
        return true;
    }

private:
    // Refers to one of the two constants above, which outlive any Selecao; it must not be bound to
    // a temporary.
    const Posicoes& posicoes_;
    FiltroAFD::Forma forma_;
    bool semTipoEscrita_; // the Superfacil form without a filter also writes lines of no type
    std::string limite_;
    std::string primeiroDia_;
    std::string ultimoDia_;
};

// An invalid date turns into empty text, and an empty lower limit would let every dated line
// through. Checking first stops that from passing for a filtered file.
void ExigeFiltroValido(const FiltroAFD& filtro)
{
    switch (filtro.forma) {
    case FiltroAFD::Forma::Nenhum:
        break;
    case FiltroAFD::Forma::PosteriorA:
        if (!filtro.momento.isValid())
            throw ErroSistema(QStringLiteral("Data e hora do filtro inválidas."));
        break;
    case FiltroAFD::Forma::Periodo:
        if (!filtro.primeiroDia.isValid() || !filtro.ultimoDia.isValid())
            throw ErroSistema(QStringLiteral("Período do filtro inválido."));
        break;
    }
}

// A line with a type that ends before its date and time does (stored by an older
// version): the file is refused rather than written without it or with a date guessed.
void ExigeLinhasCompletas(const QList<QByteArray>& linhas, const Posicoes& posicoes)
{
    // Every line is checked, including those the filter would leave out and also when there is no
    // filter. Chave and the header can then count on a complete date in any line with a type: at
    // least 22 characters in 1510 and 26 in 671.
    for (const QByteArray& linha : linhas) {
        if (TipoLegivel(linha) && linha.size() < posicoes.fimDataHora)
            throw ErroSistema(
                QStringLiteral("O registro de NSR %1 armazenado tem %2 caracteres, sem a data e a "
                               "hora completas; o arquivo AFD não foi gravado.")
                    .arg(linha.left(9).toInt())
                    .arg(linha.size()));
    }
}

QByteArray Campo(const QString& valor, bool aDireita, int tamanho, const QString& preenchimento)
{
    // Latin-1 gives one byte per character, so a width in characters is also the width in the
    // file.
    return AlinhaCampo(valor, aDireita, tamanho, preenchimento).toLatin1();
}

// A line's date for the header, blanks when there is none.
QByteArray DataDoCabecalho(const QByteArray* linha, Intervalo data)
{
    QByteArray campo;
    if (linha) {
        const std::string_view trecho = Trecho(*linha, data);
        campo = QByteArray(trecho.data(), qsizetype(trecho.size()));
    }
    // A line of no type may be shorter than the date's end, since the length check passes over it;
    // the padding keeps the header's later fields in place.
    return campo.leftJustified(data.ate - data.de + 1, ' ');
}

QByteArray Cabecalho(LayoutAFD layout, const EmpregadorAFD& empregador, const QByteArray* primeira,
                     const QByteArray* ultima, const Intervalo& data, const QDateTime& gravadoEm)
{
    const QString zero = QStringLiteral("0");
    QByteArray cabecalho = "0000000001";
    cabecalho += empregador.tipoPessoa == u"F" ? '2' : '1';
    cabecalho += Campo(empregador.cpfCnpj, false, 14, zero);
    // This field is 12 wide in 1510 and 14 in the 671 layouts, which do not use `cei`. The fields
    // after it shift accordingly.
    if (layout == LayoutAFD::Portaria1510)
        cabecalho += Campo(empregador.cei, false, 12, zero);
    else
        cabecalho += QByteArray(14, layout == LayoutAFD::Portaria671Superfacil ? ' ' : '0');
    cabecalho += Campo(empregador.razaoSocial, true, 150, QStringLiteral(" "));
    cabecalho += Campo(empregador.codigoColetor, false, 17, zero);
    cabecalho += DataDoCabecalho(primeira, data);
    cabecalho += DataDoCabecalho(ultima, data);
    if (layout == LayoutAFD::Portaria1510) {
        cabecalho += gravadoEm.toString(QStringLiteral("ddMMyyyyHHmm")).toLatin1();
    } else {
        cabecalho += gravadoEm.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm")).toLatin1();
        cabecalho += ":00-0300003";
        cabecalho +=
            layout == LayoutAFD::Portaria671Superfacil ? "1" + QByteArray(44, '0') : QByteArray(49, '0');
    }
    return cabecalho + FimDeLinha;
}

// Nine nines, four counts of nine digits and a final "9" make 46 characters before the line end.
// Twelve records of type 3 appear as "000000012" in the second count.
QByteArray Trailer(const std::array<qint64, 4>& contagem)
{
    QByteArray trailer = "999999999";
    for (const qint64 n : contagem)
        trailer += QByteArray::number(n).rightJustified(9, '0');
    return trailer + "9" + FimDeLinha;
}

// Gathers the file into large blocks, so the file sees few, large writes.
class Bloco
{
public:
    // The buffer starts uninitialised, since only the first `usado_` bytes are ever written out.
    // There is no flush on destruction: whoever fills a Bloco has to call despeja before
    // committing the file.
    explicit Bloco(QIODevice& saida)
        : saida_(saida), dados_(std::make_unique_for_overwrite<char[]>(TamanhoBloco))
    {
    }

    bool acrescenta(const char* bytes, qsizetype tamanho)
    {
        if (usado_ + tamanho > TamanhoBloco) {
            // What is already gathered goes out first, or a piece written directly would overtake
            // it.
            if (!despeja())
                return false;
            // A piece larger than the whole buffer bypasses it; copying it would run past the end.
            if (tamanho > TamanhoBloco)
                return saida_.write(bytes, tamanho) == tamanho;
        }
        std::memcpy(dados_.get() + usado_, bytes, size_t(tamanho));
        usado_ += tamanho;
        return true;
    }

    // The line and its CR LF.
    bool acrescentaLinha(const QByteArray& linha)
    {
        const qsizetype tamanho = linha.size();
        // Near the end of the buffer the line and its ending go separately through acrescenta,
        // which flushes as needed. Otherwise one check covers both copies.
        if (usado_ + tamanho + 2 > TamanhoBloco)
            return acrescenta(linha.constData(), tamanho) && acrescenta(FimDeLinha, 2);
        char* destino = dados_.get() + usado_;
        std::memcpy(destino, linha.constData(), size_t(tamanho));
        destino[tamanho] = '\r';
        destino[tamanho + 1] = '\n';
        usado_ += tamanho + 2;
        return true;
    }

    bool despeja()
    {
        // An empty buffer counts as success without a write, and a partial write counts as
        // failure. The bytes are dropped either way, so after a false the file cannot be
        // continued.
        const bool gravou = usado_ == 0 || saida_.write(dados_.get(), usado_) == usado_;
        usado_ = 0;
        return gravou;
    }

private:
    QIODevice& saida_;
    std::unique_ptr<char[]> dados_;
    qsizetype usado_ = 0;
};

ErroArquivo Falha(const QString& modelo, const QString& arquivo, const QString& motivo)
{
    // Both values are replaced in a single call, so a "%2" inside the file's path stays as it is
    // instead of being taken for the reason's place.
    return ErroArquivo(modelo.arg(arquivo, motivo));
}

} // namespace

bool NumeroREPInformado(const QString& numero)
{
    const QString n = numero.trimmed();
    // One character other than "0" is enough: "00017" identifies a REP, while "000" and an empty
    // text do not.
    return std::any_of(n.cbegin(), n.cend(), [](QChar c) { return c != u'0'; });
}

QString AlinhaCampo(const QString& texto, bool aDireita, int tamanho, const QString& preenchimento)
{
    // The cut keeps the end of the text: "12345" in a width of 3 becomes "345". Shorter text
    // passes the cut whole and is then filled.
    return Rotinas::CompletaTexto(texto.right(tamanho), tamanho, aDireita, preenchimento);
}

void GravaArquivoAFD(const QString& arquivo, LayoutAFD layout, const EmpregadorAFD& empregador,
                     const QList<QByteArray>& linhas, const FiltroAFD& filtro, const QDateTime& gravadoEm)
{
    // The filter has to be checked before Selecao is built, as its constructor formats the dates.
    ExigeFiltroValido(filtro);
    if (!NumeroREPInformado(empregador.codigoColetor))
        throw ErroSistema(
            QStringLiteral("O número do REP do relógio não é conhecido: o arquivo AFD não foi gerado."));
    const Selecao selecao(layout, filtro);
    ExigeLinhasCompletas(linhas, selecao.posicoes());
    const auto passa = [&selecao](const QByteArray& linha) { return selecao.passa(linha); };
    // The header names the first and last lines written, so find them before writing.
    const auto primeira = std::find_if(linhas.cbegin(), linhas.cend(), passa);
    const auto fim = std::find_if(linhas.crbegin(), std::make_reverse_iterator(primeira), passa).base();
    const bool algumaLinha = primeira != linhas.cend();

    const QString criar = QStringLiteral("Não foi possível criar o arquivo AFD %1: %2");
    const QString gravar = QStringLiteral("Não foi possível gravar o arquivo AFD %1: %2");
    QSaveFile saida(arquivo);
    // Unbuffered because Bloco already gathers the bytes; a second buffer would only copy them
    // again.
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Falha(criar, arquivo, saida.errorString());
    ArquivoPrivado::Restringe(saida, ArquivoPrivado::DonoEGrupo);

    Bloco bloco(saida);
    const QByteArray cabecalho =
        Cabecalho(layout, empregador, algumaLinha ? &*primeira : nullptr, algumaLinha ? &*(fim - 1) : nullptr,
                  selecao.posicoes().data, gravadoEm);
    bool gravou = bloco.acrescenta(cabecalho.constData(), cabecalho.size());
    std::array<qint64, 4> contagem{};
    for (auto it = primeira; gravou && it != fim; ++it) {
        // The range fixes only its two ends; lines between them can still fail the filter.
        if (!selecao.passa(*it))
            continue;
        if (TipoLegivel(*it)) {
            const int tipo = (*it)[9] - '0';
            // Types 2 to 5 go to places 0 to 3 of `contagem`, the order in which Trailer writes
            // them.
            if (tipo >= 2 && tipo <= 5)
                ++contagem[size_t(tipo - 2)];
        }
        gravou = bloco.acrescentaLinha(*it);
    }
    const QByteArray trailer = Trailer(contagem);
    // The order matters: the trailer enters the block, the block goes to the file, and only then
    // does commit replace the target. If any step fails, the throw leaves the uncommitted
    // QSaveFile to discard its own data.
    if (!gravou || !bloco.acrescenta(trailer.constData(), trailer.size()) || !bloco.despeja() ||
        !saida.commit())
        throw Falha(gravar, arquivo, saida.errorString());
}
