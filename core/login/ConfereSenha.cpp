/*
 * Classifies a typed password against the stored value: null first, then hash, then plain text.
 */
#include "core/login/ConfereSenha.h"

#include "core/util/SenhaHash.h"

ConferenciaSenha ConfereSenha(const QString& digitada, const QVariant& armazenada)
{
    if (armazenada.isNull())
        return ConferenciaSenha::Invalida;
    const QString valor = armazenada.toString();
    // Tested first, so a stored hash is never compared as plain text.
    if (SenhaHash::EhHash(valor))
        return SenhaHash::Confere(digitada, valor) ? ConferenciaSenha::Confere : ConferenciaSenha::Invalida;
    return valor == digitada ? ConferenciaSenha::ConfereLegada : ConferenciaSenha::Invalida;
}
