/*
 * Gives the vendor drivers a wait that keeps the window alive and access to settings that also
 * works without a data module.
 */
#include "drivers/vendor/ServicosDriver.h"

#include "core/data/TdmDados.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

void EsperaDriver(int ms)
{
    QCoreApplication::processEvents();
    // Multiplied as 64 bits before the division: 300 ms at 50 percent gives 150. At 0 the deadline
    // has already expired, so only the processEvents call above runs.
    const QDeadlineTimer prazo(qint64(ms) * EscalaEsperas / 100);
    while (!prazo.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

QString ConfiguracaoDriver(const ChaveTexto& chave)
{
    return dmDados ? ler(dmDados->ArquivoIni, chave) : QString::fromLatin1(chave.padrao);
}

bool ConfiguracaoDriver(const ChaveBooleano& chave)
{
    return dmDados ? ler(dmDados->ArquivoIni, chave) : chave.padrao;
}
