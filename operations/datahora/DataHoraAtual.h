#pragma once

#include "core/ui/Mensagens.h"
#include "operations/coleta/ColetaID671.h"
#include "operations/datahora/DataHoraRelogio.h"

#include <QDateTime>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class Dataset;
class QWidget;
class TfREPDimep;

// What "Atual" needs besides the clock: the window the drivers show over, the operator's
// answer on a Control iD certificate, the Dimep module of the main window, and the clock
// of the computer (tests set it).
struct ContextoDataHora
{
    QWidget* pai = nullptr;
    ConfirmaCertificado confirma;
    std::function<TfREPDimep&()> dimep;
    std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };
};

// Sets the clock on which `tbColetor` stands to the computer's current time through the
// driver of its model (Control iD 671, iDClass, Prisma, Superfacil, Hexa, SF Advance,
// Morvenza, Dimep). The box that tells the operator how it went; none for a model
// without this command (Top Data, 7X and the serial REP go elsewhere). Nothing is stored
// and nothing retried.
std::optional<Mensagens::Caixa> EnviaDataHoraAtual(const Dataset& tbColetor, const QSqlDatabase& db,
                                                   const ContextoDataHora& contexto);
