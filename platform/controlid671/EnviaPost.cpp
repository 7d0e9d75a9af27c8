/*
 * Runs one HTTPS POST at a time to a clock and turns whatever ends it into a RespostaPost. envia
 * starts the request, connects the reply's signals and two timers to local handlers, and blocks in
 * espera_ until the reply finishes. A handler that gives up notes its reason in interrupcao_ and
 * aborts the reply, which finishes it and so ends the wait the same way. After the wait the
 * outcome is chosen in a fixed order: refused certificate, interruption, HTTP answer, transport
 * error. interrupcao_ is reset for each request, while cancelada_ lasts as long as the object.
 */
#include "platform/controlid671/EnviaPost.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <optional>

EnviaPost::EnviaPost(QObject* parent) : QObject(parent), rede_(novaRede()) {}

EnviaPost::~EnviaPost() = default;

QNetworkAccessManager* EnviaPost::novaRede()
{
    auto* rede = new QNetworkAccessManager(this);
    // A 3xx therefore comes back as an ordinary answer with its own status.
    rede->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return rede;
}

void EnviaPost::renova()
{
    // Deferred, because the replies are children of the manager and would be destroyed with it.
    rede_->deleteLater();
    rede_ = novaRede();
}

QString EnviaPost::NormalizaImpressao(const QString& impressao)
{
    // Separators are dropped and the length is not checked: "AB:0c" gives "ab0c". A pin that does
    // not come to 64 digits equals no digest, so every certificate is refused as different.
    QString hexa;
    for (const QChar c : impressao) {
        if (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'))
            hexa += c.toLower();
    }
    return hexa;
}

QString EnviaPost::Impressao(const QSslCertificate& certificado)
{
    // toHex gives lower case, the form pino_ is kept in, so envia can compare the two directly.
    return QString::fromLatin1(certificado.digest(QCryptographicHash::Sha256).toHex());
}

QString EnviaPost::ImpressaoLegivel(const QString& impressao)
{
    const QString hexa = NormalizaImpressao(impressao).toUpper();
    QStringList pares;
    for (qsizetype i = 0; i < hexa.size(); i += 2)
        pares << hexa.mid(i, 2);
    return pares.join(u':');
}

void EnviaPost::definePino(const QString& impressao)
{
    const QString novo = NormalizaImpressao(impressao);
    // Setting the same pin again, in whatever spelling, keeps the open connection.
    if (novo == pino_)
        return;
    pino_ = novo;
    // The next request must make a new handshake, in which envia checks the certificate against
    // the new pin before sending.
    rede_->clearConnectionCache();
}

const QString& EnviaPost::CanceladaPeloOperador()
{
    static const QString texto = QStringLiteral("Operação cancelada pelo operador.");
    return texto;
}

void EnviaPost::defineControleCancelamento(QWidget* controle)
{
    controleCancelamento_ = controle;
}

void EnviaPost::cancela()
{
    // Set even when nothing is pending, since envia tests it before anything else.
    cancelada_ = true;
    if (pendente_) {
        interrupcao_ = Interrupcao::Cancelamento;
        pendente_->abort();
    }
}

RespostaPost EnviaPost::envia(const QString& url, const QByteArray& corpo, Duracao duracao)
{
    RespostaPost resposta;
    if (cancelada_) {
        resposta.erro = CanceladaPeloOperador();
        return resposta;
    }
    // The local event loop can deliver an event that calls envia again. The second call is
    // refused, not queued: pendente_, interrupcao_ and espera_ serve a single request.
    if (espera_.aguardando()) {
        resposta.erro = QStringLiteral("Outra requisição ao relógio está em andamento.");
        return resposta;
    }
    const QUrl endereco(url);
    // Only https will do: over plain http there would be no certificate to compare with the pin.
    if (!endereco.isValid() || endereco.scheme() != u"https" || endereco.host().isEmpty()) {
        resposta.erro = QStringLiteral("Endereço do relógio inválido.");
        return resposta;
    }
    QNetworkRequest pedido(endereco);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader,
                     QByteArrayLiteral("application/json; charset=utf-8"));
    pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    espera_.reinicia();
    // A reason left by an earlier request would be reported as this one's.
    interrupcao_ = Interrupcao::Nenhuma;
    QNetworkReply* reply = rede_->post(pedido, corpo);
    pendente_ = reply;
    const auto interrompe = [this, reply](Interrupcao motivo) {
        // The first reason wins, so a later signal cannot change what the operator is told.
        if (interrupcao_ == Interrupcao::Nenhuma)
            interrupcao_ = motivo;
        reply->abort();
    };
    std::optional<RespostaPost::Estado> recusa;
    // The certificate is the clock's when its SHA-256 is the pin, whoever signed it.
    const auto confere = [&](const QSslCertificate& certificado) {
        const QString impressao = certificado.isNull() ? QString() : Impressao(certificado);
        // Without the emptiness test, a missing certificate (empty digest) would match an unset
        // pin.
        if (!pino_.isEmpty() && impressao == pino_)
            return true;
        resposta.impressao = impressao;
        recusa = pino_.isEmpty() ? RespostaPost::Estado::CertificadoNaoFixado
                                 : RespostaPost::Estado::CertificadoDiferente;
        return false;
    };
    connect(reply, &QNetworkReply::sslErrors, this, [&](const QList<QSslError>& erros) {
        QSslCertificate certificado = reply->sslConfiguration().peerCertificate();
        if (certificado.isNull() && !erros.isEmpty())
            certificado = erros.constFirst().certificate();
        // When the errors are not ignored Qt fails the handshake itself, so no abort is needed
        // here and the error text is Qt's.
        if (confere(certificado))
            reply->ignoreSslErrors(erros);
    });
    // Emitted before any request byte goes, also for a chain the system trusts.
    connect(reply, &QNetworkReply::encrypted, this, [&] {
        // A chain the system trusts raises no sslErrors, so this is where the pin is enforced for
        // it, and the abort has to be explicit.
        if (!confere(reply->sslConfiguration().peerCertificate()))
            interrompe(Interrupcao::Certificado);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [&](qint64 recebidos, qint64 total) {
        // A declared length over the limit stops the transfer at once. When the length is unknown
        // total is -1, and the bytes received decide.
        if (recebidos > TamanhoMaximo || total > TamanhoMaximo)
            interrompe(Interrupcao::Tamanho);
    });
    // abort() emits finished too, so interrupted requests also leave the wait through here.
    connect(reply, &QNetworkReply::finished, this, [this] { espera_.termina(Fim::Terminou); });
    const bool longa = duracao == Duracao::Longa;
    // With the default times a short request gets 30 s in all; a long one gets 600 s in all, but
    // no more than 30 s of silence.
    const int prazoMs = longa ? tempoLongoMs_ : tempoMs_;
    QTimer prazo;
    prazo.setSingleShot(true);
    connect(&prazo, &QTimer::timeout, this, [&] { interrompe(Interrupcao::Tempo); });
    prazo.start(prazoMs);
    // A long request lives while bytes come: each one restarts the count of silence.
    QTimer silencio;
    silencio.setSingleShot(true);
    if (longa) {
        connect(&silencio, &QTimer::timeout, this, [&] { interrompe(Interrupcao::Silencio); });
        // Upload progress and headers count as signs of life as well, so a large body still being
        // sent does not trip the silence timer.
        const auto chegou = [&silencio, this] { silencio.start(tempoMs_); };
        connect(reply, &QNetworkReply::readyRead, this, chegou);
        connect(reply, &QNetworkReply::metaDataChanged, this, chegou);
        connect(reply, &QNetworkReply::uploadProgress, this, chegou);
        silencio.start(tempoMs_);
    }
    espera_.aguarda(controleCancelamento_);
    prazo.stop();
    silencio.stop();
    // From here on cancela must not touch this reply, which is about to be deleted.
    pendente_ = nullptr;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A connection kept from an earlier request holds a certificate checked then: checked
    // again, so that no answer is taken from any other.
    if (!recusa && reply->error() == QNetworkReply::NoError)
        confere(reply->sslConfiguration().peerCertificate());
    // Tested before interrupcao_, because a refusal in the encrypted handler sets both and the
    // caller needs the certificate state and digest.
    if (recusa) {
        resposta.estado = *recusa;
        resposta.erro = interrupcao_ == Interrupcao::Certificado
                            ? QStringLiteral("O certificado do relógio não é o confirmado para ele.")
                            : reply->errorString();
    } else if (interrupcao_ != Interrupcao::Nenhuma) {
        resposta.erro = TextoInterrupcao(interrupcao_, prazoMs);
    } else if (status.isValid() && (reply->error() == QNetworkReply::NoError ||
                                    reply->error() >= QNetworkReply::ContentAccessDenied)) {
        // An HTTP error is an answer too: its body may say why.
        resposta.estado = RespostaPost::Estado::Resposta;
        // Qt's errors from ContentAccessDenied up concern the content, protocol or server, such as
        // a 404 or 500. Below it are network and proxy errors: a connection cut after the headers
        // has a status but counts as no answer.
        resposta.statusHttp = status.toInt();
        resposta.corpo = reply->readAll();
    } else {
        resposta.erro = reply->errorString();
    }
    if (resposta.estado == RespostaPost::Estado::Resposta || resposta.estado == RespostaPost::Estado::SemResposta)
        resposta.impressao.clear();
    // The query carries the session: an error text that quotes the URL loses it.
    for (const QString& completo : {endereco.toString(), QString::fromUtf8(endereco.toEncoded())})
        resposta.erro.replace(completo, endereco.adjusted(QUrl::RemoveQuery).toString());
    // The handlers hold references to locals of this call, and the reply outlives it until
    // deleteLater takes effect.
    reply->disconnect(this);
    reply->deleteLater();
    return resposta;
}

QString EnviaPost::TextoInterrupcao(Interrupcao interrupcao, int prazoMs) const
{
    switch (interrupcao) {
    case Interrupcao::Tempo:
        // Rounded up to whole seconds: 30000 ms reads 30 and 1500 ms reads 2.
        return QStringLiteral("O relógio não respondeu dentro de %1 segundo(s).").arg((prazoMs + 999) / 1000);
    case Interrupcao::Silencio:
        // Uses the request time, not prazoMs, which for a long request is the whole deadline.
        return QStringLiteral("O relógio parou de enviar a resposta por %1 segundo(s).")
            .arg((tempoMs_ + 999) / 1000);
    case Interrupcao::Tamanho:
        return QStringLiteral("A resposta do relógio excedeu o tamanho permitido.");
    case Interrupcao::Cancelamento:
        return CanceladaPeloOperador();
    case Interrupcao::Nenhuma:
    case Interrupcao::Certificado:
        // No text here: envia words a refused certificate itself.
        break;
    }
    return {};
}
