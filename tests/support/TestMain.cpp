#include "core/inicio/TraducaoQt.h"
#include "drivers/vendor/ComponentesFabricante.h"

#include <QApplication>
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
