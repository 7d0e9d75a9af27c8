#pragma once

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class CampoEscolha;
class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;

// "Exportar registro de ponto": the punches of a period, optionally of one company,
// department, clock and employee, in the layout "formatoexporta" names (0: one line
// per punch; 1: one line per employee and day with up to "Qtde:" times).
class TfmExporta : public QDialog
{
    Q_OBJECT

public:
    // `aoProgresso` steps the main window's progress bar after each line written.
    TfmExporta(QSqlDatabase db, int formato, std::function<void(int posicao, int total)> aoProgresso = {},
               QWidget* pai = nullptr);

    CampoEscolha* edEmpresa;
    CampoEscolha* edDepto;
    CampoEscolha* edColetor;
    CampoEscolha* edColaborador;
    QLabel* lbDepto; // "Equipe" caption: the configured department label
    QDateEdit* dtInicio;
    QDateEdit* dtFim;
    QLineEdit* edQtde;
    QAction* actExportar;
    QAction* actFechar;

    void actExportarExecute();

private:
    void exporta();

    QSqlDatabase db_;
    int formato_;
    std::function<void(int, int)> aoProgresso_;
};
