#pragma once

#include "operations/coleta/ColetaHenry.h"
#include "operations/coleta/ColetaID671.h"

#include <QString>

#include <functional>
#include <memory>

class Dataset;
class TdmDados;
class TfHexa;
class TfmPrisma;
class QWidget;
class Hamster;
class Kernel7x;
class TfREPDimep;

// Attempts of a command to a clock before it counts as failed.
inline constexpr int Tentativas = 3;

// The clock of a send or a receive: the columns of its tbcoletor row.
struct RelogioEnvio
{
    int idcoletor = 0;
    QString tipoequipamento;
    QString descricao;
    QString ip;
    QString portaip;
    QString loginhexa;
    QString senhahexa;
};

// The clock on which `tbColetor` stands.
RelogioEnvio RelogioDe(const Dataset& tbColetor);
// The port of the clock; throws ErroSistema when portaip is not a whole number.
int PortaDe(const RelogioEnvio& relogio);
// The Hexa-family driver window of the model (HEXA, SFADV, COMPAC).
std::unique_ptr<TfHexa> DriverHexaDo(const QString& modelo, QWidget* pai);
// The Prisma-line driver window of the model: TfmSuperFacilREP for REPSUP and REPSUP671
// (Modelo671 set for the latter), TfmPrisma otherwise.
std::unique_ptr<TfmPrisma> DriverPrismaDo(const QString& modelo, QWidget* pai);
// A HEXA or SFADV clock of the 671 layout (tbconfighexa.versao_produto beginning "3")
// names employees by CPF; COMPAC and the others by PIS. Throws ErroBanco.
bool IdentificaPorCpf(TdmDados& dados, const RelogioEnvio& relogio);

// What the employee sends and receives take from the main window: the 7X component with
// the device index of each 7X clock (-1 when it has none), the Dimep driver set for the
// clock on which dmDados.tbColetor stands, and the operator's word on a Control iD
// certificate not confirmed yet. The window holds its own Hamster for 7X templates.
struct ServicosColaboradores
{
    Kernel7x* Kernel = nullptr;
    std::function<int(int idColetor)> IndiceKernel;
    Hamster* Hamster1 = nullptr;
    std::function<TfREPDimep&()> CriaDimep;
    ConfirmaCertificado confirma;
};
