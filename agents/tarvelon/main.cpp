/*
 * Starts the scheduler as a tray program without a main window and runs its event loop until
 * "Fechar", SIGTERM or SIGINT. A signal travels from aoTerminar through a socket pair to a
 * QSocketNotifier, which quits the application from the event loop.
 */
#include "agents/tarvelon/InicializacaoAutomatica.h"
#include "agents/tarvelon/TFmMain.h"
#include "core/inicio/TraducaoQt.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int sinalTermino[2] = {-1, -1};

void aoTerminar(int)
{
    // A signal handler may call only async-signal-safe functions: write is one, QApplication::quit
    // is not.
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(sinalTermino[0], &c, 1);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Agendador"));
    // Otherwise closing a message box could end the program, as no main window stays open.
    QApplication::setQuitOnLastWindowClosed(false);
    CarregaTraducaoQt();

    // Without a tray the program runs until SIGTERM (or SIGINT).
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sinalTermino) != 0)
        return 1;
    QSocketNotifier notificador(sinalTermino[1], QSocketNotifier::Read);
    QObject::connect(&notificador, &QSocketNotifier::activated, &app, [] { QApplication::quit(); });
    struct sigaction acao = {};
    acao.sa_handler = aoTerminar;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &acao, nullptr);
    sigaction(SIGINT, &acao, nullptr);

    TFmMain janela({QApplication::applicationDirPath() + u'/', QApplication::applicationFilePath(),
                    PastaAutostart(), {}});
    QObject::connect(&janela, &TFmMain::fechar, &app, &QApplication::quit);
    if (!janela.FormCreate())
        return 1;
    return app.exec();
}
