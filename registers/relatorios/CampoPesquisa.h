#pragma once

#include "core/ui/pesquisa/AbrePesquisa.h"

#include <QLineEdit>
#include <QSqlDatabase>

class QPushButton;

// The box of a record chosen with the search dialog of its "..." button: it shows the
// record's name and keeps its key; a double click or the Delete key clears both.
class CampoPesquisa : public QLineEdit
{
    Q_OBJECT

public:
    CampoPesquisa(const char* nome, const QSqlDatabase& banco, QWidget* pai);

    QPushButton* botao() const { return botao_; }
    int id() const { return id_; }
    // Runs the search (limit 200); of its fields the last is the key and the one before
    // it is shown. The chosen row replaces the record, cancel keeps it; an error is shown.
    void escolhe(ArgumentosPesquisa argumentos);

protected:
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void limpa();

    QSqlDatabase banco_;
    QPushButton* botao_;
    int id_ = 0;
};
