#pragma once

#include <QString>

// Operator passwords as a salted PBKDF2-SHA256 hash in the text form
// "$pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in Base64), so that no
// clear value can pass for a stored hash.
namespace SenhaHash {

inline constexpr int IteracoesPadrao = 310000;
// Longest stored form with a ten-digit iteration count; the width of tbpermisso.senha.
inline constexpr int TamanhoMaximo = 128;

// A new hash with a fresh random salt; throws ErroSistema when no random bytes come.
QString Gera(const QString& senha, int iteracoes = IteracoesPadrao);
// True when `armazenado` is a hash in the form above and `senha` hashes to it.
bool Confere(const QString& senha, const QString& armazenado);
// True when the stored value has the hash form (a clear value from an older version does not).
bool EhHash(const QString& armazenado);

} // namespace SenhaHash
