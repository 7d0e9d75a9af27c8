#pragma once

#include "core/settings/ChavesIni.h"

#include <QString>

// Waits of the vendor drivers, pending messages running meanwhile, each scaled by
// EscalaEsperas percent (tests set 0).
inline int EscalaEsperas = 100;
void EsperaDriver(int ms);

// A setting of sistema.ini through the data module; its default without one.
QString ConfiguracaoDriver(const ChaveTexto& chave);
bool ConfiguracaoDriver(const ChaveBooleano& chave);
