#pragma once

#include "drivers/afd/ColetaAFD.h"
#include "operations/coleta/ColetaHenry.h"

class Dataset;
class QWidget;

// The collection window's box after a collection that stored every record.
inline const QString ArquivoColetado = QStringLiteral("Arquivo coletado!");

// What a collection shows at its end.
struct MensagemColeta
{
    enum class Tipo
    {
        Informacao,
        Aviso
    };
    Tipo tipo = Tipo::Informacao;
    QString texto;
};

// The address an iDClass clock is reached at: tbcoletor url when ipdinamico is "S",
// else ip.
QString EnderecoIDClass(const Dataset& tbColetor);

// The collection of an iDClass clock as one run of the collection rule (RodadaColeta,
// whole-AFD answers): its driver window reads the clock's AFD, whole, for each request of
// the run (the answer "from NSR n" is the AFD from its n-th record on; a renewed request
// connects again), the records the run takes go into tbafd, and the file is written from
// tbafd in the 1510 layout when a record is stored and the clock's records are its own.
// Success only when the run completed; else its message (what it stored, where the next
// run goes on), with the notices of refusals and skips after it.
MensagemColeta ColetaIDClass(const RelogioColeta& relogio, const QString& endereco, const ColetaAFD& coleta,
                             int idColetor, QWidget* pai);

// The collection of a Top Data clock as one run of the collection rule: its driver reads
// the records the run asks (a renewed request on a new connection) and stores the ones it
// takes; the file is written from tbafd in the 1510 layout as for iDClass and
// "Arquivo coletado!" told (marked when simulated) only when the run completed. Not
// connected: the driver's failure.
MensagemColeta ColetaTopData(const RelogioColeta& relogio, const ColetaAFD& coleta, int idColetor,
                             QWidget* pai);
