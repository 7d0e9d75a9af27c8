/*
 * Simulates the 7X component with clocks in memory. Registration ties a device index to a link,
 * and the link to a clock chosen by its address, so several links can share one clock. Calls on an
 * index are logged and checked by verifica, mostly through troca, which needs the clock to answer,
 * or local, which does not. Queues and partly read lists belong to the link; stored data belongs
 * to the clock. Downloads and announcements run later through zero-delay timers, so the thread
 * needs a running event loop and each callback looks its link up again.
 */
#include "platform/kernel7x/Kernel7xSimulado.h"

#include "core/util/ArquivoPrivado.h"
#include "platform/kernel7x/Digital7x.h"

#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace {

// A list read by a receive and handed out by read-next.
template <class T> struct Leitura
{
    // A copy taken at the receive, so later changes in the clock do not disturb a reading in
    // progress.
    QList<T> itens;
    qsizetype posicao = 0;

    // Starts again from the first item; whatever was left unread is dropped.
    void inicia(QList<T> novos)
    {
        itens = std::move(novos);
        posicao = 0;
    }
    bool proximo(T& item)
    {
        // At the end the caller's item is left as it was, and further calls keep returning false.
        if (posicao >= itens.size())
            return false;
        item = itens[posicao++];
        return true;
    }
};

bool serial(const SComConfig& conexao)
{
    return conexao.tipoConexao == SComConfig::Serial232 || conexao.tipoConexao == SComConfig::Serial485;
}

bool ligacaoCompleta(const SComConfig& conexao)
{
    // Tells whether the link has the details its type needs. Registration does not ask this;
    // responde does, so an incomplete link can be registered but does not reach its clock.
    switch (conexao.tipoConexao) {
    case SComConfig::TcpIp:
        return !conexao.tcpip.ip.trimmed().isEmpty() && conexao.tcpip.porta > 0 &&
               conexao.tcpip.porta < 65536;
    case SComConfig::Modem:
        return !conexao.modem.telefone.trimmed().isEmpty();
    case SComConfig::Usb:
        return true;
    default:
        return !conexao.serial.porta.trimmed().isEmpty();
    }
}

// The clock's address: a link registered again reaches the same clock.
QString endereco(const SComConfig& conexao)
{
    // USB has one fixed key, so all USB links reach the same clock. Both serial types share the
    // default branch, where port and clock number form the key and the type does not.
    switch (conexao.tipoConexao) {
    case SComConfig::TcpIp:
        return QStringLiteral("tcp %1:%2").arg(conexao.tcpip.ip.trimmed()).arg(conexao.tcpip.porta);
    case SComConfig::Modem:
        return QStringLiteral("modem %1").arg(conexao.modem.telefone.trimmed());
    case SComConfig::Usb:
        return QStringLiteral("usb");
    default:
        return QStringLiteral("serial %1#%2")
            .arg(conexao.serial.porta.trimmed())
            .arg(conexao.serial.numeroRelogio);
    }
}

} // namespace

// The state of one registration. It goes away with RemoveEquipamento, while the clock it points to
// stays in relogios_.
struct Kernel7xSimulado::Dispositivo
{
    SComConfig conexao;
    // Not owned. The clock lives behind a unique_ptr in relogios_, so the pointer holds when more
    // clocks are added.
    Relogio7xSimulado* relogio = nullptr;
    quint64 registro = 0; // tells a later registration of the same index apart
    // Set by DesativaUSB. Registering the link again gives a new device with the flag off.
    bool desativado = false;
    // Allows one download at a time per link.
    bool baixando = false;
    // The packet last received. ApagaPacote uses its size to know how many punches to delete.
    Leitura<SRegistro> pacote;
    Leitura<SUsuarioEquipamento> colaboradores;
    Leitura<SUsuarioBioEx> usuariosBio;
    Leitura<SAcionamento> acionamentos;
    Leitura<QDate> feriados;
    Leitura<SItemAcesso> itensAcesso;
    QList<SAcionamento> filaAcionamentos;
    QList<SMsgEspecifica> filaMsgEspecificas;
    QList<QDate> filaFeriados;
    QList<SItemAcesso> filaItensAcesso;
    // Punches announced by OnRegistro and not yet read, oldest first.
    QList<SRegistro> online;
};

// The state carried from one timer step to the next. It is shared with the timer callbacks and
// does not depend on the device staying registered.
struct Kernel7xSimulado::Download
{
    int indice = 0;
    quint64 registro = 0;
    QString caminho;
    // A refusal is kept here because the start has already returned true; it is reported by the
    // end event.
    bool recusado = false;
    QList<QByteArray> linhas;
    int blocos = 1;
    int bloco = 0;
    qsizetype feitas = 0;
    qint64 bytes = 0;
    qint64 total = 0;
};

Kernel7xSimulado::Kernel7xSimulado(QObject* pai) : Kernel7x(pai) {}

// Defined here because destroying the devices needs the complete Dispositivo, which the header
// only declares.
Kernel7xSimulado::~Kernel7xSimulado() = default;

Relogio7xSimulado& Kernel7xSimulado::relogio(const SComConfig& conexao)
{
    std::unique_ptr<Relogio7xSimulado>& relogio = relogios_[endereco(conexao)];
    if (!relogio) {
        // The new map entry already counts in size(), so the first clock gets 7 followed by
        // 0000000000000001.
        const QString numeroRep = QStringLiteral("7%1").arg(relogios_.size(), 16, 10, QLatin1Char('0'));
        relogio = std::make_unique<Relogio7xSimulado>(numeroRep);
    }
    return *relogio;
}

Relogio7xSimulado* Kernel7xSimulado::relogio(int indice)
{
    // Null for an index that is not registered.
    const auto it = dispositivos_.find(indice);
    return it == dispositivos_.end() ? nullptr : it->second->relogio;
}

bool Kernel7xSimulado::marcaOnline(int indice, const QString& matricula)
{
    const auto it = dispositivos_.find(indice);
    if (it == dispositivos_.end())
        return false;
    Dispositivo& dispositivo = *it->second;
    // The clock makes the punch with its own time, and the result is queued on this link only,
    // even if other links share the clock.
    dispositivo.online.append(dispositivo.relogio->marcaOnline(matricula, horaDoRelogio(dispositivo)));
    // The event comes after this method has returned. The index is checked again because the link
    // may be removed in between.
    QTimer::singleShot(0, this, [this, indice] {
        if (dispositivos_.count(indice) != 0)
            emit OnRegistro(indice);
    });
    return true;
}

bool Kernel7xSimulado::avisaRegistrosOff(int indice)
{
    if (dispositivos_.count(indice) == 0)
        return false;
    // The number of pending punches is read when the timer fires, not when the notice was asked
    // for.
    QTimer::singleShot(0, this, [this, indice] {
        const auto it = dispositivos_.find(indice);
        if (it != dispositivos_.end())
            emit OnExistOff(indice, int(it->second->relogio->pendentes.size()),
                            it->second->conexao.serial.numeroRelogio);
    });
    return true;
}

QDateTime Kernel7xSimulado::horaDoRelogio(const Dispositivo& dispositivo) const
{
    // Passes the object's current time to the clock, which works out its own time from it.
    return dispositivo.relogio->agora(agora());
}

bool Kernel7xSimulado::responde(const Dispositivo& dispositivo, bool exigeVelocidade) const
{
    const int velocidade = dispositivo.relogio->velocidade;
    // Speed matters only on serial links. A clock speed of 0 accepts any link speed; otherwise the
    // two must be equal.
    return !dispositivo.desativado && ligacaoCompleta(dispositivo.conexao) &&
           (!exigeVelocidade || !serial(dispositivo.conexao) || velocidade == 0 ||
            dispositivo.conexao.serial.velocidade == velocidade);
}

// The common gate of the calls on an index. An unknown index gives null together with Inacessivel.
// A known one gives the device even when falha is set, so callers must look at falha; Nenhuma
// guarantees a device.
Kernel7xSimulado::Dispositivo* Kernel7xSimulado::verifica(const char* operacao, int indice,
                                                          bool alcancaRelogio, Falha7x& falha,
                                                          bool exigeVelocidade)
{
    // Logged before any check, for example as "EnviaBip(0)", so failed calls are recorded as well.
    chamadas_.append(QStringLiteral("%1(%2)").arg(QLatin1String(operacao)).arg(indice));
    const auto it = dispositivos_.find(indice);
    if (it == dispositivos_.end()) {
        falha = Falha7x::Inacessivel;
        return nullptr;
    }
    Dispositivo& dispositivo = *it->second;
    // An unreachable clock is not asked for its planned failure, so consomeFalha runs only for
    // calls that get this far.
    if (alcancaRelogio && !responde(dispositivo, exigeVelocidade))
        falha = Falha7x::Inacessivel;
    else
        falha = dispositivo.relogio->consomeFalha(QLatin1String(operacao), alcancaRelogio);
    return &dispositivo;
}

// For operations that talk to the clock: null on any failure, so callers need a single test.
Kernel7xSimulado::Dispositivo* Kernel7xSimulado::troca(const char* operacao, int indice)
{
    Falha7x falha = Falha7x::Nenhuma;
    Dispositivo* dispositivo = verifica(operacao, indice, true, falha);
    return falha == Falha7x::Nenhuma ? dispositivo : nullptr;
}

// For operations on the link's own queues and lists. They work even when the clock does not
// answer, but a planned failure can still stop them.
Kernel7xSimulado::Dispositivo* Kernel7xSimulado::local(const char* operacao, int indice)
{
    Falha7x falha = Falha7x::Nenhuma;
    Dispositivo* dispositivo = verifica(operacao, indice, false, falha);
    return falha == Falha7x::Nenhuma ? dispositivo : nullptr;
}

template <class T, class Fila>
bool Kernel7xSimulado::adiciona(const char* operacao, int indice, Fila fila, const T& item)
{
    // Queuing needs only a registered link, so an unreachable clock is noticed at the send.
    Dispositivo* dispositivo = local(operacao, indice);
    if (dispositivo)
        (dispositivo->*fila).append(item);
    return dispositivo != nullptr;
}

template <class Fila, class Lista>
bool Kernel7xSimulado::envia(const char* operacao, int indice, Fila fila, Lista lista)
{
    Falha7x falha = Falha7x::Nenhuma;
    // Uses verifica instead of troca because the device is needed even after a failure, to empty
    // its queue.
    Dispositivo* dispositivo = verifica(operacao, indice, true, falha);
    if (!dispositivo)
        return false;
    // Emptied before the failure test, so a failed send loses the queued items. After two adds and
    // a refused send, both have to be added again.
    auto itens = std::exchange(dispositivo->*fila, {});
    if (falha != Falha7x::Nenhuma)
        return false;
    // The clock's list is replaced, not extended. Sending with an empty queue therefore clears it.
    dispositivo->relogio->*lista = std::move(itens);
    return true;
}

template <class Leitura, class Lista>
bool Kernel7xSimulado::recebe(const char* operacao, int indice, Leitura leitura, Lista lista)
{
    Dispositivo* dispositivo = troca(operacao, indice);
    if (dispositivo)
        (dispositivo->*leitura).inicia(dispositivo->relogio->*lista);
    return dispositivo != nullptr;
}

template <class T>
bool Kernel7xSimulado::leValor(const char* operacao, int indice, T Relogio7xSimulado::*valor, T& saida)
{
    // The output is written only on success.
    Dispositivo* dispositivo = troca(operacao, indice);
    if (dispositivo)
        saida = dispositivo->relogio->*valor;
    return dispositivo != nullptr;
}

template <class T, class Leitura>
bool Kernel7xSimulado::leProximo(const char* operacao, int indice, Leitura leitura, T& item)
{
    // Works on the copy made by the receive, so the clock need not be reachable for the reading to
    // go on.
    Dispositivo* dispositivo = local(operacao, indice);
    return dispositivo && (dispositivo->*leitura).proximo(item);
}

QString Kernel7xSimulado::LeVersao()
{
    chamadas_.append(QStringLiteral("LeVersao()"));
    return versao_;
}

bool Kernel7xSimulado::RegistraEquipamento(const SComConfig& conexao, int& indice)
{
    chamadas_.append(QStringLiteral("RegistraEquipamento()"));
    // Other types are stopped here because endereco would treat them as serial and create a clock
    // for them.
    if (conexao.tipoConexao < SComConfig::Serial232 || conexao.tipoConexao > SComConfig::Serial485)
        return false;
    // The clock is created if needed before its planned failure is asked for, so it exists even
    // when registration then fails.
    Relogio7xSimulado& alvo = relogio(conexao);
    if (alvo.consomeFalha(QStringLiteral("RegistraEquipamento"), false) != Falha7x::Nenhuma)
        return false;
    // Takes the lowest free index: with 0 and 2 in use the new link gets 1. Indexes are reused
    // after a removal, so each registration also gets its own growing number.
    int livre = 0;
    while (dispositivos_.count(livre) != 0)
        ++livre;
    auto dispositivo = std::make_unique<Dispositivo>();
    dispositivo->conexao = conexao;
    dispositivo->relogio = &alvo;
    dispositivo->registro = ++ultimoRegistro_;
    dispositivos_.emplace(livre, std::move(dispositivo));
    indice = livre;
    return true;
}

bool Kernel7xSimulado::RemoveEquipamento(int indice)
{
    chamadas_.append(QStringLiteral("RemoveEquipamento(%1)").arg(indice));
    // Drops the link with its queues and readings. A download still running finds the link gone at
    // its next step and ends with a failure event.
    return dispositivos_.erase(indice) != 0;
}

bool Kernel7xSimulado::DesativaUSB()
{
    chamadas_.append(QStringLiteral("DesativaUSB()"));
    for (auto& [indice, dispositivo] : dispositivos_) {
        // The links stay registered, but calls that need the clock fail from now on.
        if (dispositivo->conexao.tipoConexao == SComConfig::Usb)
            dispositivo->desativado = true;
    }
    return true;
}

bool Kernel7xSimulado::LeQtdeRegistros(int indice, int& quantidade)
{
    Dispositivo* dispositivo = troca("LeQtdeRegistros", indice);
    if (dispositivo)
        quantidade = int(dispositivo->relogio->pendentes.size());
    return dispositivo != nullptr;
}

bool Kernel7xSimulado::DetectaVelocidade(int indice, int& velocidade)
{
    Falha7x falha = Falha7x::Nenhuma;
    // The last argument skips the speed comparison, since this call has to work when link and
    // clock disagree.
    Dispositivo* dispositivo = verifica("DetectaVelocidade", indice, true, falha, false);
    // falha is tested first because the device is null for an unknown index.
    if (falha != Falha7x::Nenhuma || !serial(dispositivo->conexao))
        return false;
    const int doRelogio = dispositivo->relogio->velocidade;
    // Takes the clock's speed, then the link's if the clock has none, then 9600. The link is not
    // changed; the caller passes the result to DefineVelocidade.
    velocidade = doRelogio != 0 ? doRelogio : dispositivo->conexao.serial.velocidade;
    if (velocidade <= 0)
        velocidade = 9600;
    return true;
}

bool Kernel7xSimulado::DefineVelocidade(int indice, int velocidade)
{
    // Must work while the speeds differ. With the clock at 19200 and the link at 9600, troca fails
    // until 19200 is set here.
    Dispositivo* dispositivo = local("DefineVelocidade", indice);
    if (!dispositivo || velocidade <= 0)
        return false;
    dispositivo->conexao.serial.velocidade = velocidade;
    return true;
}

bool Kernel7xSimulado::EnviaBip(int indice, int tipo)
{
    Dispositivo* dispositivo = troca("EnviaBip", indice);
    if (!dispositivo || (tipo != 0 && tipo != 1))
        return false;
    dispositivo->relogio->bips.append(tipo);
    return true;
}

bool Kernel7xSimulado::RecebePacote(int indice)
{
    Dispositivo* dispositivo = troca("RecebePacote", indice);
    if (!dispositivo)
        return false;
    const Relogio7xSimulado& relogio = *dispositivo->relogio;
    // The packet is a copy from the front of the pending list; the punches stay pending until
    // ApagaPacote. A packet size below 1 counts as 1, and with size 10 and 4 pending the packet
    // holds 4.
    dispositivo->pacote.inicia(relogio.pendentes.first(
        std::min<qsizetype>(std::max(1, relogio.tamanhoPacote), relogio.pendentes.size())));
    return !dispositivo->pacote.itens.isEmpty();
}

bool Kernel7xSimulado::LeProximoRegistro(int indice, SRegistro& registro)
{
    return leProximo("LeProximoRegistro", indice, &Dispositivo::pacote, registro);
}

bool Kernel7xSimulado::ApagaPacote(int indice)
{
    Dispositivo* dispositivo = troca("ApagaPacote", indice);
    if (!dispositivo || dispositivo->pacote.itens.isEmpty())
        return false;
    Relogio7xSimulado& relogio = *dispositivo->relogio;
    // Counts the whole packet, whether or not each punch was read. The limit covers a pending list
    // that has become shorter, for instance through another link to the same clock.
    const qsizetype lidos = std::min(dispositivo->pacote.itens.size(), relogio.pendentes.size());
    // Moved rather than discarded, so that RecuperaRegistros can bring them back.
    relogio.coletados.append(relogio.pendentes.first(lidos));
    relogio.pendentes.remove(0, lidos);
    // Without a new receive, a second ApagaPacote returns false instead of deleting punches that
    // were not in a packet.
    dispositivo->pacote.inicia({});
    return true;
}

bool Kernel7xSimulado::RecuperaRegistros(int indice)
{
    Dispositivo* dispositivo = troca("RecuperaRegistros", indice);
    if (!dispositivo)
        return false;
    Relogio7xSimulado& relogio = *dispositivo->relogio;
    // Collected punches go before the pending ones, which keeps their order. The exchange empties
    // the collected list so that none comes back twice.
    relogio.pendentes = std::exchange(relogio.coletados, {}) + relogio.pendentes;
    return true;
}

bool Kernel7xSimulado::RecebeAFD(int indice, const QString& caminho)
{
    return iniciaDownload("RecebeAFD", indice, caminho, std::nullopt);
}

// An invalid start date fails before the common path, so that call is not logged.
bool Kernel7xSimulado::RecebeAFDPorData(int indice, const QString& caminho, const SEmpregador&,
                                        const QDateTime& inicio)
{
    // The header names the employer stored in the clock.
    return inicio.isValid() && iniciaDownload("RecebeAFDPorData", indice, caminho, inicio);
}

bool Kernel7xSimulado::iniciaDownload(const char* operacao, int indice, const QString& caminho,
                                      const std::optional<QDateTime>& desde)
{
    Falha7x falha = Falha7x::Nenhuma;
    Dispositivo* dispositivo = verifica(operacao, indice, true, falha);
    // An unreachable clock, a running download or a blank path fails at once. The first test also
    // covers the null device of an unknown index, so it has to stay first.
    if (falha == Falha7x::Inacessivel || dispositivo->baixando || caminho.trimmed().isEmpty())
        return false;
    auto download = std::make_shared<Download>();
    download->indice = indice;
    download->registro = dispositivo->registro;
    download->caminho = caminho;
    // A refusal by the clock still lets the start succeed, and the caller learns of it from
    // OnColetaEventos.
    download->recusado = falha == Falha7x::Recusa;
    // The lines are fixed at the start, so punches made during the download are not in the file.
    if (!download->recusado)
        download->linhas = dispositivo->relogio->arquivoAfd(desde, horaDoRelogio(*dispositivo));
    // Rounds up: 25 lines in blocks of 10 give (25 + 9) / 10 = 3. With no lines there is still one
    // block, so a download that runs sends at least one progress event.
    download->blocos =
        std::max<int>(1, int((download->linhas.size() + linhasPorBloco_ - 1) / linhasPorBloco_));
    // The 2 counts the line end written after each line, so the total equals the size of the file.
    for (const QByteArray& linha : std::as_const(download->linhas))
        download->total += linha.size() + 2;
    dispositivo->baixando = true;
    // Delays the first step until after the return, so no event arrives before the caller has its
    // true.
    QTimer::singleShot(0, this, [this, download] { continuaDownload(download); });
    return true;
}

// One step per event-loop turn: a block of lines and its progress event, then the file
// and the end event. The device is looked up again at each step, since an event handler
// may have removed it.
void Kernel7xSimulado::continuaDownload(const std::shared_ptr<Download>& download)
{
    // The registration number is compared too, because the index may by now belong to a newer
    // link.
    const auto it = dispositivos_.find(download->indice);
    Dispositivo* dispositivo =
        it != dispositivos_.end() && it->second->registro == download->registro ? it->second.get() : nullptr;
    bool sucesso = false;
    // Reachability is checked at each step, so DesativaUSB in the middle of a download ends it
    // with a failure event.
    if (dispositivo && !download->recusado && responde(*dispositivo, true)) {
        if (download->bloco < download->blocos) {
            // The last block may be short: with 25 lines and blocks of 10, the third ends at 25,
            // not 30.
            const qsizetype fim = std::min<qsizetype>(download->linhas.size(),
                                                      qsizetype(download->bloco + 1) * linhasPorBloco_);
            for (; download->feitas < fim; ++download->feitas)
                download->bytes += download->linhas[download->feitas].size() + 2;
            ++download->bloco;
            emit OnProgresso(download->indice, int(download->bytes), int(download->total), download->bloco,
                             download->blocos);
            // The device is not touched after the event, since a handler may have removed it; the
            // next step finds it again.
            QTimer::singleShot(0, this, [this, download] { continuaDownload(download); });
            return;
        }
        // Opened only after the last block. QSaveFile writes to a temporary file and replaces the
        // target at commit, so a failed download leaves an existing file as it was.
        QSaveFile arquivo(download->caminho);
        if (arquivo.open(QIODevice::WriteOnly)) {
            ArquivoPrivado::Restringe(arquivo, ArquivoPrivado::DonoEGrupo);
            for (const QByteArray& linha : std::as_const(download->linhas))
                arquivo.write(linha + "\r\n");
            // Also false when one of the writes failed, which is why they are not checked singly.
            sucesso = arquivo.commit();
        }
    }
    // Cleared before the end event, so a handler can start the next download on this link at once.
    if (dispositivo)
        dispositivo->baixando = false;
    // Two lines of the file are left out of the count, so 25 lines report 23. A failure reports 0.
    emit OnColetaEventos(download->indice, sucesso, sucesso ? int(download->linhas.size()) - 2 : 0,
                         download->caminho);
}

bool Kernel7xSimulado::LeRegistroOnline(int pThreadIndex, SRegistro& registro)
{
    // The punch is already queued on the link, so no contact with the clock is needed. Each call
    // takes one, in the order they were made.
    Dispositivo* dispositivo = local("LeRegistroOnline", pThreadIndex);
    if (!dispositivo || dispositivo->online.isEmpty())
        return false;
    registro = dispositivo->online.takeFirst();
    return true;
}

bool Kernel7xSimulado::EnviaResposta(int pThreadIndex, const SResposta& resposta)
{
    Dispositivo* dispositivo = troca("EnviaResposta", pThreadIndex);
    if (dispositivo)
        dispositivo->relogio->respostas.append(resposta);
    return dispositivo != nullptr;
}

bool Kernel7xSimulado::IniciaAtualizacao(int indice)
{
    Dispositivo* dispositivo = troca("IniciaAtualizacao", indice);
    // Drops access items left from an unfinished batch; the other queues are not affected. Items
    // must be added after this call.
    if (dispositivo)
        dispositivo->filaItensAcesso.clear();
    return dispositivo != nullptr;
}

bool Kernel7xSimulado::FinalizaAtualizacao(int indice)
{
    // Applies nothing: the sends inside the batch have already changed the clock.
    return troca("FinalizaAtualizacao", indice) != nullptr;
}

bool Kernel7xSimulado::EnviaColaborador(int indice, const SUsuarioEquipamento& colaborador)
{
    Dispositivo* dispositivo = troca("EnviaColaborador", indice);
    // The change is passed on with the clock's own time, not the computer's.
    return dispositivo && dispositivo->relogio->gravaColaborador(colaborador, horaDoRelogio(*dispositivo));
}

bool Kernel7xSimulado::RecebeColaboradores(int indice)
{
    return recebe("RecebeColaboradores", indice, &Dispositivo::colaboradores,
                  &Relogio7xSimulado::colaboradores);
}

bool Kernel7xSimulado::LeProximoColaborador(int indice, SUsuarioEquipamento& colaborador)
{
    return leProximo("LeProximoColaborador", indice, &Dispositivo::colaboradores, colaborador);
}

bool Kernel7xSimulado::MontaIdDigital(int tipo, const QString& matricula, int dedo, QString& id)
{
    chamadas_.append(QStringLiteral("MontaIdDigital()"));
    const QString matricula20 = digital7x::Matricula20(matricula);
    quint32 dono = 0;
    // A matricula that is empty, too long or not all digits becomes empty text, for which Dono
    // fails.
    if (tipo != 3 || dedo < 0 || dedo > 9 || !digital7x::Dono(matricula20, dono))
        return false;
    // Matricula 123 and finger 4 give 00000000000000000123 followed by 4, with owner 123. Only the
    // last eight digits form the owner, so 100000001 and 200000001 share owner 1.
    id = matricula20 + QString::number(dedo);
    // Kept for the object, not for a link, so a later successful call replaces it, whichever clock
    // it was meant for.
    digitalPendente_ = DigitalPendente{dono, dedo};
    return true;
}

bool Kernel7xSimulado::ExisteDigital(int indice, const QString& id)
{
    Dispositivo* dispositivo = troca("ExisteDigital", indice);
    quint32 dono = 0;
    if (!dispositivo || !digital7x::Dono(id, dono))
        return false;
    // Only the full 21-character identifier names a finger. Other accepted forms give -1, which
    // matches any finger of the owner.
    const int dedo = id.size() == 21 ? id.back().digitValue() : -1;
    const QList<DigitalRelogio7x>& digitais = dispositivo->relogio->digitais;
    return std::any_of(digitais.cbegin(), digitais.cend(), [&](const DigitalRelogio7x& digital) {
        return digital.dono == dono && (dedo < 0 || digital.dedo == dedo);
    });
}

bool Kernel7xSimulado::ExcluiDigital(int indice, const QString& id, int)
{
    Dispositivo* dispositivo = troca("ExcluiDigital", indice);
    quint32 dono = 0;
    // The finger in the identifier is ignored and all templates of the owner go. The result is
    // false when there was nothing to delete.
    return dispositivo && digital7x::Dono(id, dono) && dispositivo->relogio->excluiDigitais(dono) > 0;
}

bool Kernel7xSimulado::EnviaDigital(int indice, const QByteArray& digital)
{
    Dispositivo* dispositivo = troca("EnviaDigital", indice);
    quint32 dono = 0;
    QByteArray corpo;
    // A bad template or a failed call returns before the pending finger is used up, so the send
    // can be repeated.
    if (!dispositivo || !digital7x::Le(digital, dono, corpo))
        return false;
    std::optional<int> dedo;
    // The finger applies only to the owner it was prepared for. Otherwise dedo stays empty and
    // gravaDigital is told that no finger was given.
    if (digitalPendente_ && digitalPendente_->dono == dono)
        dedo = digitalPendente_->dedo;
    // Used up by this send even if the owners differ or the clock then refuses the template.
    digitalPendente_.reset();
    return dispositivo->relogio->gravaDigital(dono, dedo, corpo);
}

bool Kernel7xSimulado::CancelaEnvio(int indice)
{
    if (!local("CancelaEnvio", indice))
        return false;
    // The index only has to pass the local check; the pending finger dropped is the one shared by
    // all links.
    digitalPendente_.reset();
    return true;
}

bool Kernel7xSimulado::RecebeUsuariosBio(int indice)
{
    Dispositivo* dispositivo = troca("RecebeUsuariosBio", indice);
    if (!dispositivo)
        return false;
    // Sorts a copy, by owner and then finger, so the order in the clock stays as it is.
    QList<DigitalRelogio7x> digitais = dispositivo->relogio->digitais;
    std::sort(digitais.begin(), digitais.end(), [](const DigitalRelogio7x& a, const DigitalRelogio7x& b) {
        return std::tie(a.dono, a.dedo) < std::tie(b.dono, b.dedo);
    });
    QList<SUsuarioBioEx> usuarios;
    for (const DigitalRelogio7x& digital : std::as_const(digitais))
        usuarios.append({QString::number(digital.dono), digital.dedo, digital.numero});
    dispositivo->usuariosBio.inicia(usuarios);
    return true;
}

bool Kernel7xSimulado::LeProximoUsuarioBio(int indice, SUsuarioBioEx& usuario)
{
    return leProximo("LeProximoUsuarioBio", indice, &Dispositivo::usuariosBio, usuario);
}

bool Kernel7xSimulado::RecebeDigital(int indice, int numeroDigital, QByteArray& digital)
{
    Dispositivo* dispositivo = troca("RecebeDigital", indice);
    if (!dispositivo)
        return false;
    for (const DigitalRelogio7x& guardada : std::as_const(dispositivo->relogio->digitais)) {
        // Searched by the stored number, not by position in the list.
        if (guardada.numero == numeroDigital) {
            // The clock keeps owner and template bytes apart, so the header is built again here.
            // The result can be passed to EnviaDigital.
            digital = digital7x::Monta(guardada.dono, guardada.corpo);
            return true;
        }
    }
    return false;
}

bool Kernel7xSimulado::EnviaDataHora(int indice, const QDateTime& dataHora)
{
    Dispositivo* dispositivo = troca("EnviaDataHora", indice);
    if (!dispositivo || !dataHora.isValid())
        return false;
    dispositivo->relogio->acertaHora(dataHora, agora());
    return true;
}

bool Kernel7xSimulado::EnviaDataHoraVerao(int indice, const SDataHora& dataHora)
{
    Dispositivo* dispositivo = troca("EnviaDataHoraVerao", indice);
    // Summer time needs a valid start before its end. With the flag off the two dates are not
    // checked, yet they are stored below. A refusal changes nothing, not even the time.
    if (!dispositivo || !dataHora.dataHora.isValid() ||
        (dataHora.horarioVerao &&
         !(dataHora.inicioVerao.isValid() && dataHora.inicioVerao < dataHora.fimVerao)))
        return false;
    Relogio7xSimulado& relogio = *dispositivo->relogio;
    relogio.acertaHora(dataHora.dataHora, agora());
    relogio.horarioVerao = dataHora.horarioVerao;
    relogio.inicioVerao = dataHora.inicioVerao;
    relogio.fimVerao = dataHora.fimVerao;
    return true;
}

bool Kernel7xSimulado::RecebeDataHora(int indice, SDataHora& dataHora)
{
    Dispositivo* dispositivo = troca("RecebeDataHora", indice);
    if (!dispositivo)
        return false;
    const Relogio7xSimulado& relogio = *dispositivo->relogio;
    dataHora = {horaDoRelogio(*dispositivo), relogio.horarioVerao, relogio.inicioVerao, relogio.fimVerao};
    return true;
}

bool Kernel7xSimulado::EnviaEmpregador(int indice, const SEmpregador& empregador)
{
    Dispositivo* dispositivo = troca("EnviaEmpregador", indice);
    // As with employees, the clock's own time goes with the change.
    return dispositivo && dispositivo->relogio->gravaEmpregador(empregador, horaDoRelogio(*dispositivo));
}

bool Kernel7xSimulado::RecebeEmpregador(int indice, SEmpregador& empregador)
{
    Dispositivo* dispositivo = troca("RecebeEmpregador", indice);
    // Fails until an employer has been stored, as there is no default one.
    if (!dispositivo || !dispositivo->relogio->empregador)
        return false;
    empregador = *dispositivo->relogio->empregador;
    return true;
}

bool Kernel7xSimulado::EnviaConfiguracoes(int indice, const SConfiguracao& configuracao)
{
    Dispositivo* dispositivo = troca("EnviaConfiguracoes", indice);
    if (!dispositivo)
        return false;
    SConfiguracao& guardada = dispositivo->relogio->configuracao;
    // Built as a copy, so the stored hardware values can be carried over before the old settings
    // are overwritten. Reading the settings back can thus differ from what was sent.
    SConfiguracao nova = configuracao;
    nova.versao = guardada.versao; // the hardware's own
    nova.placa = guardada.placa;
    nova.expansao = guardada.expansao;
    guardada = nova;
    return true;
}

bool Kernel7xSimulado::RecebeConfiguracoes(int indice, SConfiguracao& configuracao)
{
    return leValor("RecebeConfiguracoes", indice, &Relogio7xSimulado::configuracao, configuracao);
}

bool Kernel7xSimulado::RecebeConfigBiometria(int indice, SConfigBiometria& biometria)
{
    return leValor("RecebeConfigBiometria", indice, &Relogio7xSimulado::biometria, biometria);
}

bool Kernel7xSimulado::EnviaFormatacao(int indice, const SFormatacao& formatacao)
{
    Dispositivo* dispositivo = troca("EnviaFormatacao", indice);
    // The clock itself decides whether the format is accepted, so false can mean a refusal as well
    // as a failed call.
    return dispositivo && dispositivo->relogio->gravaFormatacao(formatacao);
}

bool Kernel7xSimulado::RecebeFormatacao(int indice, SFormatacao& formatacao)
{
    return leValor("RecebeFormatacao", indice, &Relogio7xSimulado::formatacao, formatacao);
}

bool Kernel7xSimulado::AdicionaAcionamento(int indice, const SAcionamento& acionamento)
{
    // An invalid time is neither queued nor logged.
    return acionamento.hora.isValid() &&
           adiciona("AdicionaAcionamento", indice, &Dispositivo::filaAcionamentos, acionamento);
}

bool Kernel7xSimulado::EnviaAcionamentos(int indice)
{
    // A successful send makes the queue the complete list; activations stored earlier and not
    // added again are gone.
    return envia("EnviaAcionamentos", indice, &Dispositivo::filaAcionamentos,
                 &Relogio7xSimulado::acionamentos);
}

bool Kernel7xSimulado::RecebeAcionamentos(int indice)
{
    return recebe("RecebeAcionamentos", indice, &Dispositivo::acionamentos, &Relogio7xSimulado::acionamentos);
}

bool Kernel7xSimulado::LeProximoAcionamento(int indice, SAcionamento& acionamento)
{
    return leProximo("LeProximoAcionamento", indice, &Dispositivo::acionamentos, acionamento);
}

bool Kernel7xSimulado::EnviaMsgPadrao(int indice, const SMsgPadrao& mensagens)
{
    Dispositivo* dispositivo = troca("EnviaMsgPadrao", indice);
    if (dispositivo)
        dispositivo->relogio->msgPadrao = mensagens;
    return dispositivo != nullptr;
}

bool Kernel7xSimulado::RecebeMsgPadrao(int indice, SMsgPadrao& mensagens)
{
    return leValor("RecebeMsgPadrao", indice, &Relogio7xSimulado::msgPadrao, mensagens);
}

bool Kernel7xSimulado::AdicionaMsgEspecifica(int indice, const SMsgEspecifica& mensagem)
{
    return adiciona("AdicionaMsgEspecifica", indice, &Dispositivo::filaMsgEspecificas, mensagem);
}

bool Kernel7xSimulado::EnviaMsgEspecificas(int indice)
{
    return envia("EnviaMsgEspecificas", indice, &Dispositivo::filaMsgEspecificas,
                 &Relogio7xSimulado::msgEspecificas);
}

bool Kernel7xSimulado::AdicionaFeriado(int indice, const QDate& dia)
{
    // The date is tested first, so an invalid day leaves no trace in the log or the queue.
    return dia.isValid() && adiciona("AdicionaFeriado", indice, &Dispositivo::filaFeriados, dia);
}

bool Kernel7xSimulado::EnviaFeriados(int indice)
{
    // A year's holidays must be added together before this call, because a second send replaces
    // the first.
    return envia("EnviaFeriados", indice, &Dispositivo::filaFeriados, &Relogio7xSimulado::feriados);
}

bool Kernel7xSimulado::RecebeFeriados(int indice)
{
    return recebe("RecebeFeriados", indice, &Dispositivo::feriados, &Relogio7xSimulado::feriados);
}

bool Kernel7xSimulado::LeProximoFeriado(int indice, QDate& dia)
{
    return leProximo("LeProximoFeriado", indice, &Dispositivo::feriados, dia);
}

bool Kernel7xSimulado::AdicionaItemAcesso(int indice, const SItemAcesso& item)
{
    // The queue is also emptied by IniciaAtualizacao, so an item added before the batch opens is
    // lost.
    return adiciona("AdicionaItemAcesso", indice, &Dispositivo::filaItensAcesso, item);
}

bool Kernel7xSimulado::EnviaListaAcesso(int indice)
{
    // The new access list is in force from here on and does not wait for FinalizaAtualizacao.
    return envia("EnviaListaAcesso", indice, &Dispositivo::filaItensAcesso, &Relogio7xSimulado::listaAcesso);
}

bool Kernel7xSimulado::RecebeListaAcesso(int indice)
{
    // Reads what the clock has stored; items still queued on the link do not appear.
    return recebe("RecebeListaAcesso", indice, &Dispositivo::itensAcesso, &Relogio7xSimulado::listaAcesso);
}

bool Kernel7xSimulado::LeProximoItemAcesso(int indice, SItemAcesso& item)
{
    return leProximo("LeProximoItemAcesso", indice, &Dispositivo::itensAcesso, item);
}
