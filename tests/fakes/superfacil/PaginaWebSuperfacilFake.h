#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// The web interface of a Superfacil clock on a loopback port: answers "GET /rep.html"
// with pgCode and opType in its query and the login in lblLogin and lblPass. Page 4
// with operation 2 and the right login shows the REP number in a table; a wrong login
// gets the login page; any other page gets a short page. Keeps every request.
class PaginaWebSuperfacilFake : public QObject
{
    Q_OBJECT
public:
    struct Requisicao
    {
        QByteArray bruta;      // the request as received
        QByteArray linha;      // its first line
        QString caminho;       // "/rep.html"
        int pagina = -1;       // pgCode
        int operacao = -1;     // opType
        QString login;         // decoded lblLogin
        QString senha;         // decoded lblPass
        QByteArray parametros; // the query as received
    };

    explicit PaginaWebSuperfacilFake(QObject* parent = nullptr);
    ~PaginaWebSuperfacilFake() override;

    quint16 porta() const { return servidor_.serverPort(); }

    QString login = QStringLiteral("tijeyzgh");
    QString senha = QStringLiteral("580796");
    QString numeroREP = QStringLiteral("0004567");
    // When not empty, the body of the page of the REP number.
    QString paginaNumero;
    // Requests are read and kept but never answered.
    bool silenciosa = false;
    // When above 0, the page of the REP number goes on with that many more bytes, as a
    // peer that floods the reader.
    qsizetype inundacao = 0;

    const QList<Requisicao>& requisicoes() const { return requisicoes_; }
    // The page of the REP number with `numero` in its value cell, as the clock writes it.
    static QString PaginaComNumero(const QString& numero);

private:
    void aceita();
    void le(QTcpSocket* socket);
    QByteArray responde(const Requisicao& requisicao) const;

    QTcpServer servidor_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<Requisicao> requisicoes_;
};
