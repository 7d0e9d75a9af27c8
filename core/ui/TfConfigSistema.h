#pragma once

#include "core/schema/ConfiguracaoInicial.h"

#include <QDialog>

class ConexaoBD;
class IniFile;
class QComboBox;
class QLineEdit;
class QPushButton;

// The first-run dialog "Configurações iniciais": engine, server, database,
// administrator and port. The defaults of an engine (administrator passwords from the
// installation's settings; for MySQL the port of the settings file when it names one)
// fill the boxes when the engine changes.
class TfConfigSistema : public QDialog
{
    Q_OBJECT

public:
    // First show: the engine, database, host and port of the process-wide values; the
    // engine's defaults when the host is empty.
    explicit TfConfigSistema(const IniFile& ini, QWidget* pai = nullptr);

    ValoresConfiguracao valores() const;
    // The values of an earlier attempt.
    void preenche(const ValoresConfiguracao& valores);

private:
    void cbbancoChange(int indice);
    void BitBtn1Click();

    const IniFile& ini_;
    QLineEdit* edhost;
    QLineEdit* edbase;
    QLineEdit* edusuario;
    QLineEdit* edSenha;
    QComboBox* cbbanco;
    QLineEdit* Ed_Porta;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

// Shows TfConfigSistema until the server is reached or the operator cancels ("Não é
// possível continuar sem configurar o sistema"); a failed connection is shown and the
// dialog comes back with the same values. True when the connection is open.
// Errors of ConfiguracaoInicial::aplica reach the caller.
bool ConfiguraSistema(ConexaoBD& conexao, IniFile& ini, QWidget* pai = nullptr);
