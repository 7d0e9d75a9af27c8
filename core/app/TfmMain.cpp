/*
 * Builds the frame of the main window: its caption, size and centred position, and a status bar
 * whose labels are kept by index in paineis_, so that later calls such as MostraEmpresa only
 * replace a label's text.
 */
#include "core/app/TfmMain.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>

namespace {

inline constexpr int LarguraPainel = 200;

} // namespace

TfmMain::TfmMain(QWidget* pai) : JanelaPrincipal(pai)
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(TituloAplicacao);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(837, 628);
    // Comes after resize because rect() must already have the final size; with no screen the
    // window system places the window.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    sbRodape = new QStatusBar(this);
    sbRodape->setObjectName(QStringLiteral("sbRodape"));
    for (int i = 0; i < NumeroPaineis; ++i) {
        auto* painel = new QLabel(sbRodape);
        painel->setObjectName(QStringLiteral("painel%1").arg(i));
        const bool ultimo = i == NumeroPaineis - 1;
        // Panels 0 to 2 take 600 of the initial 837 pixels.
        if (!ultimo)
            painel->setFixedWidth(LarguraPainel);
        sbRodape->addWidget(painel, ultimo ? 1 : 0); // the last one takes what is left
        paineis_[i] = painel;
    }
    paineis_[2]->setAlignment(Qt::AlignCenter);
    setStatusBar(sbRodape);
}

void TfmMain::MostraEmpresa(const QString& razaosocial)
{
    paineis_[1]->setText(razaosocial);
}
