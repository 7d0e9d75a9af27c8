#pragma once

#include "drivers/vendor/serialrep/OperacoesREP.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;
class TdmDados;

// The serial-line REP driver window: the caller starts one operation, shows the window
// modally and reads Globais::RetornoREP once it has closed itself at the end of the
// exchange. A borderless white panel with the title, the step and what the line does;
// the progress bar shows only during a memory transfer.
class TfREP : public QDialog
{
    Q_OBJECT
public:
    explicit TfREP(TdmDados& dados, QWidget* parent = nullptr);

    bool AbreConexao(int porta) { return operacoes_.AbreConexao(porta); }
    void LeStatus(int porta) { operacoes_.LeStatus(porta); }
    void EnviaDataHora(int porta, const QString& dia, const QString& mes, const QString& ano,
                       const QString& hora, const QString& minuto, const QString& segundo)
    {
        operacoes_.EnviaDataHora(porta, dia, mes, ano, hora, minuto, segundo);
    }
    void EnviaColaboradores(int porta, const QString& codigo, const QString& matricula, const QString& pis,
                            const QString& nome, int acao)
    {
        operacoes_.EnviaColaboradores(porta, codigo, matricula, pis, nome, acao);
    }
    void RecebeColaboradores(int porta, const QString& arquivo)
    {
        operacoes_.RecebeColaboradores(porta, arquivo);
    }
    void EnviaEmpregador(int porta, const QString& razaoSocial, const QString& cpfCnpj, const QString& cei,
                         const QString& local, int tipo)
    {
        operacoes_.EnviaEmpregador(porta, razaoSocial, cpfCnpj, cei, local, tipo);
    }
    void RecebeEmpregador(int porta) { operacoes_.RecebeEmpregador(porta); }
    void RecebeAFD(int porta, const QString& arquivo, const QString& filtro, const QDate& primeiraData,
                   const QDate& ultimaData)
    {
        operacoes_.RecebeAFD(porta, arquivo, filtro, primeiraData, ultimaData);
    }

    QLabel* Label16;
    QLabel* lbComando;
    QLabel* lbStatus;
    QProgressBar* ProgressBar1;
    QTimer* tmFinaliza;

private:
    OperacoesREP operacoes_;
};
