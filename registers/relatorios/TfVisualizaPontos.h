#pragma once

#include "registers/relatorios/RelatorioPontos.h"

#include <QDialog>
#include <QSqlDatabase>

class CampoPesquisa;
class QComboBox;
class QDateEdit;
class QPushButton;

// Filter of the punch report: period, clocks shown, one employee and one clock; "&Imprimir"
// previews the report.
class TfVisualizaPontos : public QDialog
{
    Q_OBJECT

public:
    explicit TfVisualizaPontos(const QSqlDatabase& banco, QWidget* pai = nullptr);

    QDateEdit* edInicio;
    QDateEdit* edFim;
    QComboBox* cbColetores; // "Todos", "Ativos", "Inativos"
    CampoPesquisa* edColaborador;
    CampoPesquisa* edColetor;
    QPushButton* btImprimir;

private:
    RelatorioPontos::Filtro filtro() const;
    void escolheColaborador();
    void escolheColetor();
    void imprime();

    QSqlDatabase banco_;
};
