#include "service/TSockThread.h"

#include "core/util/Erros.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "service/BancoServico.h"
#include "service/ColaboradoresServico.h"
#include "service/ColetaServico.h"
#include "service/DataHoraServico.h"
#include "service/DigitaisServico.h"
#include "service/ResolvedorNomes.h"

#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// The log a connection may fill per hour: a peer not yet identified little, a clock
// enough for a day of debug traces of a busy clock.
constexpr qint64 CotaAnonima = 16 * 1024;
constexpr qint64 CotaRelogio = 16 * 1024 * 1024;

// How early a task may run with the others of its cycle: a twentieth of the interval,
// at most five seconds.
constexpr qint64 FracaoFolga = 20;
constexpr qint64 FolgaMaximaS = 5;

// The requests given up without an answer that a connection remembers, to tell a resent
// one.
constexpr qsizetype RequisicoesSemResposta = 16;

// The data of an answer text ("+RC+000+..."): what follows its command and its code.
QByteArray DadosDaResposta(QByteArray texto)
{
    for (int campo = 0; campo < 3; ++campo) {
        const qsizetype mais = texto.indexOf('+');
        if (mais < 0)
            return {};
        texto.remove(0, mais + 1);
    }
    return texto;
}

// A MAC as its hexadecimal digits in upper case, whatever separators it was written with.
QString MacNormalizado(QString mac)
{
    mac.remove(QRegularExpression(QStringLiteral("[-:. ]")));
    return mac.toUpper();
}

// How long the answer to a request sent now may take to arrive: twice the round trip the
// kernel measured on the connection, within bounds.
qint64 IdaEVoltaMs(qintptr descritor, int minimaMs)
{
    tcp_info info{};
    socklen_t tamanho = sizeof info;
    qint64 idaEVolta = 0;
    if (::getsockopt(static_cast<int>(descritor), IPPROTO_TCP, TCP_INFO, &info, &tamanho) == 0)
        idaEVolta = info.tcpi_rtt / 1000;
    return std::clamp<qint64>(2 * idaEVolta, minimaMs, std::max(minimaMs, TSockThread::IdaEVoltaMaximaMs));
}

// What an identification answer states: its NR_REP and MAC items, when present.
struct Identificacao
{
    std::optional<QString> numero;
    std::optional<QString> mac;
};

Identificacao LeIdentificacao(QByteArray resto)
{
    Identificacao identificacao;
    while (!resto.isEmpty()) {
        const qsizetype abre = resto.indexOf('[');
        if (abre < 0)
            break;
        const QByteArray chave = resto.left(abre);
        const qsizetype fecha = resto.indexOf(']', abre);
        const QString valor =
            QString::fromLatin1(fecha < 0 ? resto.mid(abre + 1) : resto.mid(abre + 1, fecha - abre - 1));
        resto = fecha < 0 ? QByteArray() : resto.mid(fecha + 1);
        if (chave == "NR_REP")
            identificacao.numero = valor.left(17);
        else if (chave == "MAC")
            identificacao.mac = valor;
    }
    return identificacao;
}

} // namespace

TSockThread::TSockThread(QTcpSocket* socket, BancoServico& banco, const LogServico& log,
                         const TemposServico& tempos, PortariaServico& portaria, QObject* parent)
    : QObject(parent), socket_(socket), banco_(banco), log_(log), tempos_(tempos), portaria_(portaria),
      par_(socket->peerAddress()), cota_(CotaAnonima, LogServico::JanelaCotaMs),
      tempoSincronismo_(tempos.tempoSincronismo), sincronismoMs_(MilissegundosDe(tempoSincronismo_)),
      lixo_(LixoPorMinuto, 60LL * tempos.msPorSegundo)
{
    socket_->setParent(this);
    relogio_.start();
    prazos_.fill(agora() + intervaloMs());
    timerSilencio_.setSingleShot(true);
    timerSilencio_.setTimerType(Qt::PreciseTimer);
    timerSilencio_.setInterval(tempos_.silencioMs);
    timerPasso_.setSingleShot(true);
    timerIdentificacao_.setSingleShot(true);
    timerSonda_.setSingleShot(true);
    connect(&timerSonda_, &QTimer::timeout, this, [this] {
        evento(&TSockThread::leBytes); // an answer that arrived in time
        if (sondando_ && !encerrada_)
            fimDaSonda(false);
    });
    connect(&timerIdentificacao_, &QTimer::timeout, this, [this] { evento(&TSockThread::semIdentificacao); });
    connect(&timerSilencio_, &QTimer::timeout, this, [this] { evento(&TSockThread::silencio); });
    connect(&timerPasso_, &QTimer::timeout, this, [this] { evento(&TSockThread::proximoPasso); });
    connect(socket_, &QTcpSocket::readyRead, this, [this] { evento(&TSockThread::leBytes); });
    connect(socket_, &QTcpSocket::disconnected, this, &TSockThread::encerra);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] { socket_->abort(); });
    colaboradores_ = std::make_unique<ColaboradoresServico>(*this);
    coleta_ = std::make_unique<ColetaServico>(*this);
    dataHora_ = std::make_unique<DataHoraServico>(*this);
    digitais_ = std::make_unique<DigitaisServico>(*this);
}

TSockThread::~TSockThread()
{
    socket_->disconnect(this);
    portaria_.libera(idColetor_, this);
    portaria_.libera(idDisputa_, this);
}

void TSockThread::defineTarefa(Tarefa tarefa, TarefaPeriodica executa)
{
    tarefas_[tarefa] = std::move(executa);
}

void TSockThread::defineResposta(Comando comando, TratadorResposta trata)
{
    respostas_[comando] = std::move(trata);
}

void TSockThread::FimDaTarefa()
{
    voltaOcioso();
}

void TSockThread::AdiaPrazo(Tarefa tarefa)
{
    prazos_[tarefa] = agora() + intervaloMs() + restoEspalhamento_[tarefa];
}

void TSockThread::inicia()
{
    try {
        banco_.banco();
    } catch (const ErroSistema& e) {
        GravaLog(QStringLiteral("FALHA AO CONECTAR BANCO DE DADOS. MENSAGEM: ") + e.mensagem());
        encerra();
        return;
    }
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        encerra();
        return;
    }
    timerIdentificacao_.start(tempos_.prazoIdentificacaoMs);
    timerPasso_.start(0);
    if (socket_->bytesAvailable() > 0)
        evento(&TSockThread::leBytes);
}

void TSockThread::evento(void (TSockThread::*trata)())
{
    try {
        (this->*trata)();
    } catch (const std::exception& e) {
        const auto* erro = dynamic_cast<const ErroSistema*>(&e);
        GravaLog(QStringLiteral("exception: ") +
                 (erro ? erro->mensagem() : QString::fromLocal8Bit(e.what())));
        encerra();
    }
}

qint64 TSockThread::intervaloMs() const
{
    return sincronismoMs_ * tempos_.msPorSegundo / 1000;
}

qint64 TSockThread::folgaMs() const
{
    return std::min<qint64>(intervaloMs() / FracaoFolga, FolgaMaximaS * tempos_.msPorSegundo);
}

void TSockThread::GravaLog(const QString& mensagem) const
{
    if (log_.ativo())
        GravaLogSempre(mensagem);
}

void TSockThread::GravaLogSempre(const QString& mensagem) const
{
    constexpr qsizetype Moldura = 48; // time, state and separators
    QString linha;
    switch (cota_.consome(Moldura + (admitido_ ? numeroAdmitido_.size() : 0) + mensagem.size(), agora())) {
    case CotaLog::Uso::Grava:
        linha = mensagem;
        break;
    case CotaLog::Uso::Esgotou:
        linha = QStringLiteral("Log desta conexão suspenso: mais de %1 bytes em uma hora").arg(cota_.bytes());
        break;
    case CotaLog::Uso::Descarta:
        return;
    }
    // Before the clock is admitted its lines go to "log.txt", whatever number it states;
    // after, to the file of its row's number, whatever number it states later.
    if (admitido_)
        log_.grava(NomeComando(), numeroAdmitido_, linha, true);
    else
        log_.gravaAnonima(NomeComando(), linha, true);
}

void TSockThread::AvisaRecusa(const QString& chave, const QString& mensagem)
{
    GravaLog(mensagem);
    portaria_.avisa(QStringLiteral("registro|%1|").arg(idColetor_) + chave,
                    QStringLiteral("Relógio %1: ").arg(numeroREP_) + mensagem, idColetor_);
}

QString TSockThread::MensagemRetorno(int codigo)
{
    const QString texto = TextoRetorno(codigo);
    if (registraFalhas_ && codigo > 1) {
        try {
            banco_.registraFalha(idColetor_, codigo, texto);
        } catch (const ErroSistema& e) {
            GravaLog(QStringLiteral("Erro ao gravar falha: ") + e.mensagem());
        }
    }
    return texto;
}

void TSockThread::GravaLogUsuario(int idColaborador, const QString& acao, bool ok, const QString& motivo)
{
    try {
        banco_.gravaLogUsuario(idColetor_, idColaborador, acao, ok, motivo);
    } catch (const ErroSistema& e) {
        GravaLog(QStringLiteral("Erro ao gravar log do colaborador: ") + e.mensagem());
    }
}

void TSockThread::EnviaRequisicao(Comando comando, const QByteArray& payload)
{
    if (comando == CMD_STATUS || comando == CMD_COLETA || comando == CMD_RECEBEDIGITAL)
        registraFalhas_ = true;
    else if (comando == CMD_NUMEROREP || comando == CMD_ENVIAFUNC || comando == CMD_LEDH)
        registraFalhas_ = false;
    comandoAtual_ = comando;
    requisicao_ = payload;
    reenviada_ = semResposta_.contains(payload);
    pedido_ = Prisma::Pedido::De(payload);
    naoPedidas_.try_emplace(pedido_.comando, 0);
    recepcao_.limpa();
    const QByteArray quadro = Prisma::MontaPacote(payload);
    if (log_.debugCom())
        GravaLog(LogServico::TextoEnviado(quadro));
    timerSilencio_.start();
    socket_->write(quadro);
    socket_->flush(); // sent now, not on a later pass of the loop
}

void TSockThread::RecebeConfiguracoes()
{
    GravaLog(QStringLiteral("Perguntando qual o número do rep"));
    respostaRCAte_ = agora() + IdaEVoltaMs(socket_->socketDescriptor(), tempos_.idaEVoltaMinimaMs);
    // Once asked, the peer may lose its place to another (a clock answers at once). Posted:
    // called under the share's lock, which the place takes before this object goes.
    if (perguntasRC_++ == 0)
        vaga_.ocupante([this] {
            QMetaObject::invokeMethod(
                this, [this] { despejada(); }, Qt::QueuedConnection);
        });
    EnviaRequisicao(CMD_NUMEROREP, QByteArrayLiteral("0+RC+00+NR_REP]MAC"));
}

void TSockThread::leBytes()
{
    while (!encerrada_ && socket_->bytesAvailable() > 0) {
        // What is there, no more: a read of the whole room allocates a frame's size each time.
        const QByteArray lidos =
            socket_->read(std::min<qint64>(socket_->bytesAvailable(), recepcao_.espaco()));
        if (!admitido_ && !cabeSemAdmissao(lidos.size()))
            return;
        recepcao_.acrescenta(lidos);
        if (log_.debugCom())
            GravaLog(QStringLiteral("Tamanho vgEntrada: %1").arg(recepcao_.tamanho()));
        while (!encerrada_) {
            const std::optional<QuadrosRecebidos::Quadro> quadro = recepcao_.proximo();
            if (!recepcao_.descarte().isEmpty())
                descartados();
            if (!quadro || encerrada_)
                break;
            trataQuadro(quadro->payload, quadro->bytes);
        }
    }
}

bool TSockThread::cabeSemAdmissao(qint64 bytes)
{
    recebidosSemAdmissao_ += bytes;
    const qint64 limite = QuadrosRecebidos::MaiorIdentificacao * std::max(perguntasRC_, 1);
    if (recebidosSemAdmissao_ <= limite)
        return true;
    portaria_.avisa(QStringLiteral("bytes|") + ChaveEndereco(par_),
                    QStringLiteral("Conexão de %1 encerrada: %2 bytes antes da identificação, mais do que as "
                                   "respostas pedidas (%3 bytes)")
                        .arg(TextoEndereco(par_))
                        .arg(recebidosSemAdmissao_)
                        .arg(limite));
    encerra();
    return false;
}

bool TSockThread::cabeLixo(qint64 bytes)
{
    if (!admitido_ || lixo_.consome(bytes, agora()) == CotaLog::Uso::Grava)
        return true;
    portaria_.avisa(
        QStringLiteral("lixo|%1").arg(idColetor_),
        QStringLiteral("Relógio %1 (conexão de %2) encerrado: mais de %3 bytes por minuto fora das "
                       "respostas pedidas")
            .arg(numeroREP_, TextoEndereco(par_))
            .arg(LixoPorMinuto),
        idColetor_);
    encerra();
    return false;
}

void TSockThread::despejada()
{
    // A clock whose answer came meanwhile is admitted with it.
    if (!admitido_ && !encerrada_ && socket_->bytesAvailable() > 0)
        evento(&TSockThread::leBytes);
    if (admitido_ || encerrada_)
        return;
    // Its answer may be on its way, or read and being checked (the clock's host name, its
    // live session): closed once that ends without admitting it.
    int noSistema = 0; // bytes the system holds for the socket, not read yet
    const qint64 resta = respostaRCAte_ - agora();
    if (resta > 0 || (::ioctl(static_cast<int>(socket_->socketDescriptor()), FIONREAD, &noSistema) == 0 &&
                      noSistema > 0)) {
        QTimer::singleShot(static_cast<int>(std::max<qint64>(resta, 1)), this, [this] { despejada(); });
        return;
    }
    despejada_ = true;
    if (consulta_ >= 0 || idDisputa_ != 0)
        return;
    GravaLog(QStringLiteral("Conexão encerrada: sua vaga é dada a outra conexão"));
    encerra();
}

void TSockThread::descartados()
{
    if (Registrando())
        GravaLog(QStringLiteral("erro 3 - ") + recepcao_.descarte());
    if (!cabeLixo(recepcao_.descartados()))
        return;
    // Not a clock answering RC: the room it may hold before it is admitted is one answer.
    if (recepcao_.acimaDoLimite()) {
        portaria_.avisa(
            QStringLiteral("pacote|") + ChaveEndereco(par_),
            QStringLiteral("Conexão de %1 encerrada: pacote acima de %2 bytes antes da identificação")
                .arg(TextoEndereco(par_))
                .arg(recepcao_.limite()));
        encerra();
    }
}

void TSockThread::trataQuadro(const QByteArray& payload, const QByteArray& quadro)
{
    if (log_.debugCom())
        GravaLog(LogServico::TextoRecebido(quadro));
    const QByteArray comando = payload.mid(3, 2);
    if (comandoAtual_ == CMD_RECEBESINAL || comando != pedido_.comando) {
        GravaLog(QStringLiteral("********************COMANDO NÃO PREVISTO!!!"));
        if (const auto pedida = naoPedidas_.find(comando); pedida != naoPedidas_.end())
            ++pedida->second;
        cabeLixo(quadro.size());
        return;
    }
    calada_ = false;
    if (sondando_)
        fimDaSonda(true);
    if (encerrada_)
        return;
    // Answered: the same request sent later is a new one.
    semResposta_.removeOne(requisicao_);
    timerSilencio_.stop();
    try {
        TrataResposta(payload);
    } catch (const ErroSistema& e) {
        GravaLog(QStringLiteral("erro 2: ") + e.mensagem());
    }
}

void TSockThread::TrataResposta(const QByteArray& payload)
{
    if (Registrando())
        GravaLog(QStringLiteral("TRATANDO RESPOSTA - TAMANHO DO PACOTE: %1").arg(payload.size()));
    if (comandoAtual_ == CMD_NUMEROREP) {
        respostaIdentificacao(DadosDaResposta(payload.mid(2)));
        return;
    }
    const bool previsto = comandoAtual_ >= 0 && comandoAtual_ < static_cast<int>(respostas_.size()) &&
                          respostas_[comandoAtual_];
    if (!previsto) {
        GravaLog(QStringLiteral("********************COMANDO NÃO PREVISTO!!!"));
        voltaOcioso();
        return;
    }
    respostas_[comandoAtual_](payload);
}

void TSockThread::respostaIdentificacao(const QByteArray& dados)
{
    // Identified, a clock is asked RC only to tell whether it still answers.
    if (idEmpresa_ != 0) {
        voltaOcioso();
        return;
    }
    const Identificacao identificacao = LeIdentificacao(dados);
    if (identificacao.numero)
        numeroREP_ = *identificacao.numero;
    if (numeroREP_.isEmpty() && identificacao.mac) {
        try {
            if (const auto relogio = portaria_.relogioPorMac(banco_, *identificacao.mac)) {
                if (!admite(*relogio, dados))
                    return;
                numeroREP_ = relogio->numeroREP;
                filtraMesmaEmpresa_ = relogio->filtraMesmaEmpresa;
                banco_.garanteConectividade(idColetor_);
            }
        } catch (const ErroSistema& e) {
            GravaLog(QStringLiteral("Erro ao abrir consulta. Mensagem - ") + e.mensagem());
        }
    }
    if (!numeroREP_.isEmpty() && idEmpresa_ == 0) {
        try {
            const auto relogio = portaria_.relogioPorNumero(banco_, numeroREP_);
            if (!relogio) {
                GravaLog(QStringLiteral("Empresa não cadastrada"));
                GravaLog(QStringLiteral("Relógio NÃO EXISTE no banco de dados: ") + numeroREP_);
                portaria_.avisaPorMinuto(QStringLiteral("numero|") + ChaveEndereco(par_),
                                         QStringLiteral("Conexão de %1 encerrada: relógio %2 não cadastrado")
                                             .arg(TextoEndereco(par_), numeroREP_));
                encerra();
                return;
            }
            if (!macConfere(*relogio, identificacao.mac) || !admite(*relogio, dados))
                return;
            idEmpresa_ = relogio->idEmpresa;
            filtraMesmaEmpresa_ = relogio->filtraMesmaEmpresa;
            banco_.garanteConectividade(idColetor_);
            if (idEmpresa_ != 0)
                espalhaPrimeiroCiclo();
        } catch (const ErroSistema& e) {
            GravaLog(QStringLiteral("Erro ao buscar empresa. Exception: ") + e.mensagem());
        }
    }
    voltaOcioso();
}

bool TSockThread::macConfere(const BancoServico::Relogio& relogio, const std::optional<QString>& mac)
{
    const QString cadastrado = MacNormalizado(relogio.mac.trimmed());
    if (cadastrado.isEmpty() || (mac && MacNormalizado(*mac) == cadastrado))
        return true;
    constexpr qsizetype MaiorMac = 32; // what of a peer's text goes to the log
    const QString informado = mac && !mac->isEmpty() ? QStringLiteral("o MAC ") + mac->left(MaiorMac)
                                                     : QStringLiteral("nenhum MAC");
    portaria_.avisa(QStringLiteral("mac|%1|%2").arg(relogio.idColetor).arg(TextoEndereco(par_)),
                    QStringLiteral("Relógio %1 recusado: conexão de %2 informa %3, cadastrado %4")
                        .arg(relogio.numeroREP, TextoEndereco(par_), informado, relogio.mac.trimmed()),
                    relogio.idColetor);
    encerra();
    return false;
}

bool TSockThread::admite(const BancoServico::Relogio& relogio, const QByteArray& resposta)
{
    if (admitido_ && relogio.idColetor == idColetor_)
        return true;
    const PortariaServico::Verificacao verificacao = portaria_.verifica(relogio, par_);
    if (verificacao.resultado == PortariaServico::Verificacao::Resolver) {
        resolve(verificacao.nome, resposta);
        return false;
    }
    if (verificacao.resultado == PortariaServico::Verificacao::Recusado) {
        portaria_.avisa(
            QStringLiteral("endereco|%1|%2").arg(relogio.idColetor).arg(TextoEndereco(par_)),
            QStringLiteral("Relógio %1 recusado: conexão de %2, cadastrado em %3 (a verificação do "
                           "endereço se desliga com VERIFICAIPRELOGIO=0 em [CONFIG])")
                .arg(relogio.numeroREP, TextoEndereco(par_), verificacao.cadastrado),
            relogio.idColetor);
        encerra();
        return false;
    }
    switch (portaria_.assume(relogio, this)) {
    case PortariaServico::Posse::Assumida:
        break;
    case PortariaServico::Posse::EmDisputa:
        GravaLog(QStringLiteral("O relógio tem sessão ativa: perguntando se ela ainda responde"));
        idDisputa_ = relogio.idColetor;
        respostaEmDisputa_ = resposta;
        return false;
    case PortariaServico::Posse::Recusada:
        encerra();
        return false;
    }
    idDisputa_ = 0;
    respostaEmDisputa_.clear();
    if (admitido_ && idColetor_ != relogio.idColetor)
        portaria_.libera(idColetor_, this);
    idColetor_ = relogio.idColetor;
    numeroAdmitido_ = relogio.numeroREP;
    admitido_ = true;
    vaga_.libera();
    recepcao_.admite();
    cota_ = CotaLog(CotaRelogio, LogServico::JanelaCotaMs);
    return true;
}

void TSockThread::resolve(const QString& nome, const QByteArray& resposta)
{
    if (consulta_ >= 0) // one lookup at a time; an answer repeated meanwhile is dropped
        return;
    GravaLog(QStringLiteral("Resolvendo o endereço do relógio: ") + nome);
    static std::atomic<int> consultas{0};
    const int consulta = consultas++ & std::numeric_limits<int>::max();
    consulta_ = consulta;
    ConsultaNome(nome, this, [this, consulta, nome, resposta](const QList<QHostAddress>& enderecos) {
        if (consulta_ == consulta)
            resolvido(nome, enderecos, resposta);
    });
    QTimer::singleShot(tempos_.prazoResolucaoMs, this, [this, consulta, nome, resposta] {
        if (consulta_ == consulta)
            resolvido(nome, {}, resposta);
    });
}

void TSockThread::resolvido(const QString& nome, const QList<QHostAddress>& enderecos,
                            const QByteArray& resposta)
{
    if (consulta_ < 0 || encerrada_)
        return;
    consulta_ = -1;
    portaria_.resolvido(nome, enderecos);
    try {
        respostaIdentificacao(resposta);
    } catch (const ErroSistema& e) {
        GravaLog(QStringLiteral("erro 2: ") + e.mensagem());
        voltaOcioso();
    }
}

void TSockThread::apressaIdentificacao(int ms)
{
    if (idEmpresa_ == 0 && !encerrada_ && timerIdentificacao_.isActive() &&
        timerIdentificacao_.remainingTime() > ms)
        timerIdentificacao_.start(ms);
}

void TSockThread::espalhaPrimeiroCiclo()
{
    timerIdentificacao_.stop();
    if (tempos_.espalhamento <= 0)
        return;
    qint64 intervaloEmpresaMs = MilissegundosDe(::TempoSincronismo(20));
    try {
        if (const auto minutos = banco_.intervaloEmpresa(idEmpresa_))
            intervaloEmpresaMs = MilissegundosDe(::TempoSincronismo(*minutos));
    } catch (const ErroSistema& e) {
        GravaLog(QStringLiteral("Tempo do parâmetro não lido: ") + e.mensagem());
    }
    // Consecutive ids land far apart: the fractional parts of multiples of the golden
    // ratio cover the span evenly.
    const double posicao = std::fmod(idColetor_ * 0.6180339887498949, 1.0);
    const double parte = posicao * static_cast<double>(intervaloEmpresaMs) * tempos_.msPorSegundo / 1000.0;
    const double espalhamento = std::min(tempos_.espalhamento, 1.0);
    const auto fase = static_cast<qint64>(parte * espalhamento);
    for (qint64& prazo : prazos_)
        prazo += fase;
    restoSegundoCiclo_ = static_cast<qint64>(parte * (1.0 - espalhamento));
}

void TSockThread::semIdentificacao()
{
    if (socket_->bytesAvailable() > 0)
        leBytes();
    if (idEmpresa_ != 0 || encerrada_)
        return;
    GravaLog(QStringLiteral("Conexão encerrada: relógio não identificado em %1 ms")
                 .arg(tempos_.prazoIdentificacaoMs));
    encerra();
}

void TSockThread::sonda()
{
    if (encerrada_ || sondando_)
        return;
    sondando_ = true;
    GravaLog(QStringLiteral("Outra conexão do mesmo relógio foi identificada: esta responde?"));
    timerSonda_.start(std::max(SegundosSonda * tempos_.msPorSegundo, SondaMinimaMs));
    // Busy, the answer to the request outstanding tells; idle, a cheap one is sent.
    if (comandoAtual_ == CMD_RECEBESINAL)
        evento(&TSockThread::RecebeConfiguracoes);
}

void TSockThread::fimDaSonda(bool respondeu)
{
    sondando_ = false;
    timerSonda_.stop();
    portaria_.sondada(idColetor_, this, respondeu);
    if (respondeu)
        return;
    GravaLog(QStringLiteral("Outra conexão do mesmo relógio foi identificada e esta não respondeu; esta é "
                            "encerrada"));
    encerra();
}

void TSockThread::encerraPorSessaoAtiva()
{
    GravaLog(QStringLiteral("A sessão ativa do relógio respondeu; esta conexão é encerrada"));
    encerra();
}

void TSockThread::sessaoCedida()
{
    if (encerrada_ || idDisputa_ == 0)
        return;
    try {
        respostaIdentificacao(std::exchange(respostaEmDisputa_, {}));
    } catch (const ErroSistema& e) {
        GravaLog(QStringLiteral("erro 2: ") + e.mensagem());
        voltaOcioso();
    }
}

void TSockThread::voltaOcioso()
{
    comandoAtual_ = CMD_RECEBESINAL;
    if (idEmpresa_ != 0) {
        // The next pass runs now, unless this ends a task of the pass that runs: a zero
        // timer then, after it.
        if (emAgenda_)
            timerPasso_.start(0);
        else
            proximoPasso();
        return;
    }
    if (despejada_ && !admitido_) {
        GravaLog(QStringLiteral("Conexão encerrada: sua vaga é dada a outra conexão"));
        encerra();
        return;
    }
    // Unidentified: the next RC waits, from the first wait doubling up to the interval.
    esperaRC_ = esperaRC_ == 0 ? tempos_.primeiraEsperaRC : std::min<qint64>(2 * esperaRC_, intervaloMs());
    timerPasso_.start(static_cast<int>(std::max<qint64>(esperaRC_, 0)));
}

void TSockThread::silencio()
{
    if (comandoAtual_ == CMD_RECEBESINAL)
        return;
    // A busy worker may come to the timer before the bytes that arrived in time.
    if (socket_->bytesAvailable() > 0) {
        leBytes();
        if (comandoAtual_ == CMD_RECEBESINAL || timerSilencio_.isActive())
            return;
    }
    recepcao_.limpa();
    if (!semResposta_.contains(requisicao_)) {
        if (semResposta_.size() >= RequisicoesSemResposta)
            semResposta_.removeFirst();
        semResposta_.append(requisicao_);
    }
    GravaLog(QStringLiteral("Resetando comunicação, pois não obteve resposta"));
    if (admitido_)
        semResposta();
    voltaOcioso();
}

void TSockThread::semResposta()
{
    portaria_.avisa(QStringLiteral("silencio|%1").arg(idColetor_),
                    QStringLiteral("Relógio %1 (conexão de %2) não respondeu a %3 em %4 ms")
                        .arg(numeroAdmitido_, TextoEndereco(par_), NomeComando())
                        .arg(tempos_.silencioMs),
                    idColetor_);
    // Marked once until it answers again.
    if (std::exchange(calada_, true))
        return;
    try {
        banco_.registraFalha(idColetor_, 0, QStringLiteral("Sem resposta a ") + NomeComando());
    } catch (const ErroSistema& e) {
        GravaLog(QStringLiteral("Erro ao gravar falha: ") + e.mensagem());
    }
}

void TSockThread::proximoPasso()
{
    if (!ativa_ || comandoAtual_ != CMD_RECEBESINAL)
        return;
    if (idEmpresa_ == 0)
        RecebeConfiguracoes();
    else
        agenda();
}

void TSockThread::agenda()
{
    // The due tasks in the order A to E, up to the first that sends a request; the
    // others end within this pass. A task due within the slack counts as due: the
    // deadlines of one cycle are set as its requests end, a few answers apart, and would
    // otherwise drift apart and each wake the worker on its own.
    ++passagem_;
    const QScopedValueRollback<bool> emAgenda(emAgenda_, true);
    const qint64 agoraMs = agora();
    const qint64 vencidoAte = agoraMs + folgaMs();
    for (int tarefa = 0; tarefa < TotalTarefas; ++tarefa) {
        if (vencidoAte <= prazos_[tarefa])
            continue;
        if (tarefa == AFD)
            AbreTempoSincronismo();
        restoEspalhamento_[tarefa] = iniciada_[tarefa] ? 0 : restoSegundoCiclo_;
        iniciada_[tarefa] = true;
        prazos_[tarefa] = agoraMs + intervaloMs() + restoEspalhamento_[tarefa];
        if (tarefas_[tarefa] && tarefas_[tarefa](*this))
            return;
        if (encerrada_)
            return;
    }
    const qint64 proximo = *std::min_element(prazos_.begin(), prazos_.end());
    timerPasso_.start(static_cast<int>(tempos_.esperaAlinhada(proximo - agora() + 1)));
}

qint64 TemposServico::esperaAlinhada(qint64 espera) const
{
    const qint64 agora = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    const qint64 passo = static_cast<qint64>(SegundosPorPasso) * msPorSegundo;
    const qint64 fim = agora + std::clamp<qint64>(espera, 0, 24LL * 3600 * 1000);
    return (fim + passo - 1) / passo * passo - agora;
}

void TSockThread::AbreTempoSincronismo()
{
    GravaLog(QStringLiteral("Abrindo tempo sincronismo"));
    try {
        int minutos = 20;
        // Read at the first cycle; its value holds for the connection.
        if (!intervaloLido_) {
            intervaloEmpresa_ = banco_.intervaloEmpresa(idEmpresa_);
            intervaloLido_ = true;
        }
        if (const auto intervalo = intervaloEmpresa_) {
            minutos = *intervalo;
            if (Registrando())
                GravaLog(QStringLiteral("Tempo do parâmetro: %1 minuto(s)").arg(minutos));
        } else {
            GravaLog(QStringLiteral("Sem registro de tempo de sincronismo"));
        }
        if (minutos != minutosSincronismo_) {
            defineTempoSincronismo(::TempoSincronismo(minutos));
            minutosSincronismo_ = minutos;
        }
        if (Registrando())
            GravaLog(QStringLiteral("Tempo de download: ") + tempoSincronismo_);
    } catch (const ErroSistema& e) {
        defineTempoSincronismo(QStringLiteral("00:20:00"));
        minutosSincronismo_.reset();
        GravaLog(QStringLiteral("Tempo de download (E): 00:20:00 - ") + e.mensagem());
    }
}

void TSockThread::defineTempoSincronismo(const QString& tempo)
{
    const qint64 antes = intervaloMs();
    tempoSincronismo_ = tempo;
    sincronismoMs_ = MilissegundosDe(tempoSincronismo_);
    // The deadlines the tasks already set with the interval before (the default one, at
    // the first AFD cycle) follow this one, so that the cycles of all tasks keep together.
    const qint64 diferenca = intervaloMs() - antes;
    const qint64 agoraMs = agora();
    for (int tarefa = 0; tarefa < TotalTarefas; ++tarefa)
        if (iniciada_[tarefa] && prazos_[tarefa] > agoraMs)
            prazos_[tarefa] += diferenca;
}

void TSockThread::encerra()
{
    if (encerrada_)
        return;
    encerrada_ = true;
    ativa_ = false;
    timerSilencio_.stop();
    timerPasso_.stop();
    timerIdentificacao_.stop();
    timerSonda_.stop();
    portaria_.libera(idColetor_, this);
    portaria_.libera(idDisputa_, this);
    banco_.descarrega();
    GravaLog(QStringLiteral("finalizando comunicação"));
    // The queries and the database connection are the worker's: the connection's own is
    // its socket; the rest goes with the object.
    GravaLog(QStringLiteral("vou fechar Socket"));
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
        GravaLog(QStringLiteral("socket = nil "));
    } else {
        GravaLog(QStringLiteral("socket connected"));
        socket_->abort();
    }
    GravaLog(QStringLiteral("objetos liberados da memoria"));
    GravaLog(QStringLiteral("Finalizando comunicação"));
    // The place goes before the connection is uncounted: a stranger closed for a clock's
    // peer never counts as gone twice.
    vaga_.libera();
    emit finalizada();
    GravaLog(QStringLiteral("end"));
    deleteLater();
}
