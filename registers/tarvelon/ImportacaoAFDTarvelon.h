#pragma once

#include "operations/coleta/VerificacaoRH.h"
#include "registers/tarvelon/VerificacaoAFDTarvelon.h"

class TdmDados;

// The check of an AFD file against the HR product on the data module's connections,
// then its notes window TfNotasImportacao, shown modally. Nothing happens when the
// file does not exist or the HR central database is not found (never on Oracle).
class ImportacaoAFDTarvelon : public VerificacaoRH
{
public:
    explicit ImportacaoAFDTarvelon(TdmDados& dados) : dados_(dados) {}

    // The main window's form: asks the operator first, and every failure ends the
    // check with a message of its own. A company whose number is not a whole number
    // is refused.
    void ImportaCompleta(const QString& arquivo, QWidget* pai);
    // The collection window's form: no question; errors are thrown; the window is
    // shown also after a divergence, with "Importar" disabled. True when it closed
    // with OK.
    bool ImportaAFDTarvelon(const QString& arquivo, QWidget* pai) override;

private:
    bool executa(const QString& arquivo, QWidget* pai, VerificacaoAFDTarvelon::Forma forma);

    TdmDados& dados_;
};
