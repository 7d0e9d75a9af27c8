#pragma once

#include <QDialog>

class IniFile;
class QLabel;
class QTimer;
class Tmex;

// Reads the serial number of an iButton on the 1-Wire adapter every 100 ms while open;
// the code label shows the last code read. OK returns whatever the label shows.
class TfmLerIbutton : public QDialog
{
    Q_OBJECT

public:
    // [LEITOR] PORTA (1), [DS9] INICIO (7) and TAMANHO (6), [CONFIG] TIPOIBUTTON (1).
    TfmLerIbutton(const IniFile& ini, Tmex& tmex, QWidget* pai = nullptr);

    QString Codigo() const;
    void LeIdentificador();
    void done(int resultado) override;

    const int PortaLeitor;
    const int InicioCodigo;
    const int TamanhoCodigo;
    const int TipoAdaptador;
    bool AdaptadorPronto = false;

    QLabel* lbCodigo;
    QTimer* Timer1;

private:
    Tmex& tmex_;
};
