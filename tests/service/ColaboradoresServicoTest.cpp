/*
 * Seeds employees in the database and in the fake clock's memory, lets the service connect, and
 * checks what it makes of the differences between them. Results are read from four places: the EU
 * requests the clock received, the rows left in tbcolabrep, the send log in tblogenviafunc and the
 * text log. Seeding comes before conecta(), so the first list built already sees the whole
 * scenario. Waits count RQ requests, which mark the passing of cycles, or poll for an expected row
 * or log line. The seeding helpers are shared with the parameterised exclusion test through
 * inheritance.
 */
#include "tests/service/ConexaoServicoTeste.h"

#include <QScopeGuard>

namespace {

// Task A over the fake clock: the list rule of the clock, EU requests and tbcolabrep.
class ColaboradoresServicoTest : public ConexaoServicoTeste
{
protected:
    // Returns the generated id, which autoriza() and the expected log rows need. Without an
    // explicit matricula, numero is padded with zeros to 20 digits, so 2 becomes
    // 00000000000000000002. The new employee belongs to idEmpresa but has no authorisation for the
    // clock until autoriza() is called.
    static int colaborador(const QString& nome, int numero, const QString& pis, const char* demitido = "N",
                           const char* usadigital = "N", const QString& matricula = {})
    {
        QSqlQuery q(TesteComBanco::conexao());
        q.prepare(
            QStringLiteral("insert into tbcolaborador (nome, matricula, pis, cpf, idempresa, demitido, "
                           "usadigital) values (:nome, :matricula, :pis, '', :empresa, :demitido, :usa)"));
        q.bindValue(QStringLiteral(":nome"), nome);
        q.bindValue(QStringLiteral(":matricula"),
                    matricula.isEmpty() ? QStringLiteral("%1").arg(numero, 20, 10, QLatin1Char('0'))
                                        : matricula);
        q.bindValue(QStringLiteral(":pis"), pis);
        q.bindValue(QStringLiteral(":empresa"), idEmpresa);
        q.bindValue(QStringLiteral(":demitido"), QLatin1String(demitido));
        q.bindValue(QStringLiteral(":usa"), QLatin1String(usadigital));
        EXPECT_TRUE(q.exec());
        return q.lastInsertId().toInt();
    }
    static void autoriza(int id)
    {
        banco().executar(
            QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (%1, %2)")
                .arg(id)
                .arg(idColetor));
    }
    // Writes the server's own record of what the clock holds; the clock's memory is filled
    // separately by naMemoria(). The fixed numenvio of 7 is a marker: finding it afterwards shows
    // that the row was updated or left alone, not created anew.
    static void noRelogio(const QString& pis, const char* reenviar, const char* acaobiometria = "")
    {
        banco().executar(
            QStringLiteral("insert into tbcolabrep (pis, codigocoletor, reenviar, acaobiometria, "
                           "numenvio) values ('%1', '%2', '%3', '%4', 7)")
                .arg(pis)
                .arg(idColetor)
                .arg(QLatin1String(reenviar), QLatin1String(acaobiometria)));
    }
    // The number is padded exactly as in colaborador(), so the same numero on both sides gives
    // matching matriculas.
    void naMemoria(const QString& pis, const QString& nome, int numero)
    {
        relogio.memoria.colaboradores.append(
            {pis, nome, false, QStringLiteral("%1").arg(numero, 20, 10, QLatin1Char('0')), {}});
    }
    // concat_ws skips NULL but keeps empty strings. A row with null acaobiometria and numenvio
    // reads "pis/N", while an empty acaobiometria with numenvio 7 reads "pis/N//7".
    static QStringList colabrep()
    {
        return banco().linhas(
            QStringLiteral("select concat_ws('/', pis, reenviar, acaobiometria, numenvio) from "
                           "tbcolabrep order by pis"));
    }
    // Ordered by the log's id, so comparisons also check the sequence in which operations were
    // recorded, not just their outcome.
    static QStringList logEnvios()
    {
        return banco().linhas(
            QStringLiteral("select concat_ws('/', idcolaborador, acao, status, motivo) from "
                           "tblogenviafunc where idcoletor = %1 order by idlogenviafunc")
                .arg(idColetor));
    }
};

TEST_F(ColaboradoresServicoTest, IncluiAlteraEExcluiComoORelogioConfirma)
{
    // The accent and brackets test the cleaning of the name: "[" separates fields in the EU
    // request, and the clock must get "Ana Silva". The two references join the matricula in the
    // last field, which is why the expected count before it is 3.
    const int ana = colaborador(QStringLiteral("Ána [Silva]"), 1, QStringLiteral("11111111111"), "N", "S");
    autoriza(ana);
    banco().executar(QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (%1, 'c1'), "
                                    "(%1, 'c2')")
                         .arg(ana));
    // Authorised and already on the clock but marked for resending, so the request is a change (A)
    // and not an inclusion. Confirmation must turn reenviar to N and leave ENVIAR and numenvio 7
    // as they were.
    const int bruno = colaborador(QStringLiteral("Bruno"), 2, QStringLiteral("22222222222"));
    autoriza(bruno);
    noRelogio(QStringLiteral("22222222222"), "S", "ENVIAR");
    naMemoria(QStringLiteral("22222222222"), QStringLiteral("Bruno"), 2);
    // Dismissed and never authorised, yet still recorded on the clock: this is what calls for an
    // exclusion (E).
    const int carla = colaborador(QStringLiteral("Carla"), 3, QStringLiteral("33333333333"), "S");
    noRelogio(QStringLiteral("33333333333"), "N");
    naMemoria(QStringLiteral("33333333333"), QStringLiteral("Carla"), 3);
    // Authorised, on the clock and not marked for resending, so no request may mention this
    // employee and the row must stay unchanged.
    const int davi = colaborador(QStringLiteral("Davi"), 4, QStringLiteral("44444444444"));
    autoriza(davi);
    noRelogio(QStringLiteral("44444444444"), "N");
    naMemoria(QStringLiteral("44444444444"), QStringLiteral("Davi"), 4);
    // Of the clock's company only: listed once filtramesmaempresa is "S".
    const int edu = colaborador(QStringLiteral("Edu"), 5, QStringLiteral("55555555555"));
    // The matricula contains "}", the separator inside the request's last field. No EU request is
    // expected, just a FALHA row whose motivo is empty because no clock answer exists to quote.
    const int fabio = colaborador(QStringLiteral("Fábio"), 6, QStringLiteral("66666666666"), "N", "N",
                                  QStringLiteral("12}3"));
    autoriza(fabio);

    conecta();
    // The exact comparisons below rely on the list having been dealt with by the time the cycle's
    // first RQ arrives.
    ASSERT_TRUE(esperaPedidos("RQ", 1));
    EXPECT_EQ(pedidos("EU"),
              (QList<QByteArray>{"0+EU+00+1+I[11111111111[Ana Silva[1[3[00000000000000000001}c1}c2",
                                 "0+EU+00+1+A[22222222222[Bruno[0[1[00000000000000000002",
                                 "0+EU+00+1+E[33333333333[Carla[0[1[00000000000000000003"}));
    EXPECT_EQ(colabrep(),
              (QStringList{QStringLiteral("11111111111/N"), QStringLiteral("22222222222/N/ENVIAR/7"),
                           QStringLiteral("44444444444/N//7")}));
    EXPECT_EQ(logEnvios(), (QStringList{QStringLiteral("%1/Inclusão/OK/000").arg(ana),
                                        QStringLiteral("%1/Alteração/OK/000").arg(bruno),
                                        QStringLiteral("%1/Inclusão/FALHA/").arg(fabio),
                                        QStringLiteral("%1/Exclusão/OK/000").arg(carla)}));
    EXPECT_EQ(relogio.memoria.posicaoPorPis(QStringLiteral("33333333333")), -1);
    // The text log must not reveal a PIS, even for an employee who was sent.
    EXPECT_FALSE(textoLog().contains(QStringLiteral("11111111111")));

    banco().executar(
        QStringLiteral("update tbcoletor set filtramesmaempresa = 'S' where idcoletor = %1").arg(idColetor));
    // Waits for the logged confirmation rather than the request, so the request read next is
    // certain to be there. Edu's is the fourth EU, index 3.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logEnvios().contains(QStringLiteral("%1/Inclusão/OK/000").arg(edu)); }, 15000));
    EXPECT_EQ(pedidos("EU").value(3), QByteArray("0+EU+00+1+I[55555555555[Edu[0[1[00000000000000000005"));
}

// A list that came out with nothing to send is not built again until a table it reads
// changes: with one of them renamed (which no trigger counts) the cycles go on without a
// failed build; a new authorisation then reaches the clock.
TEST_F(ColaboradoresServicoTest, ListaSemOperacoesSoEMontadaDeNovoAposUmaMudanca)
{
    const int ana = colaborador(QStringLiteral("Ana"), 1, QStringLiteral("11111111111"));
    autoriza(ana);
    noRelogio(QStringLiteral("11111111111"), "N");
    naMemoria(QStringLiteral("11111111111"), QStringLiteral("Ana"), 1);
    conecta();
    ASSERT_TRUE(esperaPedidos("RQ", 1));
    QTest::qWait(2 * BancoServico::IdadeFilasMs); // the count read after the table's last write
    const int rq = relogio.contaPedidos("RQ");
    ASSERT_TRUE(esperaPedidos("RQ", rq + 1));
    // Makes a rebuild detectable: with the table gone, building the list would fail and leave a
    // message in the log.
    banco().executar(QStringLiteral("rename table tbdeptocoletor to tbdeptocoletor_fora"));
    const auto devolve = [] {
        QSqlQuery(TesteComBanco::conexao())
            .exec(QStringLiteral("rename table tbdeptocoletor_fora to tbdeptocoletor"));
    };
    // A failed ASSERT returns from the test early, and the renamed table would then break later
    // tests. On the normal path devolve runs a second time here; that rename fails because the
    // table is already back, and its result is ignored.
    const auto aoSair = qScopeGuard(devolve);
    ASSERT_TRUE(esperaPedidos("RQ", rq + 4));
    EXPECT_FALSE(textoLog().contains(QStringLiteral("Falha ao montar lista de colaboradores")));
    EXPECT_TRUE(pedidos("EU").isEmpty());

    // Inserting an employee changes a table the list reads, so a build is tried and fails. This
    // proves that the silence checked above meant no build, not an unreported failure.
    const int bruno = colaborador(QStringLiteral("Bruno"), 2, QStringLiteral("22222222222"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textoLog().contains(QStringLiteral("Falha ao montar lista de colaboradores")); },
        15000));
    // The table has to be back before the authorisation, so that a later build can succeed and
    // include Bruno. Ana is already up to date and must not be sent again.
    devolve();
    autoriza(bruno);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pedidos("EU").isEmpty(); }, 15000));
    EXPECT_EQ(pedidos("EU"), QList<QByteArray>{"0+EU+00+1+I[22222222222[Bruno[0[1[00000000000000000002"});
}

struct CasoExclusao
{
    std::optional<int> codigo; // forced answer to EU; none: the clock's own (22, not held)
    // EU requests expected in total, which is also the number of FALHA rows in the send log.
    int envios;
    // Whether the tbcolabrep row survives once the service has stopped trying.
    bool linhaFica;
};

class ExclusaoServicoTest : public ColaboradoresServicoTest, public testing::WithParamInterface<CasoExclusao>
{
};

// Gil is recorded in tbcolabrep but never put in the clock's memory, so without a forced code the
// clock itself reports that it does not hold him. Each outcome has its own end signal: the give-up
// message when the row stays, an empty tbcolabrep when it goes.
TEST_P(ExclusaoServicoTest, ExclusaoSoSaiComConfirmacaoEDesisteAposCincoEnvios)
{
    const CasoExclusao& c = GetParam();
    const int gil = colaborador(QStringLiteral("Gil"), 7, QStringLiteral("77777777777"), "S");
    noRelogio(QStringLiteral("77777777777"), "N");
    // Commands other than EU get nullopt and keep the clock's normal answer, so the cycles counted
    // through RQ go on. It is set before conecta() so that the first exclusion already meets it.
    relogio.codigoForcado = [&c](const ProtocoloPrismaFake::Pedido& p) -> std::optional<int> {
        return p.comando == "EU" ? c.codigo : std::nullopt;
    };
    conecta();
    if (c.linhaFica)
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return textoLog().contains(QStringLiteral("Operação de EXCLUIR fracassou. Ignorando")); },
            15000));
    else
        ASSERT_TRUE(QTest::qWaitFor([&] { return colabrep().isEmpty(); }, 15000));
    // Two cycles more send nothing.
    const int rq = relogio.contaPedidos("RQ");
    ASSERT_TRUE(esperaPedidos("RQ", rq + 2));
    EXPECT_EQ(relogio.contaPedidos("EU"), c.envios);
    EXPECT_EQ(colabrep().size(), c.linhaFica ? 1 : 0);
    // The log holds the code with three digits, so a forced 50 is expected as "050".
    const QString motivo =
        c.codigo ? QStringLiteral("%1").arg(*c.codigo, 3, 10, QLatin1Char('0')) : QStringLiteral("022");
    EXPECT_EQ(logEnvios(),
              QStringList(c.envios, QStringLiteral("%1/Exclusão/FALHA/%2").arg(gil).arg(motivo)));
}

// Code 50 is sent five times and the row stays. With 22 a single request is enough to remove the
// row, although the log still records it as FALHA/022.
INSTANTIATE_TEST_SUITE_P(Casos, ExclusaoServicoTest,
                         testing::Values(CasoExclusao{50, 5, true}, CasoExclusao{std::nullopt, 1, false}));

} // namespace
