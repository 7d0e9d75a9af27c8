#pragma once

#include "operations/empresa/TrocaEmpregador.h"

#include <QDialog>
#include <QString>

class Dataset;
class QAction;
class QTableView;
class TdmDados;

// "Empresas": the companies the operator may see, those linked to the clock on which
// dmDados.tbColetor stands drawn in blue; "&Enviar" sends the company under the cursor to
// the clock as its employer, "&Receber" reads the clock's employer and links the clock to
// that company (found by its document, or created).
class TfEnviaRecebeEmpresa : public QDialog
{
    Q_OBJECT
public:
    TfEnviaRecebeEmpresa(TdmDados& dados, ContextoEmpregador contexto, QWidget* parent = nullptr);

    // The REP number registered for the clock.
    QString CodigoColetor;

    QTableView* DBGrid1;
    QAction* actEnviar;
    QAction* actReceber;
    QAction* ActSair;
    Dataset* qyListaEmpresas;

    void actEnviarExecute();
    void actReceberExecute();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    // Reopens the list and moves the cursor to the company.
    void mostraEmpresa(int idempresa);

    TdmDados& dados_;
    ContextoEmpregador contexto_;
    int idColetor_ = 0;
};
