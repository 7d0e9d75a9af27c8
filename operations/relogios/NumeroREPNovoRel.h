#pragma once

#include "core/relogios/CadastroRelogios.h"
#include "core/ui/Mensagens.h"
#include "operations/coleta/ColetaID671.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// "Status" of the new-clock wizard: the REP number read from the clock itself, through
// the driver of its model, whose window is shown over `pai`.
struct ContextoNumeroREP
{
    QWidget* pai = nullptr;
    // The serial REP's status query on port "COM<porta>"; its RetornoREP.
    std::function<QString(int porta)> abreREP;
    ConfirmaCertificado confirma;
};

struct ResultadoNumeroREP
{
    std::optional<QString> numeroREP;      // for the "Nº REP:" box; none leaves it
    bool simulado = false;                 // the number came from a simulated component
    std::optional<Mensagens::Caixa> caixa; // what to tell the operator
    std::optional<QString> portaIP;        // for the port box
    QString impressaoCertificado;          // a certificate confirmed now (hex), to be pinned with the row
};

// Asks the clock described by `novo` (its model, address, port, login, password, serial
// port and the certificate confirmed before) for its REP number. A model whose maker's
// component is not available gets that message, and nothing is asked.
ResultadoNumeroREP ConsultaNumeroREP(const CadastroRelogios::DadosNovoRelogio& novo,
                                     const ContextoNumeroREP& contexto);
