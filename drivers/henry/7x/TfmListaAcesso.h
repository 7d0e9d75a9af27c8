#pragma once

#include <QDialog>
#include <QList>
#include <QVariantMap>

class Kernel7x;
class QAction;
class QLabel;
class QTableWidget;

// The access list of the 7X clock IndiceKernel: "&Enviar" sends every employee's entry
// (tbcolaborador by name) in one batch of the component; "&Receber" adds the employees
// of the clock's entries that no employee's whole matricula matches.
class TfmListaAcesso : public QDialog
{
    Q_OBJECT
public:
    explicit TfmListaAcesso(Kernel7x* kernel, QWidget* pai = nullptr);

    int IndiceKernel = 0;

    // Reads the employees again; errors are thrown (ErroBanco).
    void CarregaColaboradores();

    QTableWidget* DBGrid1;
    QLabel* Panel1; // the status panel
    QAction* actEnviar;
    QAction* actReceber;
    QAction* actFechar;

private:
    void actEnviarExecute();
    void actReceberExecute();
    // Inserts the new employees in one transaction; throws ErroBanco.
    void InsereColaboradores(const QList<QVariantMap>& novos);

    Kernel7x* kernel_;
    QList<QVariantMap> colaboradores_;
};
