#pragma once

#include "platform/serial/PortasSeriais.h"

#include <QDialog>
#include <QList>

#include <functional>

class Dataset;
class IniFile;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

// "Alteração de equipamento": the row of the clock on which `tbColetor` stands. Nothing is
// written unless a value changed; a written row gets recebeuconfig "N", so the clock's
// settings are read again before they are sent. A Top Data clock's login is its CPF
// ("CPF:", "Chave:"), required before OK.
class TfmAltera : public QDialog
{
    Q_OBJECT
public:
    TfmAltera(Dataset& tbColetor, IniFile& ini, const FontePortasSeriais& portas, QWidget* parent = nullptr);

    // The 7X-only controls (turnstile, link, work mode, converter search) are enabled
    // by the opener.
    void Habilita7X(bool habilita);

    QLineEdit* edDescricao;
    QCheckBox* ckCatraca;
    QComboBox* cbUnidade;
    QCheckBox* ckFiltraMesmaEmpresa;
    QLabel* lbLogin;
    QLineEdit* edLogin;
    QLabel* lbSenha;
    QLineEdit* edSenha;
    QComboBox* JvDBComboBox1; // link
    QComboBox* cbModoCom;
    QStackedWidget* PageControl1;
    QComboBox* cbPorta232;
    QComboBox* cbNumero232;
    QComboBox* cbVelocidade;
    QLineEdit* edIP;
    QToolButton* SpeedButton6; // converter search
    QLineEdit* edPortaIP;
    QLineEdit* edURL;
    QCheckBox* ckIPDinamico;
    QComboBox* cbPortaModem;
    QLineEdit* edFone;
    QComboBox* cbNumeroModem;
    QComboBox* cbPorta485;
    QComboBox* cbNumero485;
    QLineEdit* edReciboAtual;
    QLineEdit* edReciboLimite;

    void actOKExecute();
    void reject() override;

private:
    // A control bound to a column: how it shows the stored text and what it stores.
    struct Campo
    {
        QString coluna;
        std::function<void(const QString&)> mostra;
        std::function<QString()> valor;
    };
    void montaTela();
    void liga(const QString& coluna, QLineEdit* edit);
    void liga(const QString& coluna, QCheckBox* caixa);
    void liga(const QString& coluna, QComboBox* lista);
    void listaPortas(QComboBox* lista);
    void mostraLinha();
    void SpeedButton6Click();

    Dataset& tbColetor_;
    IniFile& ini_;
    QList<PortaSerial> portas_;
    QList<Campo> campos_;
};
