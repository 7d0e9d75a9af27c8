#pragma once

#include "drivers/afd/GravaArquivoAFD.h"

#include <QString>

#include <optional>

class Dataset;

// The employer query of the collection window for a clock model: every column of the
// companies linked to the clock (:pidcoletor) in tbempresarep, with the clock's
// idcoletor and descricao and its REP number as codigocoletor, taken from the model's
// settings table (a clock without a settings row has an empty number) or from
// tbcoletor. 7X clocks have no REP number column. No query for a model the window
// does not collect. The SQL carries the SQL Server lock hint.
std::optional<QString> SqlLocalizaEmpresa(const QString& modelo);

// The employer of the AFD header: the first row of an employer query; empty values
// when it has none.
EmpregadorAFD EmpregadorDaConsulta(const Dataset& consulta);
