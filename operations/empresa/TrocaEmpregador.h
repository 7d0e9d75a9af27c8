#pragma once

#include "core/ui/Mensagens.h"
#include "operations/coleta/ColetaHenry.h"
#include "operations/coleta/ColetaID671.h"
#include "operations/empresa/EmpregadorRelogio.h"

#include <QString>

#include <functional>
#include <optional>

class Dataset;
class TdmDados;
class TfREPDimep;
class QWidget;

// What the employer exchanges take from the main window: the window the drivers show
// over, the operator's word on a Control iD certificate not confirmed yet, and the Dimep
// module set for the clock on which dmDados.tbColetor stands.
struct ContextoEmpregador
{
    QWidget* pai = nullptr;
    ConfirmaCertificado confirma;
    std::function<TfREPDimep&()> CriaDimep;
};

// The clock of the exchange.
struct RelogioEmpregador
{
    int idcoletor = 0;
    RelogioColeta conexao; // model, ip, port, login, password
    QString endereco;      // an iDClass clock's address (url when ipdinamico is "S")
    int com = 0;           // the serial REP's port number
    QString codigoColetor; // the REP number registered for the clock
};
// The clock on which `tbColetor` stands, registered with REP number `codigoColetor`.
// Throws ErroSistema when it stands on none.
RelogioEmpregador RelogioEmpregadorDe(const Dataset& tbColetor, const QString& codigoColetor);

// How a send went: whether the clock is to be linked to the company sent alone, and the
// box for the operator (none after a send that relinks).
struct ResultadoEnvio
{
    bool vincula = false;
    std::optional<Mensagens::Caixa> caixa;
};
// Sends the company to the clock through its model's driver: Control iD 671 (its
// document, CEI and the responsible person's CPF checked before the login), Top Data,
// iDClass, Dimep, and the serial REP for any other model (its status read and its REP
// number checked first). Only the Top Data, iDClass and serial REP sends relink.
ResultadoEnvio EnviaEmpregador(TdmDados& dados, const RelogioEmpregador& relogio,
                               const DadosEmpregador& empresa, const ContextoEmpregador& contexto);

// The employer read from the clock through its model's driver, or the box that says why
// it was not read. A serial REP without an employer gives an empty document.
struct LeituraEmpregador
{
    std::optional<DadosEmpregador> empregador;
    Mensagens::Caixa falha{Mensagens::Tipo::Informacao, {}, {}};
};
LeituraEmpregador LeEmpregador(TdmDados& dados, const RelogioEmpregador& relogio,
                               const ContextoEmpregador& contexto);

// What a receive leaves: the box for the operator (none when the clock was linked as
// asked) and the company to show.
struct ResultadoRecebimento
{
    std::optional<Mensagens::Caixa> caixa;
    int idempresa = 0;
};
inline const QString TextoSemEmpregador =
    QStringLiteral("O REP não tem empregador registrado (CPF/CNPJ vazio ou zerado). Nada foi alterado.");
inline const QString TextoSemPrivilegio = QStringLiteral(
    "A empresa registrada no REP não está entre as empresas que você pode acessar. O vínculo do "
    "REP não foi alterado.");
// Reads the clock's employer and stores it (EmpregadorRelogio::GravaRecebido). Throws
// ErroBanco; nothing is written then.
ResultadoRecebimento RecebeEmpresa(TdmDados& dados, const RelogioEmpregador& relogio,
                                   const ContextoEmpregador& contexto);
