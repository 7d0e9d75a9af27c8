#pragma once

#include "tests/fakes/controlid/CertificadoFake.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSslServer>
#include <QString>

class QSslSocket;

// A Control iD 671 clock on a loopback HTTPS port, with a self-signed certificate made
// when it starts. Answers POST "/<endpoint>.fcgi" with JSON bodies from its memory: users
// and their templates, company, date and time, serial number and 671 AFD lines. Every
// endpoint but the login needs a session the login gave. Any endpoint can be scripted to
// answer otherwise or not at all. Keeps every request it read.
class RelogioControlidFake : public QObject
{
    Q_OBJECT
public:
    struct Requisicao
    {
        QString endpoint; // "login.fcgi"
        QString sessao;   // the "session" of the query
        QString modo;     // the "mode" of the query
        QByteArray corpo; // the body as received
    };
    // An answer given in place of the memory's.
    struct Roteiro
    {
        QByteArray corpo;
        int status = 200;
        bool silencio = false; // reads the request and never answers
        int gotejaMs = 0;      // above 0: the answer goes one byte at a time, this far apart
    };

    explicit RelogioControlidFake(QObject* parent = nullptr);
    ~RelogioControlidFake() override;

    quint16 porta() const { return servidor_.serverPort(); }
    // "127.0.0.1:<port>", as tbcoletor.ip holds it.
    QString endereco() const;
    // 64 lower-case hex digits of the SHA-256 of the certificate in use.
    QString impressao() const;
    // A new key and certificate for the connections from now on.
    void novoCertificado();
    const QSslCertificate& certificado() const { return certificado_.certificado; }

    QString login = QStringLiteral("admin");
    QString senha = QStringLiteral("admin");
    QList<QJsonObject> usuarios;
    QJsonObject empresa;
    QJsonObject dataHora;
    QString numeroSerie = QStringLiteral("00014003750000123");
    QMap<int, QByteArray> registros; // 671 AFD lines by NSR, as stored (Latin-1); sent as UTF-8
    // The AFD's records go as stored, ISO-8859-1, as some firmware sends them.
    bool afdEmLatin1 = false;
    // "From NSR k" is answered from the record after k, as some firmware does.
    bool afdSemOInicial = false;
    QHash<QString, Roteiro> roteiro; // by endpoint
    // How an endpoint's answer goes when no script drips it: its head at once, then its
    // body `pedaco` bytes at a time, `intervaloMs` apart; with `paraApos` at 0 or more the
    // body stops after that many bytes and the connection stays open.
    struct Transmissao
    {
        int intervaloMs = 0;
        qsizetype pedaco = 1;
        qsizetype paraApos = -1;
    };
    QHash<QString, Transmissao> transmissao; // by endpoint
    // By endpoint, from its second request on (the first is answered as usual).
    QHash<QString, Roteiro> roteiroAposPrimeira;

    const QList<Requisicao>& requisicoes() const { return requisicoes_; }
    // Connections accepted so far.
    int conexoes() const { return conexoes_; }
    void esqueceRequisicoes() { requisicoes_.clear(); }
    // The endpoints requested, in order.
    QStringList endpoints() const;
    // Sessions given so far; clearing it makes every session invalid.
    QSet<QString> sessoes;

private:
    void aceita();
    void le(QSslSocket* socket);
    QByteArray responde(const Requisicao& requisicao, int& status);
    QByteArray afd(const QJsonObject& pedido) const;
    void goteja(QSslSocket* socket, const QByteArray& bytes, int intervaloMs, qsizetype pedaco = 1);

    QSslServer servidor_;
    CertificadoFake certificado_;
    QHash<QSslSocket*, QByteArray> buffers_;
    QList<Requisicao> requisicoes_;
    int conexoes_ = 0;
};
