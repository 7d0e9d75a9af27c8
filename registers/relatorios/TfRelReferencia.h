#pragma once

#include <QDialog>
#include <QSqlDatabase>

class CampoPesquisa;
class QPushButton;

// Filter of the report of employees with proximity cards: every company or one;
// "&Imprimir" previews the report.
class TfRelReferencia : public QDialog
{
    Q_OBJECT

public:
    explicit TfRelReferencia(const QSqlDatabase& banco, QWidget* pai = nullptr);

    CampoPesquisa* edEmpresa;
    QPushButton* btImprimir;

private:
    void imprime();

    QSqlDatabase banco_;
};
