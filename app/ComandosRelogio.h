#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The commands of the clock list's popup menu: which items a clock shows, and which
// window or driver serves a command for each model code.
namespace ComandosRelogio {

enum class Comando
{
    Configuracao,
    Formatacao,
    Status,
    Alterar,
    Excluir,
    BipNegado,
    BipLiberado,
    DataHoraConfiguravel,
    DataHoraAtual,
    MensagensPadrao,
    MensagensEspecificas,
    Acionamentos,
    Feriados,
    ListaAcesso,
    Digitais,
    ColetarRegistros,
    RecuperarRegistros,
    ColetarRegistrosREP,
    ListaColaborador,
    EnviarReceberEmpresa,
    ReemitirAFD,
    AtivarDesativar,
};

// What serves a command: a window (named as its class), a step of the main window, or
// nothing for a model outside the command's list.
enum class Destino
{
    Nenhum,
    TfmConfig,
    TfmConfigHexa,
    TfmConfigMorvenza,
    TfmConfigPrisma,
    TfmConfigSuperfacil,
    TfmFormatacao,
    TfmAltera,
    TfmDataHora,
    TfmMensagensPadrao,
    TfmMsgEspecificas,
    TfmAcionamentos,
    TfmFeriados,
    TfmListaAcesso,
    TfmDigitalPrisma,
    TfmDigital,
    TfmColetaREP,
    TfmColeta,
    TfEnviaRecebeColaborador,
    TfmColaboradoresREP,
    TfEnviaRecebeEmpresa,
    TfReemissao,
    TfColabColetorBiometria,
    TfColaboradorBiometria,
    // Steps of the main window.
    Exclusao,
    AtivacaoRelogio,
    BipKernel,
    DataHoraKernel,
    RecuperaRegistrosKernel,
    DataHoraPorModelo, // the current time sent by model (serial REP, Dimep, ...)
    StatusREP,         // serial REP status
    RecebeAFDSerial,   // serial REP collection
    ColetaDimep,
};

// One popup item: its object name, the command it runs, its caption, the submenu
// holding it (nullptr: the popup itself) and the separator drawn above it (nullptr: none).
struct ItemPopup
{
    const char* nome;
    Comando comando;
    const char* caption;
    const char* menu = nullptr;
    const char* separadorAcima = nullptr;
};
// Every command item of the popup, in menu order.
const QList<ItemPopup>& ItensPopup();
// The item of a command.
const ItemPopup& ItemDe(Comando comando);

// The fields a command sets on the window it opens (each window reads its own).
struct CamposJanela
{
    int IndiceKernel = 0;
    int IdColetor = 0;
    int IdEmpresa = 0;
    QString CodigoColetor;
    QString ModoBiometria;
    QString Caption;         // empty: the window's own
    QString Label8;          // the "Coletor:" label
    QString Label6;          // the re-issue window's clock
    int PosicaoRelogio = -1; // the 7X template window's item position
    int PosicaoMarcada = -1;
    int Digitos = 0; // the 7X formatting window
    bool MemoriaExpandida = false;
    bool Habilita7X = false; // the edit window's 7X-only controls
    QString Ip;              // the edit window's address control
};

// Destination of a command for a model code.
Destino Rota(Comando comando, const QString& modelo);
// Whether the command talks to the clock (so needs its maker's component); editing,
// deleting, (de)activating and re-issuing work on the database alone.
bool FalaComRelogio(Comando comando);
// Whether the command runs the company check of the collection first.
bool VerificaEmpresa(Comando comando, const QString& modelo);
// Whether templates can be queued for collection from a clock of this model.
bool RecolheBiometria(const QString& modelo);

// What the popup shows for the selected clock.
struct ContextoPopup
{
    QString modelo;      // tipoequipamento
    int placa = 0;       // placa
    QString ativo;       // ativo
    QString tipoUsuario; // the operator's type
};
struct EstadoPopup
{
    QHash<QString, bool> visiveis; // item, submenu and separator names
    QString captionAtivacao;       // "Ativar" or "Desativar"
};
EstadoPopup Popup(const ContextoPopup& contexto);
// The popup's submenus (name, caption) and separators, as Popup() reports them.
struct MenuPopup
{
    const char* nome;
    const char* caption;
};
const QList<MenuPopup>& MenusPopup();
inline constexpr const char* SeparadorExibir = "N1";
inline constexpr const char* SeparadorDigitais = "N2";
inline constexpr const char* SeparadorColetar = "N3";
inline constexpr const char* SeparadorAlterar = "N4";

} // namespace ComandosRelogio
