#include "drivers/afd/RegistroRecebido.h"

#include "core/util/Erros.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Record lengths by type; 0 where the layout has no such record.
struct TipoRegistro
{
    char tipo;
    qsizetype tamanho1510;
    qsizetype tamanho671;
};

constexpr std::array<TipoRegistro, 6> Tipos{{
    {'2', 299, 331}, // employer
    {'3', 34, 50},   // punch
    {'4', 34, 73},   // clock adjustment
    {'5', 87, 118},  // employee
    {'6', 0, 36},    // event
    {'7', 0, 137},   // punch of a REP-P
}};

// The width of tbafd.conteudo.
constexpr qsizetype TamanhoArmazenado = 512;

bool Digito(char c)
{
    return c >= '0' && c <= '9';
}

QString Tamanhos(const TipoRegistro& tipo)
{
    QStringList tamanhos;
    if (tipo.tamanho1510 > 0)
        tamanhos << QStringLiteral("%1 (Portaria 1510)").arg(tipo.tamanho1510);
    tamanhos << QStringLiteral("%1 (Portaria 671)").arg(tipo.tamanho671);
    return tamanhos.join(QStringLiteral(" ou "));
}

} // namespace

std::optional<int> NsrDaLinha(const QByteArray& linha)
{
    const QByteArray campoNsr = linha.left(9);
    if (campoNsr.size() != 9 || !std::all_of(campoNsr.cbegin(), campoNsr.cend(), Digito))
        return std::nullopt;
    const int nsr = campoNsr.toInt();
    return nsr >= 1 ? std::optional<int>(nsr) : std::nullopt;
}

RegistroAFD RegistroRecebido(const QByteArray& linha, int nsrDoLote)
{
    const std::optional<int> nsrLido = NsrDaLinha(linha);
    if (!nsrLido)
        throw ErroSistema(
            QStringLiteral("O equipamento enviou um registro sem NSR válido no lote a partir do NSR %1.")
                .arg(nsrDoLote));
    const int nsr = *nsrLido;
    if (linha.size() > TamanhoArmazenado)
        throw ErroSistema(QStringLiteral("O equipamento enviou o registro de NSR %1 com %2 caracteres; "
                                         "tbafd guarda até %3.")
                              .arg(nsr)
                              .arg(linha.size())
                              .arg(TamanhoArmazenado));
    if (linha.size() < 10)
        throw ErroSistema(QStringLiteral("O equipamento enviou o registro de NSR %1 sem o tipo.").arg(nsr));
    const char tipo = linha[9];
    if (!Digito(tipo))
        return {nsr, linha};
    const auto conhecido =
        std::find_if(Tipos.cbegin(), Tipos.cend(), [tipo](const TipoRegistro& t) { return t.tipo == tipo; });
    if (conhecido == Tipos.cend())
        throw ErroSistema(
            QStringLiteral("O equipamento enviou o registro de NSR %1 com o tipo %2, que o AFD não tem.")
                .arg(nsr)
                .arg(QLatin1Char(tipo)));
    if (linha.size() != conhecido->tamanho1510 && linha.size() != conhecido->tamanho671)
        throw ErroSistema(QStringLiteral("O equipamento enviou o registro de NSR %1 com %2 caracteres; um "
                                         "registro do tipo %3 tem %4.")
                              .arg(nsr)
                              .arg(linha.size())
                              .arg(QLatin1Char(tipo))
                              .arg(Tamanhos(*conhecido)));
    return {nsr, linha};
}
