#pragma once

class QHeaderView;
class QString;

// Column widths that show their texts whole.
namespace LarguraColunas {

// Widens each section of `cabecalho` that is narrower than its title.
void CabecalhosInteiros(QHeaderView* cabecalho);
// Widens `coluna` to hold `digitos` digits (a 20-digit matrícula) in the view's font.
void ParaDigitos(QHeaderView* cabecalho, int coluna, int digitos);
// Widens `coluna` when `texto` does not fit it (cheap enough to call for every row shown).
void ParaTexto(QHeaderView* cabecalho, int coluna, const QString& texto);

} // namespace LarguraColunas
