#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <set>

class Dataset;
class TdmDados;

// The clock register's data operations behind the main window's commands: a new
// clock with its company link and export schedules, delete, activate, deactivate,
// and the company check. No question is asked and no box is shown here; the shared
// clock dataset dmDados.tbColetor is left open on the clock.
namespace CadastroRelogios {

// Link buttons of the new-clock wizard.
enum class Ligacao
{
    TCPIP,
    Serial232,
    Serial485,
    USB,
    Modem
};

// Working-mode buttons; the value is the stored modocom digit.
enum class Modo
{
    Off = 0,
    On = 1,
    OnOff = 2,
    OnOffCtrl = 3
};

// Model buttons, in the order in which the first pressed one decides the model.
enum class BotaoModelo
{
    TopData,
    IDClass,
    ID671,
    Hexa,
    Morvenza,
    Prisma,
    Primme671,
    Superfacil,
    SfAdv,
    RepIP,
    MDREP
};

// What the new-clock wizard hands over after OK.
struct DadosNovoRelogio
{
    QString descricao; // Edit2
    QString numeroREP; // edNumREPip
    Ligacao ligacao = Ligacao::TCPIP;
    Modo modo = Modo::On;
    bool ipDinamico = false;                  // ckIPDinamico
    QString url;                              // edURL
    QString ip;                               // JvIPAddress1
    QString portaIP = QStringLiteral("3000"); // Edit1
    QString portaSerial;                      // cbPortaSerial: "COM" + port number
    QString portaModem;                       // cbPortaModem: "COM" + port number
    QString telefone;                         // Edit3
    QString numrel;                           // cbNumRel
    bool catraca = false;                     // sbCatraca
    std::set<BotaoModelo> modelos;            // pressed model buttons; none: a 7X clock
    QString login;                            // edLogin
    QString senha;                            // edSenha
    int velocidade = 0;                       // RadioGroup1: 0 "9600", 1 "19200", 2 "57600", 3 "115200"
    QString impressaoCertificado;             // SHA-256 the operator confirmed for the clock (hex)
};

// The model code the pressed buttons give.
QString TipoEquipamento(const DadosNovoRelogio& dados);
// The port number stored in tbcoletor.com: the digits after "COM" of the modem
// combo for the modem link, else of the serial combo; empty when the text is not
// "COM" and a number.
QString NumeroPorta(const DadosNovoRelogio& dados);

// Closes dmDados.tbColetor and opens it on the clock.
void PosicionaColetor(TdmDados& dados, int idcoletor);
// Positions tbColetor on the clock and posts `edicao` of its row; a failed post is
// cancelled and thrown (ErroBanco).
void EditaColetor(TdmDados& dados, int idcoletor, const std::function<void(Dataset&)>& edicao);

// Appends the clock row (its key from the database), reopens tbColetor on it, links
// it to the current company and puts it into every export schedule; errors of the
// last two are ignored. Returns the new idcoletor. Throws ErroBanco when the clock
// row cannot be written.
int NovoRelogio(TdmDados& dados, const DadosNovoRelogio& novo);

// Deletes the clock's tbconfigrepsup row (an error is ignored), then its tbcoletor
// row. Other rows that refer to the clock (schedules, links, punches) stay. A clock
// that is no longer there is left alone. Throws ErroBanco.
void ExcluiRelogio(TdmDados& dados, int idcoletor);

// ativo "S" and dataativacao = `hoje` as "dd/mm/yyyy"; the clock's export-schedule
// rows are replaced by one per export schedule in one transaction (a failed insert
// keeps the rows as they were, and is not reported). Throws ErroBanco.
void AtivaRelogio(TdmDados& dados, int idcoletor, const QDate& hoje = QDate::currentDate());
// ativo "N" and datadesativacao = `hoje` as "dd/mm/yyyy"; the clock leaves every
// export schedule. Throws ErroBanco.
void DesativaRelogio(TdmDados& dados, int idcoletor, const QDate& hoje = QDate::currentDate());

// The clock stored with this ip text and port. Throws ErroBanco.
std::optional<int> ColetorPorEndereco(TdmDados& dados, const QString& ip, int porta);

// The clock whose codigocoletor (a REP number) is the one given. Throws ErroBanco.
std::optional<int> ColetorPorCodigo(TdmDados& dados, const QString& codigoColetor);

// True when a company is linked to the clock in tbempresarep. Throws ErroBanco.
bool TemEmpresa(TdmDados& dados, int idcoletor);

} // namespace CadastroRelogios
