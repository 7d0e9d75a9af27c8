/*
 * Carries one command at a time over the serial port and decides when its reply is complete.
 * inicia records the step, aperta sends "#", and the single "!" that answers it releases the
 * command through envio_. aoLer then feeds each byte to recebe, which sorts it by estado_, and
 * avaliaBuffer reports replies of known length once a whole read is in. timeout_ repeats or ends a
 * silent step, prazo_ limits its total time, and encerra stops all timers. Handlers may start the
 * next step from inside a signal.
 */
#include "drivers/vendor/serialrep/TrocaREP.h"

#include "drivers/vendor/serialrep/ComandosREP.h"

#include <utility>

// Returns a reference, so a caller can change the default; objects built afterwards take it, as
// the constructor copies it into the timer.
int& TrocaREP::IntervaloPadraoMs()
{
    static int intervalo = 5000;
    return intervalo;
}

int& TrocaREP::PrazoPassoPadraoMs()
{
    static int prazo = 300000;
    return prazo;
}

TrocaREP::TrocaREP(QObject* parent)
    : QObject(parent), porta_(this), timeout_(this), envio_(this), prazo_(this)
{
    timeout_.setInterval(IntervaloPadraoMs());
    envio_.setSingleShot(true);
    envio_.setInterval(10);
    prazo_.setSingleShot(true);
    prazo_.setInterval(PrazoPassoPadraoMs());
    connect(&porta_, &QSerialPort::readyRead, this, &TrocaREP::aoLer);
    connect(&timeout_, &QTimer::timeout, this, &TrocaREP::aoExpirar);
    connect(&envio_, &QTimer::timeout, this, &TrocaREP::envia);
    connect(&prazo_, &QTimer::timeout, this, [this] {
        if (estado_ != Estado::Nenhum)
            desiste(QStringLiteral("tempo total esgotado"));
    });
}

bool TrocaREP::abre(const QString& dispositivo, QString& erro)
{
    // Lets the stages of a collection open the port again without closing it first.
    fecha();
    porta_.setPortName(dispositivo);
    porta_.setBaudRate(QSerialPort::Baud115200);
    porta_.setDataBits(QSerialPort::Data8);
    porta_.setParity(QSerialPort::NoParity);
    porta_.setStopBits(QSerialPort::OneStop);
    porta_.setFlowControl(QSerialPort::NoFlowControl);
    if (!porta_.open(QIODevice::ReadWrite)) {
        erro = porta_.errorString();
        return false;
    }
    // Set after open, because QSerialPort changes these lines only on an open port.
    porta_.setDataTerminalReady(false);
    porta_.setRequestToSend(false);
    return true;
}

void TrocaREP::fecha()
{
    if (porta_.isOpen())
        porta_.close();
}

QString TrocaREP::Legenda(Estado estado)
{
    switch (estado) {
    case Estado::Status:
        return QStringLiteral("Status");
    case Estado::DataHora:
        return QStringLiteral("Envio de data/hora");
    case Estado::Funcionario:
        return QStringLiteral("Envio de funcionário");
    case Estado::IniciaMT:
        return QStringLiteral("Inicia MT");
    case Estado::LeituraMT:
        return QStringLiteral("Leitura MT");
    case Estado::Empregador:
        return QStringLiteral("Envio de empregador");
    case Estado::ColetaInicio:
    case Estado::Bloco:
        return QStringLiteral("Coleta");
    case Estado::Ajuste:
        return QStringLiteral("Ajuste RTC");
    case Estado::IniciaMemoria:
        return QStringLiteral("Inicia MRP");
    case Estado::LeEmpregador:
        return QStringLiteral("Receber empregador");
    case Estado::Nenhum:
    case Estado::StatusCache:
    case Estado::Cache:
    case Estado::Aperto:
        break;
    }
    return {};
}

// Starts a step with fresh limits. A repeat goes through aperta alone, so the deadline and the
// byte count run on over all repeats of the step.
void TrocaREP::inicia(Estado estado, const QByteArray& comando, bool repete)
{
    passo_ = estado;
    comando_ = comando;
    repete_ = repete;
    repeticoes_ = 0;
    bytesPasso_ = 0;
    prazo_.start();
    aperta();
}

void TrocaREP::aperta()
{
    envio_.stop();
    buffer_.clear();
    recebidos_ = 0;
    memoria_.clear();
    linha_.clear();
    linhaTemCR_ = linhaTemLF_ = false;
    cache_.clear();
    // The real step is parked here while estado_ waits in Aperto for the "!".
    estadoComando_ = passo_;
    estado_ = Estado::Aperto;
    emit legenda(Legenda(passo_));
    if (!timeout_.isActive())
        timeout_.start();
    porta_.write("#");
}

void TrocaREP::encerra()
{
    timeout_.stop();
    envio_.stop();
    prazo_.stop();
    tentativas_ = 0;
    // With Nenhum, aoLer still reads whatever arrives late but drops it.
    estado_ = Estado::Nenhum;
}

void TrocaREP::envia()
{
    porta_.write(comando_);
    emit situacao(QStringLiteral("Enviando..."));
}

void TrocaREP::aoLer()
{
    // A lone byte, such as the "!" of the handshake, does not restart the time-out, so a terminal
    // that acknowledges but never replies still runs out of attempts.
    if (porta_.bytesAvailable() > 1) {
        timeout_.start();
        tentativas_ = 0;
        emit situacao(QStringLiteral("Recebendo informações"));
    }
    const QByteArray bytes = porta_.readAll();
    bytesPasso_ += bytes.size();
    if (estado_ != Estado::Nenhum && bytesPasso_ > MaximoBytesPasso) {
        desiste(QStringLiteral("resposta longa demais"));
        return;
    }
    for (const char byte : bytes) {
        // The byte before may have ended the exchange inside recebe; the rest of the read is then
        // dropped.
        if (estado_ == Estado::Nenhum)
            return;
        ++recebidos_;
        recebe(byte);
        if (estado_ == Estado::LeituraMT && linha_ == "!OK") {
            estado_ = Estado::Nenhum;
            emit fimMT();
            return;
        }
    }
    avaliaBuffer();
}

void TrocaREP::recebe(char byte)
{
    switch (estado_) {
    case Estado::LeituraMT:
        linha_ += byte;
        linhaTemCR_ = linhaTemCR_ || byte == '\r';
        linhaTemLF_ = linhaTemLF_ || byte == '\n';
        // CR and LF are awaited in either order, and the last two bytes come off the line.
        if (linhaTemCR_ && linhaTemLF_) {
            const QByteArray linha = linha_.chopped(2);
            linha_.clear();
            linhaTemCR_ = linhaTemLF_ = false;
            emit linhaMT(linha);
        } else if (linha_.size() > TamanhoLinhaMT) {
            desiste(QStringLiteral("linha da memória de trabalho longa demais"));
        }
        break;
    case Estado::Bloco:
        memoria_ += byte;
        if (memoria_.size() == ComandosREP::TamanhoBlocoMemoria) {
            // Taken out first, because the handler of bloco starts the next step and aperta clears
            // memoria_.
            const QByteArray recebido = std::exchange(memoria_, {});
            if (ComandosREP::BlocoConfere(recebido))
                emit bloco(recebido.left(ComandosREP::TamanhoBloco));
            else
                emit blocoInvalido();
        }
        break;
    case Estado::Cache:
        cache_ += byte;
        if (cache_.size() > tamanhoCache_ + 2)
            desiste(QStringLiteral("cache maior que o informado"));
        break;
    default:
        // Beyond TamanhoBuffer bytes are counted but not kept, so an overlong reply takes no more
        // memory and recebidos_ still shows its true length.
        if (recebidos_ <= TamanhoBuffer)
            buffer_ += byte;
        break;
    }
}

void TrocaREP::avaliaBuffer()
{
    const auto completa = [this](qsizetype tamanho) {
        if (recebidos_ == tamanho)
            emit resposta(estado_, buffer_);
    };
    switch (estado_) {
    case Estado::Aperto:
        if (recebidos_ == 1 && buffer_ == "!") {
            estado_ = std::exchange(estadoComando_, Estado::Nenhum);
            buffer_.clear();
            recebidos_ = 0;
            envio_.start();
        }
        break;
    case Estado::Status:
    case Estado::ColetaInicio:
    case Estado::StatusCache:
        // A status may come as 50 bytes or 52; when 50 do not parse, the step stays open and two
        // more can complete it.
        completa(50);
        completa(52);
        break;
    case Estado::DataHora:
    case Estado::Funcionario:
    case Estado::Empregador:
    case Estado::IniciaMT:
    case Estado::Ajuste:
    case Estado::IniciaMemoria:
        completa(3);
        break;
    case Estado::LeEmpregador:
        completa(ComandosREP::TamanhoEmpregador);
        break;
    case Estado::Cache:
        if (cache_.size() == tamanhoCache_ || cache_.size() == tamanhoCache_ + 2)
            emit cache(cache_);
        break;
    case Estado::Nenhum:
    case Estado::LeituraMT:
    case Estado::Bloco:
        break;
    }
}

void TrocaREP::desiste(const QString& motivo)
{
    encerra();
    emit situacao(QStringLiteral("Fim da comunicação - ") + motivo);
    emit semResposta();
}

void TrocaREP::aoExpirar()
{
    if (estado_ == Estado::Nenhum)
        return;
    ++tentativas_;
    emit situacao(QStringLiteral("Sem resposta do terminal.... tentativa %1").arg(tentativas_));
    // Bursts of bytes that never complete a reply start the count anew: a step is
    // still asked no more than Expiracoes times.
    if (tentativas_ >= Expiracoes || (repete_ && repeticoes_ >= Expiracoes - 1)) {
        encerra();
        emit situacao(QStringLiteral("Fim da comunicação - Sem resposta do terminal"));
        emit semResposta();
        return;
    }
    // Steps not marked for repetition just wait for the next time-out, until Expiracoes of them
    // pass without a burst of data.
    if (repete_) {
        ++repeticoes_;
        aperta();
    }
}
