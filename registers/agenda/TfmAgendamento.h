#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QTimeEdit;

// The AFD collection schedules of the clocks: the open rows of the clock chosen in
// the clock grid, added one by one or projected over a period, and removed while
// they are open.
class TfmAgendamento : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAgendamento(QSqlDatabase db, QWidget* parent = nullptr);
    ~TfmAgendamento() override;

    void btAdicionarClick();
    void btRemoverClick();
    void btProjetarClick();

    QTableView* dbgColetores;
    QTableView* dbgAgendamentos;
    QDateTimeEdit* edDataHora; // "Data/Hora agendamento"
    QDateEdit* edInicio;       // "Coletar a partir de"
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    QComboBox* cbFrequencia;
    QDateEdit* edProjInicio;
    QDateEdit* edProjFim;
    QTimeEdit* edHora; // "Executar às"
    QPushButton* btProjetar;

private:
    // idcoletor of the clock chosen in the grid; 0 for none.
    int coletorAtual() const;
    void atualizaAgendamentos();
    void protegido(const std::function<void()>& passo);

    QSqlDatabase db_;
    QSqlQueryModel* coletores_;
    QSqlQueryModel* agendamentos_;
};
