#pragma once

#include "core/data/TdmDados.h"
#include "platform/kernel7x/Kernel7xSimulado.h"
#include "tests/support/EsquemaTeste.h"

#include <QTemporaryDir>

#include <memory>

// A data module (dmDados) on the suite's database with `tabelas` emptied, and a 7X clock
// registered in a simulated component.
class Janela7xTeste : public TesteComEsquema
{
protected:
    void prepara(const QStringList& tabelas);
    void TearDown() override;
    // Clicks a control as the operator does.
    static void clica(QWidget* controle);
    // The component's calls on the clock since the registration, without the index.
    QStringList chamadas() const;

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    Kernel7xSimulado kernel;
    int indice = -1;
    Relogio7xSimulado* relogio = nullptr;
    qsizetype chamadasAntes_ = 0;
};
