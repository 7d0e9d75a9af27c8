#pragma once

#include <QLineEdit>

// A password box that shows "*" for every character typed.
inline void ConfiguraCampoSenha(QLineEdit* campo)
{
    campo->setEchoMode(QLineEdit::Password);
    campo->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}
