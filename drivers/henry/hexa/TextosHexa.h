#pragma once

#include <QString>

#include <optional>

namespace Hexa {

// Text of a result code of the Hexa-family clocks (0 to 124; 2 has none); nothing for
// a code outside the table.
std::optional<QString> TextoCodigo(int codigo);

// TextoRetorno of a code: its text from the table, or one that names the code.
QString TextoRetorno(int codigo);

} // namespace Hexa
