#pragma once

#include <QDialog>

class IniFile;
class QLabel;
class QSerialPort;

// Reads a proximity card from the reader on serial port "COM" + [LEITOR] PORTAPROX
// (9600 baud, 8N1, no flow control, DTR and RTS off), opened when the dialog is shown.
// The card label gathers the hexadecimal digits received; OK needs one at least.
class TfLerProximidade : public QDialog
{
    Q_OBJECT

public:
    explicit TfLerProximidade(const IniFile& ini, QWidget* pai = nullptr);

    QString Codigo() const;
    // "COM<n>" and the device it stands for.
    const QString& NomePorta() const { return nomePorta_; }

    QLabel* lbCartao;
    QSerialPort* Porta;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void confirma();

    QString nomePorta_;
    bool aberta_ = false;
};
