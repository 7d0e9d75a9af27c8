#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

class Dataset;

// The rows a 7X collection leaves, written through the data module's datasets. Each
// throws ErroSistema (ErroBanco) when the database refuses.

// Appends the tblogcoleta row of a collection that starts: begun `agora`, on the clock,
// with the filter's start when there is one, sucesso "N". Its key, from the database.
int AbreLogColeta(Dataset& tbLogColeta, int idColetor, const std::optional<QDateTime>& filtro,
                  const QDateTime& agora);
// Closes the row as a success: datahorafim `agora`, sucesso "S".
void FechaLogColeta(Dataset& tbLogColeta, int idLogColeta, const QDateTime& agora);
// Appends a tbbackupafd row holding the archive of a collected file.
void GravaBackupAFD(Dataset& TbBackupAFD, const QByteArray& arquivo, int idPermisso, const QDateTime& agora);
