#pragma once

#include <QString>

class TrocaPrisma;

namespace Superfacil {

// Sets an exchange to speak to a Superfacil clock: replies carry a three-digit result
// code (the data from character 11), a code without a text in the table gives an empty
// text, and bytes of a reply on its way start the count of sends anew.
void ConfiguraTroca(TrocaPrisma& troca);

// After an exchange that ended because a reply's result code was not a number: the
// message the driver shows for the request's command ("erro 4" ED, "erro 5" EC, EE and
// EH, "erro 6" EU, "erro 7" RR); empty otherwise.
QString ErroCodigoNaoNumerico(const TrocaPrisma& troca);

} // namespace Superfacil
