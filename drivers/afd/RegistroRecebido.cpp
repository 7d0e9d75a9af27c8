/*
 * Turns a raw clock line into a record, or refuses it with an ErroSistema. The NSR is read first
 * because the later messages name it; total length, type, length by type and date fields follow.
 * An accepted line is passed on unchanged.
 */
#include "drivers/afd/RegistroRecebido.h"

#include "core/util/Erros.h"
#include "drivers/afd/CamposRegistroAFD.h"

#include <algorithm>

namespace {

// The width of tbafd.conteudo.
constexpr qsizetype TamanhoArmazenado = 512;

bool Digito(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<int> NsrDaLinha(const QByteArray& linha)
{
    // left(9) returns a shorter line whole, hence the size test. The digit test keeps out signs
    // and spaces, which toInt() would accept: "+00000012" gives nothing.
    const QByteArray campoNsr = linha.left(9);
    if (campoNsr.size() != 9 || !std::all_of(campoNsr.cbegin(), campoNsr.cend(), Digito))
        return std::nullopt;
    // Nine digits reach at most 999999999, which fits an int; "000000000" gives 0 and so no NSR.
    const int nsr = campoNsr.toInt();
    return nsr >= 1 ? std::optional<int>(nsr) : std::nullopt;
}

RegistroAFD RegistroRecebido(const QByteArray& linha, int nsrDoLote, RegistroSemTipo semTipo)
{
    const std::optional<int> nsrLido = NsrDaLinha(linha);
    if (!nsrLido)
        throw ErroSistema(
            QStringLiteral("O equipamento enviou um registro sem NSR válido no lote a partir do NSR %1.")
                .arg(nsrDoLote));
    const int nsr = *nsrLido;
    // Tested ahead of the untyped return below, so those lines respect the column width too.
    if (linha.size() > TamanhoArmazenado)
        throw ErroSistema(QStringLiteral("O equipamento enviou o registro de NSR %1 com %2 caracteres; "
                                         "tbafd guarda até %3.")
                              .arg(nsr)
                              .arg(linha.size())
                              .arg(TamanhoArmazenado));
    // A valid NSR guarantees nine characters, so only a line of exactly nine stops here; linha[9]
    // needs the tenth.
    if (linha.size() < 10)
        throw ErroSistema(QStringLiteral("O equipamento enviou o registro de NSR %1 sem o tipo.").arg(nsr));
    const char tipo = linha[9];
    // Without a type there is no expected length to compare with, so the line leaves before the
    // length and date checks. A digit that is no AFD type goes on and is refused.
    if (!Digito(tipo) && semTipo == RegistroSemTipo::Aceito)
        return {nsr, linha};
    const std::optional<CamposRegistroAFD::Tamanhos> tamanhos = CamposRegistroAFD::TamanhosDoTipo(tipo);
    if (!tamanhos)
        throw ErroSistema(
            QStringLiteral("O equipamento enviou o registro de NSR %1 com o tipo %2, que o AFD não tem.")
                .arg(nsr)
                .arg(QLatin1Char(tipo)));
    if (linha.size() != tamanhos->portaria1510 && linha.size() != tamanhos->portaria671)
        throw ErroSistema(QStringLiteral("O equipamento enviou o registro de NSR %1 com %2 caracteres; um "
                                         "registro do tipo %3 tem %4.")
                              .arg(nsr)
                              .arg(linha.size())
                              .arg(QLatin1Char(tipo))
                              .arg(CamposRegistroAFD::TextoTamanhos(*tamanhos)));
    if (const QString campo = CamposRegistroAFD::DataHoraInvalida(linha); !campo.isEmpty())
        throw ErroSistema(QStringLiteral("O equipamento enviou o registro de NSR %1, do tipo %2, com o campo %3 "
                                         "inválido.")
                              .arg(nsr)
                              .arg(QLatin1Char(tipo))
                              .arg(campo));
    return {nsr, linha};
}
