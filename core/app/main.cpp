/*
 * Starts the Qt application, shows one window with the short version in its caption and the date
 * as a centred label, and runs the event loop until it ends.
 */
#include "core/util/Rotinas.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kyv"));
    QApplication::setApplicationVersion(Rotinas::VersaoExe());

    // Declared after app, so it is destroyed first, as widgets need.
    QMainWindow janela;
    janela.setWindowTitle(QStringLiteral("kyv %1").arg(Rotinas::VersaoExeCurta()));
    auto* rotulo = new QLabel(Rotinas::DataPorExtenso(), &janela);
    rotulo->setAlignment(Qt::AlignCenter);
    janela.setCentralWidget(rotulo);
    janela.resize(800, 600);
    janela.show();
    return app.exec();
}
