#pragma once

#include <QMainWindow>
#include <QString>

// The application's title: the main window's caption and the name of the single
// instance.
inline const QString TituloAplicacao = QStringLiteral("Tarvelon Configurador REP");

// What the start-up needs of the program's main window, which it creates once the
// operator has logged in and chosen a company.
class JanelaPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

    // Status panel 1: the current company's name.
    virtual void MostraEmpresa(const QString& razaosocial) = 0;
};
