#pragma once

#include "core/ui/Mensagens.h"
#include "operations/coleta/ColetaID671.h"
#include "operations/datahora/DataHoraRelogio.h"

#include <QDateTime>

#include <functional>
#include <optional>

class Kernel7x;
class TdmDados;
class QWidget;

// "Data/hora" > "Configurável" on the clock on which dmDados.tbColetor stands, by its
// model: a typed date and time sent, or the clock's own read.

// What the operations need besides the clock: the window the drivers show over, the
// Kernel and the clock's device index (7X), the operator's answer on a Control iD
// certificate, and the computer's clock (tests set it).
struct ContextoDataHoraRelogio
{
    QWidget* pai = nullptr;
    Kernel7x* kernel = nullptr;
    int IndiceKernel = 0;
    ConfirmaCertificado confirma;
    std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };
};

// What the operator is told: a box, or (7X) a text for the main window's footer; and
// what was read, for the window's edits.
struct ResultadoDataHora
{
    std::optional<Mensagens::Caixa> caixa;
    QString rodape;
    std::optional<DataHoraLida> lida;
};

// Sends `dataHora` (seconds 00; a Control iD 671 clock gets the computer's seconds) with
// the period, where the model takes one. Nothing for a model without this command.
ResultadoDataHora EnviaDataHoraRelogio(TdmDados& dados, const QDateTime& dataHora,
                                       const std::optional<PeriodoVerao>& verao,
                                       const ContextoDataHoraRelogio& contexto);
// Reads the clock's date and time, and its period where the model has one. A reading
// that fails gives its message and nothing read.
ResultadoDataHora RecebeDataHoraRelogio(TdmDados& dados, const ContextoDataHoraRelogio& contexto);
