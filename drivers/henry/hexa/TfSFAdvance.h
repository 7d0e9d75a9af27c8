#pragma once

#include "drivers/henry/hexa/TfHexa.h"

// The SF Advance driver window (model "SFADV"): the Hexa driver with its own window
// and, without [COMUNICA] NUMREGISTROHEXA, one record per RR request.
class TfSFAdvance : public TfHexa
{
    Q_OBJECT
public:
    explicit TfSFAdvance(QWidget* parent = nullptr);

    static PerfilHexa Perfil();
};
