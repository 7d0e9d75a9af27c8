#pragma once

#include "core/util/Erros.h"

#include <QString>

// An error raised by a call of the Top Data component.
class ErroInnerRepPlus : public ErroSistema
{
public:
    using ErroSistema::ErroSistema;
};

// States a request gives: 0 success, 1 error, 2 time-out, 3 rest, 4 waiting. A record
// request reads below 2 while the clock works, 2 when the record is ready, 3 when it is
// ready and the last one, 4 when there is none.
namespace EstadoInner {
inline constexpr int Sucesso = 0;
inline constexpr int Erro = 1;
inline constexpr int Timeout = 2;
inline constexpr int Repouso = 3;
inline constexpr int Aguardando = 4;
} // namespace EstadoInner

struct ColaboradorInner
{
    QString nome;
    QString nomeExibicao;
    QString senha;
    QString verificaBiometria;
    QString cartaoBarras;
    QString cartaoProx;
    QString teclado;
    QString pis;
};

struct EmpregadorInner
{
    QString razaoSocial;
    QString local;
    QString cnpj;
    QString cpf;
    QString cei;
};

struct InformacaoInner
{
    QString versaoFirmware;
    QString modeloBiometrico;
    QString statusRep;
};

// The Top Data clock component (Inner Rep Plus), in the order of its interface. A call
// that fails throws ErroInnerRepPlus.
class InnerRepPlus
{
public:
    virtual ~InnerRepPlus() = default;

    // 0 connected; 6 when the login is not a valid CPF.
    virtual int Conecta(const QString& login, const QString& endereco, const QString& senha, int opcao) = 0;
    virtual void DefinePorta(int porta) = 0;
    virtual void EnviaEmpregador(const QString& razaoSocial, const QString& documento, int tipo,
                                 const QString& cei) = 0;
    virtual void AdicionaInclusao(const QString& nome, const QString& pis, const QString& matricula,
                                  const QString& proximidade, const QString& matricula2, const QString& nome2,
                                  const QString& senha, int verificaDigital, int opcao) = 0;
    virtual void AdicionaExclusao(const QString& pis) = 0;
    virtual void IniciaLoteColaboradores() = 0;
    virtual int EstadoEnvioEmpregador() = 0;
    virtual int EnviaLoteInclusao() = 0;
    virtual int EnviaLoteExclusao() = 0;
    // 0 = request accepted.
    virtual int SolicitaRegistroAFD(int nsr) = 0;
    virtual int EstadoSolicitacaoRegistro() = 0;
    virtual void PreparaRegistro() = 0;
    virtual QString TextoRegistro() = 0;
    virtual QString NumeroSerie() = 0;
    virtual void IniciaLoteDigitais() = 0;
    virtual void AdicionaDigital(const QString& pis, const QString& digital) = 0;
    virtual int AdicionaPisSolicitacao(const QString& pis) = 0;
    virtual int QuantidadeDigitais() = 0;
    virtual void SelecionaDigital(int indice) = 0;
    virtual QString PisDigital() = 0;
    virtual QString PrimeiraDigital() = 0;
    virtual int EnviaLoteDigitais() = 0;
    virtual int ExcluiDigitaisSolicitadas() = 0;
    // 0 = accepted.
    virtual int SolicitaListaComDigitais() = 0;
    virtual int RecebeDigitaisSolicitadas() = 0;
    virtual int SolicitaListaColaboradores() = 0;
    // 0 = selected.
    virtual int SelecionaColaborador(int indice) = 0;
    virtual int QuantidadeColaboradores() = 0;
    virtual ColaboradorInner ColaboradorSelecionado() = 0;
    virtual int SolicitaEmpregador() = 0;
    virtual EmpregadorInner Empregador() = 0;
    virtual void DefineLocal(const QString& local) = 0;
    virtual QString SegundaDigital() = 0;
    virtual void AdicionaDuasDigitais(const QString& pis, const QString& digital1,
                                      const QString& digital2) = 0;
    virtual int SolicitaInformacoes() = 0;
    virtual InformacaoInner Informacoes() = 0;
};
