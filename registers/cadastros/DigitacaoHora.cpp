/*
 * Works out what a time field holds after one key, as a pure function on text and cursor that
 * leaves applying the result to the caller. A refused key returns the input unchanged.
 */
#include "registers/cadastros/DigitacaoHora.h"

#include <QtGlobal>

DigitacaoHora DigitacaoHora::Digita(const QString& texto, int cursor, QChar tecla)
{
    DigitacaoHora r;
    r.texto = texto;
    r.cursor = qBound(0, cursor, int(texto.size()));
    const bool apaga = tecla == u'\b';
    const bool doisPontos = tecla == u':';
    if (apaga) {
        if (r.cursor > 0)
            r.texto.remove(--r.cursor, 1);
    } else {
        if (!tecla.isDigit() && !doisPontos)
            return {false, texto, cursor, false};
        // "8" followed by ":" is refused, so the hour needs two digits; "08" followed by ":" gives
        // "08:".
        if (doisPontos && (texto.size() < 2 || (texto.contains(u':') && texto.size() > 2)))
            return {false, texto, cursor, false};
        if (texto.size() >= Tamanho)
            return {false, texto, cursor, false};
        r.texto.insert(r.cursor++, tecla);
    }
    if (!r.texto.contains(u':')) {
        // Typing "8" after "0" gives "08:" with the cursor at 3. Backspace is exempt, or the ":"
        // could not be deleted from "08:". Typing "3" after that deletion makes "083", which
        // becomes "08:3" below.
        if (r.texto.size() == 2 && !apaga) {
            r.texto += u':';
            r.cursor = 3;
        } else if (r.texto.size() > 2) {
            r.texto = r.texto.left(2) + u':' + r.texto.mid(2, 2);
            r.cursor = int(r.texto.size());
        }
    }
    r.aceita = true;
    r.avanca = r.texto.size() == Tamanho;
    return r;
}
