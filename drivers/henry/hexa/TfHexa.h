#pragma once

#include "drivers/henry/hexa/DriverHexa.h"

#include <QDialog>

class ProgressoLimitado;
class QLabel;
class QProgressBar;

// The Hexa driver window: each modal run is one step of the driver on the same
// connection. The caller sets Globais::DadosComando and, for RQ and RD, TipoComando,
// calls ConfiguraConexao, runs exec() (Accepted exactly when the step ended with code
// 0) and reads CodigoRetorno, TextoRetorno and mmRetorno; it may then set a further
// request and run the window again; freeing the window closes the connection. The
// clock served (for the key pin and the collection) is the one dmDados->tbColetor
// stands on, unless DefineColetor names another; a collection writes the file that
// DefineColeta hands over. Settings come from dmDados->ArquivoIni (without a data
// module, sistema.ini in PastaSistema).
class TfHexa : public QDialog
{
    Q_OBJECT
public:
    explicit TfHexa(QWidget* parent = nullptr);

    void ConfiguraConexao(const QString& host, int porta, const QString& login, const QString& senha);
    void DefineColetor(int idColetor, const QSqlDatabase& banco);
    void DefineColeta(const ColetaAFD& coleta) { driver_.DefineColeta(coleta); }
    const QString& TipoComando() const { return driver_.TipoComando(); }
    void setTipoComando(const QString& letra) { driver_.setTipoComando(letra); }

    const Retorno& retorno() const { return driver_.retorno(); }
    int CodigoRetorno() const { return driver_.CodigoRetorno(); }
    const QString& TextoRetorno() const { return driver_.TextoRetorno(); }
    const QStringList& mmRetorno() const { return driver_.mmRetorno(); }
    const QStringList& Memo1() const { return driver_.log().Memo1(); }
    DriverHexa& driver() { return driver_; }

    int exec() override;

protected:
    // For the other drivers of the family (SF Advance, Morvenza).
    TfHexa(const PerfilHexa& perfil, QWidget* parent);
    // Starts the step once the window runs; a driver that opens its steps later
    // overrides it and calls executaPasso itself.
    virtual void agendaPasso();
    void executaPasso();
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;

private:
    DriverHexa driver_;
    QLabel* lbStatus_;
    QProgressBar* ProgressBar2_;
    ProgressoLimitado* progresso_; // the bar and the texts show a few steps per second
    ProgressoLimitado* textos_;
    bool executando_ = false;
    bool coletorDefinido_ = false;
};
