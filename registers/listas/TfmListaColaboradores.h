#pragma once

#include "registers/listas/TfmLista.h"

class QCheckBox;
class QComboBox;

// Employees by name or registration number, at most 200, optionally only those of
// the company of dmDados->tbEmpresa. Fills itself when created.
class TfmListaColaboradores : public TfmLista
{
    Q_OBJECT

public:
    explicit TfmListaColaboradores(QWidget* pai = nullptr);

protected:
    ComandoLista comando(const QString& texto, const QString& campoOrdem) const override;

private:
    QCheckBox* ckFiltraEmpresa;
    QComboBox* cbEmpresa;
};
