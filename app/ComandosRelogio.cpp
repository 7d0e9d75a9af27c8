/*
 * Decides, mostly from a clock's model code, what its popup menu offers and what serves each
 * command. The tables give items and submenus in menu order, Popup gives the visibility of each by
 * object name, and Rota gives the window or main-window step for a chosen command. Nothing here
 * opens a window or talks to a clock, and no state is kept beyond the constant tables. Popup and
 * Rota hold their model lists separately, so a change of model support has to be made in both.
 */
#include "app/ComandosRelogio.h"

#include "core/relogios/ModelosRelogio.h"

#include <initializer_list>

namespace ComandosRelogio {

namespace {

bool um(const QString& modelo, std::initializer_list<QString> modelos)
{
    for (const QString& m : modelos) {
        if (modelo == m)
            return true;
    }
    return false;
}

// Models whose collection goes through the AFD collection window.
bool coletaPorJanelaAFD(const QString& modelo)
{
    using namespace Modelo;
    return um(modelo, {CLASS, CI671, PRISMA, REPSUP, REPSUP671, HEXA, TOPD, SFADV, COMPAC});
}

} // namespace

const QList<MenuPopup>& MenusPopup()
{
    // Built once and kept for the life of the program, so references into it stay valid; the menu
    // field in ItensPopup repeats these names.
    static const QList<MenuPopup> menus = {
        {"Bip1", "Bip"},
        {"Datahora1", "Data/hora"},
        {"Setoresdimensionveis1", "Setores dimensionáveis"},
    };
    return menus;
}

const QList<ItemPopup>& ItensPopup()
{
    // Row order is menu order, and a separator goes with the row it stands above. Each nome must
    // be spelled as in Popup, which reports visibility under the same string.
    static const QList<ItemPopup> itens = {
        {"Configurao1", Comando::Configuracao, "Configuração", nullptr, SeparadorExibir},
        {"Formatao1", Comando::Formatacao, "Formatação"},
        {"Status1", Comando::Status, "Status"},
        {"Negado1", Comando::BipNegado, "Negado", "Bip1"},
        {"Liberado1", Comando::BipLiberado, "Liberado", "Bip1"},
        {"Configurvel1", Comando::DataHoraConfiguravel, "Configurável", "Datahora1"},
        {"Atual1", Comando::DataHoraAtual, "Atual", "Datahora1"},
        {"ConfigMSGpadro1", Comando::MensagensPadrao, "Mensagens padrão"},
        {"Feriados1", Comando::Feriados, "Feriados", "Setoresdimensionveis1"},
        {"Acionamentos1", Comando::Acionamentos, "Acionamentos", "Setoresdimensionveis1"},
        {"Listadeacesso1", Comando::ListaAcesso, "Lista de acesso", "Setoresdimensionveis1"},
        {"ConfMensagensespecficas1", Comando::MensagensEspecificas, "Mensagens específicas",
         "Setoresdimensionveis1"},
        {"Digitais1", Comando::Digitais, "Digitais", nullptr, SeparadorDigitais},
        {"Listadecolaboradores1", Comando::ListaColaborador, "Lista de colaborador"},
        {"EnviarReceberEmpresa1", Comando::EnviarReceberEmpresa, "Enviar/Receber Empresa"},
        {"Coletarregistros1", Comando::ColetarRegistros, "Coletar registros", nullptr, SeparadorColetar},
        {"ColetarRegistrosREP1", Comando::ColetarRegistrosREP, "Coletar Registros do REP"},
        {"Recuperarregistros1", Comando::RecuperarRegistros, "Recuperar registros"},
        {"ReemitirAFD1", Comando::ReemitirAFD, "Reemitir AFD"},
        {"Alterar1", Comando::Alterar, "Alterar", nullptr, SeparadorAlterar},
        {"Excluir1", Comando::Excluir, "Excluir"},
        {"ATIVARDESATIVAR1", Comando::AtivarDesativar, "ATIVAR/DESATIVAR"},
    };
    return itens;
}

const ItemPopup& ItemDe(Comando comando)
{
    for (const ItemPopup& item : ItensPopup()) {
        if (item.comando == comando)
            return item;
    }
    // Each Comando value has a row in the table; a new value without one would end here, which is
    // undefined behaviour.
    Q_UNREACHABLE();
}

// Some commands serve a fixed list of models and give Nenhum outside it; others have a general
// destination for the models not listed. An unknown code therefore gets Nenhum for Formatacao but
// TfmDigital for Digitais.
Destino Rota(Comando comando, const QString& modelo)
{
    using namespace Modelo;
    const bool m7x = modelo == M7X;
    switch (comando) {
    case Comando::Configuracao:
        if (m7x)
            return Destino::TfmConfig;
        if (um(modelo, {HEXA, SFADV}))
            return Destino::TfmConfigHexa;
        if (modelo == COMPAC)
            return Destino::TfmConfigMorvenza;
        if (modelo == PRISMA)
            return Destino::TfmConfigPrisma;
        if (um(modelo, {REPSUP, REPSUP671}))
            return Destino::TfmConfigSuperfacil;
        return Destino::Nenhum;
    case Comando::Formatacao:
        return m7x ? Destino::TfmFormatacao : Destino::Nenhum;
    case Comando::Status:
        return modelo == REPIP ? Destino::StatusREP : Destino::Nenhum;
    case Comando::Alterar:
        return Destino::TfmAltera;
    case Comando::Excluir:
        return Destino::Exclusao;
    case Comando::BipNegado:
    case Comando::BipLiberado:
        return m7x ? Destino::BipKernel : Destino::Nenhum;
    case Comando::DataHoraConfiguravel:
        return um(modelo, {MDREP, CLASS}) ? Destino::Nenhum : Destino::TfmDataHora;
    case Comando::DataHoraAtual:
        return m7x ? Destino::DataHoraKernel : Destino::DataHoraPorModelo;
    case Comando::MensagensPadrao:
        return m7x ? Destino::TfmMensagensPadrao : Destino::Nenhum;
    case Comando::MensagensEspecificas:
        return m7x ? Destino::TfmMsgEspecificas : Destino::Nenhum;
    case Comando::Acionamentos:
        return m7x ? Destino::TfmAcionamentos : Destino::Nenhum;
    case Comando::Feriados:
        return m7x ? Destino::TfmFeriados : Destino::Nenhum;
    case Comando::ListaAcesso:
        return m7x ? Destino::TfmListaAcesso : Destino::Nenhum;
    case Comando::Digitais:
        return um(modelo, {PRISMA, REPSUP, REPSUP671, TOPD, COMPAC, SFADV, CLASS, HEXA})
                   ? Destino::TfmDigitalPrisma
                   : Destino::TfmDigital;
    // Tested in order, from the AFD window's models to the single ones: PRISMA gives TfmColetaREP,
    // M7X gives TfmColeta, and a code matching none of the tests gives Nenhum.
    case Comando::ColetarRegistros:
        if (coletaPorJanelaAFD(modelo))
            return Destino::TfmColetaREP;
        if (m7x)
            return Destino::TfmColeta;
        if (modelo == REPIP)
            return Destino::RecebeAFDSerial;
        if (modelo == MDREP)
            return Destino::ColetaDimep;
        return Destino::Nenhum;
    case Comando::RecuperarRegistros:
        return m7x ? Destino::RecuperaRegistrosKernel : Destino::Nenhum;
    case Comando::ColetarRegistrosREP:
        return Destino::TfmColetaREP;
    case Comando::ListaColaborador:
        return um(modelo, {CLASS, REPIP}) ? Destino::TfEnviaRecebeColaborador : Destino::TfmColaboradoresREP;
    case Comando::EnviarReceberEmpresa:
        return um(modelo, {REPIP, MDREP, TOPD, CI671, CLASS}) ? Destino::TfEnviaRecebeEmpresa
                                                              : Destino::Nenhum;
    case Comando::ReemitirAFD:
        return modelo == PRISMA ? Destino::TfReemissao : Destino::Nenhum;
    case Comando::AtivarDesativar:
        return modelo == MDREP ? Destino::Nenhum : Destino::AtivacaoRelogio;
    }
    return Destino::Nenhum;
}

bool FalaComRelogio(Comando comando)
{
    switch (comando) {
    case Comando::Alterar:
    case Comando::Excluir:
    case Comando::AtivarDesativar:
    case Comando::ReemitirAFD:
        return false;
    // A new command counts as talking to the clock until it is listed above.
    default:
        return true;
    }
}

bool RecolheBiometria(const QString& modelo)
{
    // A list of exclusions: a model code not named here, even an unknown one, gives true.
    return !um(modelo, {Modelo::CI671, Modelo::CLASS, Modelo::TOPD, Modelo::REPIP, Modelo::M7X});
}

bool VerificaEmpresa(Comando comando, const QString& modelo)
{
    // Rota is asked so that a model without a collection skips the check. PRISMA gives true; MDREP
    // gives false though it has a destination, and so does ColetarRegistrosREP for any model.
    return comando == Comando::ColetarRegistros && modelo != Modelo::MDREP &&
           Rota(comando, modelo) != Destino::Nenhum;
}

// Fills an entry for every item, submenu and separator, hidden ones included, so a lookup by a
// name from the tables finds one.
EstadoPopup Popup(const ContextoPopup& c)
{
    using namespace Modelo;
    const QString& m = c.modelo;
    const bool m7x = m == M7X;
    const bool usuario = c.tipoUsuario == QLatin1String("U");
    EstadoPopup e;
    QHash<QString, bool>& v = e.visiveis;
    const auto define = [&v](const char* nome, bool visivel) {
        v.insert(QString::fromLatin1(nome), visivel);
    };

    define("Configurao1", !um(m, {REPIP, MDREP, CLASS, CI671}));
    // The 7X-only entries; the submenus Bip1 and Setoresdimensionveis1 are switched together with
    // their items, so that no empty submenu is left.
    for (const char* nome :
         {"Formatao1", "Bip1", "Negado1", "Liberado1", "ConfigMSGpadro1", "Setoresdimensionveis1",
          "Feriados1", "Acionamentos1", "Listadeacesso1", "ConfMensagensespecficas1", "Recuperarregistros1"})
        define(nome, m7x);
    define("Status1", m == REPIP);
    define("Alterar1", !usuario);
    for (const char* nome : {"Excluir1", "Listadecolaboradores1", "Datahora1", "Atual1"})
        define(nome, true);
    define("Configurvel1", !um(m, {MDREP, CLASS}));
    define("Digitais1", !um(m, {REPIP, CI671, MDREP}));
    define("EnviarReceberEmpresa1", um(m, {REPIP, MDREP, TOPD, CI671, CLASS}));
    define("ATIVARDESATIVAR1", m != MDREP && !usuario);
    // Exactly one of these two collection items shows: placa 3 gives ColetarRegistrosREP1, any
    // other value, the default 0 included, gives Coletarregistros1.
    define("Coletarregistros1", c.placa != 3);
    define("ColetarRegistrosREP1", c.placa == 3);
    define("ReemitirAFD1", m == PRISMA);
    // Separators follow the model alone. When Alterar1 is hidden for a "U" operator,
    // SeparadorAlterar stands above Excluir1, the next row.
    define(SeparadorExibir, m != MDREP);
    define(SeparadorDigitais, m != MDREP);
    define(SeparadorColetar, !um(m, {REPIP, CI671}));
    define(SeparadorAlterar, m != CLASS);
    // The caption names the action, not the state: "S" gives "Desativar", and anything else, an
    // empty value included, gives "Ativar".
    e.captionAtivacao =
        c.ativo == QLatin1String("S") ? QStringLiteral("Desativar") : QStringLiteral("Ativar");
    return e;
}

} // namespace ComandosRelogio
