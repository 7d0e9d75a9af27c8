#pragma once

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

struct TItemBloqueio
{
    int IdColetor = 0;
    int IdColaborador = 0;
};

// The inactivity check: lists, per clock, the employees without a punch there for
// more than the days typed, and suspends the ticked ones with the reason typed.
class TfAddListaBloqueioColab : public QDialog
{
    Q_OBJECT

public:
    explicit TfAddListaBloqueioColab(QSqlDatabase db, QWidget* pai = nullptr);

    QLineEdit* edDias;
    QPushButton* btFiltrar;
    QTreeWidget* lvColaboradores;
    QMenu* pmSelecao;
    QWidget* pnProgresso;
    QProgressBar* pbProgresso;
    QLineEdit* edMotivo;
    QPushButton* btSuspender;

    QList<TItemBloqueio> ItensBloqueio;
    int UltimoIndice = 0;
    bool ShiftPressionado = false;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void filtra();
    void clicaLinha(QTreeWidgetItem* item);
    void suspende();
    void progresso(int maximo);
    void avanca();

    QSqlDatabase db_;
};
