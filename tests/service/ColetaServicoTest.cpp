#include "tests/service/ConexaoServicoTeste.h"

#include "core/Globais.h"
#include "drivers/afd/RegistrosRecusados.h"
#include "service/ColetaServico.h"
#include "tests/support/ColetaConferida.h"

#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace {

// Task B over the fake clock: RQ, RR of ten from the first NSR not stored, tbafd and
// the two status tables.
class ColetaServicoTest : public ConexaoServicoTeste
{
public:
    static void executa(const QString& sql) { banco().executar(sql); }
    MemoriaPrisma& memoria() { return relogio.memoria; }
    RelogioClienteFake& cliente() { return relogio; }

protected:
    // Stores the clock's records 1 to n as if collected before.
    void armazena(int n)
    {
        for (int nsr = 1; nsr <= n; ++nsr) {
            QSqlQuery q(TesteComBanco::conexao());
            q.prepare(QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo, datahoracoleta) values "
                                     "(:id, :nsr, :linha, now())"));
            q.bindValue(QStringLiteral(":id"), idColetor);
            q.bindValue(QStringLiteral(":nsr"), nsr);
            q.bindValue(QStringLiteral(":linha"), QString::fromLatin1(relogio.memoria.registros.value(nsr)));
            ASSERT_TRUE(q.exec());
        }
    }
    QStringList armazenados() const
    {
        return banco().linhas(
            QStringLiteral("select nsr from tbafd where idcoletor = %1 order by nsr").arg(idColetor));
    }
    static QStringList nsrs(int de, int ate, int sem = 0)
    {
        QStringList lista;
        for (int nsr = de; nsr <= ate; ++nsr)
            if (nsr != sem)
                lista << QString::number(nsr);
        return lista;
    }
    QStringList sincronizador(const QString& colunas) const
    {
        return banco().linhas(QStringLiteral("select concat_ws('/', %1) from tblogsincronizador where "
                                             "idcoletor = %2 order by idlogsincronizador")
                                  .arg(colunas)
                                  .arg(idColetor));
    }
    QString conectividade(const QString& colunas) const
    {
        return banco()
            .linhas(QStringLiteral("select concat_ws('/', %1) from tbconectividade where idcoletor = %2")
                        .arg(colunas)
                        .arg(idColetor))
            .value(0);
    }
    // Connects and waits for the first cycle to end: the second has begun.
    void primeiroCiclo()
    {
        conecta();
        ASSERT_TRUE(esperaPedidos("RQ", 2));
    }
};

struct CasoCiclo
{
    int noRelogio;
    int armazenados;
    QList<QByteArray> pedidosRR;
    QStringList lotes; // tblogsincronizador: status/nsrinicial/nsrfinal/logdescricao
};

class CicloColetaTest : public ColetaServicoTest, public testing::WithParamInterface<CasoCiclo>
{
};

TEST_P(CicloColetaTest, ComecaNoPrimeiroNsrQueFaltaEPedeAteAQuantidade)
{
    const CasoCiclo& c = GetParam();
    {
        relogio.memoria.adicionaMarcacoes(c.noRelogio);
        armazena(c.armazenados);
        primeiroCiclo();
        EXPECT_EQ(pedidos("RQ").first(), QByteArray("0+RQ+0+R"));
        EXPECT_EQ(pedidos("RR"), c.pedidosRR);
        EXPECT_EQ(armazenados(), nsrs(1, c.noRelogio));
        EXPECT_EQ(sincronizador(QStringLiteral("status, nsrinicial, nsrfinal, logdescricao"))
                      .mid(0, c.lotes.size()),
                  c.lotes);
        if (c.noRelogio == c.armazenados)
            EXPECT_EQ(conectividade(QStringLiteral("status")), QStringLiteral("OK"));
        else
            EXPECT_EQ(conectividade(QStringLiteral("status, nsrultimopontorep, nsrultimopontokyv")),
                      QStringLiteral("OK/25/25"));
        EXPECT_EQ(textoLog().contains(QStringLiteral("Sem registros de NSR para coletar")),
                  c.noRelogio == 25 && c.armazenados == 25);
        // Collected lines are stored as the clock sent them, with the server's time.
        EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbafd where idcoletor = %1 and "
                                                "datahoracoleta is null")
                                     .arg(idColetor)),
                  QStringList{QStringLiteral("0")});
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, CicloColetaTest,
                         testing::Values(CasoCiclo{25,
                                                   0,
                                                   {"0+RR+00+N]10]1", "0+RR+00+N]10]11", "0+RR+00+N]5]21"},
                                                   {"OK/1/10", "OK/11/20", "OK/21/25"}},
                                         CasoCiclo{25, 24, {"0+RR+00+N]1]24", "0+RR+00+N]1]25"}, {"OK/25/25"}},
                                         CasoCiclo{25, 25, {}, {"OK/SEM BATIDAS"}},
                                         CasoCiclo{0, 0, {}, {"OK/SEM BATIDAS"}}));

struct CasoRecusado
{
    const char* nome;
    std::function<void(MemoriaPrisma&)> defeito;
    QString aviso;
};

class RecusadoColetaTest : public ColetaServicoTest, public testing::WithParamInterface<CasoRecusado>
{
};

std::string NomeDoCasoRecusado(const testing::TestParamInfo<CasoRecusado>& info)
{
    static const char* const nomes[] = {"NsrNaoNumerico",  "RegistroCurto",     "NsrQueFaltaNoRelogio",
                                        "NsrAlemDoUltimo", "NsrQueVoltaNoLote", "Nsr999999999"};
    return nomes[info.index];
}

// What the clock cannot give ends the first cycle there (drennic renews the exchange by
// the next cycle), with what came before stored; the next cycle, meeting the same, decides
// it: logged once, kept as it came and passed.
// The cycles after collect the later punches and never ask for it again.
TEST_P(RecusadoColetaTest, GuardadoUmaVezEOsCiclosSeguem)
{
    const CasoRecusado& caso = GetParam();
    SCOPED_TRACE(caso.nome);
    const QString pastaAnterior = std::exchange(Globais::PastaSistema, pasta.path() + u'/');
    const auto restaura = qScopeGuard([&] { Globais::PastaSistema = pastaAnterior; });
    relogio.memoria.adicionaMarcacoes(25);
    caso.defeito(relogio.memoria);
    const QByteArray comoVeio = relogio.memoria.registros.value(15);
    primeiroCiclo();
    EXPECT_TRUE(textoLog().contains(QStringLiteral("14 registros gravados; a próxima coleta continua do NSR 15, que ficou em dúvida.")))
        << textoLog().toStdString();
    EXPECT_FALSE(textoLog().contains(caso.aviso)) << "decided from one reading";
    ASSERT_TRUE(QTest::qWaitFor([&] { return armazenados().size() == 24; }, 15000));
    EXPECT_EQ(armazenados(), nsrs(1, 25, 15));
    EXPECT_EQ(textoLog().count(caso.aviso), 1) << textoLog().toStdString();
    EXPECT_FALSE(textoLog().contains(QStringLiteral("012345678901")));
    const QString erros = pasta.filePath(QStringLiteral("recusados%1.err").arg(idColetor));
    if (comoVeio.isEmpty()) {
        EXPECT_FALSE(QFile::exists(erros));
    } else {
        EXPECT_EQ(LeArquivo(erros).count(" - " + comoVeio + "\n"), 1);
    }

    // Later punches come in the next cycles; NSR 15 is never asked for again.
    const qsizetype rrAntes = pedidos("RR").size();
    relogio.memoria.adicionaMarcacoes(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return armazenados().size() == 29; }, 15000));
    EXPECT_EQ(armazenados(), nsrs(1, 30, 15));
    EXPECT_EQ(textoLog().count(caso.aviso), 1);
    const QList<QByteArray> rr = pedidos("RR").mid(rrAntes);
    EXPECT_FALSE(std::any_of(rr.cbegin(), rr.cend(), [](const QByteArray& p) { return p.endsWith("]15"); }))
        << QByteArrayList(rr).join(' ').toStdString();
    EXPECT_FALSE(sincronizador(QStringLiteral("status")).contains(QStringLiteral("FALHA")));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RecusadoColetaTest,
    testing::Values(CasoRecusado{"NSR que não é número",
                                 [](MemoriaPrisma& m) { m.registros[15].replace(0, 9, "00000001X"); },
                                 QStringLiteral("Registro de NSR 15 recusado")},
                    CasoRecusado{"registro curto", [](MemoriaPrisma& m) { m.registros[15].truncate(20); },
                                 QStringLiteral("Registro de NSR 15 recusado")},
                    CasoRecusado{"NSR que falta no relógio", [](MemoriaPrisma& m) { m.registros.remove(15); },
                                 QStringLiteral("O equipamento pulou o NSR 15 na sua numeração")},
                    CasoRecusado{"NSR além do último",
                                 [](MemoriaPrisma& m) { m.registros[15].replace(0, 9, "000099999"); },
                                 QStringLiteral("Registro de NSR 15 recusado")},
                    CasoRecusado{"NSR que volta no lote",
                                 [](MemoriaPrisma& m) { m.registros[15].replace(0, 9, "000000003"); },
                                 QStringLiteral("Registro de NSR 15 recusado")},
                    CasoRecusado{"NSR 999999999",
                                 [](MemoriaPrisma& m) { m.registros[15].replace(0, 9, "999999999"); },
                                 QStringLiteral("Registro de NSR 15 recusado")}),
    NomeDoCasoRecusado);

struct CasoFalha
{
    const char* nome;
    std::function<void(ColetaServicoTest&)> prepara;
    std::function<void(ColetaServicoTest&)> corrige;
    QString falha; // tblogsincronizador: iderrorep/logdescricao
};

class FalhaColetaTest : public ColetaServicoTest, public testing::WithParamInterface<CasoFalha>
{
};

const CasoFalha CasosFalha[] = {
    {"insert recusado",
     [](ColetaServicoTest& t) {
         t.executa(QStringLiteral("create trigger recusa15 before insert on tbafd for each row "
                                  "if new.nsr = 15 then signal sqlstate '45000' set message_text = "
                                  "'recusado'; end if"));
     },
     [](ColetaServicoTest& t) { t.executa(QStringLiteral("drop trigger recusa15")); },
     QStringLiteral("0/FALHA AO INSERIR TBAFD. Mensagem: Gravando os registros do NSR 11 ao 20: recusado")},
};

TEST_P(FalhaColetaTest, TerminaOCicloComFalhaEOProximoPreencheALacuna)
{
    const CasoFalha& c = GetParam();
    SCOPED_TRACE(c.nome);
    {
        relogio.memoria.adicionaMarcacoes(25);
        c.prepara(*this);
        primeiroCiclo();
        EXPECT_EQ(armazenados(), nsrs(1, 10));
        EXPECT_EQ(pedidos("RR").mid(0, 2), (QList<QByteArray>{"0+RR+00+N]10]1", "0+RR+00+N]10]11"}));
        const QStringList falhas = banco().linhas(QStringLiteral(
            "select concat_ws('/', iderrorep, logdescricao) from tblogsincronizador where status = 'FALHA'"));
        EXPECT_TRUE(falhas.contains(c.falha.left(52))) << falhas.join(u'|').toStdString();
        c.corrige(*this);
        ASSERT_TRUE(QTest::qWaitFor([&] { return armazenados().size() == 25; }, 15000));
        EXPECT_EQ(armazenados(), nsrs(1, 25));
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, FalhaColetaTest, testing::ValuesIn(CasosFalha));

// A batch without any line where the count says there are records is no failure and
// decides nothing at once: NSR 11 is asked alone, and "no record" for it ends the cycle
// with what came before stored (drennic renews the exchange by the next cycle); the next
// cycle asks from there again and gets them.
TEST_F(ColetaServicoTest, LoteVazioParaOCicloEOSeguintePerguntaDeNovo)
{
    relogio.memoria.adicionaMarcacoes(25);
    relogio.codigoForcado = [](const ProtocoloPrismaFake::Pedido& p) {
        return p.comando == "RR" && p.dados.endsWith("]11") ? std::optional<int>(0) : std::nullopt;
    };
    primeiroCiclo();
    EXPECT_TRUE(textoLog().contains(QStringLiteral("10 registros gravados; a próxima coleta continua do NSR 11")))
        << textoLog().toStdString();
    relogio.codigoForcado = {};
    ASSERT_TRUE(QTest::qWaitFor([&] { return armazenados().size() == 25; }, 15000));
    EXPECT_EQ(armazenados(), nsrs(1, 25));
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbafdrecusado")), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(sincronizador(QStringLiteral("status")).contains(QStringLiteral("FALHA")));
}

// A clock slower than the reply deadline: the request sent again in the next cycle doubles
// its deadline (logged whatever the debug setting, remembered for its next connection),
// and the clock is then read rather than asked again.
TEST_F(ColetaServicoTest, PedidoRepetidoDobraOPrazoDeRespostaEORelogioLentoELido)
{
    tempos.silencioMs = 40;
    relogio.memoria.adicionaMarcacoes(25);
    primeiroCiclo();
    ASSERT_EQ(armazenados(), nsrs(1, 25));
    relogio.msAteResponder = 60; // from now on
    relogio.memoria.adicionaMarcacoes(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return armazenados().size() == 30; }, 15000)) << textoLog().toStdString();
    EXPECT_EQ(armazenados(), nsrs(1, 30));
    EXPECT_TRUE(textoLog().contains(QStringLiteral("Pedido repetido: o prazo de resposta do relógio passa a 80 ms")))
        << textoLog().toStdString();
    // Doubled until the clock's answer comes in time, no further.
    ASSERT_TRUE(servida);
    EXPECT_GT(servida->PrazoRespostaMs(), 60);
    EXPECT_LE(servida->PrazoRespostaMs(), 160) << textoLog().toStdString();
    EXPECT_EQ(portaria->prazoResposta(idColetor), servida->PrazoRespostaMs());
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbafdrecusado")), QStringList{QStringLiteral("0")});
}

namespace {

// How many batches (RR) the clock was asked between its `n`-th count (RQ) and the next.
int LotesNoCiclo(const RelogioClienteFake& relogio, int n)
{
    int contagens = 0;
    int lotes = 0;
    for (const RelogioClienteFake::Pedido& p : relogio.pedidos) {
        const QByteArray comando = p.payload.mid(2, 2);
        contagens += comando == "RQ";
        lotes += contagens == n && comando == "RR";
    }
    return lotes;
}

// The clock's first answer of a command comes `ms` late, the others at once, in order (the
// reply deadline is 60 ms and a cycle starts 300 ms after the one before: 150 ms arrives
// between two cycles, 350 ms in the next one).
struct Atraso
{
    const char* comando;
    int ms;
};

class RespostaDevidaTest : public ColetaServicoTest, public testing::WithParamInterface<Atraso>
{
};

} // namespace

// An answer owed to an earlier request must not answer the first batch of a cycle, which
// decides doubts: a count asked again (its answer may be the one owed to the count given
// up) ends its cycle before any batch, and a batch answer that came after its request was
// given up ends the next cycle at its count and doubles the clock's deadline. The cycle
// after asks again; every record is stored once as the clock holds it, nothing is refused.
// (Before, the cycle after asked its batches at once.)
TEST_P(RespostaDevidaTest, NaoRespondeOPrimeiroLoteDoCiclo)
{
    const QByteArray comando = GetParam().comando;
    tempos.silencioMs = 60;
    relogio.memoria.adicionaMarcacoes(25);
    bool atrasou = false;
    relogio.atraso = [&](const ProtocoloPrismaFake::Pedido& p) {
        return p.comando == comando && !std::exchange(atrasou, true) ? GetParam().ms : 0;
    };
    conecta();
    ASSERT_TRUE(QTest::qWaitFor([&] { return armazenados().size() == 25; }, 15000)) << textoLog().toStdString();
    EXPECT_TRUE(ColetaConferida(TesteComBanco::conexao(), idColetor, relogio.memoria.registros,
                                ArquivoRecusados(idColetor), RegistroSemTipo::Aceito));
    // The cycle after the one whose request was given up asks no batch, and says why.
    EXPECT_EQ(LotesNoCiclo(relogio, 2), 0) << textoLog().toStdString();
    const QString log = textoLog();
    EXPECT_TRUE(
        log.contains(QStringLiteral("O relógio é perguntado de novo no próximo ciclo. 0 registros")) ||
        log.contains(QStringLiteral("Chegaram lotes de registros não pedidos desde o último ciclo")))
        << log.toStdString();
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbafdrecusado")), QStringList{QStringLiteral("0")});
}

INSTANTIATE_TEST_SUITE_P(Atrasos, RespostaDevidaTest,
                         testing::Values(Atraso{"RQ", 150}, Atraso{"RQ", 350}, Atraso{"RR", 150},
                                         Atraso{"RR", 350}),
                         [](const testing::TestParamInfo<Atraso>& a) {
                             return a.param.comando + std::to_string(a.param.ms);
                         });

TEST_F(ColetaServicoTest, CodigoDeErroNaContagemDeixaFalha)
{
    relogio.memoria.adicionaMarcacoes(5);
    relogio.codigoForcado = [](const ProtocoloPrismaFake::Pedido& p) -> std::optional<int> {
        if (p.comando == "RQ")
            return 50;
        return std::nullopt;
    };
    primeiroCiclo();
    EXPECT_TRUE(pedidos("RR").isEmpty());
    EXPECT_TRUE(armazenados().isEmpty());
    EXPECT_EQ(sincronizador(QStringLiteral("status, iderrorep, logdescricao")).value(0),
              QStringLiteral("FALHA/50/[50] Erro desconhecido"));
    EXPECT_EQ(conectividade(QStringLiteral("status")), QStringLiteral("FALHA"));
}

TEST_F(ColetaServicoTest, Codigo28ESemBatidas)
{
    relogio.codigoForcado = [](const ProtocoloPrismaFake::Pedido& p) -> std::optional<int> {
        if (p.comando == "RQ")
            return 28;
        return std::nullopt;
    };
    primeiroCiclo();
    EXPECT_EQ(sincronizador(QStringLiteral("status, logdescricao")).value(0),
              QStringLiteral("OK/SEM BATIDAS"));
    EXPECT_EQ(conectividade(QStringLiteral("status")), QStringLiteral("OK"));
}

} // namespace

namespace {

// After a cycle that stored everything, cycles whose count stays the same need no read
// of tbafd; a row deleted outside is asked for again within LeiturasAdiadas cycles.
TEST_F(ColetaServicoTest, RegistroApagadoForaVoltaEmPoucosCiclos)
{
    relogio.memoria.adicionaMarcacoes(25);
    primeiroCiclo();
    ASSERT_EQ(armazenados(), nsrs(1, 25));
    executa(QStringLiteral("delete from tbafd where idcoletor = %1 and nsr between 5 and 7").arg(idColetor));
    const int pedidosAntes = relogio.contaPedidos("RQ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return armazenados().size() == 25; }, 15000));
    EXPECT_EQ(armazenados(), nsrs(1, 25));
    EXPECT_LE(relogio.contaPedidos("RQ") - pedidosAntes, ColetaServico::LeiturasAdiadas + 1);
    EXPECT_TRUE(pedidos("RR").contains(QByteArray("0+RR+00+N]3]5"))); // the three missing
}

// A count that moved reads the first NSR not stored at once: the cycle that collects the
// new records also fills what went missing.
TEST_F(ColetaServicoTest, ContagemQueMudaLeOPrimeiroQueFalta)
{
    relogio.memoria.adicionaMarcacoes(25);
    primeiroCiclo();
    ASSERT_TRUE(esperaPedidos("RQ", 3));
    executa(QStringLiteral("delete from tbafd where idcoletor = %1 and nsr = 5").arg(idColetor));
    const qsizetype rrAntes = pedidos("RR").size();
    relogio.memoria.adicionaMarcacoes(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return armazenados().size() == 30; }, 15000));
    // The highest stored read again first (the check that the same clock answers), then the
    // one missing.
    EXPECT_EQ(pedidos("RR").mid(rrAntes, 2), (QList<QByteArray>{"0+RR+00+N]1]25", "0+RR+00+N]1]5"}));
}

} // namespace
