#pragma once

#include <QString>
#include <QVariant>

// How a typed password matches the `senha` stored for an operator.
enum class ConferenciaSenha
{
    Invalida,
    Confere,
    // A clear value left by an older version, equal to the typed text: accepted once,
    // then replaced by its hash.
    ConfereLegada
};

// A hash matches when the typed password hashes to it; any other stored text matches
// when it equals the typed password exactly. Null never matches.
ConferenciaSenha ConfereSenha(const QString& digitada, const QVariant& armazenada);
