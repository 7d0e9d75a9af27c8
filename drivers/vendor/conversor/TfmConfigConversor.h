#pragma once

#include "drivers/vendor/conversor/ConfigConversor.h"

#include <QDialog>

#include <chrono>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

// "Procurando equipamento": finds the converters on the network and sets up the one
// chosen. Closes with OK once the converter accepted the configuration.
class TfmConfigConversor : public QDialog
{
    Q_OBJECT
public:
    // `espera`: the pause between "Mudar IP" and the new search.
    TfmConfigConversor(Dsm& dsm, QWidget* parent = nullptr,
                       std::chrono::milliseconds espera = std::chrono::milliseconds(1000));

    // The port read from the chosen converter, then the one written ("" none).
    QString Porta() const { return config_.porta(); }
    ConversorEscolhido escolhido() const;

    QComboBox* ComboBox1;
    QTabWidget* PageControl1;
    QLineEdit* Edit1; // "Nome principal"
    QLineEdit* Edit2; // "Nome secundário"
    QPushButton* btPiscaLED;
    QPushButton* btMudaIP;
    QPushButton* btConexao;
    QLineEdit* Edit3;     // "Senha atual"
    QCheckBox* CheckBox1; // "Utilizar senha no conversor"
    QCheckBox* CheckBox2; // "Configurar porta"
    QLineEdit* Edit4;
    QProgressBar* ProgressBar1;
    QAction* actOK;
    QAction* actCancelar;

private:
    void montaTela();
    void procura();
    void escolhe(int indice);
    void piscaLED();
    void conexao();
    void mudaIP();
    void actOKExecute();
    void habilitaAcoes(bool habilita);

    ConfigConversor config_;
    std::chrono::milliseconds espera_;
    QTimer* Timer1;
};

// Shows the converter set-up over the converters of this machine's DSM component (its
// simulation, said in the title); the converter chosen when it closes with OK. Without
// the component it says so and shows nothing.
std::optional<ConversorEscolhido> EscolheConversor(QWidget* pai);
