#pragma once

#include "core/data/TdmDados.h"
#include "tests/support/EsquemaTeste.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A data module on the suite's database, with its own sistema.ini in a temporary
// folder; the tables the record rules touch are emptied before each test.
class DadosTeste : public TesteComEsquema
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The first column of every row of `sql`, as text.
    QStringList linhas(const QString& sql) const;

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
};
