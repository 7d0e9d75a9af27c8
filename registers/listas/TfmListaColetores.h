#pragma once

#include "registers/listas/TfmLista.h"

// The clocks the operator may see, active or not, by description. Fills itself when
// created.
class TfmListaColetores : public TfmLista
{
    Q_OBJECT

public:
    explicit TfmListaColetores(QWidget* pai = nullptr);

    // A condition written by the calling code (never typed text), added to the
    // query from the next refill on.
    QString CondicaoExtra;

protected:
    ComandoLista comando(const QString& texto, const QString& campoOrdem) const override;
};
