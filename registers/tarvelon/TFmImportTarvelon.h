#pragma once

#include "registers/tarvelon/ImportacaoColaboradoresTarvelon.h"

#include <QWidget>

class QTextEdit;

// "Resumo de Integração": what the import did in one HR company, in a read-only
// memo; a tool window on top of the others, centred on the desktop, that deletes
// itself when closed.
class TFmImportTarvelon : public QWidget
{
    Q_OBJECT
public:
    explicit TFmImportTarvelon(const ResumoEmpresaTarvelon& resumo, QWidget* pai = nullptr);

    QTextEdit* Memo1;
};
