#pragma once

#include "tests/fakes/hexa/CriptoFake.h"
#include "tests/fakes/hexa/MemoriaHexa.h"
#include "tests/fakes/hexa/ProtocoloHexaFake.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QTimer;

// A Hexa-family clock on a loopback TCP port. It owns an RSA key pair: "01+RA+00"
// gets its public key, "01+EA+00+" the login under it (checked against `login` and
// `senha`) with the session key; from then on every request is decrypted and every
// reply encrypted under a new IV. A repeated IV is answered with code 3. It answers
// from its memory, fails on demand and keeps every request it received (decrypted).
class RelogioHexaFake : public QObject
{
    Q_OBJECT
public:
    enum class Falha
    {
        Silencio,       // no reply
        ChecksumErrado, // the reply's checksum byte is wrong
        FechaConexao,   // the connection is closed instead of replying
        CodigoErro,     // the reply carries the given result code and no data
        TextoCru,       // the reply text is the given one
        Gotejamento,    // one byte that starts no frame every few milliseconds, never a reply
    };

    struct Requisicao
    {
        QByteArray pacote;
        QByteArray texto; // decrypted when the session was authenticated
        QByteArray comando;
        QByteArray iv; // empty for plain requests
        bool checksumOk = false;
        int conexao = 0; // counts connections from 1
    };

    explicit RelogioHexaFake(QObject* parent = nullptr);
    ~RelogioHexaFake() override;

    quint16 porta() const { return servidor_.serverPort(); }
    MemoriaHexa memoria;
    ProtocoloHexaFake protocolo{memoria};
    QString login = QStringLiteral("rep");
    QString senha = QStringLiteral("1234");
    bool crNaChave = true; // the RA data ends in CR LF
    int atrasoMs = 0;      // each reply goes this long after its request

    // A new key pair of this size (one 1024-bit pair is shared by every fake clock).
    void geraChave(int bits = 1024);
    // RA data sent in place of the key pair's (a key the driver must refuse).
    void publicaChave(const QByteArray& dadosRA) { chavePublicada_ = dadosRA; }
    QByteArray dadosChave() const;

    // `numero` counts every request received, from 1.
    void falhaNaRequisicao(int numero, Falha falha, int codigo = 0, const QByteArray& texto = {});
    void falhaSempre(Falha falha, int codigo = 0);
    void limpaFalhas();
    // Closes every open connection, as a clock that drops its clients.
    void fechaConexoes();

    // A reply held back: that to the first request whose text (decrypted) `qual` accepts
    // goes just before the reply to the `depois`-th request received after it on the same
    // connection (1: the resend gets it first; 2 or more: a later request does), as from a
    // clock that answers a resent request and the next ones in parallel. From then on that
    // connection stays one reply behind: each reply goes when the next request arrives. A
    // connection closed before then never gets it.
    enum class Adiamento
    {
        Nenhum,
        Armado,     // no request has matched yet
        Retido,     // held, waiting for its turn
        Enviado,    // sent late; the connection is one reply behind
        Descartado, // the connection closed first
    };
    void adiaResposta(std::function<bool(const QByteArray& texto)> qual, int depois);
    Adiamento adiamento() const { return adiamento_; }

    const QList<Requisicao>& requisicoes() const { return requisicoes_; }
    QList<QByteArray> comandos() const;
    // Texts of the requests received, plain or decrypted, in order.
    QList<QByteArray> textos() const;
    int conexoes() const { return conexoes_; }
    // The session key of every accepted login, in order.
    const QList<QByteArray>& chavesSessao() const { return chavesSessao_; }
    int ivsRepetidos() const { return ivsRepetidos_; }

private:
    struct Roteiro
    {
        Falha falha;
        int codigo;
        QByteArray texto;
    };
    struct Sessao
    {
        int numero = 0;
        QByteArray buffer;
        bool autenticada = false;
        QByteArray chave;
        QTimer* gotejamento = nullptr;
    };

    void aceita();
    void le(QTcpSocket* socket);
    // The request's text and IV; nothing when an encrypted payload does not decrypt.
    std::optional<QByteArray> abre(Sessao& sessao, const QByteArray& payload, QByteArray& iv);
    QByteArray responde(Sessao& sessao, const Requisicao& requisicao);
    QByteArray autentica(Sessao& sessao, const Requisicao& requisicao);
    // The frame of a reply text, encrypted under `chave` unless it is empty.
    QByteArray montaQuadro(const QByteArray& chave, const QByteArray& texto, bool checksumErrado) const;
    void escreve(QTcpSocket* socket, const QByteArray& quadro);
    void goteja(QTcpSocket* socket, Sessao& sessao);
    void fecha(QTcpSocket* socket);

    QTcpServer servidor_;
    std::shared_ptr<ChaveRSAFake> chave_;
    std::optional<QByteArray> chavePublicada_;
    QHash<QTcpSocket*, Sessao> sessoes_;
    QHash<int, Roteiro> falhas_;
    std::optional<Roteiro> falhaSempre_;
    QList<Requisicao> requisicoes_;
    QSet<QByteArray> ivs_;
    QList<QByteArray> chavesSessao_;
    int ivsRepetidos_ = 0;
    int conexoes_ = 0;
    Adiamento adiamento_ = Adiamento::Nenhum;
    std::function<bool(const QByteArray&)> adiaQual_;
    int adiaDepois_ = 0;
    QTcpSocket* adiaSocket_ = nullptr;
    QByteArray adiaQuadro_;
};
