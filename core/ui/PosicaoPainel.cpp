/*
 * Tries a place below the owner's window, then above it, then the middle of the screen, working
 * with outer frames and the screen area free of task bars.
 */
#include "core/ui/PosicaoPainel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

constexpr int Folga = 4;

} // namespace

void PosicionaForaDoDono(QWidget* painel)
{
    const QWidget* dono = painel->parentWidget() ? painel->parentWidget()->window() : nullptr;
    const QScreen* tela = dono ? dono->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect area = tela->availableGeometry();
    const QSize tamanho = painel->frameGeometry().size();
    const QPoint meioDaTela = area.center() - QRect(QPoint(), tamanho).center();
    if (!dono || !dono->isVisible()) {
        painel->move(meioDaTela);
        return;
    }
    const QRect janela = dono->frameGeometry();
    // QRect::bottom() is the last row inside: a window ending at 499 puts the panel at 504.
    int y = janela.bottom() + 1 + Folga;
    if (y + tamanho.height() - 1 > area.bottom())
        y = janela.top() - Folga - tamanho.height();
    if (y < area.top()) {
        painel->move(meioDaTela);
        return;
    }
    // qMax keeps the upper bound from falling below the lower when the panel is wider than the
    // screen.
    const int x = qBound(area.left(), janela.center().x() - tamanho.width() / 2,
                         qMax(area.left(), area.right() + 1 - tamanho.width()));
    painel->move(x, y);
}
