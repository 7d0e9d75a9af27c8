#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QGroupBox;
class QLineEdit;
class QListWidget;

// Asks the reason of a suspension and, unless the clock list is hidden, the active
// clock it applies to. Accepted only with a reason and, with the list shown, a clock.
class TfAddBloqueioColab : public QDialog
{
    Q_OBJECT

public:
    explicit TfAddBloqueioColab(QWidget* pai = nullptr);

    // Lists the active clocks by description; the first becomes current. Throws ErroBanco.
    void AbreColetores(QSqlDatabase db);
    // Hides the clock list: only the reason is asked.
    void EscondeColetores();

    QString Motivo() const;
    // The current clock of the list; 0 when there is none.
    int IdColetor() const;

    QGroupBox* gbColetores;
    QListWidget* lbColetores;
    QLineEdit* edMotivo;

private:
    void confirma();
};
