#pragma once

#include "registers/listas/TfmLista.h"

#include <optional>

// The clocks the operator may see, active or not, by description. Fills itself when
// created.
class TfmListaColetores : public TfmLista
{
    Q_OBJECT

public:
    explicit TfmListaColetores(QWidget* pai = nullptr);

    // The id of a clock the list leaves out (the other side of a choice of two), from
    // the next refill on; none leaves none out.
    std::optional<int> CondicaoExtra;

protected:
    ComandoLista comando(const QString& texto, const QString& campoOrdem) const override;
};
