#pragma once

#include "core/util/Retorno.h"
#include "drivers/afd/ColetaAFD.h"

#include <QString>

#include <functional>
#include <optional>

#include <memory>

class Dataset;
class QWidget;
class TfHexa;
class TfmPrisma;

// The clock a collection reaches: the columns of its tbcoletor row.
struct RelogioColeta
{
    QString modelo; // tipoequipamento
    QString ip;
    int porta = 0;
    QString login;
    QString senha;
};

// The clock on which `tbColetor` stands; throws ErroSistema when it stands on none.
RelogioColeta RelogioDoColetor(const Dataset& tbColetor);

// The driver window of a Prisma-family model (PRISMA, REPSUP, REPSUP671) or of a
// Hexa-family model (HEXA, SFADV, COMPAC); null for another model.
std::unique_ptr<TfmPrisma> JanelaPrisma(const QString& modelo, QWidget* pai);
std::unique_ptr<TfHexa> JanelaHexa(const QString& modelo, QWidget* pai);

// The records of a collection read so far out of `maximo`; a maximum of 0 carries no count.
using ProgressoColeta = std::function<void(int posicao, int maximo)>;

// The collection of a Henry-family clock (PRISMA, REPSUP, REPSUP671, HEXA, SFADV,
// COMPAC) through its driver window, shown modally over `pai`: the driver stores the
// new records in tbafd, reports its progress to `progresso` and writes the AFD file of
// `coleta`; the driver's outcome. `avisos` gets the notices of the records and NSRs
// the clock could not give, recorded in this collection. No value for another model.
std::optional<Retorno> ColetaHenry(const RelogioColeta& relogio, const ColetaAFD& coleta,
                                   const ProgressoColeta& progresso, QStringList& avisos, QWidget* pai);
