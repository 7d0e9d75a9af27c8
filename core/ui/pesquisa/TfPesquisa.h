#pragma once

#include "core/ui/pesquisa/AbrePesquisa.h"
#include "core/ui/pesquisa/SqlPesquisa.h"

#include <QDialog>

class Dataset;
class IniFile;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

// The search dialog: lists the rows of one table whose shown columns contain (or
// begin with) the typed text, in the chosen order and up to a limit, and hands back
// the chosen row. Rotinas::AbrePesquisa creates and runs it.
class TfPesquisa : public QDialog
{
    Q_OBJECT

public:
    TfPesquisa(const ArgumentosPesquisa& argumentos, IniFile& ini, QWidget* pai = nullptr);

    // Grid columns and order list from the captions and the stored settings, then the
    // first search. Throws what ExecutaPesquisa throws.
    void MontaColunas();
    // Builds and runs the search statement. Throws ErroSistema or ErroBanco.
    void ExecutaPesquisa();
    // The fields of the current row (null when there is none); invalid beyond them.
    ResultadoPesquisa resultado() const;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montarTela();
    void pesquisar(); // ExecutaPesquisa with the error shown
    void guardar(const char* secao, const QString& valor);
    void moverLinha(int passo);
    void irParaLinha(int linha);
    void LimiteAlterado(const QString& texto);

    ConsultaPesquisa consulta_;
    QStringList rotulos_;
    QString textoInicial_;
    QString limiteAtual_;
    IniFile& ini_;
    bool mostrado_ = false;

    QLabel* Label1;
    QLineEdit* EdtIncremental;
    QCheckBox* ckIncremental;
    QLineEdit* edLimite;
    QTableView* DBGrid1;
    QComboBox* ComboBox1;
    QPushButton* BtnFechar;
    QTimer* Timer1;
    Dataset* QyPesquisa;
};
