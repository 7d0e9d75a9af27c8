#pragma once

#include <QString>

class QWidget;

// The check of a collected AFD file against the HR product, which the collection
// window runs after a collection; the main window hands in the one it has.
class VerificacaoRH
{
public:
    virtual ~VerificacaoRH() = default;
    // False when the check does not run (no file, no HR database) or its window did
    // not close with OK; an error of the check is thrown (ErroSistema).
    virtual bool ImportaAFDTarvelon(const QString& arquivo, QWidget* pai) = 0;
};
