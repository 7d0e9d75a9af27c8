#pragma once

#include <QDialog>

#include <functional>

class Kernel7x;
class QProgressBar;
class QStatusBar;
class QTimer;

// What the collection hands to the main window: its history and its Label4.
struct SaidaColeta
{
    std::function<void()> LimpaHistorico;
    std::function<void(const QString&)> AdicionaHistorico;
    std::function<void(const QString&)> MostraRegistros;
};

// "Coletar registros" of a 7X clock (IdColetor, its Kernel device IndiceKernel): shown
// modally, Timer1 runs the packet collection once, and the window closes itself after
// `esperaFechamento` ms.
class TfmColeta : public QDialog
{
    Q_OBJECT
public:
    TfmColeta(Kernel7x* kernel, SaidaColeta saida, QWidget* pai = nullptr);

    int IndiceKernel = 0;
    int IdColetor = 0;
    int esperaFechamento = 2000;

    QProgressBar* ProgressBar1;
    QStatusBar* StatusBar1;
    QTimer* Timer1; // 350 ms, once

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Timer1Timer();

    Kernel7x* kernel_;
    SaidaColeta saida_;
};
