/*
 * Simulates Dimep clocks in memory, one per address and port, shared by the whole process through
 * a static table. Each WatchCommSimulado operation goes through chamada, which finds the clock its
 * link names, records the call and throws the configured failure. Additions and exclusions wait in
 * the component until an Envia or Apaga call applies them to the clock. Punches are read through a
 * cursor that a MarcacoesDesde call positions, PrimeiraMarcacao reads and ProximaMarcacao
 * advances.
 */
#include "platform/watchcomm/WatchCommSimulado.h"

#include <QHash>

namespace {

QHash<QString, std::shared_ptr<RelogioWatch>>& RelogiosWatch()
{
    static QHash<QString, std::shared_ptr<RelogioWatch>> relogios;
    return relogios;
}

QString Chave(const QString& ip, int porta)
{
    return ip + u':' + QString::number(porta);
}

RelogioWatch& RelogioWatchDe(const QString& chave)
{
    // operator[] inserts a null pointer for a new key, filled just below. The clock lives behind
    // its own pointer, so references to it survive growth of the table, until limpa.
    std::shared_ptr<RelogioWatch>& relogio = RelogiosWatch()[chave];
    if (!relogio)
        relogio = std::make_shared<RelogioWatch>();
    return *relogio;
}

} // namespace

void TCPCommSimulado::DefineEndereco(const QString& ip, int porta, int)
{
    // The key is read again at each call, so a new address redirects the component at once,
    // pending additions included.
    chave_ = Chave(ip, porta);
}

RelogioWatch& WatchCommSimulado::relogio(const QString& ip, int porta)
{
    return RelogioWatchDe(Chave(ip, porta));
}

void WatchCommSimulado::limpa()
{
    RelogiosWatch().clear();
}

RelogioWatch& WatchCommSimulado::chamada(const QString& nome)
{
    if (comunicacao_.chave().isEmpty())
        throw ErroWatchComm(QStringLiteral("Endereço do relógio não informado"));
    RelogioWatch& r = RelogioWatchDe(comunicacao_.chave());
    // Recorded before the failures below are raised, so a failed call shows in chamadas too; one
    // without an address reaches no clock and is not recorded.
    r.chamadas << nome;
    if (r.semComunicacao)
        throw ErroWatchComm(QStringLiteral("Sem comunicação com o relógio"));
    // The comparison uses the whole recorded name, so failing a MarcacoesDesde call needs its
    // argument too, as in MarcacoesDesdeNsr(120).
    if (r.falha == nome)
        throw ErroWatchComm(QStringLiteral("Falha em %1").arg(nome));
    return r;
}

void WatchCommSimulado::AdicionaCracha(const QString& cracha, const QString& pis, int)
{
    chamada(QStringLiteral("AdicionaCracha"));
    crachasPendentes_.insert(cracha, pis);
}

void WatchCommSimulado::AdicionaExclusao(const QString& pis)
{
    chamada(QStringLiteral("AdicionaExclusao"));
    exclusoes_ << pis;
}

void WatchCommSimulado::AdicionaFuncionario(const QString& pis, const QString& nome, const QString&)
{
    chamada(QStringLiteral("AdicionaFuncionario"));
    funcionariosPendentes_ << FuncionarioWatch{pis, nome};
}

ConfiguracaoWatch WatchCommSimulado::LeConfiguracao()
{
    const RelogioWatch& r = chamada(QStringLiteral("LeConfiguracao"));
    ConfiguracaoWatch configuracao = r.configuracao;
    configuracao.nsrAtual = r.marcacoes.isEmpty() ? QStringLiteral("0") : r.marcacoes.constLast().nsr;
    configuracao.qtdeEmpregados = int(r.funcionarios.size());
    return configuracao;
}

void WatchCommSimulado::AcertaDataHora(const QDateTime&)
{
    chamada(QStringLiteral("AcertaDataHora"));
}

void WatchCommSimulado::EnviaCrachas(int)
{
    RelogioWatch& r = chamada(QStringLiteral("EnviaCrachas"));
    // chamada has thrown by now if the call fails, so the pending badges are kept for another
    // attempt. A badge already on the clock gets the new PIS.
    r.crachas.insert(std::exchange(crachasPendentes_, {}));
}

void WatchCommSimulado::EnviaFuncionarios(int, int)
{
    RelogioWatch& r = chamada(QStringLiteral("EnviaFuncionarios"));
    for (const FuncionarioWatch& f : std::exchange(funcionariosPendentes_, {})) {
        // A resent PIS replaces its entry and moves to the end of the list, so the clock holds it
        // once.
        r.funcionarios.removeIf([&f](const FuncionarioWatch& o) { return o.pis == f.pis; });
        r.funcionarios << f;
    }
}

void WatchCommSimulado::GravaEmpregador(int tipo, const QString& documento, const QString& cei,
                                        const QString& razaoSocial, const QString& local)
{
    chamada(QStringLiteral("GravaEmpregador")).empregador = {razaoSocial, documento, cei, local, tipo};
}

std::optional<MarcacaoWatch> WatchCommSimulado::marcacao(const QString& nome)
{
    const RelogioWatch& r = chamada(nome);
    if (marcacao_ >= r.marcacoes.size())
        return std::nullopt;
    const MarcacaoWatch& m = r.marcacoes.at(marcacao_);
    // The cursor stays on the failing punch, so ProximaMarcacao steps past it.
    if (!r.nsrComFalha.isEmpty() && m.nsr == r.nsrComFalha)
        throw ErroWatchComm(QStringLiteral("Falha ao ler a marcação %1").arg(m.nsr));
    return m;
}

std::optional<MarcacaoWatch> WatchCommSimulado::PrimeiraMarcacao(int, int, int, int)
{
    // Unlike PrimeiroFuncionario, this leaves the cursor alone: reading starts where a
    // MarcacoesDesde call put it.
    return marcacao(QStringLiteral("PrimeiraMarcacao"));
}

std::optional<MarcacaoWatch> WatchCommSimulado::ProximaMarcacao()
{
    ++marcacao_;
    return marcacao(QStringLiteral("ProximaMarcacao"));
}

std::optional<FuncionarioWatch> WatchCommSimulado::funcionario(const QString& nome)
{
    const RelogioWatch& r = chamada(nome);
    if (funcionario_ >= r.funcionarios.size())
        return std::nullopt;
    return r.funcionarios.at(funcionario_);
}

std::optional<FuncionarioWatch> WatchCommSimulado::PrimeiroFuncionario()
{
    funcionario_ = 0;
    return funcionario(QStringLiteral("PrimeiroFuncionario"));
}

std::optional<FuncionarioWatch> WatchCommSimulado::ProximoFuncionario()
{
    ++funcionario_;
    return funcionario(QStringLiteral("ProximoFuncionario"));
}

EmpregadorWatch WatchCommSimulado::LeEmpregador()
{
    return chamada(QStringLiteral("LeEmpregador")).empregador;
}

void WatchCommSimulado::ApagaCrachas()
{
    RelogioWatch& r = chamada(QStringLiteral("ApagaCrachas"));
    // Only badges queued by AdicionaCracha are removed; others stay on the clock.
    for (auto it = crachasPendentes_.cbegin(); it != crachasPendentes_.cend(); ++it)
        r.crachas.remove(it.key());
    crachasPendentes_.clear();
}

void WatchCommSimulado::ApagaFuncionarios()
{
    RelogioWatch& r = chamada(QStringLiteral("ApagaFuncionarios"));
    for (const QString& pis : std::exchange(exclusoes_, {}))
        r.funcionarios.removeIf([&pis](const FuncionarioWatch& f) { return f.pis == pis; });
}

void WatchCommSimulado::MarcacoesDesdeData(const QDateTime& inicio)
{
    const RelogioWatch& r =
        chamada(QStringLiteral("MarcacoesDesdeData(%1)").arg(inicio.toString(Qt::ISODate)));
    marcacao_ = 0;
    while (marcacao_ < r.marcacoes.size() && r.marcacoes.at(marcacao_).dataHora < inicio)
        ++marcacao_;
}

void WatchCommSimulado::MarcacoesDesdeNsr(const QString& nsr)
{
    const RelogioWatch& r = chamada(QStringLiteral("MarcacoesDesdeNsr(%1)").arg(nsr));
    marcacao_ = 0;
    // Compared as numbers, so leading zeros do not matter: with punches 5, 9 and 12, "000000009"
    // stops at index 1. When no punch qualifies the cursor ends past the last one, and reading
    // gives no object.
    while (marcacao_ < r.marcacoes.size() && r.marcacoes.at(marcacao_).nsr.toLongLong() < nsr.toLongLong())
        ++marcacao_;
}
