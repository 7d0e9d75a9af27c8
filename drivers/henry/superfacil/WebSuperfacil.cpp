/*
 * Fetches the REP number with HTTP requests written by hand on a QTcpSocket. Le drives the
 * sequence, and MontaRequisicaoWeb gives each request a fresh connection and repeats the login and
 * password in it. Aguarda turns the socket's signals into blocking steps bounded by a time limit.
 * A failure before the number is found ends the sequence and is told through Resultado, not by an
 * exception.
 */
#include "drivers/henry/superfacil/WebSuperfacil.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace Superfacil {

namespace {

constexpr int PaginaSessao = 7;
constexpr int PaginaNumeroREP = 4;
constexpr int Entrar = 1;
// An operation number has a meaning only together with its page: 2 asks for the number on page 4
// and logs out on page 7.
constexpr int Consultar = 2;
constexpr int Sair = 2;
constexpr int PortaHttp = 80;
constexpr int TamanhoCelula = 40;

// Runs a local event loop (user input excluded) until `pronto` holds, the socket fails
// or `ms` pass; whether `pronto` holds. With no `pronto`, waits the whole time.
bool Aguarda(QTcpSocket& socket, int ms, const std::function<bool()>& pronto)
{
    // A condition that already holds may give no further signal; without this check the loop would
    // then run until the time limit.
    if (pronto && pronto())
        return true;
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    // With no condition the socket's signals stay unconnected, so not even a socket error cuts the
    // pause short.
    if (pronto) {
        const auto verifica = [&] {
            if (pronto())
                laco.quit();
        };
        QObject::connect(&socket, &QTcpSocket::connected, &laco, verifica);
        QObject::connect(&socket, &QTcpSocket::bytesWritten, &laco, verifica);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &laco, &QEventLoop::quit);
    }
    limite.start(ms);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends on a timeout or an error, so the condition is asked once more to tell
    // success from those.
    return pronto && pronto();
}

} // namespace

QByteArray RequisicaoWeb(const QString& ip, int porta, int pagina, int operacao, const QString& login,
                         const QString& senha)
{
    // Port 80 is the HTTP default and is left out; with port 8080 the header value ends in
    // ":8080".
    const QByteArray host = porta == PortaHttp ? ip.toUtf8() : ip.toUtf8() + ':' + QByteArray::number(porta);
    return "GET /rep.html?pgCode=" + QByteArray::number(pagina) + "&opType=" + QByteArray::number(operacao) +
           "&lblId=0&lblLogin=" + QUrl::toPercentEncoding(login) +
           "&lblPass=" + QUrl::toPercentEncoding(senha) +
           "&1089 HTTP/1.1\r\n"
           "Host: " +
           host +
           "\r\n"
           "User-Agent: Mozilla/5.0 (Windows NT 5.1; rv:16.0) Gecko/20100101Firefox/16.0\r\n"
           "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
           "Accept-Language: pt-BR,pt;q=0.8,en-US;q=0.5,en;q=0.3\r\n"
           "Accept-Encoding: gzip, deflate\r\n"
           "Connection: keep-alive\r\n"
           "Referer: http://" +
           ip.toUtf8() + "/\r\n\r\n";
}

QString ExtraiNumeroREP(const QString& pagina)
{
    qsizetype rotulo = pagina.indexOf(QStringLiteral("N&uacute;mero do REP</td>"));
    if (rotulo < 0)
        rotulo = pagina.indexOf(QStringLiteral("N&uacute;mero de Identifica"));
    if (rotulo < 0)
        return {};
    const qsizetype celula = pagina.indexOf(QStringLiteral("<td>"), rotulo);
    if (celula < 0)
        return {};
    // The 4 skips "<td>" itself. A cell "<td> 00012 </td>" gives "00012"; close to the end of the
    // page mid returns fewer than 40 characters.
    const QString valor = pagina.mid(celula + 4, TamanhoCelula);
    const qsizetype fim = valor.indexOf(QStringLiteral("</td>"), 0, Qt::CaseInsensitive);
    return fim < 0 ? valor : valor.left(fim).trimmed();
}

LeituraWebREP::Tempos& LeituraWebREP::TemposPadrao()
{
    static Tempos padrao;
    return padrao;
}

// The timings are copied here, so a later change to TemposPadrao does not affect a reader that
// already exists.
LeituraWebREP::LeituraWebREP(const QString& ip, int porta, const QString& login, const QString& senha)
    : tempos_(TemposPadrao()), ip_(ip.trimmed()), porta_(porta), login_(login), senha_(senha)
{
}

bool LeituraWebREP::MontaRequisicaoWeb(QTcpSocket& socket, int pagina, int operacao)
{
    // Drops the previous connection together with its unread reply; otherwise the answer to the
    // login could be taken for the page with the number.
    socket.abort();
    // Checked before the cast to quint16, which would turn 65537 into port 1.
    if (ip_.isEmpty() || porta_ < 1 || porta_ > 65535)
        return false;
    socket.connectToHost(ip_, static_cast<quint16>(porta_));
    if (!Aguarda(socket, tempos_.conexaoMs,
                 [&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return false;
    const QByteArray requisicao = RequisicaoWeb(ip_, porta_, pagina, operacao, login_, senha_);
    if (socket.write(requisicao) != requisicao.size())
        return false;
    // An empty write buffer alone proves nothing, since a closed socket has one too; the
    // connection must still stand.
    return Aguarda(socket, tempos_.conexaoMs, [&] {
        return socket.state() == QAbstractSocket::ConnectedState && socket.bytesToWrite() == 0;
    });
}

LeituraWebREP::Resultado LeituraWebREP::Le()
{
    QTcpSocket socket;
    // One byte more than a page may have tells a larger one.
    socket.setReadBufferSize(TamanhoMaximoPagina + 1);
    Resultado resultado;
    if (!MontaRequisicaoWeb(socket, PaginaSessao, Entrar)) {
        resultado.rotulo = QStringLiteral("Não conectado!");
        return resultado;
    }
    aoMudarRotulo(QStringLiteral("Buscando REP..."));
    if (!MontaRequisicaoWeb(socket, PaginaNumeroREP, Consultar))
        return resultado;
    // The pause runs its full length, because the end of the reply is not looked for: bytes that
    // come later are not read.
    Aguarda(socket, tempos_.pausaMs, {});
    // The limit is 262144 bytes and the socket buffer holds 262145, so a page of exactly the limit
    // still passes.
    if (socket.bytesAvailable() > TamanhoMaximoPagina) {
        resultado.mensagem = QStringLiteral("A página do equipamento passa de %1 KiB e não foi lida.")
                                 .arg(TamanhoMaximoPagina / 1024);
        return resultado;
    }
    // The bytes include the HTTP headers; the label search in ExtraiNumeroREP starts from the
    // first of them.
    const QByteArray recebido = socket.readAll();
    if (recebido.isEmpty()) {
        resultado.mensagem = QStringLiteral("Sem resposta do equipamento, verifique o login e a senha");
        return resultado;
    }
    // Set before the search, so that the caller can tell a page without a number from a clock that
    // did not answer.
    resultado.lida = true;
    const QString numero = ExtraiNumeroREP(QString::fromLatin1(recebido));
    if (numero.isEmpty()) {
        resultado.mensagem = QStringLiteral("Número do REP não encontrado, verifique o login e a senha!");
        return resultado;
    }
    // The result of the logout is ignored: the number is already known and a failure here must not
    // lose it.
    MontaRequisicaoWeb(socket, PaginaSessao, Sair);
    socket.disconnectFromHost();
    resultado.numero = numero;
    return resultado;
}

} // namespace Superfacil
