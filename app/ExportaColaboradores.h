#pragma once

#include <QByteArray>
#include <QString>

class Dataset;

// The employee export file: one line per employee of the operator's companies (every
// employee for an operator with access to every company), in name order, each line
// the matricula left-padded with "0" to 20, ";", the name padded to 50, ";", the PIS
// padded to 20, and CR LF. Latin-1 text.
namespace ExportaColaboradores {

QString Linha(const QString& matricula, const QString& nome, const QString& pis);
// Reads the employees through `consulta` (the data module's qySQL) and gives the file.
// Throws ErroBanco.
QByteArray Conteudo(Dataset& consulta);
// Writes the file in place of `arquivo`; throws ErroArquivo (the file stays as it was)
// or ErroBanco.
void Gera(Dataset& consulta, const QString& arquivo);

} // namespace ExportaColaboradores
