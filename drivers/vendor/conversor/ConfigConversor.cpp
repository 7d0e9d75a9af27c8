/*
 * Keeps the converters announced by a search, then reads or writes the configuration of one of
 * them through Dsm. A caller names a converter by its list position, which gives the stored MAC
 * and IP and is also passed to Seleciona, so the list is just appended to or cleared whole.
 * escolhe leaves the record that grava takes its authorising address and password from, so it
 * comes first. After a successful write the component is closed.
 */
#include "drivers/vendor/conversor/ConfigConversor.h"

namespace {

constexpr int PortaPadrao = 3000;

} // namespace

ConfigConversor::ConfigConversor(Dsm& dsm) : dsm_(dsm)
{
    // The item joins the list before aoEncontrar runs, so a listener can already look it up by
    // index.
    dsm_.OnBroadItem = [this](const QString& mac, const QString& ip, const QString& dono,
                              const QString& dispositivo, int, bool) {
        lista_.append({mac, ip, dono, dispositivo});
        if (aoEncontrar)
            aoEncontrar(lista_.constLast());
    };
    dsm_.OnProgress = [this](int maximo, int posicao) {
        if (aoProgredir)
            aoProgredir(maximo, posicao);
    };
    // Both handlers are in place before the component opens, so an early event finds them.
    dsm_.Abre();
    aberto_ = true;
}

ConfigConversor::~ConfigConversor()
{
    // The component outlives this object and the handlers capture `this`; left in place, a later
    // event would call into a destroyed object.
    dsm_.OnBroadItem = nullptr;
    dsm_.OnProgress = nullptr;
    if (aberto_)
        dsm_.Fecha();
}

void ConfigConversor::procura()
{
    limpa();
    dsm_.Procura();
}

void ConfigConversor::limpa()
{
    lista_.clear();
}

QString ConfigConversor::TextoItem(const ConversorEncontrado& conversor)
{
    return conversor.ip + QStringLiteral(" - ") + conversor.dono + u'/' + conversor.dispositivo;
}

const ConversorEncontrado* ConfigConversor::conversor(int indice) const
{
    return indice >= 0 && indice < lista_.size() ? &lista_.at(indice) : nullptr;
}

ConfigConversor::Escolha ConfigConversor::escolhe(int indice,
                                                  const std::function<std::optional<QString>()>& pedeSenha)
{
    // The previous reading is dropped before the index is checked, so a failed choice leaves
    // porta() empty.
    registro_ = {};
    porta_.clear();
    const ConversorEncontrado* c = conversor(indice);
    if (!c)
        return Escolha::SemConversor;
    dsm_.Seleciona(indice);
    if (dsm_.LeConfiguracao(c->ip, registro_)) {
        porta_ = QString::number(registro_.porta);
        return Escolha::Lida;
    }
    // Asked at most once: a wrong password ends in SenhaInvalida, with no second prompt.
    const std::optional<QString> senha = pedeSenha();
    if (!senha)
        return Escolha::SemSenha;
    // The record's copy serves the second read, while senha_ is what mudaIP sends.
    senha_ = *senha;
    registro_.senha = *senha;
    if (!dsm_.LeConfiguracao(c->ip, registro_))
        return Escolha::SenhaInvalida;
    porta_ = QString::number(registro_.porta);
    return Escolha::Lida;
}

bool ConfigConversor::piscaLED(int indice)
{
    const ConversorEncontrado* c = conversor(indice);
    if (!c)
        return false;
    dsm_.Seleciona(indice);
    dsm_.PiscaLED(c->ip);
    return true;
}

std::optional<QString> ConfigConversor::status(int indice)
{
    const ConversorEncontrado* c = conversor(indice);
    if (!c)
        return std::nullopt;
    dsm_.Seleciona(indice);
    return QStringLiteral("Status: ") + TextoStatus(dsm_.Status(c->ip));
}

void ConfigConversor::mudaIP(int indice, const QString& novoIP)
{
    if (const ConversorEncontrado* c = conversor(indice))
        dsm_.MudaIP(c->mac, c->ip, novoIP, senha_);
}

Retorno ConfigConversor::grava(int indice, const Edicao& edicao)
{
    const ConversorEncontrado* c = conversor(indice);
    if (!c)
        return {-1, TextoSelecioneConversor()};
    // With configuraPorta off the typed text is not parsed: "abc" is ignored and 3000 is written.
    const std::optional<int> porta = edicao.configuraPorta ? PortaConversor(edicao.porta) : PortaPadrao;
    if (!porta)
        return {-1, QStringLiteral("Informe uma porta de 1 a 65535!")};
    // Copied before the reset below, because the write is authorised by what was read, not by the
    // new values.
    const QString senhaLida = registro_.senha;
    const QString ipLido = registro_.ip;
    registro_ = {};
    registro_.senha = edicao.senha;
    registro_.mac = c->mac;
    registro_.dono = edicao.dono;
    registro_.dispositivo = edicao.dispositivo;
    registro_.ip = c->ip;
    registro_.porta = registro_.porta2 = quint16(*porta);
    dsm_.Seleciona(indice);
    if (!dsm_.GravaConfiguracao(registro_, ipLido, senhaLida))
        return {-1, QStringLiteral("O conversor não aceitou a configuração!")};
    // A refused write has returned above with the component still open; aberto_ keeps the
    // destructor from closing it twice.
    dsm_.Fecha();
    aberto_ = false;
    porta_ = QString::number(*porta);
    return {};
}

ConversorEscolhido ConfigConversor::escolhido(int indice) const
{
    // Without a converter the address is empty; an empty porta_ converts to 0.
    const ConversorEncontrado* c = conversor(indice);
    return {c ? c->ip : QString(), porta_.toInt()};
}

std::optional<int> PortaConversor(const QString& texto)
{
    bool ok = false;
    // " 3001 " gives 3001; "" fails the conversion and "70000" fails the range.
    const int porta = texto.trimmed().toInt(&ok);
    if (!ok || porta < 1 || porta > 65535)
        return std::nullopt;
    return porta;
}

QString TextoSelecioneConversor()
{
    return QStringLiteral("Selecione um conversor");
}
