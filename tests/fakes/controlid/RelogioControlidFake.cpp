/*
 * Runs a loopback HTTPS server that answers a time clock's web requests from public fields a test
 * can set and read. An accepted socket gets a buffer in buffers_; le cuts whole requests from it,
 * records them in requisicoes_ and takes the answer from a script or from responde, which reads
 * and changes the fields. The answer leaves in one write or in timed pieces through goteja. Login
 * hands out a session that the data endpoints then demand. Qt signals drive it, so it needs a
 * running event loop.
 */
#include "tests/fakes/controlid/RelogioControlidFake.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

QByteArray Json(const QJsonObject& objeto)
{
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact);
}

QByteArray Erro(int codigo, const QString& texto)
{
    return Json({{QStringLiteral("code"), codigo}, {QStringLiteral("error"), texto}});
}

// The user's document, "cpf" or "pis".
qint64 Documento(const QJsonObject& usuario)
{
    // "cpf" wins when both keys are there, and an object with neither gives 0.
    return usuario.contains(QStringLiteral("cpf")) ? usuario.value(QStringLiteral("cpf")).toInteger()
                                                   : usuario.value(QStringLiteral("pis")).toInteger();
}

} // namespace

RelogioControlidFake::RelogioControlidFake(QObject* parent)
    : QObject(parent), certificado_(CertificadoFake::Novo())
{
    empresa = {{QStringLiteral("name"), QStringLiteral("EMPRESA DO RELÓGIO LTDA")},
               {QStringLiteral("address"), QStringLiteral("RUA UM, 1")},
               {QStringLiteral("cpf"), qint64(12345678909)},
               {QStringLiteral("tipo_doc"), 1},
               {QStringLiteral("cpf_cnpj"), qint64(12345678000199)},
               {QStringLiteral("cei"), 0}};
    dataHora = {{QStringLiteral("day"), 15}, {QStringLiteral("month"), 3},  {QStringLiteral("year"), 2024},
                {QStringLiteral("hour"), 8}, {QStringLiteral("minute"), 5}, {QStringLiteral("second"), 0}};
    // The server must have its certificate before it listens, or the first handshake would have
    // none to present.
    novoCertificado();
    if (!servidor_.listen(QHostAddress::LocalHost))
        throw std::runtime_error("fake Control iD clock cannot listen: " +
                                 servidor_.errorString().toStdString());
    // A connection is pending once its handshake is done.
    connect(&servidor_, &QTcpServer::pendingConnectionAvailable, this, [this] { aceita(); });
}

RelogioControlidFake::~RelogioControlidFake()
{
    // Signals are cut before abort(), which emits disconnected at once. The sockets are children
    // of this object and outlive buffers_, so a handler left connected could touch a destroyed
    // hash.
    for (QSslSocket* socket : buffers_.keys()) {
        socket->disconnect(this);
        socket->abort();
    }
}

QString RelogioControlidFake::endereco() const
{
    return QStringLiteral("127.0.0.1:%1").arg(porta());
}

QString RelogioControlidFake::impressao() const
{
    return QString::fromLatin1(certificado_.certificado.digest(QCryptographicHash::Sha256).toHex());
}

// Changes what later handshakes present, while connections already open keep the certificate they
// began with. impressao() follows at once.
void RelogioControlidFake::novoCertificado()
{
    certificado_ = CertificadoFake::Novo();
    QSslConfiguration configuracao = QSslConfiguration::defaultConfiguration();
    configuracao.setLocalCertificate(certificado_.certificado);
    configuracao.setPrivateKey(certificado_.chave);
    configuracao.setPeerVerifyMode(QSslSocket::VerifyNone);
    servidor_.setSslConfiguration(configuracao);
}

QStringList RelogioControlidFake::endpoints() const
{
    QStringList lista;
    for (const Requisicao& r : requisicoes_)
        lista << r.endpoint;
    return lista;
}

void RelogioControlidFake::aceita()
{
    while (QTcpSocket* conexao = servidor_.nextPendingConnection()) {
        auto* socket = qobject_cast<QSslSocket*>(conexao);
        socket->setParent(this);
        ++conexoes_;
        buffers_.insert(socket, {});
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { le(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected may raise no new signal, so they are read
        // here.
        le(socket);
    }
}

// Handles the complete requests in the buffer in order and leaves an unfinished one for the next
// readyRead. Without a Content-Length header the body counts as empty.
void RelogioControlidFake::le(QSslSocket* socket)
{
    if (!buffers_.contains(socket))
        return;
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype fimCabecalho = buffer.indexOf("\r\n\r\n");
        if (fimCabecalho < 0)
            return;
        const QByteArray cabecalho = buffer.left(fimCabecalho);
        qsizetype tamanho = 0;
        for (const QByteArray& linha : cabecalho.split('\n')) {
            // The name is 15 characters with its colon; trimmed() drops the space and the carriage
            // return that splitting on line feeds leaves.
            if (linha.toLower().startsWith("content-length:"))
                tamanho = linha.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line that ends the head. With the head ending at 100 and a 20-byte
        // body, 124 bytes are needed.
        if (buffer.size() < fimCabecalho + 4 + tamanho)
            return;
        const QByteArray alvo = cabecalho.left(cabecalho.indexOf("\r\n")).split(' ').value(1);
        Requisicao r;
        r.corpo = buffer.mid(fimCabecalho + 4, tamanho);
        buffer.remove(0, fimCabecalho + 4 + tamanho);
        const qsizetype interrogacao = alvo.indexOf('?');
        r.endpoint = QString::fromUtf8(alvo.left(interrogacao < 0 ? alvo.size() : interrogacao)).mid(1);
        const QUrlQuery consulta(
            QString::fromUtf8(interrogacao < 0 ? QByteArray() : alvo.mid(interrogacao + 1)));
        r.sessao = consulta.queryItemValue(QStringLiteral("session"), QUrl::FullyDecoded);
        r.modo = consulta.queryItemValue(QStringLiteral("mode"), QUrl::FullyDecoded);
        requisicoes_.append(r);

        // This request is already in the list, so a count above 1 means an earlier one. After
        // esqueceRequisicoes the next request is a first one again.
        const bool repetida =
            std::count_if(requisicoes_.cbegin(), requisicoes_.cend(),
                          [&r](const Requisicao& anterior) { return anterior.endpoint == r.endpoint; }) > 1;
        const Roteiro* roteirado = nullptr;
        if (const auto it = roteiro.constFind(r.endpoint); it != roteiro.constEnd())
            roteirado = &it.value();
        else if (const auto depois = roteiroAposPrimeira.constFind(r.endpoint);
                 repetida && depois != roteiroAposPrimeira.constEnd())
            roteirado = &depois.value();
        int status = 200;
        QByteArray corpo;
        if (roteirado) {
            if (roteirado->silencio)
                continue;
            status = roteirado->status;
            corpo = roteirado->corpo;
        } else {
            corpo = responde(r, status);
        }
        const QByteArray tipo =
            r.endpoint == u"get_afd.fcgi" && status == 200 ? "text/plain" : "application/json";
        // Content-Length is the full body even when paraApos will cut it short, which leaves the
        // client waiting for the rest.
        const QByteArray cabecalhoResposta = "HTTP/1.1 " + QByteArray::number(status) +
                                             (status == 200 ? " OK" : " Erro") + "\r\nContent-Type: " + tipo +
                                             "\r\nContent-Length: " + QByteArray::number(corpo.size()) +
                                             "\r\n\r\n";
        // Looked up for scripted answers too: one with gotejaMs at 0 still follows its endpoint's
        // transmissao.
        const auto partes = transmissao.constFind(r.endpoint);
        if (roteirado && roteirado->gotejaMs > 0) {
            goteja(socket, cabecalhoResposta + corpo, roteirado->gotejaMs);
        } else if (partes != transmissao.constEnd() && partes->intervaloMs > 0) {
            socket->write(cabecalhoResposta);
            goteja(socket, partes->paraApos >= 0 ? corpo.left(partes->paraApos) : corpo, partes->intervaloMs,
                   partes->pedaco);
        } else {
            socket->write(cabecalhoResposta + corpo);
        }
    }
}

// Sends one piece per tick, the first after one interval. With 5 bytes and pieces of 2, the ticks
// send 2, 2 and 1, and the fourth finds 6 >= 5 and ends the timer. As a child of the socket, the
// timer dies with it.
void RelogioControlidFake::goteja(QSslSocket* socket, const QByteArray& bytes, int intervaloMs,
                                  qsizetype pedaco)
{
    auto* timer = new QTimer(socket);
    // Shared because the lambda's own copies are const.
    auto enviados = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, bytes, enviados, pedaco] {
        if (*enviados >= bytes.size()) {
            timer->deleteLater();
            return;
        }
        socket->write(bytes.mid(*enviados, pedaco));
        *enviados += pedaco;
    });
    timer->start(intervaloMs);
}

// status arrives as 200 and changes just for an invalid session (401) or an unknown endpoint
// (404). The order matters: login and session_is_valid come before the session check, and an
// unknown endpoint without a session gets 401.
QByteArray RelogioControlidFake::responde(const Requisicao& r, int& status)
{
    const QJsonObject pedido = QJsonDocument::fromJson(r.corpo).object();
    if (r.endpoint == u"login.fcgi") {
        // A refused login keeps status 200; the error is told in the JSON alone.
        if (pedido.value(QStringLiteral("login")).toString() != login ||
            pedido.value(QStringLiteral("password")).toString() != senha)
            return Erro(1, QStringLiteral("Usuário ou senha inválidos"));
        const QString sessao =
            QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral("S");
        sessoes.insert(sessao);
        return Json({{QStringLiteral("session"), sessao}});
    }
    if (r.endpoint == u"session_is_valid.fcgi")
        return Json({{QStringLiteral("session_is_valid"), sessoes.contains(r.sessao)}});
    if (!sessoes.contains(r.sessao)) {
        status = 401;
        return Erro(1, QStringLiteral("Sessão inválida"));
    }
    const QJsonArray lista = pedido.value(QStringLiteral("users")).toArray();
    if (r.endpoint == u"add_users.fcgi") {
        for (const QJsonValue& u : lista)
            usuarios.append(u.toObject());
        return "{}";
    }
    if (r.endpoint == u"update_users.fcgi") {
        // The object sent replaces the stored one whole, so a field it leaves out is lost. A
        // document no user has changes nothing.
        for (const QJsonValue& u : lista) {
            for (QJsonObject& atual : usuarios) {
                if (Documento(atual) == Documento(u.toObject()))
                    atual = u.toObject();
            }
        }
        return "{}";
    }
    if (r.endpoint == u"remove_users.fcgi") {
        // Here the list holds bare document numbers, not user objects.
        for (const QJsonValue& id : lista)
            usuarios.removeIf([&id](const QJsonObject& u) { return Documento(u) == id.toInteger(); });
        return "{}";
    }
    if (r.endpoint == u"count_users.fcgi")
        return Json({{QStringLiteral("count"), usuarios.size()}});
    if (r.endpoint == u"load_users.fcgi") {
        const qsizetype inicio = pedido.value(QStringLiteral("offset")).toInt();
        const qsizetype limite = pedido.value(QStringLiteral("limit")).toInt(100);
        QJsonArray pagina;
        // With 250 users, offset 200 and limit 100, this takes 200 to 249. A negative offset or
        // one past the end gives an empty page, with count still the full total.
        for (qsizetype i = inicio; i >= 0 && i < usuarios.size() && i < inicio + limite; ++i) {
            // A copy, so templates_count goes out without entering the stored user.
            QJsonObject u = usuarios[i];
            u.insert(QStringLiteral("templates_count"),
                     u.value(QStringLiteral("templates")).toArray().size());
            pagina.append(u);
        }
        return Json({{QStringLiteral("count"), usuarios.size()}, {QStringLiteral("users"), pagina}});
    }
    if (r.endpoint == u"load_company.fcgi")
        return Json({{QStringLiteral("company"), empresa}});
    if (r.endpoint == u"edit_company.fcgi") {
        empresa = pedido.value(QStringLiteral("company")).toObject();
        return "{}";
    }
    if (r.endpoint == u"get_system_date_time.fcgi")
        return Json(dataHora);
    if (r.endpoint == u"set_system_date_time.fcgi") {
        dataHora = pedido;
        return "{}";
    }
    if (r.endpoint == u"get_about.fcgi")
        return Json({{QStringLiteral("nSerie"), numeroSerie}});
    if (r.endpoint == u"get_system_information.fcgi")
        return Json({{QStringLiteral("serial"), numeroSerie}, {QStringLiteral("uptime"), 3600}});
    if (r.endpoint == u"get_afd.fcgi")
        return afd(pedido);
    status = 404;
    return Erro(404, QStringLiteral("Endpoint não encontrado"));
}

// The header and trailer are constant, so changes to empresa do not show in them.
QByteArray RelogioControlidFake::afd(const QJsonObject& pedido) const
{
    const int inicial = pedido.value(QStringLiteral("initial_nsr")).toInt(0);
    // The clock's file: its header, the records from the initial NSR on, its trailer.
    QByteArray texto = "0000000001112345678000199" + QByteArray(14, '0') + "EMPRESA DO RELOGIO LTDA\r\n";
    // With NSRs 1 to 3 and an initial of 2, records 2 and 3 go out, or just 3 with afdSemOInicial.
    for (auto it = registros.lowerBound(afdSemOInicial ? inicial + 1 : inicial); it != registros.cend(); ++it)
        texto += (afdEmLatin1 ? it.value() : QString::fromLatin1(it.value()).toUtf8()) + "\r\n";
    return texto + "999999999000000000000000000000000000000000009\r\n";
}
