/*
 * Serves small HTTP pages on a loopback port and closes the connection after its answer. aceita
 * gives a socket its buffer, le waits for the blank line that ends the headers, takes the first
 * line apart and stores the request, and responde picks the page by path, login and page numbers,
 * in that order. The public settings are read when the answer is built, so a test can change them
 * between requests.
 */
#include "tests/fakes/superfacil/PaginaWebSuperfacilFake.h"

#include <QTcpSocket>
#include <QUrlQuery>

#include <stdexcept>

PaginaWebSuperfacilFake::PaginaWebSuperfacilFake(QObject* parent) : QObject(parent)
{
    if (!servidor_.listen(QHostAddress::LocalHost))
        throw std::runtime_error("fake Superfacil web page cannot listen: " +
                                 servidor_.errorString().toStdString());
    connect(&servidor_, &QTcpServer::newConnection, this, &PaginaWebSuperfacilFake::aceita);
}

PaginaWebSuperfacilFake::~PaginaWebSuperfacilFake()
{
    for (QTcpSocket* socket : buffers_.keys()) {
        socket->disconnect(this);
        socket->abort();
    }
}

QString PaginaWebSuperfacilFake::PaginaComNumero(const QString& numero)
{
    // The number stands between spaces, with a line break after its label cell, so a reader has to
    // allow for white space.
    return QStringLiteral("<html><head><title>REP</title></head><body><table>\r\n"
                          "<tr><td>Modelo</td><td>SUPERFACIL</td></tr>\r\n"
                          "<tr><td>N&uacute;mero do REP</td>\r\n<td> ") +
           numero + QStringLiteral(" </td></tr>\r\n</table></body></html>\r\n");
}

void PaginaWebSuperfacilFake::aceita()
{
    while (QTcpSocket* socket = servidor_.nextPendingConnection()) {
        socket->setParent(this);
        buffers_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { le(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Bytes that came just before the close are still read, so the request is logged even
            // though it can no longer be answered.
            le(socket);
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void PaginaWebSuperfacilFake::le(QTcpSocket* socket)
{
    // For a socket already removed, operator[] below would create a new entry.
    if (!buffers_.contains(socket))
        return;
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype fim = buffer.indexOf("\r\n\r\n");
    if (fim < 0)
        return;
    Requisicao r;
    r.bruta = buffer.left(fim + 4);
    buffer.remove(0, fim + 4);
    r.linha = r.bruta.left(r.bruta.indexOf("\r\n"));
    const QList<QByteArray> partes = r.linha.split(' ');
    // value(1) is empty when the line has no space, so a malformed request ends up with an empty
    // path and a 404.
    const QByteArray alvo = partes.value(1);
    const qsizetype interrogacao = alvo.indexOf('?');
    r.caminho = QString::fromLatin1(interrogacao < 0 ? alvo : alvo.left(interrogacao));
    r.parametros = interrogacao < 0 ? QByteArray() : alvo.mid(interrogacao + 1);
    const QUrlQuery consulta(QString::fromLatin1(r.parametros));
    bool ok = false;
    r.pagina = consulta.queryItemValue(QStringLiteral("pgCode")).toInt(&ok);
    // A failed toInt gives 0, which would look like a real page number.
    if (!ok)
        r.pagina = -1;
    r.operacao = consulta.queryItemValue(QStringLiteral("opType")).toInt(&ok);
    if (!ok)
        r.operacao = -1;
    // Percent codes are decoded, but QUrlQuery leaves "+" as a plus sign, not a space.
    r.login = consulta.queryItemValue(QStringLiteral("lblLogin"), QUrl::FullyDecoded);
    r.senha = consulta.queryItemValue(QStringLiteral("lblPass"), QUrl::FullyDecoded);
    requisicoes_.append(r);
    if (silenciosa || socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(responde(r));
    // Closes only after the pending bytes are written, so the page is not cut short.
    socket->disconnectFromHost();
}

QByteArray PaginaWebSuperfacilFake::responde(const Requisicao& r) const
{
    QByteArray corpo;
    QByteArray estado = "200 OK";
    if (r.caminho != u"/rep.html") {
        estado = "404 Not Found";
        corpo = "<html><body>404</body></html>";
    } else if (r.login != login || r.senha != senha) {
        corpo = "<html><body><form>Login: <input name=\"lblLogin\"> Senha: <input name=\"lblPass\">"
                "</form></body></html>";
    } else if (r.pagina == 4 && r.operacao == 2) {
        corpo = (paginaNumero.isEmpty() ? PaginaComNumero(numeroREP) : paginaNumero).toLatin1() +
                QByteArray(inundacao, ' ');
    } else {
        corpo = "<html><body>OK</body></html>";
    }
    // The length is taken after the extra bytes are added, so they count as part of the declared
    // body.
    return "HTTP/1.1 " + estado +
           "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(corpo.size()) +
           "\r\nConnection: close\r\n\r\n" + corpo;
}
