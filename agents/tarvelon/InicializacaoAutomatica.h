#pragma once

#include <QString>

// The scheduler's autostart entry: an XDG desktop entry named "Agenda Coleta AFD" in
// the user's autostart folder that starts `programa`, written in place of the one
// there. False when it cannot be written.
bool GravaRegistroInicializacao(const QString& pastaAutostart, const QString& programa);

// The user's autostart folder ($XDG_CONFIG_HOME/autostart).
QString PastaAutostart();

inline const QString MensagemFalhaAutostart = QStringLiteral(
    "Problemas ao gravar dados no registro! Verifique se sua senha possui privilégios de administrador");
