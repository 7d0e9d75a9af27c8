#pragma once

#include "core/util/Erros.h"

#include <QString>

#include <array>

// An error raised by a call of the iDClass component.
class ErroRepCid : public ErroSistema
{
public:
    using ErroSistema::ErroSistema;
};

// The outcome most calls give: ok (a 16-bit Boolean, true when not 0) and a code.
struct ResultadoRepCid
{
    bool ok = false;
    int codigo = 0;
};

struct EmpregadorRepCid
{
    QString documento;
    int tipo = 1; // 1 CNPJ, other CPF
    QString cei;
    QString razaoSocial;
    QString local;
    int status = 0;
};

struct InformacaoRepCid
{
    QString texto; // the REP number
    std::array<int, 7> valores{};
};

struct ListaRepCid
{
    int total = 0;
    int status = 0;
};

struct ColaboradorRepCid
{
    qint64 pis = 0; // 0 or less: the list is exhausted
    QString nome;
    int codigo = 0;
    QString texto1;
    QString texto2;
    int cartao = 0;
    int valor1 = 0;
    int valor2 = 0;
    int status = 0;
};

struct LeituraDigitaisRepCid
{
    int valor = 0;
    bool ok = false;
};

struct DigitalRepCid
{
    QString digital;
    bool ok = false; // false when there is none
};

// The iDClass clock component, in the order of its interface. A call that fails
// throws ErroRepCid.
class RepCid
{
public:
    virtual ~RepCid() = default;

    virtual EmpregadorRepCid LeEmpregador() = 0;
    virtual ResultadoRepCid GravaEmpregador(const QString& documento, int tipo, const QString& cei,
                                            const QString& razaoSocial, const QString& local) = 0;
    virtual ResultadoRepCid ApagaDigitais(qint64 pis) = 0;
    virtual ResultadoRepCid GravaDigital(qint64 pis, const QString& digital) = 0;
    virtual LeituraDigitaisRepCid IniciaLeituraDigitais(qint64 pis) = 0;
    virtual DigitalRepCid ProximaDigital() = 0;
    virtual InformacaoRepCid InformacaoDispositivo() = 0;
    virtual ResultadoRepCid AcertaDataHora(int ano, int mes, int dia, int hora, int minuto, int segundo) = 0;
    virtual ListaRepCid IniciaListaColaboradores(int opcao) = 0;
    virtual ColaboradorRepCid ProximoColaborador() = 0;
    virtual ResultadoRepCid GravaColaborador(qint64 pis, const QString& nome, qint64 ibutton,
                                             qint32 proximidade, const QString& senha,
                                             const QString& ibuttonTexto, qint32 proximidade2, int valor1,
                                             int valor2) = 0;
    virtual ResultadoRepCid ApagaColaborador(qint64 pis) = 0;
    // "address:port"; status 1 = connected.
    virtual int Conecta(const QString& enderecoPorta, const QString& login, const QString& senha) = 0;
    virtual void Desconecta() = 0;
    virtual QString LeAFD() = 0;
};
