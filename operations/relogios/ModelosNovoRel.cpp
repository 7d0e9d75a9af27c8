/*
 * Holds the rules for registering a new clock: a table of equipment, the connections each one
 * allows, the page that follows a connection, the default credentials and the checks on what was
 * typed. DoEquipamento looks up the table in Modelos, and VerificaConclusao uses it to decide
 * whether a REP number is required. The two Verifica functions stop at the first problem and
 * return its text with the field concerned, or nothing when the data passes.
 */
#include "operations/relogios/ModelosNovoRel.h"

#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"
#include "drivers/vendor/TfTopData.h"

namespace NovoRel {

using CadastroRelogios::BotaoModelo;
using CadastroRelogios::Ligacao;

// Built on the first call and kept until the program ends, so the references DoEquipamento returns
// stay valid. The rows are filled by position and must follow the order of the fields.
const QList<ModeloNovoRel>& Modelos()
{
    // clang-format off
    static const QList<ModeloNovoRel> modelos = {
        // equipamento, legenda, proxima, modelo, soTcp, porta, numeroREP, loginSenha, ipDinamico, conversor, url
        {Equipamento::Relogio7x, QStringLiteral("Relógio 7x"), Pagina::TipoCom, std::nullopt, false, {}, false, false, true, true, true},
        {Equipamento::Catraca7x, QStringLiteral("Catraca 7x"), Pagina::TipoCom, std::nullopt, false, {}, false, false, true, true, true},
        {Equipamento::Primme, QStringLiteral("Primme"), Pagina::Tcp, BotaoModelo::Prisma, false, {}, false, false, false, false, true},
        {Equipamento::Primme671, QStringLiteral("Primme 671"), Pagina::Tcp, BotaoModelo::Primme671, false, {}, false, false, false, false, true},
        {Equipamento::Superfacil, QStringLiteral("Superfácil"), Pagina::Tcp, BotaoModelo::Superfacil, false, {}, false, false, false, false, true},
        {Equipamento::Hexa, QStringLiteral("Hexa"), Pagina::Tcp, BotaoModelo::Hexa, false, {}, false, true, false, false, true},
        {Equipamento::Morvenza, QStringLiteral("Morvenza"), Pagina::Tcp, BotaoModelo::Morvenza, false, {}, false, true, false, false, true},
        {Equipamento::SfAdv, QStringLiteral("Prisma SF Adv"), Pagina::Tcp, BotaoModelo::SfAdv, false, {}, false, true, false, false, true},
        {Equipamento::REPip, QStringLiteral("REPip"), Pagina::Serial, BotaoModelo::RepIP, false, {}, true, false, false, false, true},
        {Equipamento::MDREP, QStringLiteral("MD REP"), Pagina::Tcp, BotaoModelo::MDREP, true, {}, false, false, false, false, false},
        {Equipamento::IDClassIDX, QStringLiteral("ID Class iDX"), Pagina::Tcp, BotaoModelo::IDClass, true, QStringLiteral("443"), true, true, true, false, true},
        {Equipamento::TopData, QStringLiteral("Top Data"), Pagina::Tcp, BotaoModelo::TopData, true, QStringLiteral("51000"), true, true, false, false, true},
        {Equipamento::IDClass671, QStringLiteral("ID Class 671"), Pagina::Tcp, BotaoModelo::ID671, true, QStringLiteral("443"), true, true, false, false, true},
    };
    // clang-format on
    return modelos;
}

const ModeloNovoRel& DoEquipamento(Equipamento equipamento)
{
    for (const ModeloNovoRel& m : Modelos()) {
        if (m.equipamento == equipamento)
            return m;
    }
    // Reached when an equipment has no row, so a new Equipamento value needs one in Modelos.
    throw ErroSistema(QStringLiteral("Modelo de equipamento desconhecido."));
}

bool LigacaoHabilitada(Equipamento equipamento, Ligacao ligacao)
{
    if (equipamento == Equipamento::MDREP)
        return false;
    // True when both tests agree: REPip gets only Serial232, the others get everything except it.
    // REPip with TCPIP compares false with true and is disabled; Hexa with TCPIP compares false
    // with false and is enabled.
    return (ligacao == Ligacao::Serial232) == (equipamento == Equipamento::REPip);
}

Pagina PaginaDaLigacao(Ligacao ligacao)
{
    // Each connection has its own case without a default, so a compiler can warn about one added
    // later. The return after the switch covers values outside the enumeration.
    switch (ligacao) {
    case Ligacao::TCPIP:
        return Pagina::Tcp;
    case Ligacao::Serial232:
    case Ligacao::Serial485:
        return Pagina::Serial;
    case Ligacao::USB:
        return Pagina::NomeEquip;
    case Ligacao::Modem:
        return Pagina::Modem;
    }
    return Pagina::Tcp;
}

std::optional<Credenciais> CredenciaisPadrao(Equipamento equipamento, const IniFile& ini)
{
    if (equipamento == Equipamento::IDClass671)
        return Credenciais{ler(ini, Chaves::LoginPadraoCI671), ler(ini, Chaves::SenhaPadraoCI671)};
    // Only the password has a default here. The login stays unset because for this model it is a
    // CPF, checked in VerificaConclusao.
    if (equipamento == Equipamento::TopData)
        return Credenciais{std::nullopt, ler(ini, Chaves::ChavePadraoTopData)};
    return std::nullopt;
}

std::optional<int> PortaIP(const QString& texto)
{
    // The flag separates a typed 0 from text that is no number, though both are refused: " 443 "
    // gives 443, while "", "abc", "0" and "65536" give nothing.
    bool numero = false;
    const int porta = texto.trimmed().toInt(&numero);
    if (!numero || porta < 1 || porta > 65535)
        return std::nullopt;
    return porta;
}

std::optional<Recusa> VerificaTcp(TdmDados& dados, const CadastroRelogios::DadosNovoRelogio& novo)
{
    // The port is checked first because the search for a duplicate address needs its number.
    const std::optional<int> porta = PortaIP(novo.portaIP);
    if (!porta)
        return Recusa{QStringLiteral("Informe uma porta entre 1 e 65535!"), Campo::Porta};
    if (CadastroRelogios::ColetorPorEndereco(dados, novo.ip, *porta))
        return Recusa{QStringLiteral("Já existe equipamento cadastrado com este IP/Porta. Favor verificar"),
                      Campo::IP};
    // The URL is required only with a dynamic IP; otherwise it may stay empty.
    if (novo.ipDinamico && novo.url.trimmed().isEmpty())
        return Recusa{QStringLiteral("Favor informar a URL!"), Campo::URL};
    return std::nullopt;
}

std::optional<Recusa> VerificaConclusao(TdmDados& dados, Equipamento equipamento,
                                        const CadastroRelogios::DadosNovoRelogio& novo)
{
    if (novo.descricao.trimmed().isEmpty())
        return Recusa{QStringLiteral("Informe o nome do equipamento!"), Campo::Nome};
    // In the table this flag is set for REPip, ID Class iDX, Top Data and ID Class 671; the others
    // skip both checks of the number.
    if (DoEquipamento(equipamento).numeroREP) {
        if (novo.numeroREP.trimmed().isEmpty())
            return Recusa{QStringLiteral("Informe o número do REP, utilizando o botão de Status!"),
                          Campo::NumeroREP};
        // Searched without surrounding spaces, so "123 " is looked up as "123".
        if (CadastroRelogios::ColetorPorCodigo(dados, novo.numeroREP.trimmed()))
            return Recusa{
                QStringLiteral("Já existe este REP cadastrado no sistema. Não é possível recadastrar!"),
                Campo::NumeroREP};
    }
    // Every exchange with the clock connects with this CPF.
    if (equipamento == Equipamento::TopData) {
        // A value here is the reason for refusing the CPF; none means it was accepted.
        if (const std::optional<QString> cpf = RecusaCpfTopData(novo.login))
            return Recusa{*cpf, Campo::Login};
    }
    return std::nullopt;
}

} // namespace NovoRel
