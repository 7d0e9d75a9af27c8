#pragma once

#include <QChar>
#include <QString>

// Typing of a time "hh:mm" in a schedule field, one key at a time: only digits, ":"
// and backspace ('\b') are taken; ":" only after the hour; the ":" is put in by itself
// after two digits, and a full time moves the operator to the next field.
struct DigitacaoHora
{
    bool aceita = false; // false: the key is refused and the field is left as it was
    QString texto;
    int cursor = 0;
    bool avanca = false; // the field is full: the focus goes to the next one

    static constexpr int Tamanho = 5;

    // The key typed at `cursor` in `texto`.
    static DigitacaoHora Digita(const QString& texto, int cursor, QChar tecla);
};
