/*
 * Runs the receive of employees from a time clock against fake or simulated clocks of several
 * models and checks what it leaves in the database. A test points the fixture's clock row at a
 * fake, fills the fake's memory, scripts the message boxes and starts the receive, then reads the
 * tables back with SQL. The tests of a receive that fails take a text snapshot of the tables first
 * and compare it afterwards, since a failure must leave them as they were. Simulators and wait
 * times are shared by the whole process, so the base fixture sets them up for each test, and
 * derived fixtures add what their model needs.
 */
#include "operations/colaboradores/RecebimentoColaboradores.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/ServicosDriver.h"
#include "drivers/vendor/TfREPDimep.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "platform/innerrepplus/InnerRepPlusSimulado.h"
#include "platform/kernel7x/Kernel7xSimulado.h"
#include "platform/watchcomm/WatchCommSimulado.h"
#include "tests/fakes/PortaSemServidor.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/fakes/superfacil/RelogioSuperfacilFake.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Mensagens::Tipo;

// The whole text of the closing box of a receive that worked. The TOPD and MDREP tests pass it
// through MarcaSimulado before they compare.
const QString Concluido = QStringLiteral("Recebimento concluído!");
// Only the start of the text: the reason that follows varies, so the failure tests accept the box
// whatever it says and check it afterwards with startsWith.
const QString FalhaComunicacao = QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ");

TEST(RecebimentoLeituras, ProximidadeDoRfidControlId)
{
    // The rfid is written as two decimal numbers side by side: the bits above the low 16 in three
    // digits, then the low 16 in five. 0x0A1B2C splits into 0x0A = 10 and 0x1B2C = 6956, hence 010
    // and 06956. The padding keeps the boundary between the two readable, which 0 and 1 check;
    // 0xFFFFFF is the largest 24-bit value, 255 and 65535.
    const struct
    {
        qint64 rfid;
        const char* esperado;
    } casos[] = {{0x0A1B2C, "01006956"}, {0, "00000000"}, {0xFFFFFF, "25565535"}, {0x1, "00000001"}};
    for (const auto& c : casos)
        EXPECT_EQ(Recebimento::ProximidadeID671(c.rfid), QLatin1String(c.esperado)) << c.rfid;
}

TEST(RecebimentoLeituras, PaginaControlIdSemUsuariosOuContagemNaoELida)
{
    QList<ColaboradorRecebido> usuarios;
    EXPECT_FALSE(Recebimento::LePaginaID671("[]", usuarios));
    EXPECT_FALSE(Recebimento::LePaginaID671(R"({"users":[]})", usuarios));
    EXPECT_FALSE(Recebimento::LePaginaID671(R"({"count":3})", usuarios));
    // The result is the clock's total, 3, and not the single user carried by this page. The caller
    // pages through the list, so it needs the total to know that more users are to come.
    EXPECT_EQ(Recebimento::LePaginaID671(
                  R"({"count":3,"users":[{"pis":1234,"name":"A","code":77,"rfid":2,"templates_count":1,)"
                  R"("templates":["T1"]}]})",
                  usuarios),
              3);
    // The refused pages above were given this same list, so a size of 1 also shows that they left
    // no user behind in it.
    ASSERT_EQ(usuarios.size(), 1);
    // The number that the clock calls pis is taken as a CPF, 1234 padded to 11 digits. The
    // employee's own pis is then a 9 followed by those 11 digits, and the code 77 becomes a
    // matricula of 20 digits.
    EXPECT_EQ(usuarios[0].cpf, QStringLiteral("00000001234"));
    EXPECT_EQ(usuarios[0].pis, QStringLiteral("900000001234"));
    EXPECT_EQ(usuarios[0].matricula, QStringLiteral("00000000000000000077"));
    EXPECT_EQ(usuarios[0].digitais, QStringList{QStringLiteral("T1")});
    EXPECT_TRUE(usuarios[0].porCpf);
}

class RecebimentoColaboradoresTest : public ColaboradoresREPTeste
{
protected:
    // The waits are cut down because several tests make the clock fail, and real waits and retries
    // would make them slow. EscalaEsperas is swapped for 0 and its old value kept for TearDown.
    // The simulators are emptied here as well as at the end, so a test does not start with clocks
    // left by another.
    void SetUp() override
    {
        ColaboradoresREPTeste::SetUp();
        SessaoHexa::TemposPadrao() = {300, 5, 2000, 1000, 0};
        TfID671::EsperaStatusMs() = 0;
        escala_ = std::exchange(EscalaEsperas, 0);
        InnerRepPlusSimulado::limpa();
        WatchCommSimulado::limpa();
    }
    // Puts back the default Hexa times and the saved scale before the base fixture is taken down,
    // so that later tests in the same process do not run with these shortened waits.
    void TearDown() override
    {
        SessaoHexa::TemposPadrao() = {};
        EscalaEsperas = escala_;
        InnerRepPlusSimulado::limpa();
        WatchCommSimulado::limpa();
        ColaboradoresREPTeste::TearDown();
    }

    // Turns the fixture's single clock row into the model under test. The row is positioned again
    // after the update, so that dm does not stay on the values from before it; tests that change
    // more columns of the row afterwards call posiciona once more for the same reason.
    void defineRelogio(const QString& modelo, const QString& ip, const QString& porta)
    {
        insere(
            QStringLiteral(
                "update tbcoletor set tipoequipamento = :pm, ip = :pi, portaip = :pp where idcoletor = :pc"),
            {{QStringLiteral("pm"), modelo},
             {QStringLiteral("pi"), ip},
             {QStringLiteral("pp"), porta},
             {QStringLiteral("pc"), idRelogio}});
        posiciona(idRelogio);
    }

    // Runs one receive with the clock's own company as the window's company; tests that need
    // another company build the object themselves. The Tag of tbcolaborador must be back at 0
    // whether the receive worked or failed, so it is checked here for both outcomes.
    bool recebe()
    {
        RecebimentoColaboradores r(*dm, servicos, idEmpresa);
        const bool resultado = r.Recebe();
        EXPECT_EQ(dm->tbcolaborador->Tag, 0);
        return resultado;
    }

    // Every row of the tables a receive writes, as text.
    QStringList tabelas() const
    {
        // Each query sorts by its one text column, so two snapshots do not differ merely through
        // the order in which the database returns the rows. The comparison covers just the columns
        // joined here.
        QStringList r;
        r << banco().linhas(
            QStringLiteral("select concat(pis, '/', codigocoletor) from tbcolabrep order by 1"));
        r << banco().linhas(QStringLiteral("select concat(idcolaborador, '/', nome, '/', pis, '/', "
                                           "matricula) from tbcolaborador order by 1"));
        r << banco().linhas(
            QStringLiteral("select concat(idcolaborador, '/', codigoref) from tbreferencia order by 1"));
        r << banco().linhas(QStringLiteral(
            "select concat(idcolaborador, '/', dedo, '/', tipoequipamento) from tbdigitais order by 1"));
        return r;
    }

    // PIS numbers linked to the fixture's clock, in text order. Expected lists must be in that
    // order too, or be sorted before the comparison.
    QStringList pisNoRelogio() const
    {
        return banco().linhas(
            QStringLiteral("select pis from tbcolabrep where codigocoletor = '%1' order by pis")
                .arg(idRelogio));
    }

    // First value found, or an empty string when no row matches. The condition is pasted into the
    // SQL as it is, so text values in it need their own quotes.
    QString campo(const QString& coluna, const QString& condicao) const
    {
        return banco()
            .linhas(QStringLiteral("select %1 from tbcolaborador where %2").arg(coluna, condicao))
            .value(0);
    }

    // What the receive gets from its surroundings. It starts empty; the tests of models that need
    // a kernel or a driver object fill it in before they call recebe.
    ServicosColaboradores servicos;

private:
    int escala_ = 100;
};

// Nobody listens on the port, so the receive fails before it has a list. The box must carry a
// reason after the fixed text, hence the size check, and the links of the clock must survive
// although a Prisma receive that works rebuilds them.
TEST_F(RecebimentoColaboradoresTest, PrismaInacessivelMantemVinculos)
{
    defineRelogio(QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), QString::number(PortaSemServidor()));
    const QStringList antes = tabelas();
    MensagensRoteirizadas caixas;
    caixas.aceitaQualquer();
    EXPECT_FALSE(recebe());
    ASSERT_EQ(caixas.caixas().size(), 1);
    EXPECT_EQ(caixas.caixas()[0].tipo, Tipo::Informacao);
    EXPECT_TRUE(caixas.textos()[0].startsWith(FalhaComunicacao)) << caixas.textos()[0].toStdString();
    EXPECT_GT(caixas.textos()[0].size(), FalhaComunicacao.size());
    EXPECT_EQ(tabelas(), antes);
}

TEST_F(RecebimentoColaboradoresTest, PrismaReconstroiVinculosECriaNaEmpresaDaJanela)
{
    RelogioPrismaFake relogio;
    defineRelogio(QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), QString::number(relogio.porta()));
    relogio.memoria.colaboradores = {
        {QStringLiteral("020000000034"), QStringLiteral("NOVO PRISMA"), false, QStringLiteral("888"), {}}};
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluido);
    // The window's company is deliberately not the one used by recebe, to show that a new employee
    // goes to the company given to the constructor.
    RecebimentoColaboradores r(*dm, servicos, idOutra);
    EXPECT_TRUE(r.Recebe());
    EXPECT_EQ(campo(QStringLiteral("idempresa"), QStringLiteral("pis = '020000000034'")),
              QString::number(idOutra));
    // The new employee is the only one left: links of people whom the clock did not send are
    // dropped.
    EXPECT_EQ(pisNoRelogio(), QStringList{QStringLiteral("020000000034")});
}

// Paulo is employed by both companies, with one PIS. The Prisma clock's user of that
// PIS is the employee of the clock's company; with the clock linked to no company he
// names nobody: left as he was, and named in the closing message.
TEST_F(RecebimentoColaboradoresTest, PrismaPisDeDoisColaboradoresVaiAoDaEmpresaDoRelogio)
{
    // The employee of the other company is inserted first, so that taking the first row with this
    // PIS would pick the wrong one and fail the test.
    for (const int empresa : {idOutra, idEmpresa})
        insere(QStringLiteral("insert into tbcolaborador (matricula, nome, pis, idempresa) values "
                              "('00000000000000000042', 'PAULO', '020000000042', :pe)"),
               {{QStringLiteral("pe"), empresa}});
    RelogioPrismaFake relogio;
    defineRelogio(QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), QString::number(relogio.porta()));
    const QString nomes = QStringLiteral(
        "select concat(e.razaosocial, ':', c.nome) from tbcolaborador c inner join tbempresa e on e.idempresa = "
        "c.idempresa where c.pis = '020000000042' order by e.razaosocial");
    // One expected state serves both cases. The first renames the employee of the clock's company
    // to PAULO SOUZA; the second must change nobody, so PAULO LIMA appears in the message but not
    // in the table.
    const QStringList depois{QStringLiteral("EMPRESA DO RELOGIO:PAULO SOUZA"), QStringLiteral("OUTRA EMPRESA:PAULO")};
    const struct
    {
        const char* nome;
        QString mensagem;
    } casos[] = {
        {"PAULO SOUZA", Concluido},
        {"PAULO LIMA", Concluido + QStringLiteral("\nPAULO LIMA: o PIS pertence a mais de um colaborador e o "
                                                  "relógio não está ligado à empresa de um só deles; não "
                                                  "recebido.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        relogio.memoria.colaboradores = {
            {QStringLiteral("020000000042"), QLatin1String(c.nome), false, QStringLiteral("42"), {}}};
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Informacao, c.mensagem);
        RecebimentoColaboradores r(*dm, servicos, idOutra);
        EXPECT_TRUE(r.Recebe());
        EXPECT_EQ(caixas.pendentes(), 0);
        EXPECT_EQ(banco().linhas(nomes), depois);
        // Unlinks the clock from its company for the next turn. The cases therefore depend on
        // their order: the first needs the link and the second needs it gone.
        banco().executar(QStringLiteral("delete from tbempresarep"));
    }
}

// One unknown and one known employee in the same list. The unknown one is created with the
// matricula padded to 20 digits, the clock's true flag stored as usadigital S and one tbreferencia
// row per code; the known one, found by PIS, only has the new name checked.
TEST_F(RecebimentoColaboradoresTest, HexaCriaColaboradorComDuasReferencias)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), QStringLiteral("127.0.0.1"), QString::number(relogio.porta()));
    relogio.memoria.colaboradores = {{QStringLiteral("20000000018"),
                                      QStringLiteral("NOVO"),
                                      true,
                                      QStringLiteral("555"),
                                      {QStringLiteral("R1"), QStringLiteral("R2")}},
                                     {QStringLiteral("10000000024"),
                                      QStringLiteral("BRUNO CLOCK"),
                                      false,
                                      matricula(QStringLiteral("BRUNO")),
                                      {}}};
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluido);
    EXPECT_TRUE(recebe());

    const QString id = campo(QStringLiteral("idcolaborador"), QStringLiteral("pis = '20000000018'"));
    // Stops here if nobody was created: the id is pasted into the conditions below, and an empty
    // one would leave them as broken SQL.
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(campo(QStringLiteral("matricula"), QStringLiteral("idcolaborador = ") + id),
              QStringLiteral("00000000000000000555"));
    EXPECT_EQ(campo(QStringLiteral("idempresa"), QStringLiteral("idcolaborador = ") + id),
              QString::number(idEmpresa));
    EXPECT_EQ(campo(QStringLiteral("usadigital"), QStringLiteral("idcolaborador = ") + id),
              QStringLiteral("S"));
    EXPECT_EQ(banco().linhas(QStringLiteral("select codigoref from tbreferencia where idcolaborador = %1 "
                                            "order by codigoref")
                                 .arg(id)),
              (QStringList{QStringLiteral("R1"), QStringLiteral("R2")}));
    EXPECT_EQ(campo(QStringLiteral("nome"), QStringLiteral("pis = '10000000024'")),
              QStringLiteral("BRUNO CLOCK"));
    // The clock's rows are rebuilt from its list.
    EXPECT_EQ(pisNoRelogio(), (QStringList{QStringLiteral("10000000024"), QStringLiteral("20000000018")}));
}

TEST_F(RecebimentoColaboradoresTest, Hexa671ProcuraPeloCpf)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), QStringLiteral("127.0.0.1"), QString::number(relogio.porta()));
    // This product version is what makes the receive treat the clock's number as a CPF. The clock
    // sends 030000000116, the employee is found by cpf 30000000116, without the leading zero, and
    // the link is stored under the employee's own PIS, 10000000016. The count of employees shows
    // that no second one was created.
    insere(QStringLiteral("insert into tbconfighexa (idcoletor, versao_produto) values (:pc, '3.0.1')"),
           {{QStringLiteral("pc"), idRelogio}});
    relogio.memoria.colaboradores = {
        {QStringLiteral("030000000116"), QStringLiteral("ANA PELO CPF"), false, QStringLiteral("1"), {}}};
    const int antes = banco().linhas(QStringLiteral("select idcolaborador from tbcolaborador")).size();
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluido);
    EXPECT_TRUE(recebe());
    EXPECT_EQ(banco().linhas(QStringLiteral("select idcolaborador from tbcolaborador")).size(), antes);
    EXPECT_EQ(campo(QStringLiteral("nome"), QStringLiteral("cpf = '30000000116'")),
              QStringLiteral("ANA PELO CPF"));
    EXPECT_EQ(pisNoRelogio(), QStringList{QStringLiteral("10000000016")});
}

// ZELIA comes from the clock with a new badge code; OUTRA, of another company, has her
// matricula and was registered first: the code is ZELIA's, found by her document.
TEST_F(RecebimentoColaboradoresTest, ReferenciasRecebidasSaoDoColaboradorDoDocumento)
{
    cadastraMesmaMatricula();
    const struct
    {
        const char* modelo;
        const char* documento; // what the clock holds as ZELIA's PIS
        const char* codigo;    // the new code, as stored
    } casos[] = {
        {"PRISMA", "010000000300", "333"},
        {"REPSUP671", "30000001600", "00000000000000000333"},
        {"HEXA", "010000000300", "333"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.modelo);
        // Removes the code received in the previous turn and keeps the two registered at the
        // start, so each model begins from the same rows.
        banco().executar(QStringLiteral("delete from tbreferencia where codigoref not in ('111', '222')"));
        const QString modelo = QString::fromLatin1(caso.modelo);
        // The fakes share one kind of memory but not one base class, so there are two owners and a
        // plain pointer to the memory of whichever was made. The owners are declared at the level
        // of the turn because the fake must still be alive when recebe connects to it.
        std::unique_ptr<RelogioPrismaFake> prisma;
        std::unique_ptr<RelogioHexaFake> hexa;
        MemoriaPrisma* memoria = nullptr;
        quint16 porta = 0;
        if (modelo == u"HEXA") {
            hexa = std::make_unique<RelogioHexaFake>();
            memoria = &hexa->memoria;
            porta = hexa->porta();
        } else {
            prisma = modelo == u"PRISMA" ? std::make_unique<RelogioPrismaFake>()
                                         : std::make_unique<RelogioSuperfacilFake>();
            memoria = &prisma->memoria;
            porta = prisma->porta();
        }
        memoria->colaboradores = {{QString::fromLatin1(caso.documento),
                                   QStringLiteral("ZELIA"),
                                   false,
                                   QStringLiteral("777"),
                                   {QStringLiteral("333")}}};
        defineRelogio(modelo, QStringLiteral("127.0.0.1"), QString::number(porta));
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Informacao, Concluido);
        EXPECT_TRUE(recebe());
        QStringList esperadas = {QStringLiteral("OUTRA/111"), QStringLiteral("ZELIA/222"),
                                 QStringLiteral("ZELIA/") + QLatin1String(caso.codigo)};
        // The place of the new code depends on the model: with its zeros,
        // ZELIA/00000000000000000333 sorts before ZELIA/222, while ZELIA/333 sorts after it.
        // Sorting here matches the order by of the query.
        esperadas.sort();
        EXPECT_EQ(
            banco().linhas(QStringLiteral(
                "select concat(c.nome, '/', r.codigoref) from tbreferencia r inner join tbcolaborador c "
                "on c.idcolaborador = r.idcolaborador order by 1")),
            esperadas);
    }
}

TEST_F(RecebimentoColaboradoresTest, HexaQueFalhaNaoMexeEmNada)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), QStringLiteral("127.0.0.1"), QString::number(relogio.porta()));
    // Unlike the unreachable clock, this one accepts the connection and then reports an error,
    // which must end in the same kind of message and the same untouched tables.
    relogio.falhaSempre(RelogioHexaFake::Falha::CodigoErro, 12);
    const QStringList antes = tabelas();
    MensagensRoteirizadas caixas;
    caixas.aceitaQualquer();
    EXPECT_FALSE(recebe());
    ASSERT_EQ(caixas.textos().size(), 1);
    EXPECT_TRUE(caixas.textos()[0].startsWith(FalhaComunicacao));
    EXPECT_EQ(tabelas(), antes);
}

// The 7X is reached through a kernel object instead of a port of its own, so the fixture registers
// a simulated clock there and hands the kernel to the receive. The relogio pointer refers to a
// clock obtained from the kernel, not to one owned here.
class Recebimento7XTest : public RecebimentoColaboradoresTest
{
protected:
    void SetUp() override
    {
        RecebimentoColaboradoresTest::SetUp();
        SComConfig conexao;
        conexao.tipoConexao = SComConfig::TcpIp;
        conexao.tcpip = {QStringLiteral("10.0.0.7"), 3000};
        // Fills indice, which the next line and the IndiceKernel function depend on. A fatal
        // failure in SetUp keeps the test body from running, so no test uses a null relogio.
        ASSERT_TRUE(kernel.RegistraEquipamento(conexao, indice));
        relogio = kernel.relogio(indice);
        servicos.Kernel = &kernel;
        // Gives the kernel's index for the fixture's clock and -1 for any other id.
        servicos.IndiceKernel = [this](int id) { return id == idRelogio ? indice : -1; };
        defineRelogio(QStringLiteral("7X"), QStringLiteral("10.0.0.7"), QStringLiteral("3000"));
    }

    Kernel7xSimulado kernel;
    int indice = -1;
    Relogio7xSimulado* relogio = nullptr;
};

TEST_F(Recebimento7XTest, MantemVinculosDeQuemSaiuDoRelogioEGuardaReferencias)
{
    // The first field holds several codes split by semicolons: 321 becomes the proximidade, while
    // R7 and R8 become rows of tbreferencia.
    relogio->colaboradores = {
        {QStringLiteral("321;R7;R8"), QStringLiteral("20000000026"), QStringLiteral("SETE"), false, 0},
        {QStringLiteral("2"), QStringLiteral("10000000024"), QStringLiteral("BRUNO 7X"), true, 0}};
    const QStringList antes = pisNoRelogio();
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluido);
    EXPECT_TRUE(recebe());
    // Here the links are added to and not rebuilt: all the earlier ones stay, even of people whom
    // the clock did not send, and just the new PIS joins them. The known employee in the list was
    // linked already, so he adds no row.
    QStringList esperado = antes;
    esperado << QStringLiteral("20000000026");
    esperado.sort();
    EXPECT_EQ(pisNoRelogio(), esperado);
    const QString id = campo(QStringLiteral("idcolaborador"), QStringLiteral("pis = '20000000026'"));
    EXPECT_EQ(campo(QStringLiteral("proximidade"), QStringLiteral("idcolaborador = ") + id),
              QStringLiteral("321"));
    EXPECT_EQ(campo(QStringLiteral("usadigital"), QStringLiteral("idcolaborador = ") + id),
              QStringLiteral("N"));
    EXPECT_EQ(banco().linhas(QStringLiteral("select codigoref from tbreferencia where idcolaborador = %1 "
                                            "order by codigoref")
                                 .arg(id)),
              (QStringList{QStringLiteral("R7"), QStringLiteral("R8")}));
    EXPECT_EQ(campo(QStringLiteral("nome"), QStringLiteral("pis = '10000000024'")),
              QStringLiteral("BRUNO 7X"));
}

TEST_F(Recebimento7XTest, ErroDoBancoNoMeioDesfazTudo)
{
    // The order matters. The first employee is valid and can be written; the second has a name of
    // 500 characters, which the database refuses. The unchanged snapshot then proves that the
    // first one was undone too, and the box is an error, not the information box of a clock that
    // fails.
    relogio->colaboradores = {
        {QStringLiteral("321"), QStringLiteral("20000000026"), QStringLiteral("PRIMEIRO"), false, 0},
        {QStringLiteral("322"), QStringLiteral("20000000034"), QString(500, u'X'), false, 0}};
    const QStringList antes = tabelas();
    MensagensRoteirizadas caixas;
    caixas.aceitaQualquer();
    EXPECT_FALSE(recebe());
    ASSERT_EQ(caixas.caixas().size(), 1);
    EXPECT_EQ(caixas.caixas()[0].tipo, Tipo::Erro);
    EXPECT_EQ(tabelas(), antes);
}

TEST_F(Recebimento7XTest, RelogioQueNaoRespondeNaoMexeEmNada)
{
    relogio->defineFalha(Falha7x::Inacessivel);
    const QStringList antes = tabelas();
    MensagensRoteirizadas caixas;
    caixas.aceitaQualquer();
    EXPECT_FALSE(recebe());
    ASSERT_EQ(caixas.textos().size(), 1);
    EXPECT_TRUE(caixas.textos()[0].startsWith(FalhaComunicacao));
    EXPECT_EQ(tabelas(), antes);
}

// Fixture of the model whose list comes in pages: a fake web clock with 250 users, more than two
// pages of 100.
class RecebimentoID671Test : public RecebimentoColaboradoresTest
{
protected:
    void SetUp() override
    {
        RecebimentoColaboradoresTest::SetUp();
        defineRelogio(QStringLiteral("CI671"), QStringLiteral("127.0.0.1"), QString::number(relogio.porta()));
        // Login and certificate fingerprint must match what the fake holds before a receive can
        // get as far as the list. The row was already positioned by defineRelogio, so it has to be
        // positioned again after this.
        insere(QStringLiteral("update tbcoletor set loginhexa = 'admin', senhahexa = 'admin', "
                              "impressaocertificado = :pi where idcoletor = :pc"),
               {{QStringLiteral("pi"), relogio.impressao()}, {QStringLiteral("pc"), idRelogio}});
        posiciona(idRelogio);
        // User i has the number 50000000000 + i, which needs 64 bits, and the code 1000 + i. Only
        // user 0 has an rfid and templates, so the tests look at that one for proximity and
        // fingerprints.
        for (int i = 0; i < 250; ++i) {
            QJsonObject u{{QStringLiteral("pis"), 50000000000LL + i},
                          {QStringLiteral("name"), QStringLiteral("USUARIO %1").arg(i)},
                          {QStringLiteral("code"), 1000 + i},
                          {QStringLiteral("rfid"), i == 0 ? 0x0A1B2C : 0}};
            if (i == 0)
                u.insert(QStringLiteral("templates"),
                         QJsonArray{QStringLiteral("AAA"), QStringLiteral("BBB")});
            relogio.usuarios << u;
        }
    }

    // Offsets of the list requests, in the order the fake received them. A request without an
    // offset would read as 0, the same as the first page.
    QList<int> deslocamentos() const
    {
        QList<int> r;
        for (const auto& q : relogio.requisicoes())
            if (q.endpoint == u"load_users.fcgi")
                r << QJsonDocument::fromJson(q.corpo).object().value(QStringLiteral("offset")).toInt();
        return r;
    }

    RelogioControlidFake relogio;
};

TEST_F(RecebimentoID671Test, TresPaginasGuardamUsuariosProximidadeEDigitais)
{
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluido);
    EXPECT_TRUE(recebe());
    EXPECT_EQ(deslocamentos(), (QList<int>{0, 100, 200}));
    // Exactly the 250 users of the clock: links that existed before are gone, and no page was lost
    // or stored twice.
    EXPECT_EQ(pisNoRelogio().size(), 250);
    const QString id = campo(QStringLiteral("idcolaborador"), QStringLiteral("cpf = '50000000000'"));
    EXPECT_EQ(campo(QStringLiteral("proximidade"), QStringLiteral("idcolaborador = ") + id),
              QStringLiteral("01006956"));
    EXPECT_EQ(campo(QStringLiteral("pis"), QStringLiteral("idcolaborador = ") + id),
              QStringLiteral("950000000000"));
    EXPECT_EQ(campo(QStringLiteral("matricula"), QStringLiteral("idcolaborador = ") + id),
              QStringLiteral("00000000000000001000"));
    // The templates are numbered as fingers from 1 in the order in which the clock lists them, so
    // AAA is 1 and BBB is 2.
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(dedo, '=', digital) from tbdigitais where "
                                            "idcolaborador = %1 and tipoequipamento = 'CLASS' order by dedo")
                                 .arg(id)),
              (QStringList{QStringLiteral("1=AAA"), QStringLiteral("2=BBB")}));
}

TEST_F(RecebimentoID671Test, SegundaPaginaQueFalhaOuVemVaziaNaoMexeEmNada)
{
    const QStringList antes = tabelas();
    // Two ways for the list to break off after 100 users: an error answer, and an answer that
    // still announces 250 users but brings none. The second must count as a failure as well, since
    // going on would either ask again without end or store a partial list as if it were whole.
    const RelogioControlidFake::Roteiro roteiros[] = {
        {R"({"code":1,"error":"falhou"})", 500, false},
        {R"({"count":250,"users":[]})", 200, false},
    };
    for (const auto& roteiro : roteiros) {
        // The first page comes from memory; every later one from the script.
        relogio.esqueceRequisicoes();
        // Inserting under the same endpoint replaces the script of the previous turn.
        relogio.roteiroAposPrimeira.insert(QStringLiteral("load_users.fcgi"), roteiro);
        MensagensRoteirizadas caixas;
        caixas.aceitaQualquer();
        EXPECT_FALSE(recebe());
        ASSERT_EQ(caixas.textos().size(), 1);
        EXPECT_TRUE(caixas.textos()[0].startsWith(
            QStringLiteral("Não foi possível receber lista de colaboradores do REP.\n")))
            << caixas.textos()[0].toStdString();
        EXPECT_EQ(tabelas(), antes);
    }
}

TEST_F(RecebimentoID671Test, LoginRecusadoTerminaORecebimento)
{
    // Changed after SetUp stored the login in the clock's row, so the two no longer agree and the
    // fake refuses it. The receive must stop there, without a single request for the list.
    relogio.senha = QStringLiteral("outra");
    const QStringList antes = tabelas();
    MensagensRoteirizadas caixas;
    caixas.aceitaQualquer();
    EXPECT_FALSE(recebe());
    ASSERT_EQ(caixas.textos().size(), 1);
    EXPECT_TRUE(caixas.textos()[0].startsWith(QStringLiteral("Falha ao realizar login. \n")));
    EXPECT_FALSE(relogio.endpoints().contains(QStringLiteral("load_users.fcgi")));
    EXPECT_EQ(tabelas(), antes);
}

TEST_F(RecebimentoColaboradoresTest, TopDataTrocaONomeDoConhecido)
{
    defineRelogio(QStringLiteral("TOPD"), QStringLiteral("10.0.0.9"), QStringLiteral("3570"));
    insere(QStringLiteral("update tbcoletor set loginhexa = '52998224725' where idcoletor = :pc"),
           {{QStringLiteral("pc"), idRelogio}});
    posiciona(idRelogio);
    // Has to be a reference: the employees are put into the simulator's own clock, found by
    // address and port, and a copy would leave that clock empty. Both values must match the ones
    // given to defineRelogio.
    RelogioInner& relogio = InnerRepPlusSimulado::relogio(QStringLiteral("10.0.0.9"), 3570);
    relogio.colaboradores = {{QStringLiteral("ANA TOP"),
                              QStringLiteral("10000000016"),
                              QStringLiteral("77"),
                              QStringLiteral("12345"),
                              {},
                              true}};
    MensagensRoteirizadas caixas;
    // With this simulator the closing text carries a mark, so the plain text would not match.
    caixas.espera(Tipo::Informacao, MarcaSimulado(Concluido));
    EXPECT_TRUE(recebe());
    EXPECT_EQ(campo(QStringLiteral("nome"), QStringLiteral("pis = '10000000016'")),
              QStringLiteral("ANA TOP"));
    EXPECT_EQ(pisNoRelogio(), QStringList{QStringLiteral("10000000016")});
}

TEST_F(RecebimentoColaboradoresTest, DimepNaoCriaDesconhecidoEContaNaMensagem)
{
    defineRelogio(QStringLiteral("MDREP"), QStringLiteral("10.0.0.5"), QStringLiteral("3000"));
    TfREPDimep dimep;
    dimep.IP = QStringLiteral("10.0.0.5");
    dimep.Porta = 3000;
    // The return type is spelled out because a lambda would otherwise return a copy of the driver.
    // The receive works on the local dimep, which therefore has to outlive the call to recebe.
    servicos.CriaDimep = [&dimep]() -> TfREPDimep& { return dimep; };
    RelogioWatch& relogio = WatchCommSimulado::relogio(QStringLiteral("10.0.0.5"), 3000);
    relogio.funcionarios = {{QStringLiteral("10000000016"), QStringLiteral("ANA DIMEP")},
                            {QStringLiteral("20000000999"), QStringLiteral("ESTRANHO")},
                            {QStringLiteral("20000000998"), QStringLiteral("OUTRO ESTRANHO")}};
    const int antes = banco().linhas(QStringLiteral("select idcolaborador from tbcolaborador")).size();
    MensagensRoteirizadas caixas;
    caixas.aceitaQualquer();
    EXPECT_TRUE(recebe());
    ASSERT_EQ(caixas.textos().size(), 1);
    // Of the three people on the clock one is known. The other two are neither created nor linked,
    // but the receive still counts as done and tells their number, 2, on a line after the closing
    // text.
    EXPECT_TRUE(caixas.textos()[0].startsWith(MarcaSimulado(Concluido) + u'\n'));
    EXPECT_TRUE(caixas.textos()[0].contains(QStringLiteral("\n2 colaborador")));
    EXPECT_EQ(banco().linhas(QStringLiteral("select idcolaborador from tbcolaborador")).size(), antes);
    EXPECT_EQ(campo(QStringLiteral("nome"), QStringLiteral("pis = '10000000016'")),
              QStringLiteral("ANA DIMEP"));
    EXPECT_EQ(pisNoRelogio(), QStringList{QStringLiteral("10000000016")});
}

} // namespace
