/*
 * Sends requests to a clock over TCP one at a time and waits for each reply, hiding the
 * asynchronous socket behind calls that return when the outcome is known. Conecta starts an
 * exchange and Envia writes a frame and waits; the socket and timer slots, guided by fase_, end
 * that wait with a Fim value. Unanswered requests are repeated up to a limit. MensagemRetorno,
 * directly or through Falha, records the result and closes the exchange, after which Envia and
 * Renova refuse to work until Conecta is called again.
 */
#include "drivers/henry/prisma/TrocaPrisma.h"

#include "core/util/Erros.h"
#include "drivers/henry/prisma/LogPrisma.h"
#include "drivers/henry/prisma/RedacaoPrisma.h"
#include "drivers/henry/prisma/TextosPrisma.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

using namespace Prisma;

// Hands out one shared object that can be changed through the reference; the constructor
// initialises tempos_ from it.
TrocaPrisma::Tempos& TrocaPrisma::TemposPadrao()
{
    static Tempos padrao;
    return padrao;
}

TrocaPrisma::TrocaPrisma(QObject* parent)
    : QObject(parent), tempos_(TemposPadrao()), textoSemTabela_(SemRespostaDoEquipamento),
      socket_(new QTcpSocket(this)), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer); // a coarse timer may give up on a reply before its time
    connect(timer_, &QTimer::timeout, this, &TrocaPrisma::aoEsgotar);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        if (fase_ == Fase::Conectando)
            espera_.termina(Fim::Conectado);
    });
    connect(socket_, &QTcpSocket::readyRead, this, &TrocaPrisma::aoLer);
    connect(socket_, &QTcpSocket::errorOccurred, this, &TrocaPrisma::aoErro);
}

TrocaPrisma::~TrocaPrisma()
{
    // The signals are cut before the abort, so that nothing it sets off reaches a slot of an
    // object being destroyed.
    socket_->disconnect(this);
    socket_->abort();
}

bool TrocaPrisma::Conecta(const QString& host, int porta)
{
    // Events are handled during a wait, so a slot could call back in here; a second connection
    // would disturb the one being waited for.
    if (espera_.aguardando())
        return false;
    Desconecta();
    retorno_ = {};
    encerrada_ = false;
    cancelada_ = false;
    envio_.clear();
    recepcao_.clear();
    resposta_.clear();
    host_ = host.trimmed();
    porta_ = porta;
    return conecta();
}

// Replaces the connection within the same exchange: host, port and lengthened reply time are kept,
// and an exchange that has ended is not revived.
bool TrocaPrisma::Renova()
{
    if (encerrada_ || espera_.aguardando())
        return false;
    LogPrisma::GravaLog(QStringLiteral("Nova conexão com o equipamento"));
    Desconecta();
    return conecta();
}

bool TrocaPrisma::conecta()
{
    // The range check also protects the cast to quint16 below, where 65536 would become 0.
    if (host_.isEmpty() || porta_ < 1 || porta_ > 65535) {
        Falha(QStringLiteral("Não foi possível conectar ao equipamento."));
        return false;
    }
    // Phase and wait are set up before connectToHost, because a slot that runs early needs both to
    // report its outcome.
    fase_ = Fase::Conectando;
    espera_.reinicia();
    timer_->start(tempos_.conexaoMs);
    socket_->connectToHost(host_, static_cast<quint16>(porta_));
    const Fim fim = espera_.aguarda(entradaNaEspera_);
    timer_->stop();
    fase_ = Fase::Livre;
    if (fim == Fim::Conectado)
        return true;
    // Only a timeout is turned into a failure here; for a socket error or a cancel, Falha has
    // already recorded the result.
    if (fim == Fim::Esgotado) {
        socket_->abort();
        Falha(QStringLiteral("Ocorreu um erro ao conectar"));
    }
    return false;
}

std::optional<RespostaPrisma> TrocaPrisma::Envia(const QByteArray& payload)
{
    if (encerrada_ || espera_.aguardando())
        return std::nullopt;
    try {
        envio_ = MontaPacote(payload);
    } catch (const ErroSistema& e) {
        Falha(e.mensagem());
        return std::nullopt;
    }
    socket_->readAll(); // bytes left over from an earlier reply are no answer to this request
    comando_ = Pedido::De(payload).comando;
    recepcao_.clear();
    resposta_.clear();
    pacoteInvalido_ = false;
    // envios_ can be set back to 1 by a partial reply, while enviosPasso_ counts all sends of this
    // request and so bounds the repeats.
    envios_ = 0;
    enviosPasso_ = 0;
    fase_ = Fase::AguardandoResposta;
    espera_.reinicia();
    // If the write fails, Falha has already ended the wait, so no timer is needed.
    if (escreve())
        timer_->start(tempos_.respostaMs);
    const Fim fim = espera_.aguarda(entradaNaEspera_);
    timer_->stop();
    fase_ = Fase::Livre;
    if (fim != Fim::Resposta)
        return std::nullopt;
    RespostaPrisma resposta = LeResposta(resposta_, digitosCodigo_);
    resposta.reenviada = enviosPasso_ > 1;
    // Doubled up to the maximum and never lowered: 3000 with a maximum of 5000 gives 5000, and
    // with a maximum of 2000 stays 3000.
    if (resposta.reenviada) // a slow clock, not a silent one: more time from now on
        tempos_.respostaMs = qMin(2 * tempos_.respostaMs, qMax(tempos_.respostaMs, tempos_.respostaMaximaMs));
    return resposta;
}

void TrocaPrisma::MensagemRetorno(int codigo)
{
    timer_->stop();
    if (cancelada_)
        return; // the operator's stop is the outcome
    // Code 0 clears the text, -1 keeps the one Falha stored just before, and others use the table:
    // 45 gives "Reservado (45)", while 200 has no entry and takes textoSemTabela_.
    if (codigo == 0)
        retorno_.texto.clear();
    else if (codigo != -1)
        retorno_.texto = TextoCodigo(codigo).isEmpty() ? textoSemTabela_ : TextoCodigo(codigo);
    retorno_.codigo = codigo;
    encerrada_ = true;
    espera_.termina(Fim::Encerrada);
}

void TrocaPrisma::Falha(const QString& texto)
{
    LogPrisma::GravaLog(texto);
    retorno_.texto = texto;
    MensagemRetorno(-1);
}

void TrocaPrisma::Cancela()
{
    if (encerrada_)
        return;
    // Falha must run before cancelada_ is set; otherwise MensagemRetorno would return early,
    // leaving the code unset and the wait running.
    Falha(Cancelada);
    cancelada_ = true;
    socket_->abort();
}

void TrocaPrisma::Desconecta()
{
    socket_->abort();
}

bool TrocaPrisma::escreve()
{
    // The state check catches a connection lost between requests, which aoErro only logs.
    if (socket_->state() != QAbstractSocket::ConnectedState || socket_->write(envio_) != envio_.size()) {
        Falha(QStringLiteral("Ocorreu um erro ao enviar dados"));
        return false;
    }
    ++envios_;
    ++enviosPasso_;
    emit progressoPacote(envio_.size(), envio_.size());
    if (LogPrisma::Ativo())
        LogPrisma::GravaLog(QStringLiteral(">>> ") + HexaParaLog(envio_));
    return true;
}

void TrocaPrisma::aoLer()
{
    // Read even when the bytes are then ignored, so that the rest of an invalid frame does not
    // stay in the socket.
    const QByteArray chegou = socket_->readAll();
    if (fase_ != Fase::AguardandoResposta || pacoteInvalido_ || espera_.terminou())
        return;
    emit comunicando();
    recepcao_ += chegou;
    examina();
}

void TrocaPrisma::examina()
{
    while (!recepcao_.isEmpty()) {
        const LeituraPacote leitura = LePacote(recepcao_);
        if (leitura.tamanho > 0)
            emit progressoPacote(qMin(recepcao_.size(), leitura.tamanho), leitura.tamanho);
        if (leitura.estado == EstadoPacote::Incompleto) {
            // A clock that has begun to answer gets its tries back; the limit on enviosPasso_
            // keeps this from going on forever.
            if (recepcaoReiniciaEnvios_)
                envios_ = 1;
            return;
        }
        if (leitura.estado == EstadoPacote::Invalido) {
            // Not an answer: the reply timer goes on and the request is sent again.
            pacoteInvalido_ = true;
            LogPrisma::GravaLog(QStringLiteral("PACOTE INVÁLIDO (%1): ").arg(leitura.motivo) +
                                HexaParaLog(recepcao_));
            return;
        }
        if (LogPrisma::Ativo())
            LogPrisma::GravaLog(QStringLiteral("<<< ") + TextoParaLog(recepcao_.left(leitura.tamanho)));
        const RespostaPrisma resposta = LeResposta(leitura.payload, digitosCodigo_);
        if (resposta.comando == comando_) {
            timer_->stop();
            resposta_ = leitura.payload;
            espera_.termina(Fim::Resposta);
            return;
        }
        LogPrisma::GravaLog(QStringLiteral("RESPOSTA DESCARTADA: não responde ao pedido ") +
                            QString::fromLatin1(comando_));
        // Only this frame is removed, so the loop can find the awaited reply behind it in the same
        // buffer.
        recepcao_.remove(0, leitura.tamanho);
    }
}

void TrocaPrisma::aoEsgotar()
{
    if (fase_ == Fase::Conectando) {
        espera_.termina(Fim::Esgotado);
        return;
    }
    if (fase_ != Fase::AguardandoResposta || espera_.terminou())
        return;
    if (socket_->bytesAvailable() > 0) {
        aoLer(); // bytes already there are read before the request is given up
        if (espera_.terminou())
            return;
    }
    LogPrisma::GravaRecebidos(recepcao_);
    LogPrisma::GravaLog(QStringLiteral("TIMEOUT RECEPÇÃO:  %1").arg(envios_));
    // With envios at 3, a silent clock is given up after 3 sends, and one that keeps sending
    // partial replies after 9.
    if (envios_ >= tempos_.envios || enviosPasso_ >= tempos_.envios * tempos_.envios) {
        Falha(QStringLiteral("TIMEOUT - Sem resposta"));
        return;
    }
    LogPrisma::GravaLog(QStringLiteral("..."));
    emit tentativa(envios_);
    // Remains of the failed try are dropped so that the next reply starts at a frame boundary;
    // with pacoteInvalido_ still set, aoLer would ignore it.
    socket_->readAll();
    recepcao_.clear();
    pacoteInvalido_ = false;
    if (escreve())
        timer_->start(tempos_.respostaMs);
}

void TrocaPrisma::aoErro(QAbstractSocket::SocketError erro)
{
    LogPrisma::GravaLog(QStringLiteral("ERRO DE SOCKET: ") + socket_->errorString());
    // Between requests there is no wait to end, and after a cancel or reply the outcome is already
    // settled.
    if (fase_ == Fase::Livre || espera_.terminou())
        return; // noticed by the next write
    timer_->stop();
    Falha(Prisma::TextoErroSocket(erro, fase_ == Fase::Conectando));
}
