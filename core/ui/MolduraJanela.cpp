/*
 * Builds two window parts, a title band and an action toolbar, whose widgets belong to the parent
 * through Qt ownership. The toolbar goes on adjusting its separators after it is returned,
 * following each action's visibility.
 */
#include "core/ui/MolduraJanela.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

FaixaTitulo CriaFaixaTitulo(const QString& texto, QWidget* pai)
{
    auto* painel = new QFrame(pai);
    painel->setObjectName(QStringLiteral("Panel1"));
    // The #Panel1 selector keeps the gradient off the child widgets, so the object name must match
    // it.
    painel->setStyleSheet(QStringLiteral("#Panel1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                         "stop:0 #1e3c96, stop:1 white); }"));
    auto* rotulo = new QLabel(texto, painel);
    rotulo->setObjectName(QStringLiteral("Label1"));
    rotulo->setStyleSheet(QStringLiteral("color: white; font-size: 20pt; font-weight: bold"));
    auto* layout = new QHBoxLayout(painel);
    layout->addWidget(rotulo, 1);
    return {painel, rotulo, layout};
}

QToolBar* BarraAcoes(const QList<QAction*>& acoes, QWidget* pai)
{
    auto* ToolBar1 = new QToolBar(pai);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont negrito = ToolBar1->font();
    negrito.setBold(true);
    ToolBar1->setFont(negrito);
    // A separator before each action but the first; one shows only between two visible actions.
    QList<QAction*> separadores;
    for (QAction* acao : acoes) {
        if (acao != acoes.constFirst())
            separadores.append(ToolBar1->addSeparator());
        ToolBar1->addAction(acao);
    }
    // Separator i - 1 stands before action i and shows only if that action and some earlier one
    // are visible. With visible, hidden, visible, the first separator hides and the second shows.
    const auto ajusta = [acoes, separadores] {
        bool anterior = false;
        for (qsizetype i = 0; i < acoes.size(); ++i) {
            const bool visivel = acoes.at(i)->isVisible();
            if (i > 0)
                separadores.at(i - 1)->setVisible(visivel && anterior);
            anterior = anterior || visivel;
        }
    };
    for (QAction* acao : acoes)
        QObject::connect(acao, &QAction::visibleChanged, ToolBar1, ajusta);
    ajusta();
    // The parent gets the actions too, so that their shortcuts do not depend on the toolbar being
    // visible.
    pai->addActions(acoes);
    return ToolBar1;
}
