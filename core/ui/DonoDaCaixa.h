#pragma once

class QWidget;

namespace Mensagens {

// The window a real box belongs to and shows above: the modal window running (the one
// whose code raised the box), else the active window; none when neither is.
QWidget* DonoDaCaixa();

} // namespace Mensagens
