#pragma once

#include "registers/listas/TfmLista.h"

// The departments of the current company. Fills itself when created; accepts any
// row; Shift+Enter ends with ResultadoSim.
class TfmListaDeptos : public TfmLista
{
    Q_OBJECT

public:
    explicit TfmListaDeptos(QWidget* pai = nullptr);

protected:
    ComandoLista comando(const QString& texto, const QString& campoOrdem) const override;
};
