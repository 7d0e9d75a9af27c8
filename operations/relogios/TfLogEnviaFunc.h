#pragma once

#include <QDateTime>
#include <QDialog>

#include <optional>

class Dataset;
class QLineEdit;
class QPushButton;
class QTableView;

// The period of the log from two date texts "dd/mm/yyyy": from the start of the first
// day to the start of the day after the second; none when either is not a date.
struct PeriodoLog
{
    QDateTime inicio;
    QDateTime fim; // excluded

    static std::optional<PeriodoLog> De(const QString& de, const QString& ate);
};

// "Colaboradores": the employee operations the clock service logged for the active clock
// chosen, in the period that "Filtrar" sets.
class TfLogEnviaFunc : public QDialog
{
    Q_OBJECT
public:
    explicit TfLogEnviaFunc(QWidget* parent = nullptr);

    QLineEdit* edDe;
    QLineEdit* edAte;
    QPushButton* Button1;
    QPushButton* btFechar;
    QTableView* DBGrid1; // clocks
    QTableView* DBGrid2; // log

    void Button1Click();

private:
    void mostraLog();

    Dataset* qyColetores;
    Dataset* qyLog;
    std::optional<PeriodoLog> periodo_;
};
