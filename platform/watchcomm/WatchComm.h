#pragma once

#include "core/util/Erros.h"

#include <QDateTime>
#include <QString>

#include <optional>

// An error raised by a call of the Dimep components.
class ErroWatchComm : public ErroSistema
{
public:
    using ErroSistema::ErroSistema;
};

struct EmpregadorWatch
{
    QString razaoSocial;
    QString documento;
    QString cei;
    QString local;
    int tipo = 1; // 1 CNPJ, 2 CPF
};

struct ConfiguracaoWatch
{
    QDateTime inicioVerao;
    QDateTime fimVerao;
    QString nsrAtual;
    int qtdeEmpregados = 0;
    QString numeroSerieCompleto;
    QString numeroSerie;
};

struct MarcacaoWatch
{
    QString nsr;
    QDateTime dataHora;
    QString pis;
};

struct FuncionarioWatch
{
    QString pis;
    QString nome;
};

// The link to a Dimep clock (TCPComm): where the clock is and how long to wait.
class TCPComm
{
public:
    virtual ~TCPComm() = default;
    virtual void DefineEndereco(const QString& ip, int porta, int timeOut) = 0;
};

// The Dimep clock component (WatchComm), in the order of its interface, over a TCPComm
// link. A call that fails throws ErroWatchComm; a "first" or "next" call gives no
// object at the end of its list.
class WatchComm
{
public:
    virtual ~WatchComm() = default;

    virtual void AdicionaCracha(const QString& cracha, const QString& pis, int opcao) = 0;
    virtual void AdicionaExclusao(const QString& pis) = 0;
    virtual void AdicionaFuncionario(const QString& pis, const QString& nome, const QString& complemento) = 0;
    virtual ConfiguracaoWatch LeConfiguracao() = 0;
    virtual void AcertaDataHora(const QDateTime& dataHora) = 0;
    virtual void EnviaCrachas(int opcao) = 0;
    virtual void EnviaFuncionarios(int opcao1, int opcao2) = 0;
    virtual void GravaEmpregador(int tipo, const QString& documento, const QString& cei,
                                 const QString& razaoSocial, const QString& local) = 0;
    virtual std::optional<MarcacaoWatch> ProximaMarcacao() = 0;
    virtual std::optional<FuncionarioWatch> ProximoFuncionario() = 0;
    virtual EmpregadorWatch LeEmpregador() = 0;
    virtual std::optional<MarcacaoWatch> PrimeiraMarcacao(int a, int b, int c, int d) = 0;
    virtual std::optional<FuncionarioWatch> PrimeiroFuncionario() = 0;
    virtual void ApagaCrachas() = 0;
    virtual void ApagaFuncionarios() = 0;
    virtual void MarcacoesDesdeData(const QDateTime& inicio) = 0;
    virtual void MarcacoesDesdeNsr(const QString& nsr) = 0;
};
