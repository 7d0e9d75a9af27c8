#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The save dialog of the exports, started in `pastaInicial` when that folder exists, else
// in the program's folder: the file to write, ".txt" added to a name without an
// extension; none when cancelled or when the operator does not replace a file that
// exists (`pergunta`, as EscolheArquivoNovoOuSubstituido).
std::optional<QString> EscolheArquivoDestino(QWidget* pai, const QStringList& filtros,
                                             const QString& pastaInicial = {}, const QString& pergunta = {});
