/*
 * Converts badge and card numbers between decimal and hexadecimal, parses the employee lines
 * clocks send, and decides which operation a list row needs. The functions hold no state and touch
 * neither database nor device. The hexadecimal readers share one strict parser, so malformed text
 * becomes nullopt, which each caller turns into its own fallback or error.
 */
#include "operations/colaboradores/RegrasEnviaRecebe.h"

#include "core/util/Erros.h"
#include "operations/colaboradores/OperacoesLista.h"

#include <QStringList>

namespace RegrasEnviaRecebe {

namespace {

// An empty text is not a number here, though the loop alone would let it through.
bool SoDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return !texto.isEmpty();
}

// The value of a hexadecimal text of digits and letters A-F only (no sign, no prefix).
std::optional<uint> Hexadecimal(const QString& texto)
{
    for (const QChar c : texto) {
        const bool hex = (c >= u'0' && c <= u'9') || (c.toUpper() >= u'A' && c.toUpper() <= u'F');
        if (!hex)
            return std::nullopt;
    }
    bool ok = false;
    // Fails for an empty text and for a value too large for uint, which the character check lets
    // pass.
    const uint valor = texto.toUInt(&ok, 16);
    return ok ? std::optional<uint>(valor) : std::nullopt;
}

// Pads but never cuts: a value needing more digits comes out longer than `digitos`.
QString Hex(uint valor, int digitos)
{
    return QString::number(valor, 16).toUpper().rightJustified(digitos, u'0');
}

} // namespace

QString CrachaREP(const QString& proximidade)
{
    if (proximidade.size() != 8 || !SoDigitos(proximidade))
        return proximidade;
    return Hex(proximidade.left(3).toUInt(), 2) + Hex(proximidade.mid(3).toUInt(), 4);
}

std::optional<QString> MatriculaDoCracha(const QString& campo)
{
    if (campo.size() < 8)
        return std::nullopt;
    const std::optional<uint> facilidade = Hexadecimal(campo.mid(2, 2));
    const std::optional<uint> numero = Hexadecimal(campo.mid(4, 4));
    if (!facilidade || !numero)
        return std::nullopt;
    return QString::number(*facilidade).rightJustified(3, u'0') +
           QString::number(*numero).rightJustified(5, u'0');
}

QString ProximidadeIDClass(const QString& proximidades)
{
    // "1A2B" is filled up to 20 characters, of which the last six, "001A2B", give "6699".
    const QString cheio = proximidades.rightJustified(20, u'0');
    const std::optional<uint> valor = Hexadecimal(cheio.mid(14, 6));
    return valor ? QString::number(*valor) : QStringLiteral("00000000");
}

ColaboradorREP LeLinhaREP(const QString& linha, int numero)
{
    const auto invalida = [numero](const QString& porque) {
        return ErroSistema(
            QStringLiteral("A linha %1 da lista de colaboradores recebida do REP é inválida: %2.")
                .arg(numero)
                .arg(porque));
    };
    if (linha.size() < 26)
        throw invalida(QStringLiteral("tem menos de 26 caracteres"));
    // The length check above guarantees all 8 characters, so a nullopt here can only mean digits
    // that are not hexadecimal.
    const std::optional<QString> matricula = MatriculaDoCracha(linha.mid(6, 8));
    if (!matricula)
        throw invalida(QStringLiteral("o crachá não é hexadecimal"));
    return {linha.left(6), *matricula, linha.mid(14, 12), linha.mid(26).remove(u';')};
}

ColaboradorIDClass LeLinhaIDClass(const QString& linha)
{
    const QStringList campos = linha.split(u';');
    // value() gives an empty text for a field the line lacks, so a short line yields empty fields,
    // not an access out of range.
    const auto campo = [&campos](int i) { return campos.value(i); };
    return {campo(0), campo(1).rightJustified(20, u'0'), campo(2), campos.mid(3).join(u';')};
}

QString OperacaoNoRelogio(const QString& pis, bool noRelogio, const QString& demitidoRelogio,
                          const QString& demitido)
{
    const bool dispensado = demitido == QStringLiteral("S");
    // Tested first, so a dismissed employee the clock does not hold gets no operation instead of
    // "Exclusão".
    if (pis.trimmed().isEmpty() || !noRelogio)
        return dispensado ? QString() : Inclusao;
    if (demitidoRelogio == QStringLiteral("S") || dispensado)
        return Exclusao;
    return Edicao;
}

QString OperacaoDoMenu(const QString& comando, bool noRelogio)
{
    if (!noRelogio)
        return Inclusao;
    return comando == Exclusao ? Exclusao : Edicao;
}

QString TituloSelecao(const QString& titulo, int marcados, int linhas)
{
    if (marcados == 0)
        return titulo;
    return titulo + QStringLiteral("  -  %1/%2 colaboradores selecionados").arg(marcados).arg(linhas);
}

} // namespace RegrasEnviaRecebe
