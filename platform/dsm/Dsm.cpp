/*
 * Gives a converter status its operator text by position: 3 is "IP Inválido", and anything outside
 * 0 to 6 is "Erro desconhecido".
 */
#include "platform/dsm/Dsm.h"

#include <iterator>

QString TextoStatus(int status)
{
    static const char* const textos[] = {
        "Ok", "Erro", "Upgrade", "IP Inválido", "Não disponível", "Programando...", "Overflow"};
    if (status < 0 || status >= int(std::size(textos)))
        return QStringLiteral("Erro desconhecido");
    return QString::fromUtf8(textos[status]);
}
