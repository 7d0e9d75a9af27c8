#pragma once

#include <QString>

// The codec of the lines of a Superfacil settings file (".rep"). It hides the text; it
// does not protect it, and the reader trusts nothing it decodes.

// Four upper-case hexadecimal digits per character: the character's eight low-order
// bits in a fixed order of the program's own, each followed by a random filler bit,
// packed least significant bit first. Bits above the eighth are dropped; two encodings
// of the same text differ.
QString EmbaralhaTexto(const QString& texto);

// The inverse: pairs of hexadecimal digits up to the end or a CR; a last group shorter
// than four digits gives a character of the bits it has. Empty when a pair is not
// hexadecimal.
QString DesembaralhaTexto(const QString& texto);
