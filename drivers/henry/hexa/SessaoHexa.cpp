/*
 * Runs request and reply exchanges with a clock over one TCP socket and turns Qt's asynchronous
 * signals into blocking calls. Inicia opens a step, connecting and logging in as needed; Envia
 * then hands each request to troca, which frames it, waits in espera_ and passes the frame
 * received to leResposta. The socket and timer handlers feed or end that wait, and fase_ tells
 * them whether one is under way. Failures meet in encerra, which sets encerrado_; from then on
 * Envia and Renova do nothing until the next Inicia.
 */
#include "drivers/henry/hexa/SessaoHexa.h"

#include "core/util/Base64.h"
#include "core/util/Erros.h"
#include "drivers/henry/hexa/LogHexa.h"
#include "drivers/henry/hexa/RedacaoHexa.h"
#include "drivers/henry/hexa/TextosHexa.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "drivers/henry/prisma/TextosPrisma.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

using namespace Hexa;

namespace {

const QByteArray PedidoChave = "01+RA+00";

// Upper-case pairs with a space between them: the bytes 0x02 0x0A give "02 0A".
QString hexa(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

// Returns the shared defaults by reference so that a caller can change them. The constructor
// copies them, so a session's own doubling of its time-outs never reaches another session.
SessaoHexa::Tempos& SessaoHexa::TemposPadrao()
{
    static Tempos padrao;
    return padrao;
}

SessaoHexa::SessaoHexa(LogHexa& log, QObject* parent)
    : QObject(parent), log_(log), tempos_(TemposPadrao()), socket_(new QTcpSocket(this)),
      timerResposta_(new QTimer(this)), timerPrazo_(new QTimer(this)), timerConexao_(new QTimer(this))
{
    for (QTimer* timer : {timerResposta_, timerPrazo_, timerConexao_}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer); // a coarse timer may give up on a reply before its time
        connect(timer, &QTimer::timeout, this, &SessaoHexa::aoEsgotar);
    }
    connect(socket_, &QTcpSocket::connected, this, [this] {
        if (fase_ == Fase::Conectando)
            espera_.termina(Fim::Conectado);
    });
    connect(socket_, &QTcpSocket::disconnected, this,
            [this] { log_.GravaLog(QStringLiteral("DESCONECTOU")); });
    connect(socket_, &QTcpSocket::readyRead, this, &SessaoHexa::aoLer);
    connect(socket_, &QTcpSocket::errorOccurred, this, &SessaoHexa::aoErro);
}

SessaoHexa::~SessaoHexa()
{
    // abort() can emit disconnected, whose handler writes to log_; cutting the connections first
    // keeps it from running on an object being destroyed.
    socket_->disconnect(this);
    socket_->abort();
    chaveSessao_.fill('\0');
}

void SessaoHexa::ConfiguraConexao(const QString& host, int porta, const QString& login, const QString& senha)
{
    // Another host or port makes the open connection useless. A change of login or password alone
    // keeps the session, and the new values serve at the next login.
    if (host.trimmed() != host_ || porta != porta_)
        Fecha();
    host_ = host.trimmed();
    porta_ = porta;
    login_ = login;
    senha_ = senha;
}

bool SessaoHexa::conectada() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

bool SessaoHexa::Inicia()
{
    // The waits run a local event loop, so a handler can call in here while a request is pending;
    // a second step would overwrite the first one's state.
    if (espera_.aguardando())
        return false;
    encerrado_ = false;
    retorno_ = {};
    // A connection the clock closed since the last step is noticed here, not at the next send.
    if (conectada())
        socket_->waitForReadyRead(0);
    if (!conectada() && !conecta())
        return false;
    return autenticado_ || autentica();
}

bool SessaoHexa::conecta()
{
    // The login and the session key belong to one connection, so a new socket connection always
    // starts unauthenticated.
    socket_->abort();
    autenticado_ = false;
    if (host_.isEmpty() || porta_ < 1 || porta_ > 65535) {
        Falha(-1, QStringLiteral("Não foi possível conectar ao equipamento."));
        return false;
    }
    emit status(QStringLiteral("Conectando..."));
    // Phase and wait are set before connectToHost, so that a signal it raises at once already
    // counts for this attempt.
    fase_ = Fase::Conectando;
    espera_.reinicia();
    timerConexao_->start(tempos_.conexaoMs);
    socket_->connectToHost(host_, static_cast<quint16>(porta_));
    const Fim fim = espera_.aguarda();
    timerConexao_->stop();
    fase_ = Fase::Livre;
    if (fim == Fim::Esgotado) {
        log_.GravaLog(QStringLiteral("TIMEOUTCONEXAO"));
        socket_->abort();
        Falha(-1, QStringLiteral("Sem resposta do REP ao tentar conectar."));
    }
    // For an ended step aoErro has already recorded the code and text; only the time-out is
    // reported here.
    if (fim != Fim::Conectado)
        return false;
    // Sends small frames at once instead of letting TCP hold them back to join them with later
    // data.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    log_.GravaLog(QStringLiteral("Conectado"));
    return true;
}

// Two plain exchanges: the first fetches the clock's public key, the second delivers the login and
// the new session key under it. autenticado_ turns true only after code 0 and the pause.
bool SessaoHexa::autentica()
{
    // The login text joins them with "]": refused before anything is sent.
    try {
        Prisma::ValorExato(QStringLiteral("login"), login_);
        Prisma::ValorExato(QStringLiteral("senha"), senha_);
    } catch (const ErroSistema& e) {
        Falha(-1, e.mensagem());
        return false;
    }
    const std::optional<RespostaHexa> chave = troca(PedidoChave, false);
    if (!chave)
        return false;
    QByteArray pedidoLogin;
    try {
        // A key that cannot be read, a refusal by verificaChave_ and a login too long for the key
        // all arrive here as ErroSistema and end the step with 9.
        pedidoLogin = textoDeAutenticacao(chave->dados);
    } catch (const ErroSistema& e) {
        log_.GravaLog(QStringLiteral("FALHA AO TRATAR BUFFER DE ENTRADA: ") + e.mensagem());
        Falha(9, e.mensagem());
        return false;
    }
    const std::optional<RespostaHexa> login = troca(pedidoLogin, false);
    if (!login)
        return false;
    log_.GravaLog(QStringLiteral("Tratando envio da autenticacao"));
    if (login->codigo != 0) {
        log_.GravaLog(QStringLiteral("Falha na autenticação. Retorno: %1").arg(login->codigo));
        MensagemRetorno(login->codigo);
        return false;
    }
    log_.GravaLog(QStringLiteral("Autenticado!"));
    emit status(QStringLiteral("Autenticado"));
    Pausa(tempos_.pausaLoginMs);
    emit status(QStringLiteral("Comunicando..."));
    autenticado_ = true;
    return true;
}

QByteArray SessaoHexa::textoDeAutenticacao(const QByteArray& dadosRA)
{
    const ChavePublica chave = LeChavePublica(dadosRA);
    if (verificaChave_) {
        if (const std::optional<QString> recusa = verificaChave_(chave))
            throw ErroSistema(*recusa);
    }
    QByteArray texto = "1]" + login_.toLatin1() + ']' + senha_.toLatin1() + ']';
    // 24 is the Base64 length of the 16-byte session key still to be appended, and 28 adds the "1"
    // and three "]" already in the text. With maximoTexto() at 117, login and password may total
    // 89 characters: 93 + 24 = 117 passes, while 90 characters give 118 and are refused.
    if (texto.size() + 24 > chave.maximoTexto())
        throw ErroSistema(
            QStringLiteral("Login e senha do equipamento têm juntos %1 caracteres; o máximo é %2.")
                .arg(login_.size() + senha_.size())
                .arg(chave.maximoTexto() - 28));
    chaveSessao_.fill('\0');
    chaveSessao_ = BytesAleatorios(TamanhoBloco);
    texto += CodificaBase64(chaveSessao_);
    const QByteArray cifrado = CifraRSA(chave, texto);
    texto.fill('\0');
    return "01+EA+00+" + CodificaBase64(cifrado);
}

std::optional<Hexa::RespostaHexa> SessaoHexa::Envia(const QByteArray& texto)
{
    // Once a step has ended, its remaining requests fall through here without touching the socket,
    // and the first result stays.
    if (encerrado_ || espera_.aguardando())
        return std::nullopt;
    if (!autenticado_) {
        MensagemRetorno(9);
        return std::nullopt;
    }
    log_.GravaLog(QStringLiteral("Envia dados"));
    return troca(texto, true);
}

// Works only inside an open step: it leaves encerrado_ and retorno_ alone, unlike Inicia.
bool SessaoHexa::Renova()
{
    if (encerrado_ || espera_.aguardando())
        return false;
    log_.GravaLog(QStringLiteral("Nova conexão com o equipamento"));
    Fecha();
    return conecta() && autentica();
}

std::optional<Hexa::RespostaHexa> SessaoHexa::troca(const QByteArray& texto, bool cifrada)
{
    // Taken from the plain text, before encryption, because the reply is matched by command.
    const QByteArray comando = Prisma::Pedido::De(texto).comando;
    for (int envios = 1;; ++envios) {
        QByteArray pacote;
        try {
            // Built anew in each round, since an encrypted resend needs its own IV; reusing the
            // earlier frame would repeat it.
            pacote = Prisma::MontaPacote(cifrada ? CifraAES(texto, chaveSessao_) : texto);
        } catch (const ErroSistema& e) {
            Falha(cifrada ? 9 : -1, e.mensagem());
            return std::nullopt;
        }
        socket_->readAll(); // bytes left over from an earlier reply are no answer to this request
        recepcao_.clear();
        resposta_.clear();
        invalido_ = false;
        // Set before the write, so that a socket error raised while writing is handled as a
        // failure of this request.
        fase_ = Fase::AguardandoResposta;
        espera_.reinicia();
        if (!conectada() || socket_->write(pacote) != pacote.size()) {
            fase_ = Fase::Livre;
            Falha(-1, QStringLiteral("Ocorreu um erro ao enviar dados"));
            return std::nullopt;
        }
        if (!cifrada) {
            if (log_.Ativo())
                log_.GravaLog(QStringLiteral(" [") + hexa(pacote) + u']');
            emit status(QStringLiteral("Autenticando..."));
        }
        if (log_.Ativo())
            log_.GravaLog(QStringLiteral(">>> ") + RequisicaoParaLog(texto));
        // Two limits run together: aoLer restarts timerResposta_ with every arrival, while
        // timerPrazo_ runs on from the send and stops a reply that trickles in endlessly.
        timerResposta_->start(tempos_.respostaMs);
        timerPrazo_->start(tempos_.prazoRespostaMs);
        std::optional<RespostaHexa> resposta;
        Fim fim = espera_.aguarda();
        // A reply to an earlier send or to another command is dropped; the wait goes on
        // within the same time-outs, over the bytes that came after it.
        while (fim == Fim::Resposta && !(resposta = leResposta(cifrada, comando)) && !encerrado_) {
            // The order matters: examina may find a whole frame already in the buffer and end the
            // wait, which a later reinicia would undo.
            espera_.reinicia();
            examina();
            fim = espera_.aguarda();
        }
        timerResposta_->stop();
        timerPrazo_->stop();
        fase_ = Fase::Livre;
        reenviado_ = envios > 1;
        // Also reached when leResposta has ended the step; resposta is then empty and the caller
        // gets nothing.
        if (fim == Fim::Resposta) {
            if (reenviado_)
                dobraPrazo();
            return resposta;
        }
        // Only a time-out leads to a resend; a socket error has already ended the step.
        if (fim != Fim::Esgotado)
            return std::nullopt;
        log_.GravaLog(QStringLiteral("TIMEOUTRECEPCAO"));
        log_.GravaLog(QStringLiteral("Sem resposta.....: %1").arg(envios));
        if (envios >= tempos_.envios) {
            log_.GravaLog(QStringLiteral("Cancelando tentantivas de autenticação"));
            MensagemRetorno(9);
            return std::nullopt;
        }
        log_.GravaLog(QStringLiteral("Tentativa %1").arg(envios));
        emit status(QStringLiteral("Tentativa %1").arg(envios));
    }
}

// With the defaults, respostaMs goes 5000, 10000, 20000, 40000 and then stays at 60000. The
// whole-reply limit stays at 30000 until respostaMs passes it, then follows it, so it is never the
// shorter one. A respostaMs configured above the cap is kept, not reduced.
void SessaoHexa::dobraPrazo()
{
    const int maximo = qMax(tempos_.respostaMs, tempos_.respostaMaximaMs);
    tempos_.respostaMs = qMin(2 * tempos_.respostaMs, maximo);
    tempos_.prazoRespostaMs = qMax(tempos_.prazoRespostaMs, tempos_.respostaMs);
}

// An empty result has two meanings that troca tells apart by encerrado_: a dropped reply leaves it
// false and the wait goes on, an unreadable one went through Falha and ends the step.
std::optional<Hexa::RespostaHexa> SessaoHexa::leResposta(bool cifrada, const QByteArray& comando)
{
    // The frame is rebuilt from the payload for the log, because examina has already removed the
    // received bytes from the buffer.
    if (log_.Ativo())
        log_.GravaLog(QStringLiteral("<<< ") + hexa(Prisma::MontaPacote(resposta_)));
    QByteArray texto = resposta_;
    if (cifrada) {
        log_.GravaLog(QStringLiteral("Tratando resposta: <%1 bytes cifrados>").arg(resposta_.size()));
        if (!FormaCifrada(resposta_)) {
            // A plain reply, late, to the login: no answer of this session's.
            log_.GravaLog(QStringLiteral("RESPOSTA DESCARTADA: não está cifrada"));
            return std::nullopt;
        }
        try {
            texto = DecifraAES(resposta_, chaveSessao_);
        } catch (const ErroSistema& e) {
            log_.GravaLog(QStringLiteral("FALHA AO TRATAR BUFFER DE ENTRADA: ") + e.mensagem());
            Falha(9, e.mensagem());
            return std::nullopt;
        }
        if (log_.Ativo())
            log_.GravaLog(QStringLiteral("resposta: ") + RespostaParaLog(texto));
    } else if (log_.Ativo()) {
        log_.GravaLog(QStringLiteral("Tratando resposta: ") + RespostaParaLog(texto));
    }
    std::optional<RespostaHexa> resposta = SeparaResposta(texto);
    if (!resposta) {
        Falha(-1, QStringLiteral("Dados retornados são inválidos!"));
        return std::nullopt;
    }
    if (resposta->comando != comando) {
        log_.GravaLog(QStringLiteral("RESPOSTA DESCARTADA: não responde ao pedido ") +
                      QString::fromLatin1(comando));
        return std::nullopt;
    }
    return resposta;
}

// For -1 the text already in retorno_ is kept. The call is qualified because the member
// TextoRetorno() hides the function of the same name in Hexa.
void SessaoHexa::MensagemRetorno(int codigo)
{
    if (codigo != -1)
        retorno_.texto = Hexa::TextoRetorno(codigo);
    encerra(codigo);
}

void SessaoHexa::Falha(int codigo, const QString& texto)
{
    retorno_.texto = texto;
    encerra(codigo);
}

// The text must be in retorno_ before this call, which logs it. The code and encerrado_ are set
// before the wait ends, so that the resumed caller finds the final result.
void SessaoHexa::encerra(int codigo)
{
    log_.GravaLog(QStringLiteral("ESCREVERESPOSTA!!!!!!!!!!!!!!!!!!"));
    retorno_.codigo = codigo;
    encerrado_ = true;
    timerResposta_->stop();
    timerPrazo_->stop();
    timerConexao_->stop();
    log_.GravaLog(retorno_.texto);
    espera_.termina(Fim::Encerrado);
}

// Drops the login together with the connection, so Envia cannot encrypt with the cleared key.
void SessaoHexa::Fecha()
{
    socket_->abort();
    autenticado_ = false;
    chaveSessao_.fill('\0');
}

void SessaoHexa::Pausa(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

// Bytes that come while no reply is awaited are read and dropped, which keeps them out of the next
// reply.
void SessaoHexa::aoLer()
{
    const QByteArray chegou = socket_->readAll();
    if (fase_ != Fase::AguardandoResposta || espera_.terminou())
        return;
    if (log_.logaBytes()) {
        for (const char byte : chegou)
            log_.GravaLog(QStringLiteral("<<< ") + hexa(QByteArray(1, byte)));
    }
    timerResposta_->start(tempos_.respostaMs);
    // After an invalid frame nothing more is collected until the next send clears the flag, yet
    // arriving bytes still restart the silence timer.
    if (invalido_)
        return;
    recepcao_ += chegou;
    examina();
}

// An incomplete frame changes nothing: the bytes stay in recepcao_ and the next arrival tries
// again.
void SessaoHexa::examina()
{
    const Prisma::LeituraPacote leitura = Prisma::LePacote(recepcao_);
    if (leitura.estado == Prisma::EstadoPacote::Completo) {
        resposta_ = leitura.payload;
        recepcao_.remove(0, leitura.tamanho);
        espera_.termina(Fim::Resposta);
    } else if (leitura.estado == Prisma::EstadoPacote::Invalido) {
        // Not an answer: the reply timer runs out and the request goes again.
        invalido_ = true;
        log_.GravaLog(QStringLiteral("PACOTE INVÁLIDO (%1)").arg(leitura.motivo));
    }
}

// Serves all three timers; the waiting method knows from its own place whether the connection or
// the reply ran out of time.
void SessaoHexa::aoEsgotar()
{
    if (fase_ != Fase::Livre)
        espera_.termina(Fim::Esgotado);
}

void SessaoHexa::aoErro(QAbstractSocket::SocketError erro)
{
    log_.GravaLog(QStringLiteral("SOCKETERROR: ") + socket_->errorString());
    // With no wait pending the error is only logged; Inicia finds the closed socket and
    // reconnects.
    if (fase_ == Fase::Livre || espera_.terminou())
        return; // noticed by the next step
    Falha(-1, Prisma::TextoErroSocket(erro, fase_ == Fase::Conectando));
}
