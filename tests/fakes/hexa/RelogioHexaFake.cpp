/*
 * Runs the Hexa clock's side of a loopback TCP connection. le takes frames from a session's
 * buffer, opens and records them, then answers by a test's script, with an error code or through
 * protocolo; montaQuadro and escreve send the reply. A session begins in the clear: the client
 * asks for the RSA key, sends its login and an AES key under it, and from then on both directions
 * are ciphered. Request numbers, seen IVs and the one held reply belong to the whole clock, not to
 * a session.
 */
#include "tests/fakes/hexa/RelogioHexaFake.h"

#include "tests/fakes/prisma/QuadroFake.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace {

std::shared_ptr<ChaveRSAFake> chaveComum()
{
    // Made on first use and shared by the clocks of the process, so this RSA generation runs once;
    // geraChave swaps the pointer of one clock alone.
    static const std::shared_ptr<ChaveRSAFake> chave = std::make_shared<ChaveRSAFake>(1024);
    return chave;
}

// An ED request with templates ends in raw template bytes, which may be zeros: its
// length comes from its layout. Any other request loses the zeros that fill it.
QByteArray semPreenchimento(const QByteArray& texto)
{
    const ProtocoloPrismaFake::Pedido pedido = ProtocoloPrismaFake::lePedido(texto);
    if (pedido.comando == "ED" && pedido.dados.startsWith("D]")) {
        const qsizetype inicioDados = texto.size() - pedido.dados.size();
        const qsizetype fimMatricula = pedido.dados.indexOf('}');
        const qsizetype fimQuantidade = fimMatricula < 0 ? -1 : pedido.dados.indexOf('}', fimMatricula + 1);
        bool ok = false;
        const int quantidade =
            pedido.dados.mid(fimMatricula + 1, fimQuantidade - fimMatricula - 1).toInt(&ok);
        // Each template counts as its index, one more byte and 384 bytes, so indexes 0 to 9 take
        // 386 and 10 takes 387. Data starting "D]123}2}" ends 8 + 772 bytes in.
        qsizetype fim = inicioDados + fimQuantidade + 1;
        for (int i = 0; ok && i < quantidade; ++i)
            fim += QByteArray::number(i).size() + 1 + 384;
        // Without the second "}" or with too few bytes the layout gives no length, and the zeros
        // are trimmed as for other requests.
        if (ok && fimQuantidade > 0 && fim <= texto.size())
            return texto.left(fim);
    }
    QByteArray limpo = texto;
    while (limpo.endsWith('\0'))
        limpo.chop(1);
    return limpo;
}

} // namespace

RelogioHexaFake::RelogioHexaFake(QObject* parent) : QObject(parent), chave_(chaveComum())
{
    if (!servidor_.listen(QHostAddress::LocalHost))
        throw std::runtime_error("fake Hexa clock cannot listen: " + servidor_.errorString().toStdString());
    connect(&servidor_, &QTcpServer::newConnection, this, &RelogioHexaFake::aceita);
}

RelogioHexaFake::~RelogioHexaFake()
{
    // Signals are cut first: abort() would otherwise call fecha, and the child sockets outlive
    // this class's members.
    for (QTcpSocket* socket : sessoes_.keys()) {
        socket->disconnect(this);
        socket->abort();
    }
}

// Sessions already open keep their AES key. Dropping chavePublicada_ makes dadosChave publish the
// new key.
void RelogioHexaFake::geraChave(int bits)
{
    chave_ = std::make_shared<ChaveRSAFake>(bits);
    chavePublicada_.reset();
}

QByteArray RelogioHexaFake::dadosChave() const
{
    if (chavePublicada_)
        return *chavePublicada_;
    return chave_->modulo().toBase64() + ']' + chave_->expoente().toBase64() + (crNaChave ? "\r\n" : "");
}

// numero is the place in requisicoes_ from 1, counted over all connections, and wins over
// falhaSempre for that request.
void RelogioHexaFake::falhaNaRequisicao(int numero, Falha falha, int codigo, const QByteArray& texto)
{
    falhas_.insert(numero, {falha, codigo, texto});
}

void RelogioHexaFake::falhaSempre(Falha falha, int codigo)
{
    falhaSempre_ = Roteiro{falha, codigo, {}};
}

void RelogioHexaFake::limpaFalhas()
{
    falhas_.clear();
    falhaSempre_.reset();
}

void RelogioHexaFake::fechaConexoes()
{
    for (QTcpSocket* socket : sessoes_.keys())
        fecha(socket);
}

// Holds the reply to a request that qual accepts until the depois-th later request on the same
// connection. With 1, A's reply goes out when B arrives and B's when C does: from there the
// connection stays one reply behind. With 2, B is answered at once and A's reply waits for C. With
// 0 the countdown never meets zero, and the reply is held until the connection closes.
void RelogioHexaFake::adiaResposta(std::function<bool(const QByteArray& texto)> qual, int depois)
{
    adiaQual_ = std::move(qual);
    adiaDepois_ = depois;
    adiaSocket_ = nullptr;
    adiaQuadro_.clear();
    adiamento_ = Adiamento::Armado;
}

QList<QByteArray> RelogioHexaFake::comandos() const
{
    QList<QByteArray> lista;
    for (const Requisicao& r : requisicoes_)
        lista << r.comando;
    return lista;
}

QList<QByteArray> RelogioHexaFake::textos() const
{
    QList<QByteArray> lista;
    for (const Requisicao& r : requisicoes_)
        lista << r.texto;
    return lista;
}

void RelogioHexaFake::aceita()
{
    while (QTcpSocket* socket = servidor_.nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Sessao sessao;
        sessao.numero = ++conexoes_;
        sessoes_.insert(socket, sessao);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { le(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { fecha(socket); });
    }
}

// A second call for the same socket does nothing. Deletion is deferred because le may be running
// from a signal of this very socket, and the disconnect keeps close() from calling back here.
void RelogioHexaFake::fecha(QTcpSocket* socket)
{
    if (!sessoes_.contains(socket))
        return;
    if (adiaSocket_ == socket) {
        if (adiamento_ == Adiamento::Retido)
            adiamento_ = Adiamento::Descartado;
        adiaSocket_ = nullptr;
        adiaQuadro_.clear();
    }
    delete sessoes_.take(socket).gotejamento;
    socket->disconnect(this);
    socket->close();
    socket->deleteLater();
}

void RelogioHexaFake::le(QTcpSocket* socket)
{
    Sessao& sessao = sessoes_[socket];
    sessao.buffer += socket->readAll();
    while (const auto quadro = QuadroFake::retira(sessao.buffer)) {
        // A new request ends the trickle that answered an earlier one.
        delete sessao.gotejamento;
        sessao.gotejamento = nullptr;
        const bool cifrada = sessao.autenticada; // a login accepted now is answered in the clear
        Requisicao requisicao{quadro->bruto, {}, {}, {}, quadro->checksumOk, sessao.numero};
        const std::optional<QByteArray> texto = abre(sessao, quadro->payload, requisicao.iv);
        requisicao.texto = texto.value_or(QByteArray());
        requisicao.comando = ProtocoloPrismaFake::lePedido(requisicao.texto).comando;
        requisicoes_.append(requisicao);
        // ivs_ spans all connections, so an IV reused after a new login counts as repeated too.
        // Requests in the clear have none.
        const bool repetido = !requisicao.iv.isEmpty() && ivs_.contains(requisicao.iv);
        if (repetido)
            ++ivsRepetidos_;
        if (!requisicao.iv.isEmpty())
            ivs_.insert(requisicao.iv);
        const int numero = static_cast<int>(requisicoes_.size());
        // The held reply goes just before this request's, when its turn has come.
        if (adiamento_ == Adiamento::Retido && adiaSocket_ == socket && --adiaDepois_ == 0) {
            adiamento_ = Adiamento::Enviado;
            escreve(socket, std::exchange(adiaQuadro_, {}));
        }
        const bool adia = adiamento_ == Adiamento::Armado && texto && adiaQual_(*texto);
        const Roteiro* roteiro =
            falhas_.contains(numero) ? &falhas_[numero] : (falhaSempre_ ? &*falhaSempre_ : nullptr);
        const Falha falha = roteiro ? roteiro->falha : Falha::CodigoErro;
        if (roteiro && falha == Falha::Silencio)
            continue;
        if (roteiro && falha == Falha::FechaConexao) {
            // fecha destroys the Sessao that sessao refers to, so the loop must not go round
            // again.
            fecha(socket);
            return;
        }
        if (roteiro && falha == Falha::Gotejamento) {
            goteja(socket, sessao);
            continue;
        }
        // The order decides which code wins: checksum 13, unreadable text 11, repeated IV 3. Those
        // requests, and the ones given a scripted code or text, do not reach responde and change
        // no memory. ChecksumErrado passes through the same checks, so a good request is carried
        // out and only its reply is spoiled.
        QByteArray resposta;
        if (roteiro && falha == Falha::CodigoErro)
            resposta = protocolo.montaResposta(requisicao.comando, {roteiro->codigo, {}});
        else if (roteiro && falha == Falha::TextoCru)
            resposta = roteiro->texto;
        else if (!requisicao.checksumOk)
            resposta = protocolo.montaResposta(requisicao.comando, {13, {}});
        else if (!texto)
            resposta = protocolo.montaResposta("  ", {11, {}});
        else if (repetido)
            resposta = protocolo.montaResposta(requisicao.comando, {3, {}});
        else
            resposta = responde(sessao, requisicao);
        const QByteArray saida = montaQuadro(cifrada ? sessao.chave : QByteArray(), resposta,
                                        roteiro && falha == Falha::ChecksumErrado);
        if (adia) {
            adiamento_ = Adiamento::Retido;
            adiaSocket_ = socket;
            adiaQuadro_ = saida;
        } else if (adiamento_ == Adiamento::Enviado && adiaSocket_ == socket) {
            // One reply behind: the one held goes now, this one with the next request.
            if (!adiaQuadro_.isEmpty())
                escreve(socket, adiaQuadro_);
            adiaQuadro_ = saida;
        } else {
            escreve(socket, saida);
        }
    }
}

std::optional<QByteArray> RelogioHexaFake::abre(Sessao& sessao, const QByteArray& payload, QByteArray& iv)
{
    if (!sessao.autenticada)
        return payload;
    // The least is 16 bytes of IV and one block.
    if (payload.size() < 32 || payload.size() % 16 != 0)
        return std::nullopt;
    iv = payload.left(16);
    const QByteArray texto = CriptoFake::decifra(payload, sessao.chave);
    if (texto.isEmpty())
        return std::nullopt;
    return semPreenchimento(texto);
}

QByteArray RelogioHexaFake::responde(Sessao& sessao, const Requisicao& requisicao)
{
    if (requisicao.comando == "RA" || requisicao.comando == "EA")
        return autentica(sessao, requisicao);
    if (!sessao.autenticada)
        return protocolo.montaResposta(requisicao.comando, {9, {}});
    return protocolo.responde(requisicao.texto);
}

// The decrypted login is "1]login]password]key", with a Base64 key that must decode to 16 bytes. A
// wrong layout answers 12 before the credentials are looked at; wrong credentials answer 04. The
// session changes only once all has passed.
QByteArray RelogioHexaFake::autentica(Sessao& sessao, const Requisicao& requisicao)
{
    if (requisicao.texto == "01+RA+00")
        return "01+RA+00+" + dadosChave();
    if (!requisicao.texto.startsWith("01+EA+00+"))
        return "01+" + requisicao.comando + "+12";
    const QByteArray texto = chave_->decifra(QByteArray::fromBase64(requisicao.texto.mid(9)));
    const QList<QByteArray> campos = texto.split(']');
    const QByteArray chave = campos.size() == 4 ? QByteArray::fromBase64(campos[3]) : QByteArray();
    if (campos.size() != 4 || campos[0] != "1" || chave.size() != 16)
        return "01+EA+12";
    if (campos[1] != login.toLatin1() || campos[2] != senha.toLatin1())
        return "01+EA+04";
    sessao.autenticada = true;
    sessao.chave = chave;
    chavesSessao_.append(chave);
    return "01+EA+00";
}

QByteArray RelogioHexaFake::montaQuadro(const QByteArray& chave, const QByteArray& texto, bool checksumErrado) const
{
    QByteArray quadro = QuadroFake::monta(chave.isEmpty() ? texto : CriptoFake::cifra(texto, chave));
    // XOR with a value other than zero is certain to change this byte; the last one stays as it
    // is.
    if (checksumErrado)
        quadro[quadro.size() - 2] = static_cast<char>(quadro[quadro.size() - 2] ^ 0x5A);
    return quadro;
}

void RelogioHexaFake::escreve(QTcpSocket* socket, const QByteArray& quadro)
{
    if (atrasoMs <= 0) {
        socket->write(quadro);
        return;
    }
    // The socket may be gone when the timer fires, so the QPointer is tested. With this object as
    // context, nothing fires after the clock is destroyed.
    QTimer::singleShot(atrasoMs, Qt::PreciseTimer, this, [vivo = QPointer<QTcpSocket>(socket), quadro] {
        if (vivo)
            vivo->write(quadro);
    });
}

// Writes the byte 7F every 5 ms in place of a reply, until the next request on the connection or
// fecha deletes the timer.
void RelogioHexaFake::goteja(QTcpSocket* socket, Sessao& sessao)
{
    sessao.gotejamento = new QTimer(this);
    QPointer<QTcpSocket> vivo(socket);
    connect(sessao.gotejamento, &QTimer::timeout, this, [vivo] {
        if (vivo)
            vivo->write("\x7F");
    });
    sessao.gotejamento->start(5);
}
