#pragma once

#include "core/util/EsperaLocal.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QSslCertificate;
class QWidget;

// What one POST to a Control iD 671 clock gave.
struct RespostaPost
{
    enum class Estado
    {
        Resposta,             // the clock answered (any HTTP status)
        SemResposta,          // no connection, a time-out, a broken transfer
        CertificadoNaoFixado, // a self-signed certificate and no pin for the clock yet
        CertificadoDiferente, // a certificate other than the pinned one
    };
    Estado estado = Estado::SemResposta;
    int statusHttp = 0;
    QByteArray corpo;  // the answer body as received
    QString erro;      // why there is no answer
    QString impressao; // the clock certificate's SHA-256 (64 hex digits), when it was refused
};

// HTTPS POST of UTF-8 JSON to one clock, synchronous: each call runs a local event loop
// until the answer, a failure, the operator's cancel or the time-out. A short request is
// bounded whole by the request time however the bytes come; a long one (a whole AFD) may
// run to the long time as long as its bytes keep coming, and fails once the peer stays
// silent for the request time. User input is excluded meanwhile, but for the
// cancel control when one is given. One instance per clock session: its network manager
// keeps the connection, and with it the trust decision, between requests. The pin is the
// clock's identity: a certificate passes only when its SHA-256 equals the pin, also when
// the system's authorities trust its chain, else the request is never sent. No redirect
// is followed.
class EnviaPost : public QObject
{
    Q_OBJECT
public:
    static constexpr int TempoPadraoMs = 30000;
    static constexpr int TempoLongoPadraoMs = 600000;
    static constexpr qint64 TamanhoMaximo = qint64(256) << 20; // bytes of one answer

    explicit EnviaPost(QObject* parent = nullptr);
    ~EnviaPost() override;

    // The pinned SHA-256 of the clock's certificate, hex digits (any case, colons allowed);
    // empty for none. Connections made under another pin are dropped.
    void definePino(const QString& impressao);
    const QString& pino() const { return pino_; }
    // How long a request may take.
    enum class Duracao
    {
        Curta, // from its start to its last byte: the request time
        Longa, // the long time, with silences no longer than the request time
    };
    // The request time: the deadline of a short request, the longest silence of a long one.
    void defineTempo(int milissegundos) { tempoMs_ = milissegundos; }
    // The deadline of a long request, from its start to its last byte.
    void defineTempoLongo(int milissegundos) { tempoLongoMs_ = milissegundos; }
    // The control that takes the operator's input during a request (the window's
    // "Cancelar"); none: no input at all.
    void defineControleCancelamento(QWidget* controle);

    RespostaPost envia(const QString& url, const QByteArray& corpo, Duracao duracao = Duracao::Curta);
    // The next request goes on a new network manager, over a new connection: nothing an
    // earlier one left on the old connection can answer it. The pin and times stay.
    void renova();
    // Ends the request in progress and refuses every later one of this session, each
    // with no answer and the text CanceladaPeloOperador.
    void cancela();
    bool cancelada() const { return cancelada_; }

    static const QString& CanceladaPeloOperador();

    // 64 lower-case hex digits of a certificate's SHA-256.
    static QString Impressao(const QSslCertificate& certificado);
    // The same digits as operators read them: upper case, pairs joined by ':'.
    static QString ImpressaoLegivel(const QString& impressao);
    // Hex digits only, lower case.
    static QString NormalizaImpressao(const QString& impressao);

private:
    enum class Fim
    {
        Nenhum,
        Terminou
    };

    // Why a request was aborted from our side.
    enum class Interrupcao
    {
        Nenhuma,
        Tempo,
        Silencio,
        Tamanho,
        Cancelamento,
        Certificado,
    };

    QString TextoInterrupcao(Interrupcao interrupcao, int prazoMs) const;

    QNetworkAccessManager* novaRede();

    QNetworkAccessManager* rede_;
    QString pino_;
    int tempoMs_ = TempoPadraoMs;
    int tempoLongoMs_ = TempoLongoPadraoMs;
    QPointer<QWidget> controleCancelamento_;
    EsperaLocal<Fim> espera_;
    QNetworkReply* pendente_ = nullptr;
    Interrupcao interrupcao_ = Interrupcao::Nenhuma;
    bool cancelada_ = false;
};
