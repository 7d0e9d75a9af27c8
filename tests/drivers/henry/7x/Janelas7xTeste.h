#pragma once

#include "core/data/TdmDados.h"
#include "platform/kernel7x/Kernel7xSimulado.h"
#include "tests/support/EsquemaTeste.h"

#include <QAction>
#include <QTemporaryDir>

#include <memory>

// A data module on the suite's database (dmDados), PastaSistema in a folder of the
// test's own, and a 7X clock registered in the simulated Kernel with its tbcoletor row
// (settings never read), on which dmDados->tbColetor stands.
class Janelas7xTeste : public TesteComEsquema
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Clicks the tool button of an action, as the operator does.
    static void clica(QAction* acao);
    // Runs SQL on the suite's database and gives the rows, columns joined by "|".
    QStringList linhas(const QString& sql) const;
    // dmDados->tbColetor on the clock again (after a direct change of its row).
    void posiciona();

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    Kernel7xSimulado kernel;
    int indice = -1;
    Relogio7xSimulado* relogio = nullptr;
    int idColetor = 0;

private:
    QString pastaSistemaAnterior_;
};
