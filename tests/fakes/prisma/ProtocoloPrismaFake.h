#pragma once

#include "tests/fakes/prisma/MemoriaPrisma.h"

#include <QByteArray>

#include <optional>

// The clock's side of the Prisma-family command set over its memory: one request
// payload in, one reply payload out ("01+" command "+" code "+" data). Requests are
// checked as a clock would: message number, return field and the layout of the data.
// Subclasses change or add commands through `trata`.
class ProtocoloPrismaFake
{
public:
    struct Pedido
    {
        QByteArray numero;
        QByteArray comando;
        QByteArray campo;
        QByteArray dados;
        bool comDados = false;
    };
    struct Resposta
    {
        int codigo = 0;
        QByteArray dados;
    };

    explicit ProtocoloPrismaFake(MemoriaPrisma& memoria) : memoria_(memoria) {}
    virtual ~ProtocoloPrismaFake() = default;

    // 2 on Prisma clocks, 3 on Superfacil clocks.
    int digitosCodigo = 2;
    // What an RC reply's data carries before its first item ("+" on some clocks).
    QByteArray antesDasConfiguracoes;
    // The last NSR RQ R announces in place of the memory's highest.
    std::optional<int> ultimoAnunciado;

    static Pedido lePedido(const QByteArray& payload);
    QByteArray montaResposta(const QByteArray& comando, const Resposta& resposta) const;
    QByteArray responde(const QByteArray& payload);

protected:
    virtual Resposta trata(const Pedido& pedido);
    // A whole non-negative decimal field.
    static bool numero(const QByteArray& texto, int& valor);

    MemoriaPrisma& memoria_;

private:
    Resposta leConfiguracoes(const QByteArray& dados);
    Resposta gravaConfiguracoes(const QByteArray& dados);
    Resposta leEmpregador();
    Resposta gravaEmpregador(const QByteArray& dados);
    Resposta gravaDataHora(const QByteArray& dados);
    Resposta leStatus(const QByteArray& dados);
    Resposta leColaborador(const QByteArray& dados);
    Resposta leDigitais(const QByteArray& dados);
    Resposta gravaDigitais(const QByteArray& dados);
    Resposta gravaColaborador(const QByteArray& dados);
    Resposta leRegistros(const QByteArray& dados);
};
