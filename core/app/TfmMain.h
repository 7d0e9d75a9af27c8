#pragma once

#include "core/inicio/JanelaPrincipal.h"

#include <array>

class QLabel;
class QStatusBar;

// The main window of kyv: caption, size, font and the status bar with its four
// panels (0 command footer, 1 current company, 2 Kernel version, 3 address
// resolution). The menus, buttons, clock list and history are built on this frame.
class TfmMain : public JanelaPrincipal
{
    Q_OBJECT

public:
    static constexpr int NumeroPaineis = 4;

    explicit TfmMain(QWidget* pai = nullptr);

    void MostraEmpresa(const QString& razaosocial) override;
    QLabel* painel(int indice) const { return paineis_.at(indice); }

private:
    QStatusBar* sbRodape;
    std::array<QLabel*, NumeroPaineis> paineis_{};
};
