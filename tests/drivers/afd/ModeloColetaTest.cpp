#include "tests/drivers/afd/ModeloColeta.h"

#include "drivers/afd/RegistrosRecusados.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace ModeloColeta;

namespace {

using Estado = RodadaColeta::Estado;

// What a run ended in, and what it did.
struct Fim
{
    Estado estado = Estado::Andando;
    QString mensagem;
    int pedidos = 0;
    int renovacoes = 0;
    QStringList avisos;
    std::optional<int> anunciado; // the last NSR the run was told
    int ultimoNoInicio = 0;       // the clock's last NSR when the run began
};

struct Decidido
{
    FaixaNsr faixa;
    bool comLinha = false;
};

class ModeloColetaTest : public TesteComEsquema
{
protected:
    void SetUp() override { ASSERT_TRUE(pasta.isValid()); }

    QString arquivo(int id) const { return pasta.filePath(QStringLiteral("recusados%1.err").arg(id)); }

    // One run as every collector drives it: ask, renew when told, send, hand in what came,
    // store what it gives. A collector that cannot renew in a run ends it there.
    Fim roda(Mundo& m, int id, bool falhas, std::mt19937& g)
    {
        RodadaColeta::Opcoes o;
        o.ultimoNsr = m.anunciado();
        o.tamanhoLote = m.lote;
        o.numeracao = m.numeracao;
        o.resposta = m.resposta;
        o.arquivoRecusados = arquivo(id);
        RodadaColeta rodada(conexao(), id, o);
        GravaRegistrosAFD gravador(conexao(), id);
        Transporte transporte;
        Fim fim;
        fim.anunciado = o.ultimoNsr;
        fim.ultimoNoInicio = m.ultimo();
        while (const std::optional<RodadaColeta::Pedido> p = rodada.proximo()) {
            if (++fim.pedidos > 20000) {
                ADD_FAILURE() << "the run never ends";
                break;
            }
            if (p->renova && !m.renovaNaRodada) {
                rodada.encerra(QStringLiteral("Renovando a conexão"));
                break;
            }
            if (p->renova) {
                transporte.renova();
                ++fim.renovacoes;
            }
            const std::optional<Transporte::Chegada> c = transporte.troca(m.responde(*p), m, falhas, g);
            if (falhas && m.pontosDurante > 0 &&
                std::uniform_real_distribution<double>(0, 1)(g) < m.pontosDurante)
                m.marca();
            if (!c) {
                rodada.encerra(QStringLiteral("TIMEOUT - Sem resposta"));
                break;
            }
            if (qEnvironmentVariableIsSet("KYV_MODELO_TRACO")) {
                QStringList nsrs;
                for (const QByteArray& x : c->resposta.linhas)
                    nsrs << QString::fromLatin1(x.left(9)) +
                                (RegistroDoLugar(x, NsrDaLinha(x).value_or(0)) ? "" : "*");
                qInfo("pede %d+%d%s lugar %d: %s%s %s", p->nsr, p->quantidade, p->renova ? " renova" : "",
                      rodada.lugar(), c->resposta.tipo == Resposta::Tipo::SemRegistro ? "sem registro" : "",
                      c->reenviado ? " reenviado" : "", qPrintable(nsrs.join(QLatin1Char(' '))));
            }
            RodadaColeta::Leitura l;
            if (c->resposta.tipo == Resposta::Tipo::OutroComando)
                rodada.naoResponde(QStringLiteral("O equipamento respondeu a outro comando"));
            else if (c->resposta.tipo == Resposta::Tipo::SemRegistro)
                l = rodada.semRegistro(c->reenviado);
            else if (m.resposta == RodadaColeta::Resposta::AfdInteiro)
                l = rodada.afd(c->resposta.linhas, c->reenviado);
            else
                l = rodada.linhas(c->resposta.linhas, c->reenviado);
            gravador.grava(l.registros);
            fim.avisos << l.avisos;
            for (const QString& a : l.avisos)
                if (qEnvironmentVariableIsSet("KYV_MODELO_TRACO"))
                    qInfo("  %s", qPrintable(a));
        }
        fim.estado = rodada.estado();
        fim.mensagem = rodada.mensagem();
        if (qEnvironmentVariableIsSet("KYV_MODELO_TRACO"))
            qInfo("fim da rodada: %d %s", int(fim.estado), qPrintable(fim.mensagem));
        return fim;
    }

    std::map<int, QByteArray> armazenados(int id)
    {
        std::map<int, QByteArray> m;
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(QStringLiteral("select nsr, conteudo from tbafd where idcoletor = %1").arg(id)));
        while (q.next())
            m[q.value(0).toInt()] = q.value(1).toString().toLatin1();
        return m;
    }

    QList<Decidido> decididos(int id)
    {
        QList<Decidido> d;
        QSqlQuery q(conexao());
        EXPECT_TRUE(
            q.exec(QStringLiteral("select nsrinicial, nsrfinal, conteudo is not null from tbafdrecusado "
                                  "where idcoletor = %1 order by nsrinicial")
                       .arg(id)));
        while (q.next())
            d.append({{q.value(0).toInt(), q.value(1).toInt()}, q.value(2).toBool()});
        return d;
    }

    // What must hold after every run; `final`: after the last one (complete).
    void confere(const Mundo& m, int id, const Fim& fim, bool final)
    {
        const std::map<int, QByteArray> guardados = armazenados(id);
        const QList<Decidido> decisoes = decididos(id);
        const QByteArray recusados = LeArquivo(arquivo(id));
        const bool pontos = m.numeracao == RodadaColeta::Numeracao::SoPontos;
        const auto decisao = [&](int n) -> const Decidido* {
            for (const Decidido& d : decisoes) {
                if (d.faixa.inicio <= n && n <= d.faixa.fim)
                    return &d;
            }
            return nullptr;
        };
        // A bad line beside a hole (past the bad lines beside it) may show in the hole's place
        // (a batch or a whole AFD shows no hole): refused there with its bytes, or stored there when
        // it says that NSR, its own place then recorded as skipped.
        const auto ruim = [&](int n) { return m.linhas.count(n) && !RegistroDoLugar(m.linhas.at(n), n); };
        const auto aoLadoDeBuraco = [&](int n) {
            int antes = n - 1, depois = n + 1; // past the bad lines beside it
            while (ruim(antes))
                --antes;
            while (ruim(depois))
                ++depois;
            const QByteArray& linha = m.linhas.at(n);
            const int diz = NsrDaLinha(linha).value_or(0);
            const bool guardada = recusados.contains(" - " + linha + "\n") ||
                                  (guardados.count(diz) && guardados.at(diz) == linha);
            return ruim(n) && guardada &&
                   ((antes >= 1 && !m.linhas.count(antes)) ||
                    (depois <= m.ultimo() && !m.linhas.count(depois)));
        };
        // A stored line says the NSR it is stored under, and is the clock's line there or a bad line
        // of the clock beside a hole (where the clock cannot tell the two apart).
        const auto guardadaBem = [&](int nsr) {
            const QByteArray& linha = guardados.at(nsr);
            const auto lugar = std::find_if(m.linhas.begin(), m.linhas.end(),
                                            [&](const auto& x) { return x.second == linha; });
            return NsrDaLinha(linha) == nsr && lugar != m.linhas.end() &&
                   (lugar->first == nsr || aoLadoDeBuraco(lugar->first));
        };
        for (const auto& [nsr, linha] : guardados)
            EXPECT_TRUE(guardadaBem(nsr))
                << "NSR " << nsr << " stored as " << linha.toStdString() << ", not the clock's line there";
        for (const Decidido& d : decisoes) {
            for (int n = d.faixa.inicio; n <= d.faixa.fim && !d.comLinha; ++n)
                EXPECT_TRUE(!m.linhas.count(n) || aoLadoDeBuraco(n))
                    << "NSR " << n << " recorded as skipped, but the clock holds it";
            EXPECT_FALSE(pontos && !d.comLinha) << "a skip in punch-only numbering";
        }
        // Without an announced last, the clock's records end with its last whole record (one
        // made during the run may come or not).
        int ultimo = fim.anunciado.value_or(0);
        for (auto it = m.linhas.rbegin(); !fim.anunciado && it != m.linhas.rend() && !ultimo; ++it)
            ultimo =
                it->first <= fim.ultimoNoInicio && RegistroDoLugar(it->second, it->first) ? it->first : 0;
        const bool completo = fim.estado == Estado::Concluida;
        EXPECT_NE(fim.estado, Estado::Andando);
        EXPECT_NE(fim.estado, Estado::OutroRelogio) << fim.mensagem.toStdString();
        if (final) {
            EXPECT_TRUE(completo) << "not complete after the runs promised: " << fim.mensagem.toStdString();
        }
        if (!completo && !final)
            return;
        for (int n = 1; n <= ultimo; ++n) {
            SCOPED_TRACE(n);
            const auto linha = m.linhas.find(n);
            const bool bom = linha != m.linhas.end() && RegistroDoLugar(linha->second, n);
            if (bom) {
                EXPECT_EQ(guardados.count(n) ? guardados.at(n) : QByteArray("(nada)"), linha->second);
                continue;
            }
            EXPECT_TRUE(!guardados.count(n) || guardadaBem(n));
            if (pontos) {
                if (linha != m.linhas.end() && n != m.ultimo()) {
                    EXPECT_TRUE(recusados.contains(" - " + linha->second + "\n")) << "line not kept";
                }
                continue;
            }
            const Decidido* d = decisao(n);
            EXPECT_TRUE(d || guardados.count(n) || (linha != m.linhas.end() && aoLadoDeBuraco(n)))
                << "place open at the end";
            if (linha != m.linhas.end() && !aoLadoDeBuraco(n)) {
                EXPECT_TRUE(d && d->comLinha) << "a line the clock holds, not refused in its place";
                EXPECT_TRUE(recusados.contains(" - " + linha->second + "\n")) << "line not kept";
            }
        }
    }

    // Runs a world to the runs it is promised: one with a clean transport, a faulty one and a
    // clean one otherwise; a collector that cannot renew in a run meets the faults in every run
    // and gets a bounded number of runs.
    void vive(Mundo& m, int id, const std::function<void(int, const Fim&)>& cadaRodada = {})
    {
        SCOPED_TRACE(m.descreve().toStdString());
        const int partes = Partes();
        std::mt19937 g(m.semente);
        const bool falhas = m.perde + m.atrasa + m.duplica + m.outroComando > 0;
        // A collector that cannot renew meets the transport's faults in every run; each doubt is
        // decided within a few runs of it.
        int duvidas = int(m.defeitos.size() + m.repetidas.size()) + m.aMais + 1;
        for (int n = 1; n <= m.ultimo(); ++n)
            duvidas += m.linhas.count(n) ? 0 : 1;
        const int rodadas = m.renovaNaRodada ? (falhas ? 2 : 1) : 8 * duvidas;
        int ultimoConhecido = 0; // the last NSR the last run was told (punches made since come new)
        for (int i = 1; i <= rodadas; ++i) {
            const Fim fim = roda(m, id, falhas && (i == 1 || !m.renovaNaRodada), g);
            ultimoConhecido = fim.anunciado.value_or(fim.ultimoNoInicio);
            if (cadaRodada)
                cadaRodada(i, fim);
            const bool ultima = i == rodadas || (!m.renovaNaRodada && fim.estado == Estado::Concluida);
            confere(m, id, fim, ultima);
            if (ultima || falhou(partes))
                break;
        }
        // Once more: nothing new.
        const std::map<int, QByteArray> antes = armazenados(id);
        Fim outra = roda(m, id, false, g);
        for (int i = 0; !m.renovaNaRodada && i < 3 && outra.estado == Estado::Encerrada; ++i)
            outra = roda(m, id, false, g); // a run per renewal
        EXPECT_EQ(outra.estado, Estado::Concluida) << outra.mensagem.toStdString();
        std::map<int, QByteArray> depois = armazenados(id);
        depois.erase(depois.upper_bound(ultimoConhecido), depois.end());
        EXPECT_EQ(depois, antes);
    }

    static int Partes()
    {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }
    static bool falhou(int partesAntes) { return Partes() > partesAntes; }

    QTemporaryDir pasta;
    static inline int proximoId = 1000; // a clock of its own for each world of the suite's database
};

// Seeds that once failed: each a world of its own (1122: a whole-AFD clock of 7 records that
// answers past k, two holes beside two bad lines, no run of consecutive NSRs to learn from).
const quint32 SementesQueFalharam[] = {
    4,     5,     8,     10,    33,    94,    132,   138,   160,   163,   192,   199,   302,   358,   87,
    410,   1122,  400,   443,   556,   1577,  1587,  2020,  2135,  2291,  2412,  2466,  2473,  2505,  2698,
    2738,  2852,  3091,  3161,  3326,  3340,  3498,  3572,  3776,  3953,  3989,  4005,  4031,  4245,  4311,
    4408,  4595,  4967,  4976,  5089,  5188,  5408,  5567,  5719,  5918,  6192,  6351,  6559,  6636,  6664,
    6690,  6741,  6754,  6789,  7164,  7482,  7675,  7894,  7914,  8238,  8271,  8302,  8330,  8366,  8375,
    8466,  8833,  8993,  9091,  9212,  9536,  9612,  9804,  9867,  10048, 10107, 10162, 10190, 10274, 10290,
    10696, 10706, 10722, 10940, 10978, 11266, 11515, 11566, 11578, 11858, 11968, 11981, 12039, 12174, 12328,
    12382, 12388, 12396, 12419, 12600, 12983, 13000, 13710, 13800, 14015, 14116, 14191, 14679, 14716, 14924,
    15032, 15223, 15434, 15478, 15542, 15590, 15727, 16067, 16527, 16554, 16563, 16805, 16900, 16927, 17149,
    17524, 17587, 17734, 17823, 17825, 18091, 18311, 18333, 18765, 18895, 18993, 19317, 19444, 19519, 19621,
    19660, 19827, 19856, 228,   260,   395,   438,   649,   654,   681,   822,   1140,  1143,  1317,  1393,
    1396,  1714,  1964,  2123,  2308,  2624,  2709,  2926,  4298,  4949,  5499,  6734,  10908, 9602,  9951,
    11388, 11829, 19469, 19544, 5045,  12072, 1206,  7084,  13755, 15213, 16311, 19142, 3040,  6517,  7160,
    12845, 17290, 2454,  5494,  8813,  10067, 11072, 19986, 4877};

} // namespace

// Random clocks, each driven run after run: what must hold after every run, and every clock
// decided within the runs promised. KYV_MODELO_MUNDOS sets how many (default 2000);
// KYV_MODELO_SEMENTE runs one seed alone; KYV_MODELO_TRACO logs each request and its answer.
TEST_F(ModeloColetaTest, MundosAleatorios)
{
    bool numero = false;
    const quint32 so = qEnvironmentVariable("KYV_MODELO_SEMENTE").toUInt(&numero);
    const int mundos = qEnvironmentVariableIsSet("KYV_MODELO_MUNDOS")
                           ? qEnvironmentVariableIntValue("KYV_MODELO_MUNDOS")
                           : 2000;
    QList<quint32> sementes;
    if (numero)
        sementes << so;
    else {
        for (quint32 s : SementesQueFalharam)
            sementes << s;
        for (int i = 1; i <= mundos; ++i)
            sementes << quint32(i);
    }
    QStringList falharam; // every failing seed, each reproduced alone
    for (quint32 semente : sementes) {
        Mundo m = Gera(semente);
        const int partes = Partes();
        vive(m, proximoId++);
        if (falhou(partes)) {
            ADD_FAILURE() << "seed " << semente << " fails: KYV_MODELO_SEMENTE=" << semente << "\n"
                          << m.descreve().toStdString();
            falharam << QString::number(semente);
        }
    }
    EXPECT_TRUE(falharam.isEmpty()) << "failing seeds: " << falharam.join(QLatin1Char(' ')).toStdString();
}

namespace {

// A clock of records 1..total but `sem`, with `defeitos`, through `monta`.
Mundo Relogio(int total, std::set<int> sem = {}, std::map<int, Defeito> defeitos = {},
              const std::function<void(Mundo&)>& ajusta = {})
{
    Mundo m;
    m.falta = Falta::Sem113;
    m.defeitos = std::move(defeitos);
    if (ajusta)
        ajusta(m);
    std::set<int> nsrs;
    for (int n = 1; n <= total; ++n) {
        if (!sem.count(n))
            nsrs.insert(n);
    }
    Monta(m, nsrs);
    return m;
}

std::set<int> Vinte()
{
    std::set<int> nsrs;
    for (int i = 1; i <= 20; ++i)
        nsrs.insert(i * 19);
    return nsrs;
}

QString VinteP()
{
    QStringList partes;
    for (int n : Vinte())
        partes << QStringLiteral("%1P").arg(n);
    return partes.join(QLatin1Char(','));
}

// Punches 3, 7, 9, 13, 14 and 19 among other records, announced 20: 13 reads 1500.
Mundo Dimep()
{
    Mundo m;
    m.numeracao = RodadaColeta::Numeracao::SoPontos;
    m.aMais = 1;
    m.defeitos = {{13, Defeito::Longe}};
    Monta(m, {3, 7, 9, 13, 14, 19});
    m.linhas[13].replace(0, 9, "000001500");
    return m;
}

void Inteiro(Mundo& m)
{
    m.resposta = RodadaColeta::Resposta::AfdInteiro;
    m.semAnuncio = true;
}

} // namespace

// The cases of the reviews, each a world of its own: decided in the runs promised, with the
// decisions the clock's numbering really has.
TEST_F(ModeloColetaTest, CasosDasRevisoes)
{
    const auto todoReenviado = [](Mundo& m) { m.atrasa = 1; };
    const auto passaDoK = [](Mundo& m) {
        Inteiro(m);
        m.passaDoPedido = true;
    };
    struct Caso
    {
        const char* nome;
        Mundo mundo;
        QString decididos;      // tbafdrecusado at the end: "30P" skipped, "55L" refused with its line
        int rodadasAteConcluir; // runs until complete (the first may be faulty)
    };
    Caso casos[] = {
        {"60 registros, NSR 30 pulado com 113, todo pedido reenviado", Relogio(60, {30}, {}, todoReenviado),
         "30P", 1},
        {"60 registros, NSR 30 pulado com 113, sem renovar na rodada",
         Relogio(60, {30}, {}, [](Mundo& m) { m.renovaNaRodada = false; }), "30P", 4},
        {"NSR 100 pulado, 101 lido como 102, 28", Relogio(150, {100}, {{101, Defeito::Proximo}}), "100P,101L",
         1},
        {"NSR 100 pulado, 101 lido como 102, lote começa no seguinte",
         Relogio(150, {100}, {{101, Defeito::Proximo}}, [](Mundo& m) { m.falta = Falta::Seguinte; }),
         "100P,101L", 1},
        {"um NSR anunciado a mais", Relogio(40, {}, {}, [](Mundo& m) { m.aMais = 1; }), "41P", 1},
        {"55 lido como 56, 56 lido como 57", Relogio(80, {}, {{55, Defeito::DoisSeguidos}}), "55L,56L", 1},
        {"Control iD: 55 lido como 56, 56 lido como 57",
         Relogio(80, {}, {{55, Defeito::DoisSeguidos}}, Inteiro), "55L,56L", 1},
        {"Control iD: pula o 39 antes do último", Relogio(41, {39}, {}, Inteiro), "39P", 1},
        {"Control iD que responde depois do k: pula o 39 antes do último", Relogio(41, {39}, {}, passaDoK),
         "39P", 1},
        {"Control iD: o último lido como 39", Relogio(41, {}, {}, Inteiro), "41L", 1},
        {"Control iD: cabeçalho e trailer no meio",
         Relogio(40, {}, {{29, Defeito::Cabecalho}, {30, Defeito::Trailer}}, Inteiro), "29L,30L", 1},
        {"20 NSRs pulados separados, 113, numa rodada", Relogio(400, Vinte(), {}), VinteP(), 1},
        {"20 NSRs pulados separados, 113 para todo lote com um deles, numa rodada",
         Relogio(400, Vinte(), {}, [](Mundo& m) { m.falta = Falta::Lote113; }), VinteP(), 1},
        {"Dimep: 1500 no lugar do 13", Dimep(), "10L", 1},
        {"cinco respostas a outro comando não viram pulo",
         Relogio(30, {}, {}, [](Mundo& m) { m.outroComando = 1; }), "", 2},
    };
    // The last record reads 39.
    casos[9].mundo.linhas[41].replace(0, 9, "000000039");
    for (Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.mundo.semente = 7;
        const int id = proximoId++;
        int rodadas = 0;
        vive(c.mundo, id, [&](int i, const Fim& fim) {
            if (fim.estado == Estado::Concluida && !rodadas)
                rodadas = i;
        });
        EXPECT_EQ(rodadas, c.rodadasAteConcluir);
        QStringList partes;
        for (const Decidido& d : decididos(id))
            partes << (d.faixa.inicio == d.faixa.fim
                           ? QString::number(d.faixa.inicio)
                           : QStringLiteral("%1-%2").arg(d.faixa.inicio).arg(d.faixa.fim)) +
                          (d.comLinha ? QStringLiteral("L") : QStringLiteral("P"));
        EXPECT_EQ(partes.join(QLatin1Char(',')), c.decididos);
    }
}

// Another clock at the same address (or a clock whose memory was replaced): its record at the
// highest stored NSR differs in its fields, so the run stores nothing and says so; the same
// clock with the stored record in the other layout is still the same clock.
TEST_F(ModeloColetaTest, OutroRelogioNaoGravaNada)
{
    for (const auto& caso : std::initializer_list<std::pair<const char*, std::function<void(Mundo&)>>>{
             {"lotes", [](Mundo&) {}},
             {"AFD inteiro", Inteiro},
             {"só pontos", [](Mundo& m) { m.numeracao = RodadaColeta::Numeracao::SoPontos; }}}) {
        SCOPED_TRACE(caso.first);
        const std::function<void(Mundo&)>& ajusta = caso.second;
        const int id = proximoId++;
        Mundo m = Relogio(30, {}, {}, ajusta);
        std::mt19937 g(1);
        ASSERT_EQ(roda(m, id, false, g).estado, Estado::Concluida);
        const std::map<int, QByteArray> antes = armazenados(id);
        Mundo outro = Relogio(40, {}, {}, [&](Mundo& x) {
            ajusta(x);
            x.relogio = 9;
        });
        const Fim fim = roda(outro, id, false, g);
        EXPECT_EQ(fim.estado, Estado::OutroRelogio);
        EXPECT_EQ(fim.mensagem, "o relógio não tem o registro NSR 30 gravado: coleta não realizada");
        EXPECT_TRUE(fim.avisos.contains(fim.mensagem));
        EXPECT_EQ(armazenados(id), antes);
        // The same clock, in the other layout: collected.
        Mundo mesmo = Relogio(40, {}, {}, [&](Mundo& x) {
            ajusta(x);
            x.portaria671 = true;
        });
        EXPECT_EQ(roda(mesmo, id, false, g).estado, Estado::Concluida);
        EXPECT_EQ(armazenados(id).size(), 40u);
    }
}
