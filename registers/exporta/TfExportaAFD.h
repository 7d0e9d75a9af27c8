#pragma once

#include <QDialog>
#include <QSqlDatabase>

class CampoEscolha;
class QAction;
class QDateEdit;

// "Exportar afd": the punch lines of one clock's stored AFD within a period, one
// 25-character line per punch with the employee's matricula.
class TfExportaAFD : public QDialog
{
    Q_OBJECT

public:
    explicit TfExportaAFD(QSqlDatabase db, QWidget* pai = nullptr);

    CampoEscolha* edColetor;
    QDateEdit* dtInicio;
    QDateEdit* dtFim;
    QAction* actExportar;
    QAction* actFechar;

    void actExportarExecute();

private:
    void exporta();

    QSqlDatabase db_;
};
