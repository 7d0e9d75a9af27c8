#pragma once

class QWidget;
class TdmDados;

// The start-up's import from the HR product once its central database is there:
// TfIntegracao when [INTEGRA] EXIBIR, then by NIVEL (0 import, 1 ask first, 2 never)
// and FORMAIMP (0 this program imports, 1 the procedure spSincronizaKyv where the
// engine has it). Every failure is shown and ends the import; nothing is thrown, so
// the start-up goes on. The summary windows belong to `pai`.
void IntegraColaboradoresTarvelon(TdmDados& dados, QWidget* pai);
