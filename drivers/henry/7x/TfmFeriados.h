#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class Dataset;
class FonteDados;
class Kernel7x;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

// The holiday list of the clocks (tbferiadorel, days "dd/mm" of the current year): kept
// through the two edits and the navigator, sent to and read from the 7X clock
// IndiceKernel, and completed with the fixed national holidays.
class TfmFeriados : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFeriados(Kernel7x* kernel, QWidget* pai = nullptr);

    int IndiceKernel = 0;
    // The day whose year the holidays are sent in; today unless set.
    void defineHoje(std::function<QDate()> hoje) { hoje_ = std::move(hoje); }

    // Adds the day unless it is listed; a database error is thrown (ErroBanco).
    void InsereFeriado(const QString& dia, const QString& descricao);

    Dataset* tbFeriadoRel;
    QTableView* DBGrid1;
    QLineEdit* edDia;
    QLineEdit* edDescricao;
    QToolButton* nbPrimeiro;
    QToolButton* nbAnterior;
    QToolButton* nbProximo;
    QToolButton* nbUltimo;
    QToolButton* nbIncluir;
    QToolButton* nbExcluir;
    QToolButton* nbEditar; // the edits change the current row only while it is being edited
    QToolButton* nbGravar;
    QToolButton* nbCancelar;
    QPushButton* btGerar;
    QPushButton* btEnviar;
    QPushButton* btReceber;
    QPushButton* btRetorna;

private:
    void montaTela();
    QToolButton* botaoNavegador(const char* nome, const QString& texto, const QString& dica);
    void btGerarClick();
    void btEnviarClick();
    void btReceberClick();
    void btExcluirClick();
    void reabre();
    QString diaEm(int linha) const;
    // Runs `acao`, showing a database or system error instead of letting it through.
    void protegido(const std::function<void()>& acao);

    Kernel7x* kernel_;
    FonteDados* fonte_;
    std::function<QDate()> hoje_;
};
