#include "drivers/afd/RegistroRecebido.h"

#include "core/util/Erros.h"
#include "drivers/afd/CamposRegistroAFD.h"

#include <algorithm>

namespace {

bool Digito(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

RegistroAFD RegistroRecebido(const QByteArray& linha, int nsrDoLote)
{
    const QByteArray campoNsr = linha.left(9);
    const int nsr = campoNsr.size() == 9 && std::all_of(campoNsr.cbegin(), campoNsr.cend(), Digito)
                        ? campoNsr.toInt()
                        : 0;
    if (nsr < 1)
        throw ErroSistema(
            QStringLiteral("O equipamento enviou um registro sem NSR válido no lote a partir do NSR %1.")
                .arg(nsrDoLote));
    if (linha.size() < 10)
        throw ErroSistema(QStringLiteral("O equipamento enviou o registro de NSR %1 sem o tipo.").arg(nsr));
    const char tipo = linha[9];
    if (!Digito(tipo))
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
    return {nsr, linha};
}
