#pragma once

#include <QIcon>

class QWidget;

// The picture of an employee row in the clock windows' lists: 0 waiting, 1 sending,
// 2 sent, 3 failed (other values are taken as the nearest).
QIcon ImagemDaLinha(const QWidget& janela, int imagem);
