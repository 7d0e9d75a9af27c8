#pragma once

#include "platform/controlid671/EnviaPost.h"

#include <QString>

// The result of every request to a Control iD 671 clock.
struct TRespostaControlid671
{
    bool Sucesso = false;
    QString Mensagem; // on success the answer (the session at the login); else why
    int Codigo = 0;   // 0 on success; the clock's "code", an HTTP status, or one below
};

namespace Controlid671 {

// Codes of failures on this side.
inline constexpr int CodigoFalha = -1;                // no answer, or one that is not what the call expects
inline constexpr int CodigoCertificadoNaoFixado = -2; // Mensagem: the certificate's SHA-256, readable form
inline constexpr int CodigoCertificadoDiferente = -3; // another certificate than the one pinned

inline const QString SaidaInvalida = QStringLiteral("saida inválida");
inline const QString FalhaLogin = QStringLiteral("Falha ao realizar login");

// The answer rules, by kind of call. A refused certificate gives its own code in each, and
// no answer gives -1 with what happened ("Sem resposta do relógio: " and the reason, or the
// operator's cancel alone). An answer object with "code" above 0 and a non-empty "error" is a
// failure with that code and text (decoded from UTF-8). Login: success with the non-empty
// "session"; any other object "saida inválida"; an answer that is no JSON object "Falha ao
// realizar login".
TRespostaControlid671 RegraLogin(const RespostaPost& resposta);
// Reads: success with the whole answer; an answer that is no JSON object, or an HTTP error
// without one, fails with -1.
TRespostaControlid671 RegraLeitura(const RespostaPost& resposta);
// Writes: success only for exactly "{}"; any other answer without an error "saida inválida".
TRespostaControlid671 RegraEscrita(const RespostaPost& resposta);
// AFD: success with the answer decoded from UTF-8, or read as ISO-8859-1 when it is not
// valid UTF-8 (so each character is the clock's byte), unless it is an HTTP error (its
// code) or a JSON error object (its code and text).
TRespostaControlid671 RegraAFD(const RespostaPost& resposta);

} // namespace Controlid671
