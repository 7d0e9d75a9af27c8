#include "core/Globais.h"
#include "core/inicio/TraducaoQt.h"
#include "drivers/vendor/ComponentesFabricante.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// HOME and the XDG folders of the run: what Qt (the file dialog's settings), the font
// cache, the window manager of the on-screen tests and the programs the tests start keep
// for the user stays in the run's folder.
void DefineCasa(const QDir& raiz)
{
    const struct
    {
        const char* variavel;
        const char* pasta;
    } pastas[] = {
        {"HOME", "casa"},
        {"XDG_CONFIG_HOME", "casa/.config"},
        {"XDG_CACHE_HOME", "casa/.cache"},
        {"XDG_DATA_HOME", "casa/.local/share"},
        {"XDG_STATE_HOME", "casa/.local/state"},
        {"XDG_RUNTIME_DIR", "execucao"},
    };
    for (const auto& p : pastas) {
        const QString caminho = raiz.filePath(QString::fromLatin1(p.pasta));
        if (!raiz.mkpath(caminho))
            qFatal("cannot create %s", qPrintable(caminho));
        qputenv(p.variavel, QFile::encodeName(caminho));
    }
    // The runtime folder is the user's alone, as Qt demands of it.
    QFile::setPermissions(raiz.filePath(QStringLiteral("execucao")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

int main(int argc, char** argv)
{
    // What the code under test writes into the program folder (sistema.ini, refused
    // records) and into the user's HOME goes into a folder of this run's own, removed
    // when it ends, never into the working folder or the user's own; tests that need
    // another program folder set their own and put this one back.
    QTemporaryDir execucao(QDir::tempPath() + QStringLiteral("/kyv-testes-XXXXXX"));
    if (!execucao.isValid())
        qFatal("no temporary folder for the run: %s", qPrintable(execucao.errorString()));
    const QDir raiz(execucao.path());
    DefineCasa(raiz);
    if (!raiz.mkpath(QStringLiteral("programa")))
        qFatal("no program folder in %s", qPrintable(raiz.path()));

    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kyv"));
    CarregaTraducaoQt(); // windows under test speak as in the program
    // The makers' simulated components run in every test, as with [CONFIG] SimulaComponentes
    // on; the tests of the setting itself turn it off.
    SimulaComponentes = true;
    Globais::PastaSistema = raiz.filePath(QStringLiteral("programa")) + u'/';
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
