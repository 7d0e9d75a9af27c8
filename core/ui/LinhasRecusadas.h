#pragma once

#include <QString>
#include <QStringList>

// The text of the box that names the lines of a file an import refused: their count,
// then the first of them, one per line.
QString TextoLinhasRecusadas(const QStringList& recusadas);
