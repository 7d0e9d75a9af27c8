/*
 * Filters events for the whole application, dropping those that are user input and not meant for
 * the permitted widget. The filter is active from constructor to destructor, so the application
 * object must exist for both. Painting, timers and other events pass untouched.
 */
#include "core/ui/SoEntradaDe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace {

bool EntradaDoUsuario(QEvent::Type tipo)
{
    switch (tipo) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// The window system hands input to a window first, which passes it to its widgets: the
// permitted widget's window lets it through, its other widgets do not.
bool Permitido(const QObject* alvo, const QWidget* permitido)
{
    // The pointer clears itself when the widget is destroyed; from then on all the listed input is
    // dropped until this object goes.
    if (!permitido)
        return false;
    if (alvo->isWindowType())
        return alvo == permitido->window()->windowHandle();
    // Walking up the parents accepts the widget itself and descendants at any depth.
    for (const QObject* objeto = alvo; objeto; objeto = objeto->parent()) {
        if (objeto == permitido)
            return true;
    }
    return false;
}

} // namespace

SoEntradaDe::SoEntradaDe(QWidget& permitido) : permitido_(&permitido)
{
    QCoreApplication::instance()->installEventFilter(this);
}

SoEntradaDe::~SoEntradaDe()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool SoEntradaDe::eventFilter(QObject* alvo, QEvent* evento)
{
    // Returning true stops the event before its receiver sees it.
    return EntradaDoUsuario(evento->type()) && !Permitido(alvo, permitido_);
}
