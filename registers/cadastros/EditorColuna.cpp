/*
 * Builds a text box whose length limit comes from the schema, so that the column's size need not
 * be repeated in each window.
 */
#include "registers/cadastros/EditorColuna.h"

#include "core/Globais.h"
#include "core/schema/Esquema.h"

#include <QLineEdit>

QLineEdit* EditorColuna(const char* nome, const QString& tabela, const QString& coluna, QWidget* pai)
{
    auto* editor = new QLineEdit(pai);
    editor->setObjectName(QLatin1String(nome));
    // A width of 0 sets no limit and leaves the box with Qt's default.
    if (const int largura = Esquema::LarguraTexto(tabela, coluna, Globais::TipoBanco))
        editor->setMaxLength(largura);
    return editor;
}
