#pragma once

#include "platform/serial/PortasSeriais.h"

#include <QDialog>

class IniFile;
class QAction;
class QComboBox;

// The general settings: the serial ports of the iButton reader ([LEITOR] PORTA) and of
// the proximity reader ([LEITOR] PORTAPROX), named "COM<n>", and the kind of iButton
// adapter ([CONFIG] TIPOIBUTTON 1 "Serial", 6 "USB").
class TfConfGeral : public QDialog
{
    Q_OBJECT
public:
    TfConfGeral(IniFile& ini, const FontePortasSeriais& fonte, QWidget* pai = nullptr);

    // Fills both port lists and selects the stored ports.
    void ListaPortasSeriais();

    QComboBox* cbIbutton;
    QComboBox* cbModelo;
    QComboBox* cbProximidade;
    QAction* actOK;
    QAction* actCancelar;

private:
    void montaTela();
    void FormCreate();
    // Stores the settings in order; on a failure the error is shown, what was stored
    // before it stays, and the window stays open.
    void actOKExecute();

    IniFile& ini_;
    const FontePortasSeriais& fonte_;
    QList<PortaSerial> portas_;
};
