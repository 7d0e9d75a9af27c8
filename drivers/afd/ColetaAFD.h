#pragma once

#include "drivers/afd/GravaArquivoAFD.h"

#include <optional>

class QSqlRecord;

// What the AFD collection window hands to the driver of the clock it collects: the
// file to write, the date filter and the employer of the header. Drivers pass it on
// to the writer with the layout of their clock.
struct ColetaAFD
{
    QString arquivo;             // the file box
    bool filtrarPorData = false; // "Filtrar por data:"
    QString data;                // the date box, "dd/mm/yyyy hh:nn"
    EmpregadorAFD empregador;    // the first row of the window's employer query
};

// Employer values of a row of an employer query (columns tipopessoafj, cpfcnpj, cei,
// razaosocial, codigocoletor); missing or null columns give empty values.
EmpregadorAFD EmpregadorDoRegistro(const QSqlRecord& registro);

// The later-than filter when "Filtrar por data:" is ticked, else none. The date box is
// read only when it is ticked; no value when it does not hold a valid date and time.
std::optional<FiltroAFD> FiltroDaColeta(const ColetaAFD& coleta);

// The drivers' writer at the end of a collection. Throws ErroSistema when the date box
// holds no valid filter, else as the writer.
void GravaArquivoAFD(const ColetaAFD& coleta, LayoutAFD layout, const QList<QByteArray>& linhas,
                     const QDateTime& gravadoEm = QDateTime::currentDateTime());
