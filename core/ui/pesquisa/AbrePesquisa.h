#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

class IniFile;
class QWidget;

// What a caller of the search dialog asks for. Empty texts are arguments not given.
struct ArgumentosPesquisa
{
    QStringList Rotulos; // column captions, 1 to 6; empty ones after the first are skipped
    QStringList Campos;  // fields in the same order; fields beyond the captions are only returned
    QString Tabela;
    QString Titulo;
    QString TabelaJoin;
    QString CampoJoin;
    QString Filtro; // SQL condition written by the caller
    QString Limite; // default row limit, decimal
    QString TextoInicial;
    QString Conexao; // connection name; empty: the default connection
};

using ResultadoPesquisa = std::array<QVariant, 6>;

namespace Rotinas {

// Lets the operator pick a row in the modal search dialog. On OK element i holds
// field i of the chosen row (null when the list was empty); the others, and all six
// on cancel, are invalid QVariants. The order column and the row limit per table
// are kept in `ini`. An error of the first search (a bad filter or name) is thrown
// (ErroSistema, ErroBanco); later ones are shown while the dialog stays open.
ResultadoPesquisa AbrePesquisa(const ArgumentosPesquisa& argumentos, IniFile& ini, QWidget* pai = nullptr);
// The same with sistema.ini in PastaSistema.
ResultadoPesquisa AbrePesquisa(const ArgumentosPesquisa& argumentos, QWidget* pai = nullptr);

} // namespace Rotinas
