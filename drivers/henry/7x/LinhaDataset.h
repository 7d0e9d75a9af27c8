#pragma once

#include "core/data/Dataset.h"

#include <QVariantMap>

// The current row of a dataset as column name (lower case) to value.
inline QVariantMap LinhaDataset(const Dataset& dataset)
{
    QVariantMap linha;
    for (const QString& campo : dataset.campos())
        linha.insert(campo.toLower(), dataset.campo(campo));
    return linha;
}
