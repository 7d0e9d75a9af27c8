#pragma once

#include "operations/digitais/DigitaisREP.h"

#include <QList>
#include <QPair>

class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QTreeWidget;

// The icon of a row's image index.
QIcon ImagemLinhaDigital(const QWidget& w, int indice);

// A template list shown in a tree view: a check box and the row's icon in the first
// column, then the key (when the list has one), the finger and the status.
class ListaDigitaisVisao
{
public:
    using Regra = std::function<bool(int linha, bool marcado)>;

    // A new list view with these column titles (the status column untitled).
    ListaDigitaisVisao(QWidget* pai, const char* nome, const QStringList& titulos);

    QTreeWidget* lista() const { return lista_; }
    void mostra(const QList<LinhaDigital>& linhas);
    void mostraLinha(const LinhaDigital& linha, int i);
    void leMarcas(QList<LinhaDigital>& linhas) const;
    void marca(const Regra& regra);
    // Focuses the first row whose text in `coluna` holds `texto` (case-sensitive); nothing
    // for an empty text.
    void pesquisa(const QString& texto, int coluna);
    // The popup of the list: "Selecionar todos", "Desmarcar todos", "Inverter seleção",
    // then `extras`; shown on a right click.
    QMenu* criaMenu(const QList<QPair<QString, Regra>>& extras = {});
    // The tab page of the list: a search box whose text, 500 ms after its last change,
    // is looked for in column `colunaPesquisa`, a label for the count, and the list.
    QWidget* criaPagina(int colunaPesquisa);

    QLineEdit* edPesquisa = nullptr;
    QLabel* lbContagem = nullptr;
    QTimer* timerPesquisa = nullptr;

private:
    QTreeWidget* lista_;
    bool comChave_;
};
