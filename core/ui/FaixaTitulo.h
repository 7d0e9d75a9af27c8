#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QWidget;

// The title band of the system's windows ("Panel1"): the text ("Label1") in large white
// bold type over a blue that fades to white. Its layout takes further widgets.
struct FaixaTitulo
{
    QFrame* painel;
    QLabel* rotulo;
    QHBoxLayout* layout;
};

FaixaTitulo CriaFaixaTitulo(const QString& texto, QWidget* pai);
