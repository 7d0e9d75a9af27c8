#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QAction;
class QDateEdit;

// "Exportar pontos (Serviço Primme)": the punches of a period, one 33-character line
// each with the employee's badge text.
class TfmExportaPontos : public QDialog
{
    Q_OBJECT

public:
    explicit TfmExportaPontos(QSqlDatabase db, QWidget* pai = nullptr);

    QDateEdit* dtInicio;
    QDateEdit* dtFim;
    QAction* actExportar;
    QAction* actFechar;

    void actExportarExecute();

private:
    void exporta();

    QSqlDatabase db_;
};
