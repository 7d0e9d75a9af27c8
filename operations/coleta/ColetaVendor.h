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

// The collection of an iDClass clock: its driver window saves the clock's AFD text into
// the collection's file, the records above the highest stored NSR go into tbafd
// (duplicates skipped, any other failure stops) and the file is written again from
// tbafd in the 1510 layout. Driver errors are thrown.
MensagemColeta ColetaIDClass(const RelogioColeta& relogio, const QString& endereco, const ColetaAFD& coleta,
                             int idColetor, QWidget* pai);

// The collection of a Top Data clock: its driver reads the records from the first one
// missing in tbafd and stores them in batches; on success the file is written from
// tbafd in the 1510 layout and "Arquivo coletado!" told (marked when simulated). A
// failure keeps the batches stored before.
MensagemColeta ColetaTopData(const RelogioColeta& relogio, const ColetaAFD& coleta, int idColetor,
                             QWidget* pai);
