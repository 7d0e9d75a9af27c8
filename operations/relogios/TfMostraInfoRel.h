#pragma once

#include "operations/relogios/InfoREP.h"

#include <QDialog>

class QLabel;
class QPieSeries;
class QPushButton;

// "Informações sobre o equipamento": the status of a serial REP, its memory as a pie, and
// "Inserir" (the dialog ends with ResultadoInserir) when no clock holds its serial number.
class TfMostraInfoRel : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ResultadoInserir = 6;

    explicit TfMostraInfoRel(QWidget* parent = nullptr);

    // `descricao`: the registered clock of the REP's serial number; empty when none.
    void Mostra(const InfoREP& info, const QString& descricao);

    QLabel* lbNomeColetor;
    QLabel* lbNumSerie;
    QLabel* lbDataHora;
    QLabel* lbNSR;
    QPieSeries* Series1;
    QPushButton* Button1;
    QPushButton* btInserir;
};
