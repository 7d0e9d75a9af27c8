#pragma once

#include <QList>
#include <QString>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QToolBar;
class QWidget;

// The parts the system's windows share.

// The title band ("Panel1"): the text ("Label1") in large white bold type over a blue
// that fades to white. Its layout takes further widgets.
struct FaixaTitulo
{
    QFrame* painel;
    QLabel* rotulo;
    QHBoxLayout* layout;
};
FaixaTitulo CriaFaixaTitulo(const QString& texto, QWidget* pai);

// The toolbar of bold text actions ("ToolBar1"), a separator between visible actions.
QToolBar* BarraAcoes(const QList<QAction*>& acoes, QWidget* pai);
