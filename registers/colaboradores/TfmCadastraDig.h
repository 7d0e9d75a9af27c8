#pragma once

#include "registers/colaboradores/CadastroDigital.h"

#include <QDialog>

class IniFile;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Enrols one finger: prepares the run's scanner when it is not ready, takes two
// captures three seconds apart, checks they match and keeps the better template.
// "OK" is enabled once the finger is enrolled; TextoDigital then holds the template.
class TfmCadastraDig : public QDialog
{
    Q_OBJECT

public:
    // [config] qualidademinima of `ini` (default 80) is the minimum quality.
    TfmCadastraDig(const IniFile& ini, LeitorDigital& leitor, QWidget* pai = nullptr);

    const QString& TextoDigital() const { return cadastro_.TextoDigital; }
    const CadastroDigital& cadastro() const { return cadastro_; }

    QLabel* lbStatus;
    QLabel* imgDigital;
    QLabel* imgLendo;
    QLabel* imgNaoLendo;
    QLabel* imgNaoConfere;
    QLabel* imgSucesso;
    QWidget* pnQualidade;
    QProgressBar* pbQualidade;
    QLabel* lbQualidade;
    QPushButton* btCancelar;
    QPushButton* btOK;
    QTimer* tmPreparaBio;
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* Timer3;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void preparaBio();
    void IniciaCaptura();
    void segundaCaptura();
    void verifica();
    void conclui();
    // Runs one capture and shows its quality and image; true when it was good.
    bool captura();
    void status(const QString& texto, const QColor& cor, QLabel* imagem);
    void mostraImagem(QLabel* imagem);

    LeitorDigital& leitor_;
    CadastroDigital cadastro_;
    int passo_ = 0;
    bool iniciado_ = false;
};
