#pragma once

#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// Ticking the check boxes (column 0) of a list's lines, as the pop-up menus and
// Shift-clicks of the selection lists do.
namespace MarcacaoLista {

enum class Modo
{
    Marcar,
    Desmarcar,
    Inverter
};

// The background of checked lines (TColor $FFF5E1); other lines are white.
inline const QColor FundoMarcado(0xE1, 0xF5, 0xFF);
// Paints every column of the line as its check box stands.
void PintaMarcacao(QTreeWidgetItem* item);

void MarcaTodos(QTreeWidget* lista, Modo modo);
// Inverts the lines from `de` to `ate`, both included, whichever comes first.
void InverteFaixa(QTreeWidget* lista, int de, int ate);
// The lines a pop-up command applies to: every ticked line with Shift held, otherwise
// the current one (none without one).
QList<int> LinhasAlvo(const QTreeWidget* lista, bool comShift);
// Adds the three entries (captions for Marcar, Desmarcar, Inverter) to `menu`; each
// ticks `lista` and then runs `depois` when given.
void AdicionaEntradas(QMenu* menu, QTreeWidget* lista, const QStringList& textos,
                      const std::function<void()>& depois = {});

} // namespace MarcacaoLista
