#include "core/Globais.h"
#include "core/inicio/TraducaoQt.h"
#include "drivers/vendor/ComponentesFabricante.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kyv"));
    CarregaTraducaoQt(); // windows under test speak as in the program
    // The makers' simulated components run in every test, as with [CONFIG] SimulaComponentes
    // on; the tests of the setting itself turn it off.
    SimulaComponentes = true;
    // What the code under test writes into the program folder (sistema.ini, refused
    // records) goes into a folder of this run's own, removed when it ends, never into the
    // working folder; tests that need another folder set their own and put this one back.
    QTemporaryDir pastaDoPrograma(QDir::tempPath() + QStringLiteral("/kyv-testes-XXXXXX"));
    if (!pastaDoPrograma.isValid())
        qFatal("no temporary folder for the program folder: %s", qPrintable(pastaDoPrograma.errorString()));
    Globais::PastaSistema = pastaDoPrograma.path() + u'/';
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
