/*
 * Reads AFD text files, whose fields stand at fixed positions, once to check them and once to
 * extract the punches. In the check, verifica passes each line to linha, which sends it on by
 * record type; the handlers count records, collect notes for the user and decide whether the file
 * may be imported. A matching header allows the import, while a wrong total or a missing part
 * takes that away. LeAFDParaEntrega shares the line and field helpers but keeps no notes and
 * checks no totals.
 */
#include "registers/tarvelon/VerificacaoAFDTarvelon.h"

#include "core/util/Rotinas.h"

#include <QIODevice>

namespace {

// Characters from the 1-based position `inicio`.
QString campo(const QString& linha, int inicio, int tamanho)
{
    // Position 25 with length 11 gives the characters at indexes 24 to 34. A line that ends
    // earlier gives a shorter or empty text, not an error.
    return linha.mid(inicio - 1, tamanho);
}

QChar tipoRegistro(const QString& linha)
{
    // The type stands at position 10; a shorter line gives a null character, which fails the
    // callers' digit test.
    return linha.size() >= 10 ? linha.at(9) : QChar();
}

bool soDigitos(const QString& texto)
{
    // The empty text needs its own test, since all_of is true for an empty range.
    return !texto.isEmpty() && std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isDigit(); });
}

// The next line without its line break; nothing at the end of the file.
std::optional<QString> proximaLinha(QIODevice& arquivo)
{
    if (arquivo.atEnd())
        return std::nullopt;
    QByteArray bytes = arquivo.readLine();
    // Takes off "\n" and "\r\n" alike. A blank line becomes an empty text, which is not the end of
    // the file.
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    // Latin-1 makes one character of each byte, so field positions match byte positions.
    return QString::fromLatin1(bytes);
}

bool layout671(const QString& cabecalho)
{
    return campo(cabecalho, 251, 3) == QLatin1String("003");
}

} // namespace

VerificacaoAFDTarvelon::VerificacaoAFDTarvelon(QList<EmpresaTarvelon> empresas, Forma forma,
                                               std::function<bool(const QString&)> validaPIS)
    : empresas_(std::move(empresas)), forma_(forma), validaPIS_(std::move(validaPIS))
{
}

void VerificacaoAFDTarvelon::verifica(QIODevice& arquivo)
{
    while (const std::optional<QString> texto = proximaLinha(arquivo)) {
        // Counted before the line is handled, so the line number in a note starts at 1.
        ++linhasLidas_;
        if (!linha(*texto))
            break;
    }
    // Only known once reading has ended. Each missing part blocks the import in both forms, even
    // when the company was found.
    const std::pair<bool, const char*> faltas[] = {
        {cabecalhoLido_, "Não consta o cabeçalho no arquivo. "},
        {registroPontoLido_, "Não consta registros de ponto no arquivo. "},
        {trailerLido_, "Não consta trailer no arquivo. "},
    };
    for (const auto& [presente, texto] : faltas) {
        if (presente)
            continue;
        importavel_ = false;
        divergencia(QStringLiteral("DIVERGÊNCIA NO ARQUIVO AFD"), {QString::fromUtf8(texto)});
    }
}

bool VerificacaoAFDTarvelon::linha(const QString& texto)
{
    const bool completa = forma_ == Forma::Completa;
    // Four totals of nine digits from position 10 end at 45, so the complete form also wants the
    // "9" at position 46. Without it the line is treated by its position 10 like any other.
    if (texto.startsWith(QLatin1String("999999999")) &&
        (!completa || campo(texto, 46, 1) == QLatin1String("9"))) {
        trailer(texto);
        // The complete form reads on, so lines after the trailer still enter the line count.
        return completa;
    }
    const QChar tipo = tipoRegistro(texto);
    // An unreadable line is reported or skipped, but does not itself block the import.
    if (!tipo.isDigit()) {
        if (completa) {
            branco();
            nota(QStringLiteral("CONTEÚDO INVÁLIDO"), CoresNota::Vermelho, true, 12);
            nota(QStringLiteral("Linha %1 com conteúdo inválido.").arg(linhasLidas_), CoresNota::Vermelho,
                 false, 10);
            nota(QStringLiteral("Conteúdo da linha: ") + texto, CoresNota::Vermelho, false, 10);
        }
        return true;
    }
    switch (tipo.unicode()) {
    case u'1':
        cabecalho(texto);
        break;
    case u'2':
        // Index 0 holds type 2 and index 3 holds type 5, the shift that contador undoes.
        ++contadores_[0];
        if (completa) {
            branco();
            nota(QStringLiteral("ATUALIZAÇÃO DOS DADOS DA EMPRESA"), CoresNota::Laranja, true, 10);
            nota(QStringLiteral("Razão social do empregador: ") + campo(texto, 50, 150), CoresNota::Laranja,
                 false, 10);
            nota(QStringLiteral("Local de prestação de serviços: ") + campo(texto, 200, 100),
                 CoresNota::Laranja, false, 10);
        }
        break;
    case u'3':
        ++contadores_[1];
        registroPontoLido_ = true;
        break;
    case u'4':
        ++contadores_[2];
        break;
    case u'5':
        ++contadores_[3];
        if (completa)
            colaborador(texto);
        break;
    // Other digits are passed over without a note or a count.
    default:
        break;
    }
    return true;
}

void VerificacaoAFDTarvelon::trailer(const QString& texto)
{
    trailerLido_ = true;
    for (int tipo = 2; tipo <= 5; ++tipo) {
        // For type 4 this is 10 + 18 = 28, so positions 28 to 36.
        const QString informado = campo(texto, 10 + 9 * (tipo - 2), 9);
        // A cut-off field has fewer than nine characters and counts as a divergence, shown as it
        // was read. Nine digits always fit an int.
        bool numero = soDigitos(informado) && informado.size() == 9;
        const int quantidade = numero ? informado.toInt(&numero) : 0;
        if (numero && quantidade == contador(tipo)) {
            nota(QStringLiteral("Registros tipo %1: %2").arg(tipo).arg(contador(tipo)), CoresNota::Verde,
                 false, 10);
            continue;
        }
        importavel_ = false;
        divergencia(QStringLiteral("DIVERGÊNCIA entre número de registros tipo %1").arg(tipo),
                    {QStringLiteral("Quantidade informada no AFD: ") +
                         (numero ? QString::number(quantidade) : informado),
                     QStringLiteral("Quantidade de registros calculados: %1").arg(contador(tipo))});
    }
}

void VerificacaoAFDTarvelon::cabecalho(const QString& texto)
{
    cabecalhoLido_ = true;
    const bool completa = forma_ == Forma::Completa;
    QString cnpj = campo(texto, 12, 14);
    if (!completa && layout671(texto))
        cnpj = cnpj.trimmed();
    QString cei = campo(texto, 26, 12);
    // Anything but digits, or zeros alone, counts as no CEI: "000000000000" becomes empty and so
    // equals a company without one.
    if (!soDigitos(cei) || cei.count(u'0') == cei.size())
        cei.clear();

    for (const EmpresaTarvelon& empresa : std::as_const(empresas_)) {
        if (!Rotinas::ComparaCodigos(Rotinas::ApenasDigitos(empresa.documento), cnpj))
            continue;
        empresa_ = empresa;
        // The only place that allows the import. The first matching company wins, and a different
        // CEI adds a note without taking the permission away.
        importavel_ = true;
        const QString ceiEmpresa = Rotinas::ApenasDigitos(empresa.cei);
        if (completa && ceiEmpresa != cei) {
            divergencia(QStringLiteral("DIVERGÊNCIA entre CEI"),
                        {QStringLiteral("CEI cadastrado no REP: ") + cei,
                         QStringLiteral("CEI cadastrado no Tarvelon: ") + ceiEmpresa});
        }
        return;
    }
    divergencia(QStringLiteral("EMPRESA NÃO ENCONTRADA COM CNPJ: ") + cnpj,
                {QStringLiteral("Não será possível importar o AFD, pois o não existe empresa cadastrada no "
                                "Tarvelon com o CNPJ cadastrado no REP.")});
}

void VerificacaoAFDTarvelon::colaborador(const QString& texto)
{
    const QString pis = campo(texto, 25, 11);
    branco();
    // Without a validation function every PIS counts as invalid. The note is all that follows; the
    // import is not blocked.
    if (!validaPIS_ || !validaPIS_(pis)) {
        nota(QStringLiteral("PIS INVÁLIDO"), CoresNota::Vermelho, true, 10);
        nota(QStringLiteral("Não será possível acessar o cadastro, pois o PIS informado é inválido. PIS: ") +
                 pis,
             CoresNota::Vermelho, false, 10);
        return;
    }
    nota(QStringLiteral("ATUALIZAÇÃO DOS DADOS DO COLABORADOR"), CoresNota::Azul, true, 10);
    const QString acao = campo(texto, 23, 1);
    QString descricao;
    if (acao == QLatin1String("I"))
        descricao = QStringLiteral("INCLUSÃO");
    else if (acao == QLatin1String("A"))
        descricao = QStringLiteral("ALTERAÇÃO");
    else if (acao == QLatin1String("E"))
        descricao = QStringLiteral("EXCLUSÃO");
    else
        descricao = QStringLiteral("INDEFINIDO (") + acao + u')';
    nota(QStringLiteral("Ação: ") + descricao, CoresNota::Azul, false, 10);
    nota(QStringLiteral("PIS: ") + pis, CoresNota::Azul, false, 10);
    nota(QStringLiteral("Nome do colaborador: ") + campo(texto, 36, 52), CoresNota::Azul, false, 10);
}

void VerificacaoAFDTarvelon::nota(const QString& texto, const QColor& cor, bool negrito, int tamanho)
{
    notas_.append({texto, cor, negrito, tamanho});
}

void VerificacaoAFDTarvelon::branco()
{
    notas_.append(NotaImportacao{});
}

// Only writes notes; a caller for whom the divergence is fatal clears importavel_ itself.
void VerificacaoAFDTarvelon::divergencia(const QString& titulo, const QStringList& textos)
{
    branco();
    nota(titulo, CoresNota::Vermelho, true, 12);
    for (const QString& texto : textos)
        nota(texto, CoresNota::Vermelho, false, 10);
}

AFDParaEntrega LeAFDParaEntrega(QIODevice& arquivo)
{
    AFDParaEntrega afd;
    while (const std::optional<QString> texto = proximaLinha(arquivo)) {
        const QChar tipo = tipoRegistro(*texto);
        if (!tipo.isDigit())
            continue;
        // Counts every line with a digit as its type, not just the punches; the progress bar
        // relies on that total.
        ++afd.linhasTratadas;
        if (tipo == u'9')
            break;
        // The nine zeros are required too; a type-1 line without them is counted but gives no
        // clock number.
        if (tipo == u'1' && texto->startsWith(QLatin1String("000000000"))) {
            afd.layout671 = layout671(*texto);
            // The number takes positions 190 to 206 in the 671 layout and 188 to 204 in the other.
            afd.rep = campo(*texto, afd.layout671 ? 190 : 188, 17);
        } else if (tipo == u'3') {
            afd.linhas.append(*texto);
        }
    }
    return afd;
}
