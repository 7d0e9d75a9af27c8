#pragma once

#include "core/util/EsperaLocal.h"
#include "core/util/Retorno.h"

#include "drivers/henry/hexa/CriptoHexa.h"
#include "drivers/henry/hexa/RespostaHexa.h"
#include "drivers/henry/prisma/PacotePrisma.h"

#include <QAbstractSocket>
#include <QObject>

#include <functional>
#include <optional>

class LogHexa;
class QTcpSocket;
class QTimer;

// The secure session of a Hexa-family clock over TCP, with a synchronous API (each
// call runs a local event loop, user input excluded). The clock's RSA public key is
// asked with "01+RA+00"; the login "1]" login "]" password "]" and a fresh 16-byte
// session key go under it in "01+EA+00+"; from then on every request and reply is a
// random IV followed by AES-128-CBC of the zero-filled text. Frames are the
// Prisma-family frame; one with a wrong length, ETX or checksum is no answer.
//
// A step opens the connection or reuses it, logs in when the session is not
// authenticated, runs its requests and ends with a result code and text: 0, a clock
// code, -1 (no connection, a socket error, a reply that cannot be read) or 9 (no
// reply after the last send, a reply or key that cannot be handled). A request is
// sent at most `envios` times, each resend encrypted under a new IV; the reply timer
// restarts with every byte received, but the whole reply must arrive within
// `prazoRespostaMs` of its send. The connection and the login outlive the step.
class SessaoHexa : public QObject
{
    Q_OBJECT
public:
    struct Tempos
    {
        int respostaMs = 5000;       // silence that counts as no reply ([COMUNICA] timeoutrecepcao)
        int envios = 5;              // sends of one request before the step ends with 9
        int conexaoMs = 15000;       // bound of a connection attempt
        int prazoRespostaMs = 30000; // bound of one reply, however its bytes trickle in
        int pausaLoginMs = 300;      // pause after the login is accepted
        int respostaMaximaMs = 60000; // bound of the doubled reply time-out
    };
    // Timings of the sessions created from now on.
    static Tempos& TemposPadrao();

    // Refuses the clock's public key with a text, or accepts it with nothing.
    using VerificaChave = std::function<std::optional<QString>(const Hexa::ChavePublica&)>;

    explicit SessaoHexa(LogHexa& log, QObject* parent = nullptr);
    ~SessaoHexa() override;

    void ConfiguraConexao(const QString& host, int porta, const QString& login, const QString& senha);
    void defineVerificaChave(VerificaChave verifica) { verificaChave_ = std::move(verifica); }
    Tempos& tempos() { return tempos_; }

    // Starts a step: clears the last result, opens a closed connection and logs in when
    // the session is not authenticated. False when the step has ended.
    bool Inicia();
    // Within a step: a fresh connection and login, so that nothing on its way over the old
    // one reaches a later request. False when the step has ended.
    bool Renova();
    // Sends one request text encrypted and waits for the reply of its command. Nothing
    // when the step ends (no reply after the last send, a socket error, a reply that
    // cannot be read) or had already ended.
    std::optional<Hexa::RespostaHexa> Envia(const QByteArray& texto);
    // Ends the step with a code and its text.
    void MensagemRetorno(int codigo);
    // Ends the step with a code and this text.
    void Falha(int codigo, const QString& texto);
    // Closes the connection; the next step connects and logs in again.
    void Fecha();

    // Whether the request of the last reply taken was sent more than once: a clock may
    // answer each send, so a reply of another send may still come.
    bool reenviado() const { return reenviado_; }
    bool Autenticado() const { return autenticado_; }
    bool conectada() const;
    bool encerrado() const { return encerrado_; }
    const Retorno& retorno() const { return retorno_; }
    int CodigoRetorno() const { return retorno_.codigo; }
    const QString& TextoRetorno() const { return retorno_.texto; }
    LogHexa& log() { return log_; }

    // Waits while window messages other than user input run.
    static void Pausa(int ms);

signals:
    // "Conectando...", "Autenticando...", "Autenticado", "Comunicando...", "Tentativa n".
    void status(const QString& texto);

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
        Encerrado
    };

    bool conecta();
    bool autentica();
    // The EA request; login and password were checked by autentica.
    QByteArray textoDeAutenticacao(const QByteArray& dadosRA);
    // Sends the text, plain or encrypted (under a new IV at every resend), and waits for
    // the reply of its command; a reply of another command is dropped and the wait goes on.
    std::optional<Hexa::RespostaHexa> troca(const QByteArray& texto, bool cifrada);
    // The reply of the frame received; nothing when it is of another command than
    // `comando` (the session goes on) or cannot be read (the step has ended).
    std::optional<Hexa::RespostaHexa> leResposta(bool cifrada, const QByteArray& comando);
    // A whole frame at the start of the buffer ends the wait; the bytes after it stay.
    void examina();
    // A slow clock: more time for every later reply.
    void dobraPrazo();
    void encerra(int codigo);
    void aoLer();
    void aoEsgotar();
    void aoErro(QAbstractSocket::SocketError erro);

    LogHexa& log_;
    Tempos tempos_;
    VerificaChave verificaChave_;
    QString host_;
    int porta_ = 0;
    QString login_;
    QString senha_;
    QTcpSocket* socket_;
    QTimer* timerResposta_;
    QTimer* timerPrazo_;
    QTimer* timerConexao_;
    Fase fase_ = Fase::Livre;
    EsperaLocal<Fim> espera_;
    bool autenticado_ = false;
    bool invalido_ = false;
    bool reenviado_ = false;
    bool encerrado_ = false;
    Retorno retorno_;
    QByteArray chaveSessao_;
    QByteArray recepcao_;
    QByteArray resposta_;
};
