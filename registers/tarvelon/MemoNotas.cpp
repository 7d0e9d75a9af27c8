/*
 * Writes notes through a cursor on the memo's document, which works on a read-only memo too.
 */
#include "registers/tarvelon/MemoNotas.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

void AcrescentaNota(QTextEdit& memo, const NotaImportacao& nota)
{
    QTextCharFormat formato;
    formato.setForeground(nota.cor);
    formato.setFontWeight(nota.negrito ? QFont::Bold : QFont::Normal);
    formato.setFontPointSize(nota.tamanho);
    QTextDocument& documento = *memo.document();
    QTextCursor cursor(&documento);
    cursor.movePosition(QTextCursor::End);
    // A written line is marked, so that an empty first line counts too.
    if (!documento.isEmpty() || documento.lastBlock().userState() >= 0)
        cursor.insertBlock();
    cursor.setBlockCharFormat(formato);
    cursor.insertText(nota.texto, formato);
    // A fresh block has state -1, so after an empty note only this mark makes the next one start a
    // new line.
    cursor.block().setUserState(1);
}
