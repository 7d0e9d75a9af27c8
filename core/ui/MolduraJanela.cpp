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
    for (QAction* acao : acoes) {
        if (acao != acoes.constFirst())
            ToolBar1->addSeparator();
        ToolBar1->addAction(acao);
    }
    pai->addActions(acoes);
    return ToolBar1;
}
