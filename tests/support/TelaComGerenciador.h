#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A screen of the test's own (Xvfb) with a window manager on it (openbox), for what only a
// real screen shows: which window the operator's click reaches. The test program runs a
// test case of its own again on that screen (xcb), where xdotool clicks as an operator
// does. Not ready, with the reason, when one of the three programs is missing or does not
// start.
class TelaComGerenciador
{
public:
    TelaComGerenciador();
    ~TelaComGerenciador();
    TelaComGerenciador(const TelaComGerenciador&) = delete;
    TelaComGerenciador& operator=(const TelaComGerenciador&) = delete;

    bool pronta() const { return motivo_.isEmpty(); }
    const QString& motivo() const { return motivo_; }

    // Runs the test case `caso` ("Suite.Caso") of this test program on the screen; true
    // when it passed. `saida` gets what it printed.
    bool executa(const QString& caso, QString& saida);

    // True inside the test program run by executa.
    static bool NaTela();
    // A left click of the real mouse at the global point, through the X server.
    static bool Clica(const QPoint& global);
    // The text typed on the real keyboard, through the X server, where the focus is.
    static bool Digita(const QString& texto);

private:
    QString motivo_;
    QString display_;
    QTemporaryDir pasta_;
    QProcess xvfb_;
    QProcess gerenciador_;
};
