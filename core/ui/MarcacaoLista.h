#pragma once

class QTreeWidget;

// The check boxes of every row of a list: all checked, all unchecked, or each inverted.
enum class Marcacao
{
    Marca,
    Desmarca,
    Inverte
};
void MarcaLinhas(QTreeWidget& lista, Marcacao marcacao);
