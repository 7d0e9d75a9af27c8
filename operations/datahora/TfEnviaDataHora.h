#pragma once

#include "operations/coleta/ColetaHenry.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>

#include <functional>

class QAction;
class QCheckBox;
class QDateEdit;
class QMenu;
class QSqlDatabase;
class QTreeWidget;
class QTreeWidgetItem;

// The active PRISMA, REPSUP and REPSUP671 clocks the operator may see, in the list's
// order (model, link, description).
struct RelogioEnvioDataHora
{
    int idcoletor = 0;
    QString descricao;
    RelogioColeta relogio;
};
QList<RelogioEnvioDataHora> RelogiosEnvioDataHora(const QSqlDatabase& db);

// "Envio múltiplo de data/hora": the computer's time at each clock's turn, with or
// without a daylight-saving period, to every checked clock through the Prisma driver;
// a row's picture tells how it went (0 neutral, 1 sent, 2 failed).
class TfEnviaDataHora : public QDialog
{
    Q_OBJECT
public:
    explicit TfEnviaDataHora(QWidget* pai = nullptr);

    static constexpr int PapelImagem = Qt::UserRole + 1;
    std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };

    QTreeWidget* lvEquipamentos;
    QMenu* pmSelecao;
    QCheckBox* CheckBox1;
    QDateEdit* edinihverao;
    QDateEdit* edfimhverao;
    QAction* actEnvia;
    QAction* ActSair;

    void MontaRelogios();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void actEnviaExecute();
    void defineImagem(QTreeWidgetItem* item, int imagem);

    QHash<int, RelogioColeta> relogios_;
};
