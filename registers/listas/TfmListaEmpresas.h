#pragma once

#include "registers/listas/TfmLista.h"

// The company chooser: every company the operator may see, or those linked to one
// clock. Fills itself when shown; a caller may call Timer1Timer first to count the
// rows. Shift+Enter ends with ResultadoSim.
class TfmListaEmpresas : public TfmLista
{
    Q_OBJECT

public:
    explicit TfmListaEmpresas(QWidget* pai = nullptr);

    // Above 0: only the companies linked to this clock in tbempresarep.
    int IdColetor = 0;

protected:
    ComandoLista comando(const QString& texto, const QString& campoOrdem) const override;
};
