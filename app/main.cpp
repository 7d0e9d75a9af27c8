/*
 * Runs the start-up under a single-instance guard and enters the event loop only for Executando.
 * The exit code is 0 when adquire fails or the result is Encerrado, and 1 for the remaining
 * results.
 */
#include "app/TfmMain.h"
#include "app/inicio/Inicializacao.h"
#include "core/inicio/InstanciaUnica.h"
#include "core/inicio/TraducaoQt.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(TituloAplicacao);
    CarregaTraducaoQt();

    InstanciaUnica instancia(TituloAplicacao);
    if (!instancia.adquire())
        return 0;

    Inicializacao inicio([] { return std::make_unique<TfmMain>(); });
    switch (inicio.Executa(QCoreApplication::applicationFilePath())) {
    case Inicializacao::Resultado::Executando:
        instancia.defineJanela(inicio.janela());
        return app.exec();
    case Inicializacao::Resultado::Encerrado:
        return 0;
    default:
        return 1;
    }
}
