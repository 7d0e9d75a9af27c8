#pragma once

#include <QFocusEvent>

class QLineEdit;

// Whether a focus loss is the operator leaving the field for another control of the
// window, not the window losing activation or a pop-up opening.
inline bool SaiuDoCampo(const QFocusEvent* evento)
{
    return evento->reason() != Qt::ActiveWindowFocusReason && evento->reason() != Qt::PopupFocusReason;
}

// Called from the field's focus loss `saida` when its value is refused: a press of the
// mouse that was taking the focus away does not reach the control it was meant for (a
// list does not open to take the next click and keys, a box is not ticked), and the
// field gets the focus back with its text selected, so that what is typed next replaces it.
void RecusaSaida(QLineEdit* campo, const QFocusEvent* saida);
