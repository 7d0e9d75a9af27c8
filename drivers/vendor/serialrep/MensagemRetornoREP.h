#pragma once

#include <QString>

// The operator's message for a serial REP's result (RetornoREP, "code;text"): empty,
// "Não houve resposta do terminal"; a code that is not a number, "Erro de conversão: "
// and why; codes 1 to 23 their texts; any other code the result as it stands.
QString MensagemRetornoREP(const QString& retornoREP);
