#pragma once

#include "drivers/henry/7x/Formatacao7x.h"

#include <QDialog>

class Kernel7x;
class QChartView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

// The memory formatting wizard of the 7X clock of IndiceKernel: shows the clock's
// layout, asks for the sections and their sizes, and sends the new layout.
class TfmFormatacao : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFormatacao(Kernel7x* kernel, QWidget* pai = nullptr);

    int IndiceKernel = 0;
    int Digitos = 0;
    bool MemoriaExpandida = false;

    // The layout read from the clock, then the new one from the last page on.
    const SFormatacao& formatacao() const { return formatacao_; }

    QStackedWidget* Notebook1;
    QChartView* Chart1;        // page 1
    QPlainTextEdit* Memo1;     // page 1: the failure text
    QPushButton* sbRecursos[6]; // page 2, by Formatacao7x::Pedido::Recurso
    QLineEdit* edFuncoes;
    QLineEdit* edFeriados;
    QLineEdit* edAcionamentos;
    QLineEdit* edListaAcesso;
    QLineEdit* edPeriodos;
    QLineEdit* edHorarios;
    QLineEdit* edEscalas;
    QLineEdit* edPeriodosHorario;
    QLineEdit* edDuracaoEscala;
    QLineEdit* edMensagens;
    QLineEdit* edUsuarios;
    QChartView* Chart2; // page 9
    QPushButton* btAnterior;
    QPushButton* btAvancar;
    QPushButton* btCancel;
    QTimer* Timer1;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaTela();
    void Timer1Timer();
    void btAvancarClick();
    void btAnteriorClick();
    void mudaPagina(int pagina);
    // The wizard's answers; an empty field of a chosen section throws ErroSistema.
    Formatacao7x::Pedido pedido() const;

    Kernel7x* kernel_;
    SFormatacao formatacao_;
};
