/*
 * Listens on a free loopback port and returns its number after closing it, so nothing listens
 * there.
 */
#include "tests/fakes/PortaSemServidor.h"

#include <QTcpServer>

#include <stdexcept>

quint16 PortaSemServidor()
{
    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::LocalHost))
        throw std::runtime_error("no loopback port free: " + servidor.errorString().toStdString());
    return servidor.serverPort(); // closed when the server goes
}
