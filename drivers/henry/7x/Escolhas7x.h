#pragma once

#include <QList>
#include <QString>

#include <optional>

// The choices of the 7X settings dialog: each a stored value and the text shown.
namespace Escolhas7x {

struct Escolha
{
    QString valor;
    QString texto;
};
using Lista = QList<Escolha>;

const Lista& Placas();
const Lista& Comunicacoes(); // tipocomunicacao
const Lista& Tipos();        // modocom
const Lista& Estados();
const Lista& Revistas();
const Lista& LiberacaoUsuarios(); // ctrlacesso
const Lista& GravacaoRegistros(); // gravacaoreg, "3" for "Não gravar"
const Lista& AutoOn();
const Lista& Luminosidade(); // lightingcondition

// Board 3 ("Orion 6") has short lists for the keyboard and the readers 1 and 3.
inline constexpr int PlacaOrion = 3;
Lista Teclado(bool orion);
// `leitor` 1 to 3.
Lista Leitor(int leitor, bool orion);
// `rele` 1 to 5.
Lista Rele(int rele);

// The text of a stored value; none when the value has no name (an empty text counts
// as "0" when `vazioEhZero`).
std::optional<QString> Nome(const Lista& lista, const QString& valor, bool vazioEhZero = false);

} // namespace Escolhas7x
