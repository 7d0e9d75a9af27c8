#pragma once

#include "core/relogios/CadastroRelogios.h"
#include "drivers/vendor/conversor/ConfigConversor.h"
#include "operations/relogios/ModelosNovoRel.h"
#include "platform/serial/PortasSeriais.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TdmDados;

// "Assistente para novo equipamento": the model, the link, the address, the name and,
// for some models, the REP number read from the clock and the driver's login. Closes
// with OK once every page was accepted; the opener stores dados().
class TfmNovoRel : public QDialog
{
    Q_OBJECT
public:
    TfmNovoRel(TdmDados& dados, const FontePortasSeriais& portas, QWidget* parent = nullptr);

    // The serial REP's status query on port "COM<porta>", run over the wizard.
    std::function<QString(int porta, QWidget* pai)> AbreREP;
    // The converter search: the chosen converter, or none when cancelled.
    std::function<std::optional<ConversorEscolhido>(QWidget* pai)> BuscaConversor;

    // What the operator chose.
    CadastroRelogios::DadosNovoRelogio dados() const;
    NovoRel::Equipamento equipamento() const;
    NovoRel::Pagina pagina() const;

    QStackedWidget* Paginas;
    QList<QToolButton*> BotoesModelo; // in the order of NovoRel::Modelos()
    QRadioButton* rbTcp;
    QRadioButton* rbSerial232;
    QRadioButton* rbSerial485;
    QRadioButton* rbUSB;
    QRadioButton* rbModem;
    QLineEdit* JvIPAddress1;
    QLineEdit* Edit1; // port
    QToolButton* SpeedButton6; // converter search
    QCheckBox* ckIPDinamico;
    QLabel* lbURL;
    QLineEdit* edURL;
    QComboBox* cbPortaSerial;
    QLabel* lbNumero;
    QComboBox* cbNumRel;
    QGroupBox* RadioGroup1; // speed
    QComboBox* cbPortaModem;
    QLineEdit* Edit3; // phone
    QLineEdit* Edit2; // name
    QLabel* lbNumREP;
    QLineEdit* edNumREPip;
    QLabel* lbNumREPSimulado; // "(simulado)" while the box holds what a simulated "Status" read
    QPushButton* SpeedButton1; // "Status"
    QLabel* lbLogin;
    QLineEdit* edLogin;
    QLabel* lbSenha;
    QLineEdit* edSenha;
    QPushButton* btAnterior;
    QPushButton* btAvancar;
    QPushButton* btCancel;

    void btAvancarClick();
    void btAnteriorClick();
    void SpeedButton1Click();
    void SpeedButton6Click();
    // "Cancelar" and Esc: closes without OK when the operator confirms.
    void reject() override;

private:
    void montaTela();
    QWidget* paginaBemvindo();
    QWidget* paginaTipoequip();
    QWidget* paginaTipoCom();
    QWidget* paginaTcp();
    QWidget* paginaSerial();
    QWidget* paginaModem();
    QWidget* paginaNomeEquip();
    void ListaPortasSeriais();
    void aplicaModelo();
    void vaiPara(NovoRel::Pagina pagina);
    bool recusa(const std::optional<NovoRel::Recusa>& motivo);
    CadastroRelogios::Ligacao ligacao() const;
    void gravaPortaNova();
    void marcaNumeroSimulado();

    TdmDados& dados_;
    QButtonGroup* grupoModelo_;
    QList<PortaSerial> portas_;
    QList<QRadioButton*> velocidades_;
    QString impressao_; // the certificate confirmed through "Status"
    QString numeroSimulado_; // the REP number a simulated component gave through "Status"
};
