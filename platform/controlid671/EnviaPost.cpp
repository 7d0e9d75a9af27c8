#include "platform/controlid671/EnviaPost.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QUrl>

#include <optional>

EnviaPost::EnviaPost(QObject* parent) : QObject(parent), rede_(new QNetworkAccessManager(this))
{
    rede_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

EnviaPost::~EnviaPost() = default;

QString EnviaPost::NormalizaImpressao(const QString& impressao)
{
    QString hexa;
    for (const QChar c : impressao) {
        if (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'))
            hexa += c.toLower();
    }
    return hexa;
}

QString EnviaPost::Impressao(const QSslCertificate& certificado)
{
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
    if (novo == pino_)
        return;
    pino_ = novo;
    rede_->clearConnectionCache();
}

RespostaPost EnviaPost::envia(const QString& url, const QByteArray& corpo)
{
    RespostaPost resposta;
    if (espera_.aguardando()) {
        resposta.erro = QStringLiteral("Outra requisição ao relógio está em andamento.");
        return resposta;
    }
    const QUrl endereco(url);
    if (!endereco.isValid() || endereco.scheme() != u"https" || endereco.host().isEmpty()) {
        resposta.erro = QStringLiteral("Endereço do relógio inválido.");
        return resposta;
    }
    QNetworkRequest pedido(endereco);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader,
                     QByteArrayLiteral("application/json; charset=utf-8"));
    pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    pedido.setTransferTimeout(tempoMs_);

    espera_.reinicia();
    QNetworkReply* reply = rede_->post(pedido, corpo);
    std::optional<RespostaPost::Estado> recusa;
    connect(reply, &QNetworkReply::sslErrors, this, [&](const QList<QSslError>& erros) {
        QSslCertificate certificado = reply->sslConfiguration().peerCertificate();
        if (certificado.isNull() && !erros.isEmpty())
            certificado = erros.constFirst().certificate();
        resposta.impressao = certificado.isNull() ? QString() : Impressao(certificado);
        if (!pino_.isEmpty() && resposta.impressao == pino_) {
            reply->ignoreSslErrors(erros);
            return;
        }
        recusa = pino_.isEmpty() ? RespostaPost::Estado::CertificadoNaoFixado
                                 : RespostaPost::Estado::CertificadoDiferente;
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 recebidos, qint64 total) {
        if (recebidos > TamanhoMaximo || total > TamanhoMaximo)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this] { espera_.termina(Fim::Terminou); });
    espera_.aguarda();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (recusa) {
        resposta.estado = *recusa;
        resposta.erro = reply->errorString();
    } else if (status.isValid() && (reply->error() == QNetworkReply::NoError ||
                                    reply->error() >= QNetworkReply::ContentAccessDenied)) {
        // An HTTP error is an answer too: its body may say why.
        resposta.estado = RespostaPost::Estado::Resposta;
        resposta.statusHttp = status.toInt();
        resposta.corpo = reply->readAll();
        resposta.impressao.clear();
    } else {
        resposta.erro = reply->error() == QNetworkReply::OperationCanceledError
                            ? QStringLiteral("A resposta do relógio excedeu o tempo ou o tamanho permitido.")
                            : reply->errorString();
        resposta.impressao.clear();
    }
    // The query carries the session: an error text that quotes the URL loses it.
    for (const QString& completo : {endereco.toString(), QString::fromUtf8(endereco.toEncoded())})
        resposta.erro.replace(completo, endereco.adjusted(QUrl::RemoveQuery).toString());
    reply->disconnect(this);
    reply->deleteLater();
    return resposta;
}
