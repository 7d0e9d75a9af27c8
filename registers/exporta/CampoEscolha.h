#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;
class TfmLista;

// A choice made through a lookup list: a read-only box with the chosen name, "..."
// that opens the list and "X" that clears the choice. Nothing chosen: Id() is 0.
class CampoEscolha : public QWidget
{
    Q_OBJECT

public:
    using CriaLista = std::function<std::unique_ptr<TfmLista>(QWidget* pai)>;

    // `campoId` and `campoNome` are the fields of the list's row read on acceptance.
    CampoEscolha(const char* nome, CriaLista criaLista, QString campoId, QString campoNome, QWidget* pai);

    int Id() const { return id_; }

    QLineEdit* edNome;
    QToolButton* btEscolhe;
    QToolButton* btLimpa;

private:
    void escolhe();
    void limpa();

    CriaLista criaLista_;
    QString campoId_;
    QString campoNome_;
    int id_ = 0;
};
