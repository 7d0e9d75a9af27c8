#pragma once

#include "core/relogios/CadastroRelogios.h"

#include <QList>
#include <QString>

#include <optional>

class IniFile;
class TdmDados;

// The decisions of the new-clock wizard: which page follows, what each model button
// shows and proposes, and what keeps a page from being left.
namespace NovoRel {

enum class Pagina
{
    Bemvindo,
    Tipoequip,
    TipoCom,
    Tcp,
    Serial,
    Modem,
    NomeEquip
};

// The model buttons, in the order the wizard shows them.
enum class Equipamento
{
    Relogio7x,
    Catraca7x,
    Primme,
    Primme671,
    Superfacil,
    Hexa,
    Morvenza,
    SfAdv,
    REPip,
    MDREP,
    IDClassIDX,
    TopData,
    IDClass671
};

struct ModeloNovoRel
{
    Equipamento equipamento;
    QString legenda;
    Pagina proxima;                                      // after the model page
    std::optional<CadastroRelogios::BotaoModelo> modelo; // none: a 7X clock
    bool soTcp = false;                                  // TCP/IP chosen when the model page is left
    QString porta;                                       // port proposed then ("" keeps the box)
    bool numeroREP = false;                              // "Nº REP:" and "Status"
    bool loginSenha = false;                             // login and password boxes
    bool ipDinamico = false;                             // "IP Dinâmico"
    bool conversor = false;                              // converter search
    bool url = true;                                     // "URL"
};

const QList<ModeloNovoRel>& Modelos();
const ModeloNovoRel& DoEquipamento(Equipamento equipamento);

// Whether a link button can be chosen for the model.
bool LigacaoHabilitada(Equipamento equipamento, CadastroRelogios::Ligacao ligacao);
// The page after the link page.
Pagina PaginaDaLigacao(CadastroRelogios::Ligacao ligacao);

// Login and password proposed when the model page is left; none keeps the boxes.
struct Credenciais
{
    std::optional<QString> login; // none keeps the login box
    QString senha;
};
std::optional<Credenciais> CredenciaisPadrao(Equipamento equipamento, const IniFile& ini);

// The control a refusal sends the operator to.
enum class Campo
{
    IP,
    Porta,
    URL,
    Nome,
    NumeroREP,
    Login
};
struct Recusa
{
    QString mensagem;
    Campo campo;
};

// The port box as a port number (1 to 65535).
std::optional<int> PortaIP(const QString& texto);

// What keeps the TCP/IP page from being left: a port out of range, a clock already
// stored with the address and port, a dynamic address without its URL. Throws ErroBanco.
std::optional<Recusa> VerificaTcp(TdmDados& dados, const CadastroRelogios::DadosNovoRelogio& novo);
// What keeps "Concluir" from closing the wizard: no name; for a model with a REP number,
// none or one a stored clock already has; for a Top Data clock, a login that is no CPF.
// Throws ErroBanco.
std::optional<Recusa> VerificaConclusao(TdmDados& dados, Equipamento equipamento,
                                        const CadastroRelogios::DadosNovoRelogio& novo);

} // namespace NovoRel
