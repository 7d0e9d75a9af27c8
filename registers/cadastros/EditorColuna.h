#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// A text box named `nome` that takes at most the characters the column holds on the
// engine in use.
QLineEdit* EditorColuna(const char* nome, const QString& tabela, const QString& coluna, QWidget* pai);
