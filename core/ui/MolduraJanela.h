#pragma once

#include <QList>
#include <QString>

class QAction;
class QFrame;
class QToolBar;
class QWidget;

// The parts the system's windows share: the blue title band ("Panel1" with "Label1")
// and the toolbar of bold text actions ("ToolBar1"), a separator between actions.
QFrame* FaixaTitulo(const QString& titulo, QWidget* pai);
QToolBar* BarraAcoes(const QList<QAction*>& acoes, QWidget* pai);
