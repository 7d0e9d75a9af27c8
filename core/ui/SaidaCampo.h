#pragma once

#include <QFocusEvent>

// Whether a focus loss is the operator leaving the field for another control of the
// window, not the window losing activation or a pop-up opening.
inline bool SaiuDoCampo(const QFocusEvent* evento)
{
    return evento->reason() != Qt::ActiveWindowFocusReason && evento->reason() != Qt::PopupFocusReason;
}
