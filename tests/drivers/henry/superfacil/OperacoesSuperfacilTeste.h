#pragma once

#include "drivers/henry/superfacil/TfmSuperFacilREP.h"
#include "tests/drivers/henry/prismaops/OperacoesPrismaTeste.h"

// The operations' fixture with the fake clock answering as a "REPSUP671" Superfacil
// clock (three-digit result codes), the clock's row of that model.
class OperacoesSuperfacilTeste : public OperacoesPrismaTeste
{
protected:
    void SetUp() override
    {
        OperacoesPrismaTeste::SetUp();
        relogio.protocolo.digitosCodigo = 3;
        banco().executar(QStringLiteral("update tbcoletor set tipoequipamento = 'REPSUP671'"));
    }
};
