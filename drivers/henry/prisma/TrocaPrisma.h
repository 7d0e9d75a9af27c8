#pragma once

#include "core/util/EsperaLocal.h"
#include "core/util/Retorno.h"

#include "drivers/henry/prisma/PacotePrisma.h"

#include <QAbstractSocket>
#include <QObject>

#include <optional>

class QTcpSocket;
class QTimer;

// The client side of the Prisma-family exchange over TCP, with a synchronous API: each
// call runs a local event loop (user input excluded) until the step ends. A request is
// written in one write; its reply must arrive whole within the reply time-out, else the
// same frame is sent again, up to the number of sends. A reply that comes after a resend
// doubles the reply time-out (up to `respostaMaximaMs`) for the rest of the exchange, so
// that a slow clock is read rather than asked again. A frame with a wrong length, ETX or checksum is no
// answer, nor is a reply of another command: it is dropped, logged, and the wait goes on within the same
// time-out. A reply to any send of the request answers it; the reply says whether the request went more than
// once, and the caller renews the connection (Renova) before the next request, so that no late reply of this
// one reaches it. An exchange ends with a result code and text (`MensagemRetorno`): 0 success, a clock code,
// or -1 for a local failure (no connection, a socket error, no reply).
class TrocaPrisma : public QObject
{
    Q_OBJECT
public:
    struct Tempos
    {
        int respostaMs = 10000;       // reply time-out of one send
        int envios = 5;               // sends of one request before "TIMEOUT - Sem resposta"
        int conexaoMs = 15000;        // bound of a connection attempt
        int respostaMaximaMs = 60000; // bound of the doubled reply time-out
    };
    // Timings of the exchanges created from now on.
    static Tempos& TemposPadrao();

    explicit TrocaPrisma(QObject* parent = nullptr);
    ~TrocaPrisma() override;

    const Tempos& tempos() const { return tempos_; }
    void defineTempos(const Tempos& tempos) { tempos_ = tempos; }
    // Digits of the result code in replies: 2, or 3 for Superfacil clocks.
    void defineDigitosCodigo(int digitos) { digitosCodigo_ = digitos; }
    // `TextoRetorno` of a clock code that has no text in the table.
    void defineTextoSemTabela(const QString& texto) { textoSemTabela_ = texto; }
    // Superfacil clocks: bytes that may begin the reply, even a part of it, start the
    // count of sends anew, so a reply on its way gets every resend again. A step still
    // ends after envios × envios sends.
    void defineRecepcaoReiniciaEnvios(bool reinicia) { recepcaoReiniciaEnvios_ = reinicia; }

    // Starts a new exchange (no code, text or bytes are left from the last one) and
    // connects. False when the exchange has ended: -1 and the failure's text.
    bool Conecta(const QString& host, int porta);
    // A fresh connection to the same clock within the exchange: what is on its way over the
    // old one is lost with it. False when the exchange has ended (-1 and the failure's text).
    bool Renova();
    // Sends one request and waits for the reply of its command; the reply says whether the
    // request was sent more than once (`reenviada`). Nothing when the exchange has ended
    // (no reply after the last send, a socket error) or had already ended.
    std::optional<Prisma::RespostaPrisma> Envia(const QByteArray& payload);
    // Ends the exchange with a code: its text from the table, empty for 0; -1 keeps the
    // text of the local failure.
    void MensagemRetorno(int codigo);
    // Ends the exchange with -1 and the text.
    void Falha(const QString& texto);
    // The operator stops the exchange, also while a step waits (that call then returns
    // with nothing): it ends with -1 and Cancelada, unless it had ended already; no later
    // MensagemRetorno changes that outcome.
    void Cancela();
    inline static const QString Cancelada = QStringLiteral("Comunicação cancelada pelo operador.");
    // While a step waits, user input reaches `aceita` alone (the driver window's
    // "Cancelar"); none by default.
    void defineEntradaNaEspera(QWidget* aceita) { entradaNaEspera_ = aceita; }
    void Desconecta();

    bool encerrada() const { return encerrada_; }
    const Retorno& retorno() const { return retorno_; }
    int CodigoRetorno() const { return retorno_.codigo; }
    const QString& TextoRetorno() const { return retorno_.texto; }
    const QByteArray& PacoteEnvio() const { return envio_; }
    const QByteArray& PacoteRecepcao() const { return recepcao_; }

signals:
    void comunicando();
    // Bytes of the frame being sent or received.
    void progressoPacote(qsizetype posicao, qsizetype maximo);
    // A request is about to be sent again (1 for the first resend).
    void tentativa(int numero);

private:
    enum class Fase
    {
        Livre,
        Conectando,
        AguardandoResposta
    };
    enum class Fim
    {
        Nenhum,
        Conectado,
        Resposta,
        Esgotado,
        Encerrada
    };

    bool conecta();
    bool escreve();
    void aoLer();
    // The frames in the buffer: the first of the request's command ends the wait; one of
    // another command is dropped.
    void examina();
    void aoEsgotar();
    void aoErro(QAbstractSocket::SocketError erro);

    Tempos tempos_;
    QString host_;
    int porta_ = 0;
    int digitosCodigo_ = 2;
    QString textoSemTabela_;
    bool recepcaoReiniciaEnvios_ = false;
    QWidget* entradaNaEspera_ = nullptr;
    QTcpSocket* socket_;
    QTimer* timer_;
    Fase fase_ = Fase::Livre;
    EsperaLocal<Fim> espera_;
    int envios_ = 0;      // sends of the current count
    int enviosPasso_ = 0; // sends of the request in all
    bool pacoteInvalido_ = false;
    bool encerrada_ = false;
    bool cancelada_ = false;
    Retorno retorno_;
    QByteArray envio_;
    QByteArray comando_; // of the request waiting for its reply
    QByteArray recepcao_;
    QByteArray resposta_;
};
