#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The save dialog of the exports ("SaveDialog1"), started in `pastaInicial` when that
// folder exists, else in the program's folder: the chosen file, ".txt" added to a name
// without an extension; none when cancelled.
std::optional<QString> EscolheArquivoDestino(QWidget* pai, const QStringList& filtros,
                                             const QString& pastaInicial = {});
