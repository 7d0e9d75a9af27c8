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
    std::set<int> repetidas; // lines it sends twice in a row
    QList<QByteArray> sobra; // stale lines after every batch

    struct Resposta
    {
        bool semRegistro = false;
        QList<QByteArray> linhas;
        bool naoResponde = false;
    };
    Resposta responde(const RodadaColeta::Pedido& p, bool inteiro = false) const
    {
        Resposta r;
        if (inteiro)
            return {false, afd(p.nsr), false};
        if (p.quantidade == 0) { // every punch from the NSR asked
            for (auto it = registros.lower_bound(p.nsr); it != registros.end(); ++it)
                r.linhas << it->second;
            r.semRegistro = r.linhas.isEmpty();
            return r;
        }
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
    // The AFD from `desde` (0: whole): header, records, trailer and signature.
    QList<QByteArray> afd(int desde = 0) const
    {
        QList<QByteArray> linhas{"0000000001112345678000199000000000000CABECALHO"};
        for (const auto& [nsr, linha] : registros) {
            if (nsr < desde)
                continue;
            linhas << linha;
            if (repetidas.count(nsr))
                linhas << linha;
        }
        linhas << "999999999000000000000000100000000000000000009"
               << "ASSINATURA";
        return linhas;
    }
};

RelogioSimulado RelogioEmOrdem(int quantidade,
                               RelogioSimulado::Falta falta = RelogioSimulado::Falta::Seguinte)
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

    // One run against the clock: "<stored this run> | fim" or "... | <state>".
    // `reenvia(i)`: whether the i-th request of the run was sent again before its answer.
    // `outra(p)`: what arrives in place of the clock's answer (a late or another reply);
    // a reply that answers nothing has `naoResponde`.
    using Outra = std::function<std::optional<RelogioSimulado::Resposta>(const RodadaColeta::Pedido&)>;
    QString roda(const RelogioSimulado& r, bool inteiro = false, const std::function<bool(int)>& reenvia = {},
                 const Outra& outra = {},
                 RodadaColeta::Numeracao numeracao = RodadaColeta::Numeracao::Continua)
    {
        RodadaColeta::Opcoes o;
        if (!inteiro)
            o.ultimoNsr = r.ultimo;
        o.tamanhoLote = r.lote;
        o.arquivoRecusados = arquivo();
        o.numeracao = numeracao;
        o.resposta = inteiro ? RodadaColeta::Resposta::AfdInteiro : RodadaColeta::Resposta::Lotes;
        RodadaColeta rodada(conexao(), IdRelogio, o);
        GravaRegistrosAFD gravador(conexao(), IdRelogio);
        QList<int> gravados;
        int pedidos = 0;
        while (const std::optional<RodadaColeta::Pedido> p = rodada.proximo()) {
            if (++pedidos > 5000) {
                ADD_FAILURE() << "the run never ends";
                break;
            }
            const bool reenviado = reenvia && reenvia(pedidos);
            const std::optional<RelogioSimulado::Resposta> trocada = outra ? outra(*p) : std::nullopt;
            RodadaColeta::Leitura l;
            if (trocada && trocada->naoResponde)
                rodada.naoResponde(QStringLiteral("o equipamento respondeu a outro comando"));
            else {
                const RelogioSimulado::Resposta resposta = trocada ? *trocada : r.responde(*p, inteiro);
                l = resposta.semRegistro ? rodada.semRegistro(reenviado)
                    : inteiro            ? rodada.afd(resposta.linhas, reenviado)
                                         : rodada.linhas(resposta.linhas, reenviado);
            }
            gravador.grava(l.registros);
            for (const RegistroAFD& x : l.registros)
                gravados << x.nsr;
        }
        EXPECT_EQ(rodada.mensagem().isEmpty(), rodada.concluida()) << rodada.mensagem().toStdString();
        return TextoFaixas(gravados) +
               (rodada.concluida() ? QStringLiteral(" | fim") : QStringLiteral(" | ") + rodada.mensagem());
    }

    // tbafdrecusado: "55L" (refused with its line), "100-104P" (skipped by the clock).
    QString decididos()
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(QStringLiteral("select nsrinicial, nsrfinal, conteudo from tbafdrecusado where "
                                          "idcoletor = %1 order by nsrinicial")
                               .arg(IdRelogio)));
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
        EXPECT_TRUE(q.exec(
            QStringLiteral("select nsr, rodadas from tbafdduvida where idcoletor = %1").arg(IdRelogio)));
        return q.next() ? QStringLiteral("%1x%2").arg(q.value(0).toInt()).arg(q.value(1).toInt()) : QString();
    }

    std::map<int, QByteArray> armazenados()
    {
        std::map<int, QByteArray> m;
        QSqlQuery q(conexao());
        EXPECT_TRUE(
            q.exec(QStringLiteral("select nsr, conteudo from tbafd where idcoletor = %1").arg(IdRelogio)));
        while (q.next())
            m[q.value(0).toInt()] = q.value(1).toString().toLatin1();
        return m;
    }

    QTemporaryDir pasta;
};

} // namespace

// Every odd input, decided in one run: what it stores, what it decides, and each refused line
// in the refused-record file with its bytes. After it every record the clock holds in its place
// is stored as the clock holds it, and a second run finds nothing to do.
TEST_F(RodadaColetaTest, CadaEntradaDecididaNumaRodada)
{
    using F = RelogioSimulado::Falta;
    struct Caso
    {
        const char* nome;
        std::function<void(RelogioSimulado&)> monta; // from a clock of 120 records in order
        QString rodada;                              // stored | state
        QString decididos;                           // tbafdrecusado at the end
        QList<QByteArray> noArquivo;                 // refused lines kept with their bytes
        bool inteiro = false;                        // the clock sends its AFD whole
    };
    const Caso casos[] = {
        {"em ordem", [](RelogioSimulado&) {}, "1-120 | fim", "", {}},
        {"registro com o número do seguinte",
         [](RelogioSimulado& r) { r.registros[55] = LinhaNoLugar(56, 1); },
         "1-54,56-120 | fim",
         "55L",
         {LinhaNoLugar(56, 1)}},
        {"registro com o número do anterior",
         [](RelogioSimulado& r) { r.registros[55] = LinhaNoLugar(54, 1); },
         "1-54,56-120 | fim",
         "55L",
         {LinhaNoLugar(54, 1)}},
        {"registro com número longe",
         [](RelogioSimulado& r) { r.registros[55] = LinhaNoLugar(900); },
         "1-54,56-120 | fim",
         "55L",
         {LinhaNoLugar(900)}},
        {"registro repetido, byte a byte",
         [](RelogioSimulado& r) {
             r.repetidas = {54, 100};
         },
         "1-120 | fim",
         "",
         {}},
        {"dois registros trocados",
         [](RelogioSimulado& r) { std::swap(r.registros[39], r.registros[40]); },
         "1-38,41-120 | fim",
         "39L,40L",
         {LinhaNoLugar(40), LinhaNoLugar(39)}},
        {"dois últimos trocados",
         [](RelogioSimulado& r) { std::swap(r.registros[119], r.registros[120]); },
         "1-118 | fim",
         "119L,120L",
         {LinhaNoLugar(120), LinhaNoLugar(119)}},
        {"linha cortada",
         [](RelogioSimulado& r) { r.registros[55] = LinhaNoLugar(55).left(20); },
         "1-54,56-120 | fim",
         "55L",
         {LinhaNoLugar(55).left(20)}},
        {"tipo inválido",
         [](RelogioSimulado& r) { r.registros[55][9] = '9'; },
         "1-54,56-120 | fim",
         "55L",
         {}},
        {"data inválida",
         [](RelogioSimulado& r) {
             r.registros[55].replace(10, 2, "31");
             r.registros[55].replace(12, 2, "02");
         },
         "1-54,56-120 | fim",
         "55L",
         {}},
        {"NSR pulado, o lote começa no seguinte",
         [](RelogioSimulado& r) { r.registros.erase(100); },
         "1-99,101-120 | fim",
         "100P",
         {}},
        {"NSR pulado, 113",
         [](RelogioSimulado& r) {
             r.registros.erase(100);
             r.falta = F::Sem113;
         },
         "1-99,101-120 | fim",
         "100P",
         {}},
        {"NSR pulado, 113, um registro por lote",
         [](RelogioSimulado& r) {
             r.lote = 1;
             r.registros.erase(100);
             r.falta = F::Sem113;
         },
         "1-99,101-120 | fim",
         "100P",
         {}},
        {"NSR pulado, lote vazio",
         [](RelogioSimulado& r) {
             r.registros.erase(100);
             r.falta = F::Vazio;
         },
         "1-99,101-120 | fim",
         "100P",
         {}},
        {"corrida de NSRs pulados",
         [](RelogioSimulado& r) {
             for (int n = 91; n <= 105; ++n)
                 r.registros.erase(n);
             r.falta = F::Sem113;
         },
         "1-90,106-120 | fim",
         "91-105P",
         {}},
        {"corrida de NSRs pulados mais longa que o lote, o lote começa no seguinte",
         [](RelogioSimulado& r) {
             r.lote = 10;
             for (int n = 91; n <= 105; ++n)
                 r.registros.erase(n);
         },
         "1-90,106-120 | fim",
         "91-105P",
         {}},
        {"buraco antes do último",
         [](RelogioSimulado& r) {
             r.registros.erase(119);
             r.falta = F::Sem113;
         },
         "1-118,120 | fim",
         "119P",
         {}},
        {"113 para todo lote com buraco",
         [](RelogioSimulado& r) {
             r.registros.erase(70);
             r.falta = F::Lote113;
         },
         "1-69,71-120 | fim",
         "70P",
         {}},
        {"um NSR anunciado a mais", [](RelogioSimulado& r) { r.ultimo = 121; }, "1-120 | fim", "121P", {}},
        {"marcação feita durante a coleta",
         [](RelogioSimulado& r) {
             for (int n = 121; n <= 125; ++n)
                 r.registros[n] = LinhaNoLugar(n);
         },
         "1-120 | fim",
         "",
         {}},
        {"linhas antigas depois do lote",
         [](RelogioSimulado& r) {
             r.lote = 10;
             for (int n = 1; n <= 9; ++n)
                 r.sobra << LinhaNoLugar(n);
         },
         "1-120 | fim",
         "",
         {}},
        // The AFD sent whole (Control iD 671, iDClass).
        {"AFD inteiro: registro com o número do seguinte",
         [](RelogioSimulado& r) { r.registros[55] = LinhaNoLugar(56, 1); },
         "1-54,56-120 | fim",
         "55L",
         {LinhaNoLugar(56, 1)},
         true},
        {"AFD inteiro: o último salta um pouco",
         [](RelogioSimulado& r) {
             r.registros.erase(120);
             r.registros[120] = LinhaNoLugar(155);
         },
         "1-119 | fim",
         "120L",
         {LinhaNoLugar(155)},
         true},
        {"AFD inteiro: NSR pulado",
         [](RelogioSimulado& r) { r.registros.erase(100); },
         "1-99,101-120 | fim",
         "100P",
         {},
         true},
        {"AFD inteiro: dois últimos trocados",
         [](RelogioSimulado& r) { std::swap(r.registros[119], r.registros[120]); },
         "1-118 | fim",
         "119L,120L",
         {LinhaNoLugar(120), LinhaNoLugar(119)},
         true},
        {"AFD inteiro: repetido",
         [](RelogioSimulado& r) { r.repetidas = {54}; },
         "1-120 | fim",
         "",
         {},
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        RelogioSimulado relogio = RelogioEmOrdem(120);
        c.monta(relogio);
        EXPECT_EQ(roda(relogio, c.inteiro), c.rodada);
        EXPECT_EQ(duvida(), QString()) << "every doubt decided";
        EXPECT_EQ(decididos(), c.decididos);
        // Every record in its own place is stored as the clock holds it, once.
        const std::map<int, QByteArray> guardados = armazenados();
        for (const auto& [nsr, linha] : relogio.registros) {
            if (nsr > 120 || NsrDaLinha(linha) != nsr)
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

// A request sent again renews the exchange before the next one: no reply of an older send
// answers a newer one, and the run still decides, at once.
TEST_F(RodadaColetaTest, PedidoReenviadoRenovaATroca)
{
    RelogioSimulado r = RelogioEmOrdem(120, RelogioSimulado::Falta::Sem113);
    for (int n = 91; n <= 105; ++n)
        r.registros.erase(n);
    RodadaColeta::Opcoes o;
    o.ultimoNsr = r.ultimo;
    o.arquivoRecusados = arquivo();
    RodadaColeta rodada(conexao(), IdRelogio, o);
    ASSERT_EQ(rodada.proximo(), (RodadaColeta::Pedido{1, 50, false}));
    EXPECT_EQ(rodada.linhas(r.responde({1, 50}).linhas, true).registros.size(), 50);
    EXPECT_EQ(rodada.proximo(), (RodadaColeta::Pedido{51, 50, true}));
    // Each resent request of the search renews the next one, and the search goes on.
    EXPECT_EQ(roda(r, false, [](int i) { return i % 3 == 0; }), "1-90,106-120 | fim");
    EXPECT_EQ(decididos(), "91-105P");
    EXPECT_EQ(duvida(), "");
}

// A late "no record", an older batch or a reply to another command in place of an answer is
// a doubt that the renewed request, asking again, does not meet: nothing is refused nor
// skipped, and every record is stored in the same run.
TEST_F(RodadaColetaTest, RespostaTardiaOuForaDeOrdemSeResolveNaRodada)
{
    const RelogioSimulado r = RelogioEmOrdem(120, RelogioSimulado::Falta::Sem113);
    struct Caso
    {
        const char* nome;
        RelogioSimulado::Resposta chega;
    };
    const Caso casos[] = {
        {"lote antigo no lugar do pedido", r.responde({1, 50})},
        {"113 atrasado no lugar de um lote", {true, {}, false}},
        {"resposta a outro comando", {false, {}, true}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        bool chegou = false;
        EXPECT_EQ(roda(r, false, {},
                       [&](const RodadaColeta::Pedido& p) -> std::optional<RelogioSimulado::Resposta> {
                           if (p.nsr != 51 || std::exchange(chegou, true))
                               return std::nullopt;
                           return c.chega;
                       }),
                  "1-120 | fim");
        EXPECT_EQ(decididos(), "");
        EXPECT_EQ(duvida(), "");
        EXPECT_EQ(armazenados().size(), 120u);
    }
}

// A doubt read five times in one run, never the same: the place is refused with every line
// seen there kept, and the run goes on.
TEST_F(RodadaColetaTest, CincoLeiturasDiferentesRecusamOLugar)
{
    const RelogioSimulado r = RelogioEmOrdem(120);
    QList<QByteArray> vistas;
    EXPECT_EQ(roda(r, false, {},
                   [&](const RodadaColeta::Pedido& p) -> std::optional<RelogioSimulado::Resposta> {
                       if (p.nsr > 55 || p.nsr + p.quantidade <= 55)
                           return std::nullopt;
                       RelogioSimulado::Resposta resposta = r.responde(p);
                       vistas << LinhaNoLugar(56, int(vistas.size()) + 1);
                       resposta.linhas[55 - p.nsr] = vistas.constLast();
                       return resposta;
                   }),
              "1-54,56-120 | fim");
    EXPECT_EQ(vistas.size(), 5);
    EXPECT_EQ(decididos(), "55L");
    const QByteArray recusados = LeArquivo(arquivo());
    for (const QByteArray& linha : vistas)
        EXPECT_TRUE(recusados.contains(" - " + linha + "\n")) << linha.toStdString();
}

// A clock that sends only its punches (Dimep): a rising NSR within the announced last is taken
// when the punch after it rises too; one that breaks the rise is read again, then refused in
// the place after the last NSR given.
TEST_F(RodadaColetaTest, SoPontosTomaNsrsCrescentes)
{
    RelogioSimulado r;
    r.ultimo = 20;
    for (int n : {3, 7, 9, 15})
        r.registros[n] = LinhaNoLugar(n);
    const auto soPontos = [&](const RelogioSimulado& x) {
        return roda(x, false, {}, {}, RodadaColeta::Numeracao::SoPontos);
    };
    r.registros[21] = LinhaNoLugar(21); // made since the clock announced 20
    EXPECT_EQ(soPontos(r), "3,7,9,15 | fim");
    r.ultimo = 30;
    r.registros[25] = LinhaNoLugar(1500); // the punch after it does not rise over it
    r.registros[27] = LinhaNoLugar(27);
    EXPECT_EQ(soPontos(r), "21,27 | fim");
    EXPECT_EQ(soPontos(r), " | fim");
    EXPECT_EQ(decididos(), "22L");
    EXPECT_TRUE(LeArquivo(arquivo()).contains(" - " + LinhaNoLugar(1500) + "\n"));
}

// A punch-only clock that stops sending a line read once: the line is kept with its bytes, refused
// in the place after the last NSR given, and the punch after it is still taken.
TEST_F(RodadaColetaTest, SoPontosGuardaALinhaQueDeixouDeVir)
{
    RelogioSimulado r;
    r.ultimo = 20;
    for (int n : {3, 7, 9, 15})
        r.registros[n] = LinhaNoLugar(n);
    const RelogioSimulado semEla = r;
    r.registros[12] = LinhaNoLugar(1500);
    int pedidos = 0;
    const auto deixaDeVir = [&](const RodadaColeta::Pedido& p) -> std::optional<RelogioSimulado::Resposta> {
        return ++pedidos > 1 ? std::optional(semEla.responde(p)) : std::nullopt;
    };
    EXPECT_EQ(roda(r, false, {}, deixaDeVir, RodadaColeta::Numeracao::SoPontos), "3,7,9,15 | fim");
    EXPECT_EQ(decididos(), "10L");
    EXPECT_TRUE(LeArquivo(arquivo()).contains(" - " + LinhaNoLugar(1500) + "\n"));
}
