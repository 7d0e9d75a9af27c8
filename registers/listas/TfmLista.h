#pragma once

#include "registers/listas/SqlListas.h"

#include <QDialog>
#include <QList>
#include <QString>

class Dataset;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

// A grid column: its title, the field it shows and the order item its title selects
// (-1: none).
struct ColunaLista
{
    QString titulo;
    QString campo;
    int ordem = -1;
};

// An item of the order drop-down and the field it orders by.
struct OrdemLista
{
    QString item;
    QString campo;
};

// What one lookup list is made of.
struct DefinicaoLista
{
    QString nome;      // objectName of the window
    QString titulo;    // caption; empty: the application title
    QString cabecalho; // header above the search box; empty: none
    QString rotulo;    // prompt of the search box
    QList<ColunaLista> colunas;
    QList<OrdemLista> ordens; // empty: no order drop-down
    QString chave;            // accepting needs this field above 0; empty: needs a row
    bool campoChave = false;  // "&Campo chave:" on the order drop-down, and a "&Fechar" button
    bool shiftEnterSim = false;
    bool preencheAoMostrar = false; // else the member fills the list when created
};

// A modal list that lets the operator pick one row while typing part of its name or
// code. The member builds the statement; the window refills 200 ms after the last
// keystroke, at once on a change of order. Ends with QDialog::Accepted (Enter or a
// double click), ResultadoSim (Shift+Enter where the member allows it) or
// QDialog::Rejected (Esc, "&Fechar"); the caller reads the current row of qyPesquisa.
class TfmLista : public QDialog
{
    Q_OBJECT

public:
    Dataset* qyPesquisa() const { return qyPesquisa_; }

    // Rebuilds and opens qyPesquisa from the typed text and the order; an error is
    // shown and leaves the list empty.
    void Timer1Timer();

protected:
    TfmLista(const DefinicaoLista& definicao, QWidget* pai);

    virtual ComandoLista comando(const QString& texto, const QString& campoOrdem) const = 0;
    // Puts a control of the member in the bottom row, before "&Fechar".
    void adicionaAoRodape(QWidget* controle);

    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montarTela();
    void observaTeclas(QWidget* controle);
    void aceitar(int resultado);
    void ordenarPelaColuna(int coluna);
    void irParaLinha(int linha);

    DefinicaoLista definicao_;
    bool mostrado_ = false;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* BtnFechar = nullptr;
    QHBoxLayout* rodape_ = nullptr;
    QTimer* Timer1 = nullptr;
    Dataset* qyPesquisa_ = nullptr;
};
