#pragma once

#include "platform/kernel7x/Kernel7xTipos.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>

// The memory layout of a 7X clock: the slices of its chart and the layout the
// formatting wizard computes from the sections asked for.
namespace Formatacao7x {

inline constexpr int PaginaFinal = 9;
inline constexpr int PrimeiraSecao = 3; // page of "Funções"

// Memory size the percentages refer to.
int Capacidade(bool memoriaExpandida);
// Bytes of a card number: half the digits, rounded up.
int BytesCartao(int digitos);

struct Fatia
{
    QString nome;
    QColor cor;
    double percentual = 0;
};

// The chart of a layout read from the clock: each present section but the period
// table, then "Registros".
QList<Fatia> FatiasAtuais(const SFormatacao& formatacao, int capacidade);

// What the wizard asks: the six toggles of page 2 and the numbers of pages 3 to 8.
struct Pedido
{
    enum Recurso
    {
        Funcoes,
        Feriados,
        Acionamentos,
        ListaAcesso,
        Horarios,
        Mensagens
    };
    std::array<bool, 6> recursos{};
    int funcoes = 1;
    int feriados = 1;
    int acionamentos = 1;
    int listaAcesso = 1;
    int periodos = 1;
    int horarios = 1;
    int escalas = 1;
    int mensagens = 1;
    int usuariosPorMensagem = 1;
};

// The new layout and the size of each section (schedules and scales together).
struct Layout
{
    SFormatacao formatacao;
    std::array<bool, 6> presentes{};   // by Pedido::Recurso
    std::array<qint64, 6> tamanhos{}; // by Pedido::Recurso
};

// The new layout: sections in order from 512 on, each toggled section taking its
// size. A layout whose positions pass 65535 throws ErroSistema.
Layout NovaFormatacao(const Pedido& pedido, int digitos);
// The chart of a new layout.
QList<Fatia> FatiasNovas(const Layout& layout, int capacidade);

// The page "Avançar" leads to from `pagina` (0 to 8).
int ProximaPagina(int pagina, const std::array<bool, 6>& recursos);

} // namespace Formatacao7x
