#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

class Kernel7x;
class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;

// "Data/Hora" of the clock on which dmDados.tbColetor stands: "&Enviar" sends the typed
// date and time (and the daylight-saving period), "&Receber" reads the clock's into the
// edits. A 7X clock's outcome goes to `rodape` (the main window's footer); the others'
// to a box. A date or time that does not exist is refused before anything is sent.
class TfmDataHora : public QDialog
{
    Q_OBJECT
public:
    TfmDataHora(Kernel7x* kernel, std::function<void(const QString&)> rodape, QWidget* pai = nullptr);

    int IndiceKernel = 0;
    std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };

    QLineEdit* edHora;
    QLineEdit* edData;
    QGroupBox* gbVerao;
    QCheckBox* CheckBox1;
    QDateEdit* edHVeraoIni;
    QDateEdit* edHVeraoFim;
    QAction* actEnviar;
    QAction* actReceber;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void actEnviarExecute();
    void actReceberExecute();

    Kernel7x* kernel_;
    std::function<void(const QString&)> rodape_;
};
