#pragma once

#include "tests/service/ProgramaDrennic.h"
#include "tests/support/EsquemaTeste.h"

// drennic run against the suite's database (ProgramaDrennic).
class DrennicTeste : public TesteComEsquema, protected ProgramaDrennic
{
protected:
    void SetUp() override { prepara(banco().parametros()); }
};
