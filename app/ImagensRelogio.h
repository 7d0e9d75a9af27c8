#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures of the main window, drawn at run time.
namespace ImagensRelogio {

// Clock picture 0 to 18 (the order of the clock list's picture table), in the large
// (70 by 70) and small (35 by 35) sizes.
QIcon Equipamento(int indice);
// Link picture (80 by 80): 0 TCP/IP, 1 serial, 2 modem, 3 USB.
inline constexpr int NumeroTiposCom = 4;
QPixmap TipoCom(int indice);

} // namespace ImagensRelogio
