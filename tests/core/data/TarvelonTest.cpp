/*
 * Checks how clock punches are handed over to the Tarvelon database, from the texts and parameters
 * that each engine gives to the rows that end up stored. The plain tests work on values alone. The
 * tests on the fixture write the name of a central database made by rh into the settings, connect
 * through dm, hand lines over under a session stamp and read the outcome back through rh.
 */
#include "core/data/Tarvelon.h"

#include "core/Globais.h"
#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/settings/ChavesIni.h"
#include "tests/core/data/DadosTeste.h"
#include "tests/support/BancoTarvelonTeste.h"

namespace {

// para() answers a null pointer for a type without an engine, so this shortcut may be called only
// with the TiposBanco values that have one.
const MotorBanco& motor(int tipo)
{
    return *MotorBanco::para(tipo);
}

} // namespace

// The engines' forms of the company table, the stamp and the procedure call.
TEST(MotorBancoTarvelon, FormasPorMotor)
{
    // Every field but the year is a single digit, so a lost zero would show: as text this moment
    // has to read 20260304050607.
    const QDateTime momento(QDate(2026, 3, 4), QTime(5, 6, 7));

    const TabelaEmpresasTarvelon mysql = motor(TiposBanco::MySQL).empresasTarvelon();
    EXPECT_EQ(mysql.sql, QStringLiteral("select * from controleempresa"));
    EXPECT_EQ(QStringList({mysql.documento, mysql.cei, mysql.codigo}),
              QStringList({"documento", "cei", "codigoempresa"}));
    // MySQL is handed the date-time value itself, while SQL Server further down gets text. The
    // caller has to bind what the engine returns and not format the stamp on its own.
    EXPECT_EQ(motor(TiposBanco::MySQL).sessaoTarvelon(momento), QVariant(momento));
    EXPECT_EQ(motor(TiposBanco::MySQL).sqlInsereListaTarvelon(false),
              QStringLiteral("call spInsereLista(:prep, :psessao)"));
    EXPECT_EQ(motor(TiposBanco::MySQL).sqlInsereListaTarvelon(true),
              QStringLiteral("call spInsereLista671(:prep, :psessao)"));

    const TabelaEmpresasTarvelon sqlServer = motor(TiposBanco::SqlServer).empresasTarvelon();
    EXPECT_EQ(sqlServer.sql, QStringLiteral("select * from empresa"));
    EXPECT_EQ(QStringList({sqlServer.documento, sqlServer.cei, sqlServer.codigo, sqlServer.razao}),
              QStringList({"cgc", "cei", "codigo", "razao"}));
    // An empty razao means that the engine names no column for the company's name.
    EXPECT_TRUE(mysql.razao.isEmpty());
    // Oracle reads the same table as SQL Server; the company's name stays its document.
    const TabelaEmpresasTarvelon oracle = motor(TiposBanco::Oracle).empresasTarvelon();
    EXPECT_EQ(oracle.sql, QStringLiteral("select * from empresa"));
    EXPECT_EQ(QStringList({oracle.documento, oracle.cei, oracle.codigo, oracle.razao}),
              QStringList({"cgc", "cei", "codigo", ""}));
    EXPECT_EQ(motor(TiposBanco::SqlServer).sessaoTarvelon(momento),
              QVariant(QStringLiteral("20260304050607")));
    // Each parameter is bound by its name here, so psessao may come first. The MySQL call above is
    // positional and has to keep prep before psessao.
    EXPECT_EQ(motor(TiposBanco::SqlServer).sqlInsereListaTarvelon(false),
              QStringLiteral("EXEC spInsereLista @Psessao = :psessao, @Prep = :prep"));
    EXPECT_EQ(motor(TiposBanco::SqlServer).sqlInsereListaTarvelon(true),
              QStringLiteral("EXEC spInsereLista671 @Psessao = :psessao, @Prep = :prep"));
}

// Host, port and login of the own connection, the HR database's name; Oracle reaches
// the HR login's schema on the own database.
TEST(MotorBancoTarvelon, ConexaoDoProdutoRH)
{
    ParametrosConexao propria;
    propria.host = QStringLiteral("servidor");
    propria.porta = 1433;
    propria.banco = QStringLiteral("kyv");
    propria.usuario = QStringLiteral("operador");
    propria.senha = QStringLiteral("segredo");
    propria.driverOdbc = QStringLiteral("FreeTDS");

    // The same object serves the three engines in turn and only tipoBanco changes, so any
    // difference in the results comes from the engine.
    propria.tipoBanco = TiposBanco::SqlServer;
    const ParametrosConexao sqlServer =
        motor(TiposBanco::SqlServer).parametrosTarvelon(propria, QStringLiteral("emp001"), "rh", "senharh");
    EXPECT_EQ(motor(TiposBanco::SqlServer).textoConexao(sqlServer),
              QStringLiteral(
                  "DRIVER={FreeTDS};SERVER=servidor;PORT=1433;DATABASE=emp001;UID=operador;PWD=segredo;"));

    propria.tipoBanco = TiposBanco::MySQL;
    const ParametrosConexao mysql =
        motor(TiposBanco::MySQL).parametrosTarvelon(propria, QStringLiteral("tarvelonport"), "rh", "senharh");
    // The rh login passed in has no effect on MySQL: user and password stay those of the own
    // connection, as do host and port, and only the database name is replaced.
    EXPECT_EQ(QStringList({mysql.host, mysql.banco, mysql.usuario, mysql.senha}),
              QStringList({"servidor", "tarvelonport", "operador", "segredo"}));
    EXPECT_EQ(mysql.porta, 1433);

    propria.tipoBanco = TiposBanco::Oracle;
    const ParametrosConexao oracle =
        motor(TiposBanco::Oracle)
            .parametrosTarvelon(propria, QStringLiteral("tarvelonport"), "rh", "senharh");
    // Oracle drops the name tarvelonport and uses the rh login instead. The own banco, kyv, fills
    // both host and banco, so servidor no longer appears.
    EXPECT_EQ(QStringList({oracle.host, oracle.banco, oracle.usuario, oracle.senha}),
              QStringList({"kyv", "kyv", "rh", "senharh"}));
}

TEST(NomeBancoEmpresaTarvelon, NumeroEmTresDigitosOuRecusado)
{
    // Codes are padded to three digits and never cut: 1 gives emp001 and 1234 gives emp1234.
    // Anything other than digits yields nullopt, even the trailing space of the last case, since
    // the result is used as a database name.
    const struct
    {
        const char* codigo;
        std::optional<QString> banco;
    } casos[] = {
        {"1", QStringLiteral("emp001")},
        {"12", QStringLiteral("emp012")},
        {"007", QStringLiteral("emp007")},
        {"1234", QStringLiteral("emp1234")},
        {"", std::nullopt},
        {"A1", std::nullopt},
        {"-1", std::nullopt},
        {"1;drop database x", std::nullopt},
        {"1 ", std::nullopt},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NomeBancoEmpresaTarvelon(QString::fromUtf8(c.codigo)), c.banco) << c.codigo;
}

// Adds the Tarvelon side to the base fixture. The member rh is built before SetUp runs, so its
// central name is ready to be written to the settings, from which ConectaTarvelon takes the
// database to open.
class TarvelonTest : public DadosTeste
{
protected:
    void SetUp() override
    {
        DadosTeste::SetUp();
        gravar(dm->ArquivoIni, Chaves::NomeBancoTarvelon, rh.nomeCentral());
    }

    BancoTarvelonTeste rh;
};

TEST_F(TarvelonTest, ConectaAoBancoCentralEAoDaEmpresaComAConexaoPropria)
{
    rh.cadastraEmpresa(QStringLiteral("2"), QStringLiteral("12.345.678/0001-90"), QStringLiteral("1"));
    // The code is stored with a leading space and no CEI; it has to come back as "5", so the
    // reader trims codes.
    rh.cadastraEmpresa(QStringLiteral(" 5"), QStringLiteral("98765432000110"), QString());
    ASSERT_TRUE(dm->ConectaTarvelon()) << dm->ConexaoTarvelon.ultimoErro().toStdString();
    EXPECT_EQ(dm->ConexaoTarvelon.banco().databaseName(), rh.nomeCentral());

    const QList<EmpresaTarvelon> empresas =
        LeEmpresasTarvelon(dm->ConexaoTarvelon.banco(), motor(TiposBanco::MySQL));
    ASSERT_EQ(empresas.size(), 2);
    EXPECT_EQ(QStringList({empresas[0].codigo, empresas[0].documento, empresas[0].cei}),
              QStringList({"2", "12.345.678/0001-90", "1"}));
    EXPECT_EQ(empresas[1].codigo, QStringLiteral("5"));

    const QString banco = rh.criaBancoEmpresa(BancoTarvelonTeste::numeroEmpresa(1));
    EXPECT_TRUE(dm->ConectaEmpTarv(banco)) << dm->ConexaoEmpTarv.ultimoErro().toStdString();
    // A well-formed name with no database behind it gives false, whereas a name that is not an
    // identifier throws, as the next test shows.
    EXPECT_FALSE(dm->ConectaEmpTarv(banco + QStringLiteral("x")));
}

TEST_F(TarvelonTest, NomeDeBancoQueNaoEIdentificadorERecusado)
{
    // The backtick would end a quoted MySQL identifier and let the rest run as a statement, so the
    // name is refused before any connection is tried.
    gravar(dm->ArquivoIni, Chaves::NomeBancoTarvelon, QStringLiteral("rh`; drop database x"));
    EXPECT_THROW(dm->ConectaTarvelon(), ErroSistema);
    EXPECT_THROW(dm->ConectaEmpTarv(QStringLiteral("emp 1")), ErroSistema);
}

TEST_F(TarvelonTest, SemTabelaDeEmpresasOErroNomeiaOPasso)
{
    rh.central().executar(QStringLiteral("drop table controleempresa"));
    // Connecting needs only the database, so it still succeeds without the table; the failure has
    // to come from the read, with the step at the head of the message.
    ASSERT_TRUE(dm->ConectaTarvelon());
    try {
        LeEmpresasTarvelon(dm->ConexaoTarvelon.banco(), motor(TiposBanco::MySQL));
        // FAIL leaves the test at once, so the test can pass only by way of the catch.
        FAIL() << "no error";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Ler as empresas do Tarvelon: ")))
            << e.mensagem().toStdString();
    }
}

TEST_F(TarvelonTest, EntregaInsereAsLinhasEChamaOProcedimentoDoLayout)
{
    const QString banco = rh.criaBancoEmpresa(BancoTarvelonTeste::numeroEmpresa(2));
    ASSERT_TRUE(dm->ConectaEmpTarv(banco));
    const SessaoTarvelon sessao{QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))};
    const QStringList linhas = {QStringLiteral("0000000013020120260800123"),
                                QStringLiteral("0000000023020120260801456")};

    EntregaPontosTarvelon(dm->ConexaoEmpTarv.banco(), motor(TiposBanco::MySQL), linhas,
                          QStringLiteral("00004000000001234"), sessao);
    // The final true picks spInsereLista671; the call above leaves it out and gets spInsereLista.
    // The stamp is one second later, so this call does not take the two rows of the first
    // hand-over again.
    EntregaPontosTarvelon(dm->ConexaoEmpTarv.banco(), motor(TiposBanco::MySQL), linhas.mid(0, 1),
                          QStringLiteral("00004000000005678"), SessaoTarvelon{sessao.momento.addSecs(1)},
                          true);

    // The test procedures log one row for each line they take, so two lines and then one give
    // three rows, each with its procedure, clock and stamp.
    EXPECT_EQ(
        rh.linhasDaEmpresa(banco, QStringLiteral("select procedimento, rep, sessao, linha from pontosteste "
                                                 "order by id")),
        QStringList({"spInsereLista|00004000000001234|2026-01-02T03:04:05.000|" + linhas[0],
                     "spInsereLista|00004000000001234|2026-01-02T03:04:05.000|" + linhas[1],
                     "spInsereLista671|00004000000005678|2026-01-02T03:04:06.000|" + linhas[0]}));
    EXPECT_EQ(rh.linhasDaEmpresa(banco, QStringLiteral("select count(*) from importaafd")),
              QStringList({"3"}));
}

TEST_F(TarvelonTest, ProcedimentoQueFalhaNaoDeixaLinhas)
{
    const QString banco = rh.criaBancoEmpresa(BancoTarvelonTeste::numeroEmpresa(3));
    // Without the procedure the hand-over fails at the call, as the Executar prefix below
    // confirms, and the count of 0 proves that no inserted line outlives that failure.
    rh.executaNaEmpresa(banco, QStringLiteral("drop procedure spInsereLista"));
    ASSERT_TRUE(dm->ConectaEmpTarv(banco));
    try {
        EntregaPontosTarvelon(dm->ConexaoEmpTarv.banco(), motor(TiposBanco::MySQL),
                              {QStringLiteral("0000000013020120260800123")},
                              QStringLiteral("00004000000001234"), SessaoTarvelon::agora());
        FAIL() << "no error";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Executar spInsereLista: ")))
            << e.mensagem().toStdString();
    }
    EXPECT_EQ(rh.linhasDaEmpresa(banco, QStringLiteral("select count(*) from importaafd")),
              QStringList({"0"}));
}

// Two hand-overs within one second must not share a stamp: the procedure takes every
// row of its stamp.
TEST(SessaoTarvelon, CadaEntregaTemUmCarimboProprio)
{
    const SessaoTarvelon primeira = SessaoTarvelon::agora();
    const SessaoTarvelon segunda = SessaoTarvelon::agora();
    // Stamps carry whole seconds, so a strictly greater one lies at least a second ahead even when
    // both calls fall within the same second.
    EXPECT_LT(primeira.momento, segunda.momento);
    EXPECT_EQ(primeira.momento.time().msec(), 0);
    EXPECT_EQ(segunda.texto().size(), 14);
}
