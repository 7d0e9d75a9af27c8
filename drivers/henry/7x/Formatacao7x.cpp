/*
 * Works out how a clock's memory divides into sections, for the chart and for the formatting
 * wizard. One path reads existing start positions and derives sizes from the distance to the next
 * section in use; the other computes sizes from requested quantities and lays the sections end to
 * end. Both charts finish with the space left for records and take section names from one table.
 * That table, the toggles, the sizes and the wizard's pages all share the order of
 * Pedido::Recurso, so a change to the enum must be carried through them together.
 */
#include "drivers/henry/7x/Formatacao7x.h"

#include "core/util/Erros.h"

#include <limits>

namespace Formatacao7x {

namespace {

struct Secao
{
    const char* nome;
    Qt::GlobalColor cor;
};

// By Pedido::Recurso.
constexpr std::array<Secao, 6> Secoes = {{{"Funções", Qt::yellow},
                                          {"Feriados", Qt::green},
                                          {"Acionamentos", Qt::magenta},
                                          {"Lista de acesso", Qt::red},
                                          {"Horários", Qt::cyan},
                                          {"Mensagens", Qt::darkMagenta}}};

const QColor AzulCeu(0xA6, 0xCA, 0xF0);

QColor CorDe(int recurso)
{
    // Secao::cor can hold only a predefined Qt::GlobalColor, so the custom blue for Horarios is
    // chosen here.
    return recurso == Pedido::Horarios ? AzulCeu : QColor(Secoes[recurso].cor);
}

double Percentual(qint64 tamanho, int capacidade)
{
    // Multiplying as double keeps the fraction that integer division would drop. `capacidade` must
    // not be 0.
    return double(tamanho) * 100.0 / capacidade;
}

Fatia Registros(qint64 inicio, int capacidade)
{
    // Records take everything from `inicio` to the end: a start of 512 in 131064 leaves 130552,
    // about 99.6 percent.
    return {QStringLiteral("Registros"), QColor(Qt::blue), Percentual(capacidade - inicio, capacidade)};
}

} // namespace

int Capacidade(bool memoriaExpandida)
{
    return memoriaExpandida ? 524256 : 131064;
}

int BytesCartao(int digitos)
{
    // 5 digits give 2 + 1 = 3 bytes, and 6 digits also give 3.
    return digitos / 2 + digitos % 2;
}

QList<Fatia> FatiasAtuais(const SFormatacao& formatacao, int capacidade)
{
    // Section of each chart slice: the position it starts at.
    constexpr std::array<std::pair<int, int>, 6> comFatia = {{{SFormatacao::Funcoes, Pedido::Funcoes},
                                                              {SFormatacao::Feriados, Pedido::Feriados},
                                                              {SFormatacao::Acionamentos, Pedido::Acionamentos},
                                                              {SFormatacao::ListaAcesso, Pedido::ListaAcesso},
                                                              {SFormatacao::Horarios, Pedido::Horarios},
                                                              {SFormatacao::Mensagens, Pedido::Mensagens}}};
    const auto& p = formatacao.posicoes;
    QList<Fatia> fatias;
    qint64 tamanho = 0;
    for (const auto& [posicao, recurso] : comFatia) {
        if (p[posicao] == 0)
            continue;
        // Steps over absent sections, whose position is 0: with starts 512, 0, 0, 632 the first
        // section has size 632 - 512 = 120. This relies on `posicoes` being indexed in memory
        // order.
        int seguinte = posicao + 1;
        while (seguinte < int(p.size()) && p[seguinte] == 0)
            ++seguinte;
        if (seguinte < int(p.size()))
            tamanho = qint64(p[seguinte]) - p[posicao];
        else if (posicao == SFormatacao::Funcoes)
            tamanho = 1;
        const double percentual = Percentual(tamanho, capacidade);
        // A section that starts where the next one does has size 0 and gets no slice.
        if (percentual > 0)
            fatias << Fatia{QString::fromUtf8(Secoes[recurso].nome), CorDe(recurso), percentual};
    }
    fatias << Registros(p[SFormatacao::Registros], capacidade);
    return fatias;
}

Layout NovaFormatacao(const Pedido& pedido, int digitos)
{
    const qint64 b = BytesCartao(digitos);
    Layout layout;
    auto& p = layout.formatacao.posicoes;
    qint64 inicio = 512;
    // The limit is tested whenever a start is stored. Registros is stored last, so its test also
    // covers the end of the section before it. Without the test the cast would wrap, turning 65536
    // into 0.
    const auto posicao = [&inicio] {
        if (inicio > std::numeric_limits<quint16>::max())
            throw ErroSistema(QStringLiteral("A formatação pedida passa do limite de %1 posições da memória do "
                                             "equipamento. Diminua as quantidades.")
                                  .arg(std::numeric_limits<quint16>::max()));
        return static_cast<quint16>(inicio);
    };
    // Stores the start before advancing `inicio`, so the order of the calls below is the order in
    // memory. A section that is not toggled takes no space and its position is left untouched.
    const auto secao = [&](int recurso, int indice, qint64 tamanho) {
        if (!pedido.recursos[recurso])
            return;
        p[indice] = posicao();
        layout.presentes[recurso] = true;
        layout.tamanhos[recurso] = tamanho;
        inicio += tamanho;
    };
    // With 5-digit cards `b` is 3, so 10 functions take 10 * 12 = 120 and the next section starts
    // at 632.
    secao(Pedido::Funcoes, SFormatacao::Funcoes, qint64(pedido.funcoes) * (b + 9));
    secao(Pedido::Feriados, SFormatacao::Feriados, qint64(pedido.feriados) * 2);
    secao(Pedido::Acionamentos, SFormatacao::Acionamentos, qint64(pedido.acionamentos) * 4);
    secao(Pedido::ListaAcesso, SFormatacao::ListaAcesso, qint64(pedido.listaAcesso) * (b + 8));
    // One toggle fills two positions here, which `secao` cannot do. For 2 periods, 3 schedules and
    // 1 scale, the period table takes 2 * 4 = 8 and the rest (2 + 1) * 3 + (3 + 4) * 1 = 16, so
    // the recorded size is 24.
    if (pedido.recursos[Pedido::Horarios]) {
        const qint64 periodos = qint64(pedido.periodos) * 4;
        const qint64 horarios =
            (qint64(pedido.periodos) + 1) * pedido.horarios + (qint64(pedido.horarios) + 4) * pedido.escalas;
        p[SFormatacao::Periodos] = posicao();
        inicio += periodos;
        p[SFormatacao::Horarios] = posicao();
        inicio += horarios;
        layout.presentes[Pedido::Horarios] = true;
        layout.tamanhos[Pedido::Horarios] = periodos + horarios;
    }
    // With `b` at 3, 2 messages for 5 users each take 2 * 40 + 2 * 5 * 10 = 180.
    secao(Pedido::Mensagens, SFormatacao::Mensagens,
          qint64(pedido.mensagens) * (b + 37) + qint64(pedido.mensagens) * pedido.usuariosPorMensagem * 10);
    p[SFormatacao::Registros] = posicao();
    return layout;
}

QList<Fatia> FatiasNovas(const Layout& layout, int capacidade)
{
    QList<Fatia> fatias;
    for (int recurso = 0; recurso < int(Secoes.size()); ++recurso) {
        // Goes by the presence flag and not by size, so unlike FatiasAtuais it keeps a slice of 0
        // percent.
        if (layout.presentes[recurso])
            fatias << Fatia{QString::fromUtf8(Secoes[recurso].nome), CorDe(recurso),
                            Percentual(layout.tamanhos[recurso], capacidade)};
    }
    fatias << Registros(layout.formatacao.posicoes[SFormatacao::Registros], capacidade);
    return fatias;
}

int ProximaPagina(int pagina, const std::array<bool, 6>& recursos)
{
    // Pages 0 and 1 lead to the next page whatever the toggles say, since these are asked on page
    // 2.
    if (pagina < 2)
        return pagina + 1;
    // Page 3 belongs to toggle 0 and page 8 to toggle 5. With only Horarios (4) on, page 2 leads
    // to 7, and 7 leads to the final page.
    for (int seguinte = std::max(pagina + 1, PrimeiraSecao); seguinte < PaginaFinal; ++seguinte) {
        if (recursos[seguinte - PrimeiraSecao])
            return seguinte;
    }
    return PaginaFinal;
}

} // namespace Formatacao7x
