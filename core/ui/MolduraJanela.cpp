#include "core/ui/MolduraJanela.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

QFrame* FaixaTitulo(const QString& titulo, QWidget* pai)
{
    auto* Panel1 = new QFrame(pai);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                         "stop:0 #1e3c96, stop:1 white); }"));
    auto* Label1 = new QLabel(titulo, Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: white; font-size: 20pt; font-weight: bold"));
    auto* faixa = new QHBoxLayout(Panel1);
    faixa->addWidget(Label1);
    return Panel1;
}

QToolBar* BarraAcoes(const QList<QAction*>& acoes, QWidget* pai)
{
    auto* ToolBar1 = new QToolBar(pai);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont negrito = ToolBar1->font();
    negrito.setBold(true);
    ToolBar1->setFont(negrito);
    for (QAction* acao : acoes) {
        if (acao != acoes.constFirst())
            ToolBar1->addSeparator();
        ToolBar1->addAction(acao);
    }
    pai->addActions(acoes);
    return ToolBar1;
}
