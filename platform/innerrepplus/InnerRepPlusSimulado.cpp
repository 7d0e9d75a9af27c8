/*
 * Answers the clock calls from memory instead of from a device. DefinePorta and then Conecta bind
 * the object to a clock looked up by address and port, and chamada logs a call and throws when a
 * test has planned its failure. estado builds on chamada and picks the state a call returns; the
 * sends change the clock only when that state is Sucesso. The clocks are shared by every object of
 * the class, while the queues, the selections and the current record request belong to one object.
 */
#include "platform/innerrepplus/InnerRepPlusSimulado.h"

#include <QHash>

#include <algorithm>

namespace {

// Built on the first call. The entries are shared pointers, so a clock keeps its place in memory
// when the hash grows.
QHash<QString, std::shared_ptr<RelogioInner>>& RelogiosInner()
{
    static QHash<QString, std::shared_ptr<RelogioInner>> relogios;
    return relogios;
}

std::shared_ptr<RelogioInner> RelogioInnerDe(const QString& endereco, int porta)
{
    // The index operator inserts a null pointer for a new key such as "host:3000", and the
    // reference lets the next lines fill that same slot.
    std::shared_ptr<RelogioInner>& relogio = RelogiosInner()[endereco + u':' + QString::number(porta)];
    if (!relogio)
        relogio = std::make_shared<RelogioInner>();
    return relogio;
}

} // namespace

// The reference stays good until limpa, or longer while a connected object still holds the clock.
RelogioInner& InnerRepPlusSimulado::relogio(const QString& endereco, int porta)
{
    return *RelogioInnerDe(endereco, porta);
}

// Forgets the clocks, but an object already connected keeps its own one alive. The same address
// and port then lead to a new clock, so connect again after this.
void InnerRepPlusSimulado::limpa()
{
    RelogiosInner().clear();
}

bool InnerRepPlusSimulado::CpfValido(const QString& cpf)
{
    // Only digits are collected, so dots and dashes in the login do not matter.
    QList<int> d;
    for (const QChar c : cpf) {
        if (c.isDigit())
            d << c.digitValue();
    }
    // The size test comes first because first() needs a non-empty list. Eleven equal digits are
    // refused here, since they can pass the check-digit sums below.
    if (d.size() != 11 || d.count(d.first()) == 11)
        return false;
    // Checks digit 10 and then digit 11, each against the digits before it, with weights falling
    // to 2. For 11144477735 the first sum is 162, and 1620 % 11 = 3; the second is 204, and 2040 %
    // 11 = 5.
    for (int n = 9; n <= 10; ++n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += d.at(i) * (n + 1 - i);
        // The last % 10 turns a remainder of 10 into check digit 0.
        if ((soma * 10) % 11 % 10 != d.at(n))
            return false;
    }
    return true;
}

RelogioInner& InnerRepPlusSimulado::chamada(const QString& nome)
{
    if (!relogio_)
        throw ErroInnerRepPlus(QStringLiteral("InnerRepPlus: %1 sem conexão").arg(nome));
    // Logged before the planned failure is tested, so a call that throws here still shows in
    // chamadas. A call without a connection does not.
    relogio_->chamadas << nome;
    if (relogio_->falha == nome)
        throw ErroInnerRepPlus(QStringLiteral("InnerRepPlus: falha em %1").arg(nome));
    return *relogio_;
}

int InnerRepPlusSimulado::estado(const QString& nome)
{
    const RelogioInner& r = chamada(nome);
    // An entry under the call's own name wins; without one the call gets the clock's general
    // state.
    return r.estados.value(nome, r.estadoLotes);
}

int InnerRepPlusSimulado::Conecta(const QString& login, const QString& endereco, const QString&, int)
{
    // Dropped first, so a failed attempt leaves the object disconnected even if it was connected
    // before. Queued batches are not touched.
    relogio_.reset();
    std::shared_ptr<RelogioInner> r = RelogioInnerDe(endereco, porta_);
    // Logged directly because chamada would throw without a connection. A refused login is logged
    // too.
    r->chamadas << QStringLiteral("Conecta");
    if (!CpfValido(login))
        return 6;
    if (r->resultadoConexao != 0)
        return r->resultadoConexao;
    relogio_ = std::move(r);
    return 0;
}

void InnerRepPlusSimulado::DefinePorta(int porta)
{
    porta_ = porta;
}

void InnerRepPlusSimulado::EnviaEmpregador(const QString& razaoSocial, const QString& documento, int tipo,
                                           const QString& cei)
{
    // Nothing is returned here, so a refusal only shows as an unchanged employer.
    // EstadoEnvioEmpregador looks up its state under its own name, so a test that wants both to
    // fail by name sets both.
    if (estado(QStringLiteral("EnviaEmpregador")) != EstadoInner::Sucesso)
        return;
    RelogioInner& r = *relogio_;
    r.empregador.razaoSocial = razaoSocial;
    // Comes from the last DefineLocal, which therefore has to be called before the send.
    r.empregador.local = local_;
    (tipo == 1 ? r.empregador.cnpj : r.empregador.cpf) = documento;
    r.empregador.cei = cei;
}

void InnerRepPlusSimulado::AdicionaInclusao(const QString& nome, const QString& pis, const QString& matricula,
                                            const QString& proximidade, const QString&, const QString&,
                                            const QString& senha, int verificaDigital, int)
{
    chamada(QStringLiteral("AdicionaInclusao"));
    // The second matricula, the second name and the option are ignored. Any non-zero
    // verificaDigital counts as true.
    inclusoes_ << RelogioInner::Colaborador{nome, pis, matricula, proximidade, senha, verificaDigital != 0};
}

void InnerRepPlusSimulado::AdicionaExclusao(const QString& pis)
{
    chamada(QStringLiteral("AdicionaExclusao"));
    exclusoes_ << pis;
}

void InnerRepPlusSimulado::IniciaLoteColaboradores()
{
    chamada(QStringLiteral("IniciaLoteColaboradores"));
    // Both queues are emptied, so additions and deletions queued but not yet sent are lost.
    inclusoes_.clear();
    exclusoes_.clear();
}

int InnerRepPlusSimulado::EstadoEnvioEmpregador()
{
    return estado(QStringLiteral("EstadoEnvioEmpregador"));
}

int InnerRepPlusSimulado::EnviaLoteInclusao()
{
    // A refused send returns before the queue is cleared, so the same batch can be sent again.
    if (const int e = estado(QStringLiteral("EnviaLoteInclusao")); e != EstadoInner::Sucesso)
        return e;
    RelogioInner& r = *relogio_;
    for (const RelogioInner::Colaborador& c : std::as_const(inclusoes_)) {
        // The PIS is the key: a known one is overwritten and a new one appended. When a PIS is
        // queued twice, the second finds the first and replaces it. The iterators are taken anew
        // for each item because an append may move the list.
        const auto it = std::find_if(r.colaboradores.begin(), r.colaboradores.end(),
                                     [&c](const RelogioInner::Colaborador& o) { return o.pis == c.pis; });
        if (it == r.colaboradores.end())
            r.colaboradores << c;
        else
            *it = c;
    }
    inclusoes_.clear();
    return EstadoInner::Sucesso;
}

int InnerRepPlusSimulado::EnviaLoteExclusao()
{
    if (const int e = estado(QStringLiteral("EnviaLoteExclusao")); e != EstadoInner::Sucesso)
        return e;
    RelogioInner& r = *relogio_;
    for (const QString& pis : std::as_const(exclusoes_)) {
        // Deleting an employee also deletes the templates stored under that PIS. An unknown PIS
        // changes nothing and is no error.
        r.colaboradores.removeIf([&pis](const RelogioInner::Colaborador& c) { return c.pis == pis; });
        r.digitais.remove(pis);
    }
    exclusoes_.clear();
    return EstadoInner::Sucesso;
}

int InnerRepPlusSimulado::SolicitaRegistroAFD(int nsr)
{
    // The logged name includes the number, so falha has to be "SolicitaRegistroAFD(5)" to make the
    // request for NSR 5 throw.
    RelogioInner& r = chamada(QStringLiteral("SolicitaRegistroAFD(%1)").arg(nsr));
    // A refused request keeps the previous one current. As nsrRecusado starts at 0, a request for
    // NSR 0 is refused by default.
    if (nsr == r.nsrRecusado)
        return EstadoInner::Erro;
    nsrPedido_ = nsr;
    leiturasFeitas_ = 0;
    return 0;
}

int InnerRepPlusSimulado::EstadoSolicitacaoRegistro()
{
    // Repeats the checks of chamada instead of calling it, so these state reads are not added to
    // chamadas.
    if (!relogio_)
        throw ErroInnerRepPlus(QStringLiteral("InnerRepPlus: EstadoSolicitacaoRegistro sem conexão"));
    const RelogioInner& r = *relogio_;
    if (r.falha == QLatin1String("EstadoSolicitacaoRegistro"))
        throw ErroInnerRepPlus(QStringLiteral("InnerRepPlus: falha em EstadoSolicitacaoRegistro"));
    // With leiturasPorRegistro at 1, the first read gives Sucesso and the second gives the
    // outcome. A request equal to nsrPreso never gets past this line, and its reads are not
    // counted.
    if (nsrPedido_ == r.nsrPreso || leiturasFeitas_++ < r.leiturasPorRegistro)
        return EstadoInner::Sucesso;
    if (nsrPedido_ < 1 || nsrPedido_ > r.registros.size())
        return EstadoInner::Aguardando;
    // With 3 records, NSR 3 gives Repouso, NSR 1 and 2 give Timeout, and NSR 4 has already given
    // Aguardando above.
    return nsrPedido_ == r.registros.size() ? EstadoInner::Repouso : EstadoInner::Timeout;
}

void InnerRepPlusSimulado::PreparaRegistro()
{
    chamada(QStringLiteral("PreparaRegistro"));
}

QString InnerRepPlusSimulado::TextoRegistro()
{
    const RelogioInner& r = chamada(QStringLiteral("TextoRegistro"));
    if (nsrPedido_ < 1 || nsrPedido_ > r.registros.size())
        return {};
    // NSR counts from 1 and the list from 0. Latin-1 turns each byte into one character, so
    // positions in the record are kept.
    return QString::fromLatin1(r.registros.at(nsrPedido_ - 1));
}

QString InnerRepPlusSimulado::NumeroSerie()
{
    return chamada(QStringLiteral("NumeroSerie")).numeroSerie;
}

void InnerRepPlusSimulado::IniciaLoteDigitais()
{
    chamada(QStringLiteral("IniciaLoteDigitais"));
    // The same list serves templates to send, to request and to delete, so start here before
    // changing from one use to another.
    lote_.clear();
    selecionada_ = -1;
}

void InnerRepPlusSimulado::AdicionaDigital(const QString& pis, const QString& digital)
{
    chamada(QStringLiteral("AdicionaDigital"));
    lote_ << Entrada{pis, {digital}};
}

int InnerRepPlusSimulado::AdicionaPisSolicitacao(const QString& pis)
{
    const int e = estado(QStringLiteral("AdicionaPisSolicitacao"));
    // Queued whatever the state was, unless the call threw. The template list stays empty until
    // RecebeDigitaisSolicitadas fills it.
    lote_ << Entrada{pis, {}};
    return e;
}

int InnerRepPlusSimulado::QuantidadeDigitais()
{
    chamada(QStringLiteral("QuantidadeDigitais"));
    return int(lote_.size());
}

void InnerRepPlusSimulado::SelecionaDigital(int indice)
{
    chamada(QStringLiteral("SelecionaDigital"));
    // An index outside the list clears the selection, and the getters then return empty text.
    selecionada_ = indice >= 0 && indice < lote_.size() ? indice : -1;
}

QString InnerRepPlusSimulado::PisDigital()
{
    chamada(QStringLiteral("PisDigital"));
    return selecionada_ < 0 ? QString() : lote_.at(selecionada_).pis;
}

QString InnerRepPlusSimulado::PrimeiraDigital()
{
    chamada(QStringLiteral("PrimeiraDigital"));
    return selecionada_ < 0 ? QString() : lote_.at(selecionada_).digitais.value(0);
}

QString InnerRepPlusSimulado::SegundaDigital()
{
    chamada(QStringLiteral("SegundaDigital"));
    // Empty as well when the entry holds a single template, because value() tolerates a missing
    // index.
    return selecionada_ < 0 ? QString() : lote_.at(selecionada_).digitais.value(1);
}

int InnerRepPlusSimulado::EnviaLoteDigitais()
{
    if (const int e = estado(QStringLiteral("EnviaLoteDigitais")); e != EstadoInner::Sucesso)
        return e;
    RelogioInner& r = *relogio_;
    // Replaces all templates of the PIS instead of adding to them; with two entries for one PIS
    // the later one stays.
    for (const Entrada& e : std::as_const(lote_))
        r.digitais[e.pis] = e.digitais;
    lote_.clear();
    return EstadoInner::Sucesso;
}

int InnerRepPlusSimulado::ExcluiDigitaisSolicitadas()
{
    if (const int e = estado(QStringLiteral("ExcluiDigitaisSolicitadas")); e != EstadoInner::Sucesso)
        return e;
    RelogioInner& r = *relogio_;
    // The batch is kept after the deletion, unlike in EnviaLoteDigitais.
    for (const Entrada& e : std::as_const(lote_))
        r.digitais.remove(e.pis);
    return EstadoInner::Sucesso;
}

int InnerRepPlusSimulado::SolicitaListaComDigitais()
{
    if (const int e = estado(QStringLiteral("SolicitaListaComDigitais")); e != EstadoInner::Sucesso)
        return e;
    RelogioInner& r = *relogio_;
    lote_.clear();
    // The entries come in PIS order, as QMap sorts its keys, and already carry their templates.
    for (auto it = r.digitais.cbegin(); it != r.digitais.cend(); ++it)
        lote_ << Entrada{it.key(), it.value()};
    return EstadoInner::Sucesso;
}

int InnerRepPlusSimulado::RecebeDigitaisSolicitadas()
{
    if (const int e = estado(QStringLiteral("RecebeDigitaisSolicitadas")); e != EstadoInner::Sucesso)
        return e;
    RelogioInner& r = *relogio_;
    for (Entrada& e : lote_)
        e.digitais = r.digitais.value(e.pis);
    return EstadoInner::Sucesso;
}

int InnerRepPlusSimulado::SolicitaListaColaboradores()
{
    // Cleared before estado, so the old selection is gone even when the request fails or throws.
    colaboradorSelecionado_ = -1;
    return estado(QStringLiteral("SolicitaListaColaboradores"));
}

int InnerRepPlusSimulado::SelecionaColaborador(int indice)
{
    const RelogioInner& r = chamada(QStringLiteral("SelecionaColaborador"));
    // A bad index leaves the earlier selection in place.
    if (indice < 0 || indice >= r.colaboradores.size())
        return EstadoInner::Erro;
    colaboradorSelecionado_ = indice;
    return 0;
}

int InnerRepPlusSimulado::QuantidadeColaboradores()
{
    return int(chamada(QStringLiteral("QuantidadeColaboradores")).colaboradores.size());
}

ColaboradorInner InnerRepPlusSimulado::ColaboradorSelecionado()
{
    const RelogioInner& r = chamada(QStringLiteral("ColaboradorSelecionado"));
    // Checked again because the list may have become shorter since the selection.
    if (colaboradorSelecionado_ < 0 || colaboradorSelecionado_ >= r.colaboradores.size())
        return {};
    const RelogioInner::Colaborador& c = r.colaboradores.at(colaboradorSelecionado_);
    // The clock stores one name and one matricula, so each of them fills two places of the answer.
    return {c.nome,      c.nome,
            c.senha,     c.verificaDigital ? QStringLiteral("1") : QStringLiteral("0"),
            c.matricula, c.proximidade,
            c.matricula, c.pis};
}

int InnerRepPlusSimulado::SolicitaEmpregador()
{
    return estado(QStringLiteral("SolicitaEmpregador"));
}

EmpregadorInner InnerRepPlusSimulado::Empregador()
{
    return chamada(QStringLiteral("Empregador")).empregador;
}

void InnerRepPlusSimulado::DefineLocal(const QString& local)
{
    chamada(QStringLiteral("DefineLocal"));
    // Only remembered here; the clock receives it with the next successful EnviaEmpregador.
    local_ = local;
}

void InnerRepPlusSimulado::AdicionaDuasDigitais(const QString& pis, const QString& digital1,
                                                const QString& digital2)
{
    chamada(QStringLiteral("AdicionaDuasDigitais"));
    lote_ << Entrada{pis, {digital1, digital2}};
}

int InnerRepPlusSimulado::SolicitaInformacoes()
{
    return estado(QStringLiteral("SolicitaInformacoes"));
}

InformacaoInner InnerRepPlusSimulado::Informacoes()
{
    return chamada(QStringLiteral("Informacoes")).informacao;
}
