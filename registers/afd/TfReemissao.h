#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;

// "Reemissão do AFD": a new AFD file of a Prisma clock from its stored punch lines, by
// period or by NSR.
class TfReemissao : public QDialog
{
    Q_OBJECT
public:
    TfReemissao(QSqlDatabase db, int idColetor, const QString& descricao, QWidget* pai = nullptr);

    QLabel* Label6; // the clock
    QTabWidget* PageControl1;
    QDateEdit* dtInicio;
    QDateEdit* dtFim;
    QLineEdit* edNsrInicial;
    QLineEdit* edNsrFinal;
    QAction* actExportar;
    QAction* actFechar;

    void actExportarExecute();

private:
    void exporta();

    QSqlDatabase db_;
    int idColetor_;
};
