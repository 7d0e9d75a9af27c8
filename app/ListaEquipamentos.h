#pragma once

#include <QStackedWidget>

class QAbstractItemView;
class QListView;
class QStandardItemModel;
class QTreeView;

// The clock list `lvEquipamentos`: items with a caption, a "Local" text, a picture
// and a StateIndex (the clock's idcoletor), shown as large icons or as a report with
// the columns "Descrição" and "Local". Both views share the items and the selection.
class ListaEquipamentos : public QStackedWidget
{
    Q_OBJECT

public:
    explicit ListaEquipamentos(QWidget* pai = nullptr);

    int quantidade() const;
    // Appends an item; gives its position.
    int adiciona(const QString& caption, int stateIndex);
    void remove(int posicao);
    void limpa();

    QString caption(int posicao) const;
    QString local(int posicao) const;
    int imagem(int posicao) const; // ListaRelogios::SemImagem when it has none
    int stateIndex(int posicao) const;
    void defineLocal(int posicao, const QString& texto);
    void defineImagem(int posicao, int imagem);

    // -1 when no item is selected.
    int selecionado() const;
    // Selects the item and scrolls it into view; -1 clears the selection.
    void seleciona(int posicao);

    // Large icons, or the report with small pictures.
    void defineIcones(bool icones);
    bool icones() const;
    QAbstractItemView* vistaAtual() const;

Q_SIGNALS:
    void selecaoMudou();
    void duploClique();
    void menuPedido(const QPoint& posicaoGlobal);

private:
    QStandardItemModel* modelo_;
    QListView* vistaIcones_;
    QTreeView* vistaLista_;
};
