#pragma once

#include <QString>

// The operator's message for a serial REP's result (RetornoREP, "code;text"): empty,
// "Não houve resposta do terminal"; a code that is not a number, "Erro de conversão: "
// and why; codes 1 to 23 their texts, but the driver's own text for a value refused for
// its characters ("Valor inválido ...") and for a file that could not be written (8,
// with the error); a code above 23 its text after ";"; any other the result as it stands.
QString MensagemRetornoREP(const QString& retornoREP);
