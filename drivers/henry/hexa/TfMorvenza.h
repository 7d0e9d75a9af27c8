#pragma once

#include "drivers/henry/hexa/TfHexa.h"

class QTimer;

// The Morvenza driver window (model "COMPAC"): the Hexa driver with a fixed reply
// interval, its own log file without byte lines, templates of the D and L readings
// only and the AFD file always in the 1510 layout. A step starts at the first tick of
// tmIniciaComunicao after the window is shown; a step that ends with a code other
// than 0 closes the connection and pauses, so the next one connects and logs in again.
class TfMorvenza : public TfHexa
{
    Q_OBJECT
public:
    struct Tempos
    {
        int inicioMs = 1000;         // tmIniciaComunicao
        int respostaMs = 15000;      // reply interval; [COMUNICA] timeoutrecepcao is not read
        int pausaAposFalhaMs = 1000; // after a step that ended with a code other than 0
    };
    // Timings of the windows created from now on.
    static Tempos& TemposPadrao();

    explicit TfMorvenza(QWidget* parent = nullptr);

    static PerfilHexa Perfil();

protected:
    void agendaPasso() override;

private:
    QTimer* tmIniciaComunicao_;
};
