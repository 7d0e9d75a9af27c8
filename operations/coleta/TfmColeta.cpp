/*
 * Runs one 7X packet collection behind a small window and keeps that window alive meanwhile.
 * Showing it arms a one-shot timer, whose slot builds the collector and connects its callbacks to
 * the progress bar and status line. The work runs inside that slot, so the callbacks pump the
 * event loop to get the window repainted. Results leave through the SaidaColeta functions, and
 * accept() follows even after a caught ErroSistema.
 */
#include "operations/coleta/TfmColeta.h"

#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "operations/coleta/ColetaPacotes7x.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TfmColeta::TfmColeta(Kernel7x* kernel, SaidaColeta saida, QWidget* pai)
    : QDialog(pai), kernel_(kernel), saida_(std::move(saida))
{
    setObjectName(QStringLiteral("fmColeta"));
    setWindowTitle(QStringLiteral("Coletar registros"));
    auto* layout = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimumWidth(360);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(ProgressBar1);
    layout->addWidget(StatusBar1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(350);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfmColeta::Timer1Timer);
}

void TfmColeta::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Starting from the timer lets showEvent return, so the window can be painted before the
    // blocking collection begins.
    Timer1->start();
}

void TfmColeta::Timer1Timer()
{
    ColetaPacotes7x coleta(*kernel_, *dmDados);
    coleta.aoStatus = [this](const QString& texto) {
        StatusBar1->showMessage(texto);
        QCoreApplication::processEvents();
    };
    coleta.aoIniciar = [this](int maximo) {
        ProgressBar1->setRange(0, maximo);
        ProgressBar1->setValue(0);
    };
    coleta.aoAvancar = [this] {
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        QCoreApplication::processEvents();
    };
    try {
        const ResultadoColeta7x resultado =
            coleta.executa(IndiceKernel, IdColetor, QDateTime::currentDateTime());
        // A complete run with zero records, or one that stopped early, leaves the history as it
        // was.
        if (resultado.quantidade != 0 && resultado.completa()) {
            saida_.LimpaHistorico();
            saida_.AdicionaHistorico(QStringLiteral("Coleta realizada com sucesso."));
            saida_.AdicionaHistorico(
                QStringLiteral("Foram coletados %1 registros").arg(resultado.quantidade));
        }
        // Tests for presence, not for zero: a present 0 is shown as "000000 registros", and 42 as
        // "000042 registros".
        if (resultado.restantes)
            saida_.MostraRegistros(
                QStringLiteral("%1 registros").arg(*resultado.restantes, 6, 10, QLatin1Char('0')));
    } catch (const ErroSistema& e) {
        StatusBar1->showMessage(e.mensagem());
        Mensagens::erro(e.mensagem());
    }
    QCoreApplication::processEvents();
    QTimer::singleShot(esperaFechamento, this, &QDialog::accept);
}
