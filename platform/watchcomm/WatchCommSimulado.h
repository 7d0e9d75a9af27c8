#pragma once

#include "platform/watchcomm/WatchComm.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>

// The memory of one simulated Dimep clock. Tests seed and inspect its members.
struct RelogioWatch
{
    EmpregadorWatch empregador;
    ConfiguracaoWatch configuracao{
        {}, {}, {}, 0, QStringLiteral("00009000120000017"), QStringLiteral("0000017")};
    QList<FuncionarioWatch> funcionarios;
    QMap<QString, QString> crachas; // PIS by badge
    QList<MarcacaoWatch> marcacoes; // in NSR order
    bool semComunicacao = false;    // every call throws
    QString falha;                  // the call that throws ("" none)
    QString nsrComFalha;            // the call that would give this punch throws
    QStringList chamadas;           // every call, with the start of a punch reading
};

// The link as it runs here: it names the simulated clock to reach.
class TCPCommSimulado final : public TCPComm
{
public:
    void DefineEndereco(const QString& ip, int porta, int timeOut) override;
    const QString& chave() const { return chave_; }

private:
    QString chave_;
};

// The Dimep component as it runs here, over the simulated clock its link names (one
// per address and port, made on first use). The current NSR of a configuration read is
// the last punch's; the employee count is that of the list.
class WatchCommSimulado final : public WatchComm
{
public:
    explicit WatchCommSimulado(const TCPCommSimulado& comunicacao) : comunicacao_(comunicacao) {}

    static RelogioWatch& relogio(const QString& ip, int porta);
    static void limpa();

    void AdicionaCracha(const QString& cracha, const QString& pis, int opcao) override;
    void AdicionaExclusao(const QString& pis) override;
    void AdicionaFuncionario(const QString& pis, const QString& nome, const QString& complemento) override;
    ConfiguracaoWatch LeConfiguracao() override;
    void AcertaDataHora(const QDateTime& dataHora) override;
    void EnviaCrachas(int opcao) override;
    void EnviaFuncionarios(int opcao1, int opcao2) override;
    void GravaEmpregador(int tipo, const QString& documento, const QString& cei, const QString& razaoSocial,
                         const QString& local) override;
    std::optional<MarcacaoWatch> ProximaMarcacao() override;
    std::optional<FuncionarioWatch> ProximoFuncionario() override;
    EmpregadorWatch LeEmpregador() override;
    std::optional<MarcacaoWatch> PrimeiraMarcacao(int a, int b, int c, int d) override;
    std::optional<FuncionarioWatch> PrimeiroFuncionario() override;
    void ApagaCrachas() override;
    void ApagaFuncionarios() override;
    void MarcacoesDesdeData(const QDateTime& inicio) override;
    void MarcacoesDesdeNsr(const QString& nsr) override;

private:
    RelogioWatch& chamada(const QString& nome);
    std::optional<MarcacaoWatch> marcacao(const QString& nome);
    std::optional<FuncionarioWatch> funcionario(const QString& nome);

    const TCPCommSimulado& comunicacao_;
    QList<FuncionarioWatch> funcionariosPendentes_;
    QStringList exclusoes_;
    QMap<QString, QString> crachasPendentes_;
    qsizetype marcacao_ = 0;
    qsizetype funcionario_ = 0;
};
