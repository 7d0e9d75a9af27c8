#pragma once

class QWidget;

// Places a driver's progress panel (a window of its own, of fixed size) where it hides
// nothing of the window that opened it, its parent: just below that window, centred on
// it, or just above it when the screen has no room below. Without a parent, or with room
// on neither side, in the middle of the screen.
void PosicionaForaDoDono(QWidget* painel);
