#pragma once

#include <QDialog>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "Importar AFD": loads an AFD file taken from a clock by other means into the stored
// punch lines of the clock its header names.
class TfImportaAFD : public QDialog
{
    Q_OBJECT
public:
    // `escolheModelo` asks the model of an unknown REP (none: the user gave up).
    using EscolheModelo = std::function<std::optional<QString>(QWidget* pai)>;

    TfImportaAFD(QSqlDatabase db, EscolheModelo escolheModelo, QWidget* pai = nullptr);

    QLineEdit* Edit1;
    QPushButton* Button1; // "..."
    QProgressBar* ProgressBar1;
    QAction* actImportar;
    QAction* ActSair;

    void Button1Click();
    void actImportarExecute();

private:
    void importa();

    QSqlDatabase db_;
    EscolheModelo escolheModelo_;
};
