#pragma once

#include "drivers/henry/prisma/OperacoesPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"

#include <QDialog>
#include <QStringList>

class ProgressoLimitado;
class QLabel;
class QProgressBar;

// The Prisma driver window: runs one exchange with a Prisma clock while it is shown
// modally; its "Cancelar" stops the exchange (TrocaPrisma::Cancela). The caller sets Globais::DadosComando where the command carries data,
// calls AbreComunicacao, runs exec() (Accepted exactly when the exchange ended with
// code 0) and reads CodigoRetorno, TextoRetorno and mmStatus; it may then prepare and
// run another exchange on the same window, which starts clean. The operations read
// the fields of CamposPrisma and the clock on which dmDados->tbColetor stands.
class TfmPrisma : public QDialog, public CamposPrisma
{
    Q_OBJECT
public:
    explicit TfmPrisma(QWidget* parent = nullptr);

    // The command's first two letters become ComandoAtual and the rest
    // ParametroComando ("RQD": RQ with "D"); `lista` becomes ListaOrigem.
    void AbreComunicacao(const QString& host, int porta, const QString& comando,
                         const QList<LinhaListaPrisma>& lista = {});
    // "EU" and "ED" for one employee (ModoColaborador): the employee `idColaborador`, known
    // to the clock by `matricula`.
    void AbreComunicacaoColaborador(const QString& host, int porta, int idColaborador,
                                    const QString& matricula, const QString& operacao);
    void AbreComunicacaoDigitais(const QString& host, int porta, int idColaborador, const QString& matricula,
                                 const QString& operacao);

    const Retorno& retorno() const { return troca_.retorno(); }
    int CodigoRetorno() const { return troca_.CodigoRetorno(); }
    const QString& TextoRetorno() const { return troca_.TextoRetorno(); }
    const QString& ComandoAtual() const { return comandoAtual_; }
    const QString& ParametroComando() const { return parametroComando_; }
    const QStringList& mmStatus() const { return mmStatus_; }
    bool PodeFechar() const { return podeFechar_; }
    TrocaPrisma& troca() { return troca_; }

    int exec() override;

signals:
    // The items of the running operation done so far (records, users, templates), on
    // every step.
    void progresso(int posicao, int maximo);

protected:
    // What the clock does in its own way; the Superfacil driver window says otherwise.
    virtual const FamiliaPrisma& familia() const { return FamiliaPrisma::Padrao(); }
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;

private:
    void executa();
    void abreParaColaborador(const QString& host, int porta, const QString& comando, const QString& matricula,
                             const QString& operacao);

    TrocaPrisma troca_;
    QString host_;
    int porta_ = 0;
    QString comandoAtual_;
    QString parametroComando_;
    QStringList mmStatus_;
    bool podeFechar_ = false;
    QLabel* lbStatus_;
    QProgressBar* pbPacote_;
    QProgressBar* pbItens_;
    ProgressoLimitado* progressoPacote_; // the bars show a few values per second
    ProgressoLimitado* progressoItens_;
};
