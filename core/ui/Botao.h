#pragma once

#include <QPushButton>

// A push button of `pai` with its caption, named so that tests and settings find it.
inline QPushButton* Botao(const char* nome, const QString& texto, QWidget* pai)
{
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QLatin1String(nome));
    return botao;
}
