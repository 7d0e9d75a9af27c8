/*
 * Checks the arithmetic that divides a 7X clock's memory: the positions a new layout gives each
 * chosen resource, the limit on them, the slices shown for a current or new layout, and the page
 * order of the wizard. NovaFormatacao turns a Pedido into positions and sizes, and FatiasNovas
 * turns that result into percentages of the capacity, while FatiasAtuais has to infer sizes from
 * positions alone.
 */
#include "core/util/Erros.h"
#include "drivers/henry/7x/Formatacao7x.h"

#include <gtest/gtest.h>

using namespace Formatacao7x;

namespace {

using Posicoes = std::array<quint16, 8>;

Pedido Com(std::initializer_list<Pedido::Recurso> recursos)
{
    // Sets only the flags; quantities keep their defaults until a test assigns them.
    Pedido p;
    for (Pedido::Recurso r : recursos)
        p.recursos[r] = true;
    return p;
}

QStringList Nomes(const QList<Fatia>& fatias)
{
    QStringList nomes;
    for (const Fatia& f : fatias)
        nomes << f.nome;
    return nomes;
}

} // namespace

TEST(Formatacao7xTest, CapacidadeEBytesDoCartao)
{
    EXPECT_EQ(Capacidade(true), 524256);
    EXPECT_EQ(Capacidade(false), 131064);
    // Two digits share a byte and an odd one takes a whole byte: 7 digits need 4.
    for (const auto& [digitos, bytes] : {std::pair{6, 3}, {7, 4}, {0, 0}, {1, 1}, {14, 7}})
        EXPECT_EQ(BytesCartao(digitos), bytes) << digitos;
}

TEST(Formatacao7xTest, NovaFormatacaoPorRecursosEQuantidades)
{
    struct Caso
    {
        const char* nome;
        Pedido pedido;
        int digitos;
        // Order: functions, holidays, bells, access list, periods, schedules, messages, records. A
        // resource not chosen stays at 0, and the first chosen one starts at 512.
        Posicoes esperadas;
    };
    Pedido feriados = Com({Pedido::Feriados});
    feriados.feriados = 10;
    Pedido funcoes = Com({Pedido::Funcoes});
    funcoes.funcoes = 5;
    Pedido todos = Com({Pedido::Funcoes, Pedido::Feriados, Pedido::Acionamentos, Pedido::ListaAcesso,
                        Pedido::Horarios, Pedido::Mensagens});
    todos.funcoes = 2;         // 2 × (3 + 9) = 24
    todos.feriados = 3;        // 6
    todos.acionamentos = 5;    // 20
    todos.listaAcesso = 10;    // 10 × (3 + 8) = 110
    todos.periodos = 4;        // 16
    todos.horarios = 2;        // (4 + 1) × 2 + (2 + 4) × 3 = 28
    todos.escalas = 3;
    todos.mensagens = 2;       // 2 × (3 + 37) + 2 × 5 × 10 = 180
    todos.usuariosPorMensagem = 5;
    const Caso casos[] = {
        {"nenhum", Pedido{}, 6, {0, 0, 0, 0, 0, 0, 0, 512}},
        {"feriados", feriados, 6, {0, 512, 0, 0, 0, 0, 0, 532}},
        {"funcoes com 7 digitos", funcoes, 7, {512, 0, 0, 0, 0, 0, 0, 577}},
        {"todos", todos, 6, {512, 536, 542, 562, 672, 688, 716, 896}},
    };
    for (const Caso& caso : casos) {
        const Layout layout = NovaFormatacao(caso.pedido, caso.digitos);
        EXPECT_EQ(layout.formatacao.posicoes, caso.esperadas) << caso.nome;
    }
    // The size under Horarios includes the period table: 16 + 28 = 44.
    EXPECT_EQ(NovaFormatacao(todos, 6).tamanhos[Pedido::Horarios], 44);
}

TEST(Formatacao7xTest, LayoutAlemDe65535EhRecusado)
{
    Pedido p = Com({Pedido::Feriados});
    // The division rounds down to 32511 holidays, so the records start at 512 + 65022 = 65534. One
    // more moves them to 65536, which a quint16 position can't hold.
    p.feriados = (65535 - 512) / 2; // ends at 65535
    EXPECT_EQ(NovaFormatacao(p, 6).formatacao.posicoes[SFormatacao::Registros], 65535 - 1);
    p.feriados += 1; // ends at 65536
    EXPECT_THROW(NovaFormatacao(p, 6), ErroSistema);
    Pedido grande = Com({Pedido::Mensagens});
    grande.mensagens = 100000;
    grande.usuariosPorMensagem = 100000; // would wrap a 32-bit product
    EXPECT_THROW(NovaFormatacao(grande, 6), ErroSistema);
}

TEST(Formatacao7xTest, FatiasDaFormatacaoAtual)
{
    SFormatacao f;
    // functions 512..600, holidays none, bells 600..700, periods 700, schedules 800..900, records 900.
    f.posicoes = {512, 0, 600, 0, 700, 800, 0, 900};
    const QList<Fatia> fatias = FatiasAtuais(f, 1000);
    EXPECT_EQ(Nomes(fatias), QStringList({QStringLiteral("Funções"), QStringLiteral("Acionamentos"),
                                          QStringLiteral("Horários"), QStringLiteral("Registros")}));
    // (600 - 512) / 1000 gives 8.8 %; a slice ends where the next position that isn't zero begins,
    // and the records run to the capacity.
    EXPECT_DOUBLE_EQ(fatias[0].percentual, 8.8);
    EXPECT_DOUBLE_EQ(fatias[1].percentual, 10.0); // up to the period table
    EXPECT_DOUBLE_EQ(fatias[2].percentual, 10.0);
    EXPECT_DOUBLE_EQ(fatias[3].percentual, 10.0);
    EXPECT_EQ(fatias[0].cor, QColor(Qt::yellow));
    EXPECT_EQ(fatias[3].cor, QColor(Qt::blue));

    // Functions alone, without a later position: size 1; a later section without one
    // keeps the size before it.
    f.posicoes = {512, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Nomes(FatiasAtuais(f, 100)), QStringList({QStringLiteral("Funções"), QStringLiteral("Registros")}));
    EXPECT_DOUBLE_EQ(FatiasAtuais(f, 100)[0].percentual, 1.0);
    f.posicoes = {0, 100, 0, 0, 0, 0, 150, 0};
    const QList<Fatia> semFim = FatiasAtuais(f, 1000);
    EXPECT_EQ(Nomes(semFim), QStringList({QStringLiteral("Feriados"), QStringLiteral("Mensagens"),
                                          QStringLiteral("Registros")}));
    // Messages at 150 have no later position, so they keep the holidays' size, 150 - 100 = 50. The
    // records at position 0 then span the whole 1000.
    EXPECT_DOUBLE_EQ(semFim[1].percentual, 5.0);
    EXPECT_DOUBLE_EQ(semFim[2].percentual, 100.0);
}

TEST(Formatacao7xTest, FatiasDaNovaFormatacao)
{
    EXPECT_EQ(Nomes(FatiasNovas(NovaFormatacao(Pedido{}, 6), 131064)), QStringList({QStringLiteral("Registros")}));
    // The records get all but the first 512: 130552 of 131064.
    EXPECT_NEAR(FatiasNovas(NovaFormatacao(Pedido{}, 6), 131064)[0].percentual, 99.6, 0.01);
    Pedido p = Com({Pedido::Horarios, Pedido::Acionamentos});
    p.acionamentos = 0;
    const QList<Fatia> fatias = FatiasNovas(NovaFormatacao(p, 6), 1000);
    EXPECT_EQ(Nomes(fatias), QStringList({QStringLiteral("Acionamentos"), QStringLiteral("Horários"),
                                          QStringLiteral("Registros")}));
    // A chosen resource with a quantity of zero still has its slice, at 0 %.
    EXPECT_DOUBLE_EQ(fatias[0].percentual, 0);
    EXPECT_DOUBLE_EQ(fatias[1].percentual, (4 + 2 + 5) * 100.0 / 1000);
}

TEST(Formatacao7xTest, AvancarVaiParaAProximaPaginaDeRecursoEscolhido)
{
    using R = std::array<bool, 6>;
    struct Caso
    {
        int pagina;
        R recursos;
        int esperada;
    };
    // Resource i has page 3 + i, and page 9 follows the last chosen one. From page 3 with
    // resources 0 and 4 chosen the next is 3 + 4 = 7; pages 0 and 1 advance by one whatever is
    // chosen.
    const Caso casos[] = {
        {0, {}, 1},
        {1, {}, 2},
        {2, {}, 9},
        {2, {false, true, false, false, false, true}, 4},
        {4, {false, true, false, false, false, true}, 8},
        {8, {true, true, true, true, true, true}, 9},
        {3, {true, false, false, false, true, false}, 7},
        {2, {true, false, false, false, false, false}, 3},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(ProximaPagina(caso.pagina, caso.recursos), caso.esperada) << caso.pagina;
}
