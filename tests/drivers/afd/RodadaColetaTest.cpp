#include "drivers/afd/RodadaColeta.h"

#include "drivers/afd/RegistrosRecusados.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

constexpr int IdRelogio = 11;

// A punch line saying `nsr`; `variante` changes its bytes (the minute and the PIS).
QByteArray LinhaNoLugar(int nsr, int variante = 0)
{
    return QByteArray::number(nsr).rightJustified(9, '0') + "30102202408" +
           QByteArray::number(variante % 60).rightJustified(2, '0') +
           QByteArray::number(100000000000LL + nsr * 7 + variante);
}

// "1-54,56,58-60"
QString TextoFaixas(QList<int> nsrs)
{
    std::sort(nsrs.begin(), nsrs.end());
    QStringList partes;
    for (qsizetype i = 0; i < nsrs.size();) {
        qsizetype j = i;
        while (j + 1 < nsrs.size() && nsrs[j + 1] == nsrs[j] + 1)
            ++j;
        partes << (i == j ? QString::number(nsrs[i]) : QStringLiteral("%1-%2").arg(nsrs[i]).arg(nsrs[j]));
        i = j + 1;
    }
    return partes.join(QLatin1Char(','));
}

// A clock as the rule sees it: what it holds at each NSR of its numbering and how it
// answers "k records from n".
struct RelogioSimulado
{
    enum class Falta
    {
        Seguinte, // a batch from an NSR it lacks starts at the next it holds
        Sem113,   // "no record" for a batch that starts at an NSR it lacks
        Lote113,  // "no record" for any batch that holds an NSR it lacks
        Vazio,    // as Sem113, with an empty batch
    };
    std::map<int, QByteArray> registros; // its numbering: NSR -> the line it sends there
    int ultimo = 0;                      // the last NSR it announces
    int lote = 50;
    Falta falta = Falta::Seguinte;
    std::set<int> repetidas;             // lines it sends twice in a row
    QList<QByteArray> sobra;             // stale lines after every batch

    struct Resposta
    {
        bool semRegistro = false;
        QList<QByteArray> linhas;
        bool naoResponde = false;
    };
    Resposta responde(const RodadaColeta::Pedido& p) const
    {
        Resposta r;
        const int fim = p.nsr + p.quantidade - 1;
        if ((falta != Falta::Seguinte && !registros.count(p.nsr)))
            return {true, {}, false};
        if (falta == Falta::Lote113) {
            for (int n = p.nsr; n <= qMin(fim, ultimo); ++n)
                if (!registros.count(n))
                    return {true, {}, false};
        }
        for (auto it = registros.lower_bound(p.nsr); it != registros.end() && r.linhas.size() < p.quantidade;
             ++it) {
            if (falta != Falta::Seguinte && it->first > fim)
                break;
            r.linhas << it->second;
            if (repetidas.count(it->first))
                r.linhas << it->second;
        }
        r.linhas << sobra;
        r.semRegistro = r.linhas.isEmpty();
        return r;
    }
    // The AFD sent whole: header, records, trailer and signature.
    QList<QByteArray> afd() const
    {
        QList<QByteArray> linhas{"0000000001112345678000199000000000000CABECALHO"};
        for (const auto& [nsr, linha] : registros) {
            linhas << linha;
            if (repetidas.count(nsr))
                linhas << linha;
        }
        linhas << "999999999000000000000000100000000000000000009" << "ASSINATURA";
        return linhas;
    }
};

RelogioSimulado RelogioEmOrdem(int quantidade, RelogioSimulado::Falta falta = RelogioSimulado::Falta::Seguinte)
{
    RelogioSimulado r;
    for (int n = 1; n <= quantidade; ++n)
        r.registros[n] = LinhaNoLugar(n);
    r.ultimo = quantidade;
    r.falta = falta;
    return r;
}

class RodadaColetaTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        for (const char* tabela : {"tbafd", "tbafdrecusado", "tbafdduvida"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        QFile::remove(arquivo());
    }

    QString arquivo() const { return pasta.filePath(QStringLiteral("recusados11.err")); }

    // One run against the clock: "<stored this run> | para <n>" or "... | fim".
    // `reenvia(i)`: whether the i-th request of the run was sent again before its answer.
    // `outra(p)`: what arrives in place of the clock's answer (a late or another reply);
    // a reply that answers nothing has `naoResponde`.
    using Outra = std::function<std::optional<RelogioSimulado::Resposta>(const RodadaColeta::Pedido&)>;
    QString roda(const RelogioSimulado& r, bool inteiro = false, const std::function<bool(int)>& reenvia = {},
                 const Outra& outra = {}, RodadaColeta::Numeracao numeracao = RodadaColeta::Numeracao::Continua)
    {
        RodadaColeta::Opcoes o;
        if (!inteiro)
            o.ultimoNsr = r.ultimo;
        o.tamanhoLote = r.lote;
        o.arquivoRecusados = arquivo();
        o.numeracao = numeracao;
        RodadaColeta rodada(conexao(), IdRelogio, o);
        GravaRegistrosAFD gravador(conexao(), IdRelogio);
        QList<int> gravados;
        const auto grava = [&](const RodadaColeta::Leitura& l) {
            gravador.grava(l.registros);
            for (const RegistroAFD& x : l.registros)
                gravados << x.nsr;
        };
        if (inteiro)
            grava(rodada.afd(r.afd(), 1));
        int pedidos = 0;
        while (const std::optional<RodadaColeta::Pedido> p = rodada.proximo()) {
            if (++pedidos > 5000) {
                ADD_FAILURE() << "the run never ends";
                break;
            }
            const bool reenviado = reenvia && reenvia(pedidos);
            const std::optional<RelogioSimulado::Resposta> trocada = outra ? outra(*p) : std::nullopt;
            if (trocada && trocada->naoResponde) {
                rodada.naoResponde(QStringLiteral("o equipamento respondeu a outro comando"));
                continue;
            }
            const RelogioSimulado::Resposta resposta = trocada ? *trocada : r.responde(*p);
            grava(resposta.semRegistro ? rodada.semRegistro(reenviado) : rodada.linhas(resposta.linhas, reenviado));
        }
        if (rodada.parada()) {
            EXPECT_TRUE(rodada.mensagemParada().startsWith(
                QStringLiteral("%1 registros gravados; a coleta parou no NSR %2: ").arg(gravados.size()).arg(rodada.parada()->nsr)))
                << rodada.mensagemParada().toStdString();
            EXPECT_TRUE(rodada.mensagemParada().endsWith(QStringLiteral("; a próxima coleta pergunta de novo.")));
            EXPECT_FALSE(rodada.concluida());
        } else
            EXPECT_TRUE(rodada.concluida());
        return TextoFaixas(gravados) + (rodada.parada() ? QStringLiteral(" | para %1").arg(rodada.parada()->nsr)
                                                   : QStringLiteral(" | fim"));
    }

    // tbafdrecusado: "55L" (refused with its line), "100-104P" (skipped by the clock).
    QString decididos()
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(QStringLiteral("select nsrinicial, nsrfinal, conteudo from tbafdrecusado where "
                                          "idcoletor = %1 order by nsrinicial").arg(IdRelogio)));
        QStringList partes;
        while (q.next()) {
            const int i = q.value(0).toInt(), f = q.value(1).toInt();
            partes << (i == f ? QString::number(i) : QStringLiteral("%1-%2").arg(i).arg(f)) +
                          (q.value(2).isNull() ? QStringLiteral("P") : QStringLiteral("L"));
        }
        return partes.join(QLatin1Char(','));
    }

    QString duvida()
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(QStringLiteral("select nsr, rodadas from tbafdduvida where idcoletor = %1").arg(IdRelogio)));
        return q.next() ? QStringLiteral("%1x%2").arg(q.value(0).toInt()).arg(q.value(1).toInt()) : QString();
    }

    std::map<int, QByteArray> armazenados()
    {
        std::map<int, QByteArray> m;
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(QStringLiteral("select nsr, conteudo from tbafd where idcoletor = %1").arg(IdRelogio)));
        while (q.next())
            m[q.value(0).toInt()] = q.value(1).toString().toLatin1();
        return m;
    }

    QTemporaryDir pasta;
};

} // namespace

// Every odd input, read run after run: what each run stores and where it stops, the doubt
// kept between runs, and what the runs decided. After the last run every record the clock
// holds in its place is stored as the clock holds it, and each refused line is in the
// refused-record file with its bytes.
TEST_F(RodadaColetaTest, CadaEntradaLidaEmDuasRodadas)
{
    using F = RelogioSimulado::Falta;
    struct Caso
    {
        const char* nome;
        std::function<void(RelogioSimulado&)> monta; // from a clock of 120 records in order
        QStringList rodadas;                 // each run: stored | stop
        QString duvidaAposPrimeira;          // "<nsr>x<runs>"
        QString decididos;                   // tbafdrecusado at the end
        QList<QByteArray> noArquivo;         // refused lines kept with their bytes
        bool inteiro = false;                // the clock sends its AFD whole
    };
    const Caso casos[] = {
        {"em ordem", [](RelogioSimulado&) {}, {"1-120 | fim"}, "", "", {}},
        {"registro com o número do seguinte",
         [](RelogioSimulado& r) { r.registros[55] = LinhaNoLugar(56, 1); },
         {"1-54 | para 55", "56-120 | fim"}, "55x1", "55L", {LinhaNoLugar(56, 1)}},
        {"registro com o número do anterior",
         [](RelogioSimulado& r) { r.registros[55] = LinhaNoLugar(54, 1); },
         {"1-54 | para 55", "56-120 | fim"}, "55x1", "55L", {LinhaNoLugar(54, 1)}},
        {"registro com número longe",
         [](RelogioSimulado& r) { r.registros[55] = LinhaNoLugar(900); },
         {"1-54 | para 55", "56-120 | fim"}, "55x1", "55L", {LinhaNoLugar(900)}},
        {"registro repetido, byte a byte",
         [](RelogioSimulado& r) { r.repetidas = {54, 100}; },
         {"1-120 | fim"}, "", "", {}},
        {"dois registros trocados",
         [](RelogioSimulado& r) { std::swap(r.registros[39], r.registros[40]); },
         {"1-38 | para 39", " | para 40", "41-120 | fim"}, "39x1", "39L,40L", {LinhaNoLugar(40), LinhaNoLugar(39)}},
        {"dois últimos trocados",
         [](RelogioSimulado& r) { std::swap(r.registros[119], r.registros[120]); },
         {"1-118 | para 119", " | para 120", " | fim"}, "119x1", "119L,120L", {LinhaNoLugar(120), LinhaNoLugar(119)}},
        {"linha cortada",
         [](RelogioSimulado& r) { r.registros[55] = LinhaNoLugar(55).left(20); },
         {"1-54 | para 55", "56-120 | fim"}, "55x1", "55L", {LinhaNoLugar(55).left(20)}},
        {"tipo inválido",
         [](RelogioSimulado& r) { r.registros[55][9] = '9'; },
         {"1-54 | para 55", "56-120 | fim"}, "55x1", "55L", {}},
        {"data inválida",
         [](RelogioSimulado& r) { r.registros[55].replace(10, 2, "31"); r.registros[55].replace(12, 2, "02"); },
         {"1-54 | para 55", "56-120 | fim"}, "55x1", "55L", {}},
        {"NSR pulado, o lote começa no seguinte",
         [](RelogioSimulado& r) { r.registros.erase(100); },
         {"1-99 | para 100", "101-120 | fim"}, "100x1", "100P", {}},
        {"NSR pulado, 113",
         [](RelogioSimulado& r) { r.registros.erase(100); r.falta = F::Sem113; },
         {"1-99 | para 100", "101-120 | fim"}, "100x1", "100P", {}},
        {"NSR pulado, 113, um registro por lote",
         [](RelogioSimulado& r) { r.lote = 1; r.registros.erase(100); r.falta = F::Sem113; },
         {"1-99 | para 100", "101-120 | fim"}, "100x1", "100P", {}},
        {"NSR pulado, lote vazio",
         [](RelogioSimulado& r) { r.registros.erase(100); r.falta = F::Vazio; },
         {"1-99 | para 100", "101-120 | fim"}, "100x1", "100P", {}},
        {"corrida de NSRs pulados",
         [](RelogioSimulado& r) { for (int n = 91; n <= 105; ++n) r.registros.erase(n); r.falta = F::Sem113; },
         {"1-90 | para 91", "106-120 | fim"}, "91x1", "91-105P", {}},
        {"corrida de NSRs pulados mais longa que o lote, o lote começa no seguinte",
         [](RelogioSimulado& r) { r.lote = 10; for (int n = 91; n <= 105; ++n) r.registros.erase(n); },
         {"1-90 | para 91", "106-120 | fim"}, "91x1", "91-105P", {}},
        {"buraco antes do último",
         [](RelogioSimulado& r) { r.registros.erase(119); r.falta = F::Sem113; },
         // The batch across the hole leaps, the batch from it says "no record": two forms.
         {"1-118 | para 119", " | para 119", "120 | fim"}, "119x1", "119P", {}},
        {"113 para todo lote com buraco",
         [](RelogioSimulado& r) { r.registros.erase(70); r.falta = F::Lote113; },
         {"1-69 | para 70", "71-120 | fim"}, "70x1", "70P", {}},
        {"marcação feita durante a coleta",
         [](RelogioSimulado& r) { for (int n = 121; n <= 125; ++n) r.registros[n] = LinhaNoLugar(n); },
         {"1-120 | fim"}, "", "", {}},
        {"linhas antigas depois do lote",
         [](RelogioSimulado& r) { r.lote = 10; for (int n = 1; n <= 9; ++n) r.sobra << LinhaNoLugar(n); },
         {"1-120 | fim"}, "", "", {}},
        // The AFD sent whole (Control iD 671, iDClass).
        {"AFD inteiro: registro com o número do seguinte",
         [](RelogioSimulado& r) { r.registros[55] = LinhaNoLugar(56, 1); },
         {"1-54 | para 55", "56-120 | fim"}, "55x1", "55L", {LinhaNoLugar(56, 1)}, true},
        {"AFD inteiro: o último salta um pouco",
         [](RelogioSimulado& r) { r.registros.erase(120); r.registros[120] = LinhaNoLugar(155); },
         {"1-119 | para 120", " | fim"}, "120x1", "120L", {LinhaNoLugar(155)}, true},
        {"AFD inteiro: NSR pulado",
         [](RelogioSimulado& r) { r.registros.erase(100); },
         {"1-99 | para 100", "101-120 | fim"}, "100x1", "100P", {}, true},
        {"AFD inteiro: dois últimos trocados",
         [](RelogioSimulado& r) { std::swap(r.registros[119], r.registros[120]); },
         {"1-118 | para 119", " | para 120", " | fim"}, "119x1", "119L,120L", {LinhaNoLugar(120), LinhaNoLugar(119)}, true},
        {"AFD inteiro: repetido",
         [](RelogioSimulado& r) { r.repetidas = {54}; },
         {"1-120 | fim"}, "", "", {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        RelogioSimulado relogio = RelogioEmOrdem(120);
        c.monta(relogio);
        for (qsizetype i = 0; i < c.rodadas.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("rodada %1").arg(i + 1).toStdString());
            EXPECT_EQ(roda(relogio, c.inteiro), c.rodadas[i]);
            if (i == 0) {
                EXPECT_EQ(duvida(), c.duvidaAposPrimeira);
            }
        }
        EXPECT_EQ(duvida(), QString()) << "every doubt decided";
        EXPECT_EQ(decididos(), c.decididos);
        // Every record in its own place is stored as the clock holds it, once.
        const std::map<int, QByteArray> guardados = armazenados();
        for (const auto& [nsr, linha] : relogio.registros) {
            if (nsr > relogio.ultimo || NsrDaLinha(linha) != nsr)
                continue;
            try {
                RegistroRecebido(linha, nsr);
            } catch (const ErroSistema&) {
                continue;
            }
            EXPECT_EQ(guardados.count(nsr) ? guardados.at(nsr) : QByteArray(), linha) << nsr;
        }
        const QByteArray recusados = LeArquivo(arquivo());
        for (const QByteArray& linha : c.noArquivo)
            EXPECT_TRUE(recusados.contains(" - " + linha + "\n")) << linha.toStdString();
        // Run once more: nothing new, nothing decided.
        EXPECT_EQ(roda(relogio, c.inteiro), " | fim");
    }
}

// A "no record" decides only where no late reply can stand in for it: a request resent in
// the search stops the run, deciding nothing, and so does one resent at the place itself;
// the next run on a fresh connection decides.
TEST_F(RodadaColetaTest, SemRegistroDepoisDeUmReenvioNaoDecide)
{
    RelogioSimulado r = RelogioEmOrdem(120, RelogioSimulado::Falta::Sem113);
    for (int n = 91; n <= 105; ++n)
        r.registros.erase(n);
    EXPECT_EQ(roda(r), "1-90 | para 91");
    // The second run: its third request (the first probe, NSR 92) was resent.
    EXPECT_EQ(roda(r, false, [](int i) { return i == 3; }), " | para 91");
    EXPECT_EQ(duvida(), "91x2");
    EXPECT_EQ(decididos(), "");
    // The third: the one-record request at 91 itself was resent.
    EXPECT_EQ(roda(r, false, [](int i) { return i == 2; }), " | para 91");
    EXPECT_EQ(decididos(), "");
    // A resent request with lines before it: its late twin might be a "no record".
    EXPECT_EQ(roda(r, false, [](int i) { return i == 1; }), " | para 91");
    EXPECT_EQ(decididos(), "");
    EXPECT_EQ(roda(r), "106-120 | fim");
    EXPECT_EQ(decididos(), "91-105P");
    EXPECT_EQ(duvida(), "");
}

// Item 1 and 2 of the last reviews: a late "no record" or an older batch reaching a
// request is a doubt that the next run, asking again, does not meet: nothing is refused
// nor skipped, and every record is stored.
TEST_F(RodadaColetaTest, RespostaTardiaOuForaDeOrdemSoParaARodada)
{
    const RelogioSimulado r = RelogioEmOrdem(120, RelogioSimulado::Falta::Sem113);
    struct Caso
    {
        const char* nome;
        Outra outra;
        const char* primeira;
    };
    const Caso casos[] = {
        {"lote antigo no lugar do pedido",
         [&r](const RodadaColeta::Pedido& p) -> std::optional<RelogioSimulado::Resposta> {
             if (p.nsr != 51)
                 return std::nullopt;
             return r.responde({1, 50});
         },
         "1-50 | para 51"},
        {"113 atrasado no lugar de um lote",
         [](const RodadaColeta::Pedido& p) -> std::optional<RelogioSimulado::Resposta> {
             if (p.nsr != 51)
                 return std::nullopt;
             return RelogioSimulado::Resposta{true, {}, false};
         },
         "1-50 | para 51"},
        {"resposta a outro comando",
         [](const RodadaColeta::Pedido& p) -> std::optional<RelogioSimulado::Resposta> {
             if (p.nsr != 51)
                 return std::nullopt;
             return RelogioSimulado::Resposta{false, {}, true};
         },
         "1-50 | para 51"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        EXPECT_EQ(roda(r, false, {}, c.outra), c.primeira);
        EXPECT_FALSE(duvida().isEmpty());
        const QString segunda = roda(r);
        EXPECT_TRUE(segunda.endsWith(" | fim")) << segunda.toStdString();
        EXPECT_EQ(decididos(), "");
        EXPECT_EQ(duvida(), "");
        EXPECT_EQ(armazenados().size(), 120u);
    }
}

// A doubt that changes from run to run is asked again; the fifth run stopped there refuses
// the place, every line seen there kept, and goes on.
TEST_F(RodadaColetaTest, DuvidaQueMudaERecusadaNaQuintaRodada)
{
    RelogioSimulado r = RelogioEmOrdem(120);
    QList<QByteArray> vistas;
    for (int rodada = 1; rodada <= 5; ++rodada) {
        SCOPED_TRACE(rodada);
        r.registros[55] = LinhaNoLugar(56, rodada);
        vistas << r.registros[55];
        EXPECT_EQ(roda(r), rodada == 1 ? "1-54 | para 55" : rodada < 5 ? " | para 55" : "56-120 | fim");
        EXPECT_EQ(duvida(), rodada < 5 ? QStringLiteral("55x%1").arg(rodada) : QString());
    }
    EXPECT_EQ(decididos(), "55L");
    const QByteArray recusados = LeArquivo(arquivo());
    for (const QByteArray& linha : vistas)
        EXPECT_TRUE(recusados.contains(" - " + linha + "\n")) << linha.toStdString();
}

// A clock that sends only its punches (Dimep): any rising NSR within the announced last
// is taken; one that does not rise is a doubt at the place after the last taken.
TEST_F(RodadaColetaTest, SoPontosTomaNsrsCrescentes)
{
    RelogioSimulado r;
    r.ultimo = 20;
    for (int n : {3, 7, 9, 15})
        r.registros[n] = LinhaNoLugar(n);
    const auto soPontos = [&](const RelogioSimulado& x) {
        RodadaColeta::Opcoes o;
        o.ultimoNsr = x.ultimo;
        o.numeracao = RodadaColeta::Numeracao::SoPontos;
        o.arquivoRecusados = arquivo();
        RodadaColeta rodada(conexao(), IdRelogio, o);
        QList<QByteArray> linhas;
        for (const auto& [nsr, linha] : x.registros)
            linhas << linha;
        const RodadaColeta::Leitura l = rodada.afd(linhas, 0);
        GravaRegistrosAFD(conexao(), IdRelogio).grava(l.registros);
        QList<int> nsrs;
        for (const RegistroAFD& x : l.registros)
            nsrs << x.nsr;
        return TextoFaixas(nsrs) + (rodada.parada() ? QStringLiteral(" | para %1").arg(rodada.parada()->nsr)
                                                    : QStringLiteral(" | fim"));
    };
    r.registros[21] = LinhaNoLugar(21); // made since the clock announced 20
    EXPECT_EQ(soPontos(r), "3,7,9,15 | fim");
    r.ultimo = 30;
    r.registros[25] = LinhaNoLugar(19); // does not rise
    EXPECT_EQ(soPontos(r), "21 | para 22");
    EXPECT_EQ(soPontos(r), " | fim");
    EXPECT_EQ(decididos(), "22L");
}
