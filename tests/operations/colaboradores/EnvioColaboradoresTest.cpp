/*
 * Tests EnvioColaboradores, which sends marked employee rows to one or several time clocks,
 * against fakes and simulators of several models. A test sets the model and port in the clock's
 * table row, loads the list, marks rows, scripts the message boxes and calls Envia with the clock
 * ids. The sender writes result, image and template situation back into the same rows, so checks
 * compare them with the clock's memory, the links in tbcolabrep and the employee's status. The
 * fixtures build on each other: a common one, then those for Hexa, for vendor components, for 7X
 * and for iD671.
 */
#include "operations/colaboradores/EnvioColaboradores.h"

#include "core/Globais.h"
#include "core/db/MotorBanco.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "drivers/vendor/ServicosDriver.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/TfREPDimep.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "platform/innerrepplus/InnerRepPlusSimulado.h"
#include "platform/kernel7x/HamsterSimulado.h"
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
#include <QStringList>

namespace {

using Mensagens::Resposta;
using Mensagens::Tipo;

// This closing box appears whenever a send was carried out, even if the rows failed; success has
// to be read from the rows.
const QString Concluida = QStringLiteral("Operação de envio de funcionários foi concluída!");

// The base fixture provides the company, the clock idRelogio and the employees with their ids.
// This class adds the steps from a table row to a finished send.
class EnvioColaboradoresTest : public ColaboradoresREPTeste
{
protected:
    void SetUp() override
    {
        ColaboradoresREPTeste::SetUp();
        // The session times are shared static state, so they are shortened for the fakes after the
        // base is set up, and TearDown returns them to their defaults.
        SessaoHexa::TemposPadrao() = {300, 5, 2000, 1000, 0};
    }
    void TearDown() override
    {
        SessaoHexa::TemposPadrao() = {};
        ColaboradoresREPTeste::TearDown();
    }

    void defineRelogio(const QString& modelo, const QString& porta, int idColetor = 0)
    {
        // The model and port decide which driver a send uses, and tests change them between two
        // sends to reach another clock. An id of 0 means the fixture's own clock. The port is
        // passed as text so that an invalid one can be stored.
        insere(
            QStringLiteral("update tbcoletor set tipoequipamento = :pm, portaip = :pp where idcoletor = :pc"),
            {{QStringLiteral("pm"), modelo},
             {QStringLiteral("pp"), porta},
             {QStringLiteral("pc"), idColetor ? idColetor : idRelogio}});
    }

    // The one-clock list rows, only those of `nomes` checked.
    QList<LinhaColaborador> linhas(const QStringList& nomes)
    {
        ListaColaboradoresREP lista(dm->ConexaoBD.banco().connectionName(),
                                    *MotorBanco::para(TiposBanco::MySQL));
        lista.IdColetor = idRelogio;
        lista.MontaListaColaboradores();
        QList<LinhaColaborador> resultado = lista.Linhas();
        // Rows not named are explicitly unmarked, so an empty list of names gives the case of
        // nothing selected. The operation stays as the list computed it from the clock's links.
        for (LinhaColaborador& l : resultado)
            l.marcado = nomes.contains(l.nome);
        return resultado;
    }

    // The all-clocks list of the clock's company, only the rows named checked, with
    // the operation the operator chose.
    QList<LinhaColaborador> linhasDaEmpresa(const QMap<QString, QString>& operacoes)
    {
        ListaColaboradoresREP lista(dm->ConexaoBD.banco().connectionName(),
                                    *MotorBanco::para(TiposBanco::MySQL));
        lista.IdEmpresa = idEmpresa;
        lista.MontaListaEmpresa();
        QList<LinhaColaborador> resultado = lista.Linhas();
        // In this mode the operation comes from the caller instead of the list. An employee
        // missing from the map is unmarked and has an empty operation.
        for (LinhaColaborador& l : resultado) {
            l.marcado = operacoes.contains(l.nome);
            l.operacao = operacoes.value(l.nome);
        }
        return resultado;
    }

    // Returns a reference into the list, so the list must outlive it. An unknown name throws,
    // which ends the test with an error instead of comparing an empty row.
    static const LinhaColaborador& linha(const QList<LinhaColaborador>& linhas, const QString& nome)
    {
        for (const LinhaColaborador& l : linhas)
            if (l.nome == nome)
                return l;
        throw std::runtime_error("linha inexistente");
    }

    EnvioColaboradores envio(QList<LinhaColaborador>& rows, bool todos = false)
    {
        // The sender works on the caller's rows, which is how the tests see the results, so rows
        // must stay alive until Envia returns. Templates are off by default, to keep them out of
        // tests about the employee record, and the pause is cut to 1 ms.
        EnvioColaboradores e(*dm, rows, todos);
        e.PausaMs = 1;
        e.EnviarDigitais = false;
        // The history collects in the fixture, not in the sender, so it survives a sender created
        // for a single expression and adds up over several sends of one test.
        e.aoHistorico = [this](const QString& texto) { historico << texto; };
        return e;
    }

    EnvioColaboradores envioComDigitais(QList<LinhaColaborador>& rows)
    {
        EnvioColaboradores e = envio(rows);
        e.EnviarDigitais = true;
        return e;
    }

    // ANA as a clock that already holds her.
    void anaNoRelogio(MemoriaPrisma& memoria) const
    {
        // Makes the clock know ANA in advance. Tests use it when her record is refused but her
        // templates should still find an owner in the clock.
        memoria.colaboradores.append(
            {QStringLiteral("10000000016"), QStringLiteral("ANA"), false, matricula(QStringLiteral("ANA")), {}});
    }

    QStringList pisNoRelogio(int idColetor = 0) const
    {
        // In these tests the links are keyed by the clock's id. The PIS is stored even for models
        // that receive the CPF.
        return banco().linhas(
            QStringLiteral("select pis from tbcolabrep where codigocoletor = '%1' order by pis")
                .arg(idColetor ? idColetor : idRelogio));
    }

    QString status(const QString& nome) const
    {
        // INCLUIDO is the status of an employee whose change has not been accepted by a clock, and
        // BROWSE the one after an accepted send.
        return banco()
            .linhas(QStringLiteral("select status from tbcolaborador where idcolaborador = %1")
                        .arg(ids.value(nome)))
            .value(0);
    }

    static int contaComando(const QList<QByteArray>& comandos, const QByteArray& comando)
    {
        // Counts exact matches over the whole life of a fake, so later checks in a test have to
        // add the commands of earlier sends.
        return static_cast<int>(comandos.count(comando));
    }

    QStringList historico;
};

QByteArray Bytes(char c)
{
    // A template of 384 equal bytes: the size is valid for the Prisma and Hexa paths, and the byte
    // shows which template arrived.
    return QByteArray(384, c);
}

// Sends the same row under four kinds of failure to separate refusals that are final from those
// worth another try. The send still ends with the closing box in each case.
TEST_F(EnvioColaboradoresTest, PrismaCodigoDeParadaCustaUmaTentativaOutroTres)
{
    RelogioPrismaFake relogio;
    defineRelogio(QStringLiteral("PRISMA"), QString::number(relogio.porta()));
    // Code 23 means that the user already exists, so repeating cannot help and one command is
    // sent.
    relogio.falhaSempre(RelogioPrismaFake::Falha::CodigoErro, 23);
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    envio(rows).Envia({idRelogio});
    EXPECT_EQ(contaComando(relogio.comandos(), "EU"), 1);
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).imagem, 3);
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).resultado, QStringLiteral("Usuário já cadastrado"));

    // Code 12 is retried up to three commands. The expected total is 1 + 3, as the fake still
    // counts the command of the first send.
    relogio.falhaSempre(RelogioPrismaFake::Falha::CodigoErro, 12);
    caixas.espera(Tipo::Informacao, Concluida);
    envio(rows).Envia({idRelogio});
    EXPECT_EQ(contaComando(relogio.comandos(), "EU"), 1 + 3);
    EXPECT_FALSE(pisNoRelogio().contains(QStringLiteral("10000000016")));

    relogio.falhaSempre(RelogioPrismaFake::Falha::FechaConexao);
    caixas.espera(Tipo::Informacao, Concluida);
    // When the clock drops the connection, the attempts are visible as connections: three more
    // than before.
    const int conexoes = relogio.conexoes();
    envio(rows).Envia({idRelogio});
    EXPECT_EQ(relogio.conexoes() - conexoes, 3);

    // With nobody listening on the port, the row must still get the failure image and a text, and
    // the employee keeps the status of a pending change.
    defineRelogio(QStringLiteral("PRISMA"), QString::number(PortaSemServidor()));
    caixas.espera(Tipo::Informacao, Concluida);
    envio(rows).Envia({idRelogio});
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).imagem, 3);
    EXPECT_FALSE(linha(rows, QStringLiteral("ANA")).resultado.isEmpty());
    EXPECT_EQ(status(QStringLiteral("ANA")), QStringLiteral("INCLUIDO"));
}

// One send with both directions: ANA is added to the clock, and DANIEL, whom the clock holds, is
// removed. The links in the table must follow the clock in each case.
TEST_F(EnvioColaboradoresTest, PrismaSucessoGravaInclusaoEExclusao)
{
    RelogioPrismaFake relogio;
    defineRelogio(QStringLiteral("PRISMA"), QString::number(relogio.porta()));
    // DANIEL has to be in the clock's memory, so that his removal there can be observed
    // afterwards.
    relogio.memoria.colaboradores.append({QStringLiteral("10000000040"),
                                          QStringLiteral("DANIEL"),
                                          false,
                                          matricula(QStringLiteral("DANIEL")),
                                          {}});
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA"), QStringLiteral("DANIEL")});
    envio(rows).Envia({idRelogio});

    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).resultado, QStringLiteral("OK"));
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).imagem, 2);
    EXPECT_EQ(linha(rows, QStringLiteral("DANIEL")).resultado, QStringLiteral("OK"));
    EXPECT_EQ(status(QStringLiteral("ANA")), QStringLiteral("BROWSE"));
    const QStringList pis = pisNoRelogio();
    EXPECT_TRUE(pis.contains(QStringLiteral("10000000016")));
    EXPECT_FALSE(pis.contains(QStringLiteral("10000000040")));
    ASSERT_EQ(relogio.memoria.colaboradores.size(), 1);
    EXPECT_EQ(relogio.memoria.colaboradores[0].nome, QStringLiteral("ANA"));
}

// A template refused with code 22 is sent once and noted in the row's situation, separately from
// the employee's own result.
TEST_F(EnvioColaboradoresTest, PrismaDigitaisRespondidas22NaoRepetem)
{
    RelogioPrismaFake relogio;
    defineRelogio(QStringLiteral("PRISMA"), QString::number(relogio.porta()));
    // PRISMA templates are stored as hexadecimal text and sent as bytes, so the 768 characters
    // written here arrive as 384 bytes.
    digital(QStringLiteral("ANA"), QStringLiteral("PRISMA"), Bytes('\x11').toHex().toUpper());
    // Request 1 is the employee record and request 2 the templates, so the refusal hits the
    // templates alone.
    relogio.falhaNaRequisicao(2, RelogioPrismaFake::Falha::CodigoErro, 22);
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    EnvioColaboradores e = envio(rows);
    e.EnviarDigitais = true;
    e.Envia({idRelogio});
    EXPECT_EQ(contaComando(relogio.comandos(), "ED"), 1);
    EXPECT_TRUE(linha(rows, QStringLiteral("ANA")).situacao.startsWith(QStringLiteral("Digital: ")));

    // Sent again to a clock that lost him, his templates follow.
    relogio.memoria.colaboradores.clear();
    caixas.espera(Tipo::Informacao, Concluida);
    // The same sender and the same rows are used again, so an earlier failure in the situation has
    // to be replaced by the new outcome.
    e.Envia({idRelogio});
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).resultado, QStringLiteral("OK"));
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).situacao, QStringLiteral("Digital OK"));
    EXPECT_EQ(relogio.memoria.digitais.value(matricula(QStringLiteral("ANA"))),
              QList<QByteArray>{Bytes('\x11')});
}

// A refused employee exchange still carries his templates, a clock out of reach does not;
// the first bar steps once per row, hidden.
TEST_F(EnvioColaboradoresTest, PrismaDigitaisSeguemRecusaMasNaoFalhaDeConexao)
{
    // The last field is the expected number of template commands: one after a refusal by code,
    // none after a lost connection.
    const struct
    {
        RelogioPrismaFake::Falha falha;
        int codigo;
        int eds;
    } casos[] = {
        {RelogioPrismaFake::Falha::CodigoErro, 23, 1},
        {RelogioPrismaFake::Falha::FechaConexao, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        RelogioPrismaFake relogio;
        defineRelogio(QStringLiteral("PRISMA"), QString::number(relogio.porta()));
        anaNoRelogio(relogio.memoria);
        // Templates of the previous case are removed, as each case adds its own and the table
        // lasts for the whole test.
        banco().executar(QStringLiteral("delete from tbdigitais"));
        digital(QStringLiteral("ANA"), QStringLiteral("PRISMA"), Bytes('\x11').toHex().toUpper());
        // The failure is aimed at request 1, ANA's record. For the lost connection it is then made
        // permanent, because retries would otherwise get through.
        relogio.falhaNaRequisicao(1, c.falha, c.codigo);
        if (c.falha == RelogioPrismaFake::Falha::FechaConexao)
            relogio.falhaSempre(c.falha);
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Informacao, Concluida);
        QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA"), QStringLiteral("BRUNO")});
        EnvioColaboradores e = envioComDigitais(rows);
        QStringList barra;
        // Each step is written as position/maximum, with a trailing "-" when the bar is hidden.
        // Two rows give 0/2, 1/2 and 2/2, and the final 0/0 resets the bar.
        e.aoProgresso = [&barra](int posicao, int maximo, bool visivel) {
            barra << QStringLiteral("%1/%2%3").arg(posicao).arg(maximo).arg(QLatin1String(visivel ? "" : "-"));
        };
        e.Envia({idRelogio});
        EXPECT_EQ(linha(rows, QStringLiteral("ANA")).imagem, 3);
        EXPECT_EQ(contaComando(relogio.comandos(), "ED"), c.eds);
        if (c.eds > 0) {
            EXPECT_EQ(linha(rows, QStringLiteral("ANA")).situacao, QStringLiteral("Digital OK"));
        }
        EXPECT_EQ(barra, (QStringList{QStringLiteral("0/2-"), QStringLiteral("1/2-"), QStringLiteral("2/2-"),
                                      QStringLiteral("0/0-")}));
    }
}

// The 671 model identifies people by CPF. The clock must receive 30000000116, while the link in
// the database is still written under the PIS 10000000016.
TEST_F(EnvioColaboradoresTest, Superfacil671RecebeOCpfEDigitaisPeloPrisma)
{
    RelogioSuperfacilFake relogio;
    defineRelogio(QStringLiteral("REPSUP671"), QString::number(relogio.porta()));
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    envio(rows).Envia({idRelogio});
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).resultado, QStringLiteral("OK"));
    ASSERT_EQ(relogio.memoria.colaboradores.size(), 1);
    EXPECT_EQ(relogio.memoria.colaboradores[0].pis, QStringLiteral("30000000116"));
    EXPECT_TRUE(pisNoRelogio().contains(QStringLiteral("10000000016")));
}

TEST_F(EnvioColaboradoresTest, SuperfacilNomeiaCadaTentativaFalhaNoHistorico)
{
    RelogioSuperfacilFake relogio;
    defineRelogio(QStringLiteral("REPSUP"), QString::number(relogio.porta()));
    relogio.falhaSempre(RelogioPrismaFake::Falha::CodigoErro, 12);
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    // All-clocks mode with a single clock. The history must show one failure line per attempt, so
    // three commands give three equal lines ending in the row's result text.
    envio(rows, true).Envia({idRelogio});
    EXPECT_EQ(contaComando(relogio.comandos(), "EU"), 3);
    const QString falha = QStringLiteral("Falha: ") + linha(rows, QStringLiteral("ANA")).resultado;
    EXPECT_EQ(historico.count(falha), 3) << historico.join(u'|').toStdString();
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).imagem, 3);
}

// Adds reference codes and a view of the texts a Hexa clock received, as these tests compare the
// protocol line itself.
class EnvioHexaTest : public EnvioColaboradoresTest
{
protected:
    void referencias(const QString& nome, const QStringList& codigos)
    {
        // The codes belong to the employee's id, not to the matrícula, and are sent after the
        // matrícula in the record.
        for (const QString& c : codigos)
            insere(QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (:pi, :pc)"),
                   {{QStringLiteral("pi"), ids.value(nome)}, {QStringLiteral("pc"), c}});
    }
    QList<QByteArray> textos(const RelogioHexaFake& relogio, const QByteArray& comando) const
    {
        // Keeps the order of arrival, so the first entry belongs to the first marked row that was
        // really sent.
        QList<QByteArray> r;
        for (const RelogioHexaFake::Requisicao& q : relogio.requisicoes())
            if (q.comando == comando)
                r << q.texto;
        return r;
    }
};

TEST_F(EnvioHexaTest, Versao3RecebeCpfEReferenciasContamMaisUm)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), QString::number(relogio.porta()));
    // The product version in the clock's settings decides which document is sent; from this 3.x
    // version the clock is given the CPF.
    insere(QStringLiteral("insert into tbconfighexa (idcoletor, versao_produto) values (:pc, '3.0.1')"),
           {{QStringLiteral("pc"), idRelogio}});
    referencias(QStringLiteral("ANA"), {QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3")});
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    envio(rows).Envia({idRelogio});

    const QList<QByteArray> eu = textos(relogio, "EU");
    ASSERT_EQ(eu.size(), 1);
    // The 4 is the number of codes that follow: the matrícula counts as one in addition to R1, R2
    // and R3. A brace separates the codes, and a bracket the fields before them.
    EXPECT_TRUE(eu[0].startsWith("01+EU+00+1+I[30000000116[ANA[0[4[" +
                                 matricula(QStringLiteral("ANA")).toLatin1() + "}R1}R2}R3"))
        << eu[0].toStdString();
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).resultado, QStringLiteral("OK"));
    EXPECT_EQ(status(QStringLiteral("ANA")), QStringLiteral("BROWSE"));
    EXPECT_TRUE(pisNoRelogio().contains(QStringLiteral("10000000016")));
}

TEST_F(EnvioHexaTest, Versao3TodosOsRelogiosLevaOCpfArmazenado)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), QString::number(relogio.porta()));
    insere(QStringLiteral("insert into tbconfighexa (idcoletor, versao_produto) values (:pc, '3.0.1')"),
           {{QStringLiteral("pc"), idRelogio}});
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    // Rows of the company list have no CPF of their own, so the sender must fetch the stored one;
    // otherwise the field after I[ would differ from 30000000116.
    QList<LinhaColaborador> rows = linhasDaEmpresa({{QStringLiteral("ANA"), QStringLiteral("Inclusão")}});
    envio(rows, true).Envia({idRelogio});
    const QList<QByteArray> eu = textos(relogio, "EU");
    ASSERT_EQ(eu.size(), 1);
    EXPECT_TRUE(eu[0].startsWith("01+EU+00+1+I[30000000116[ANA[")) << eu[0].toStdString();
}

// The clock refused the employee ("Usuário já cadastrado"): his templates still go; the
// second bar counts the rows.
TEST_F(EnvioHexaTest, RecusaDoColaboradorAindaLevaDigitaisEBarraDasLinhas)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), QString::number(relogio.porta()));
    anaNoRelogio(relogio.memoria);
    digital(QStringLiteral("ANA"), QStringLiteral("PRISMA"), Bytes('\x22').toHex(), 1);
    // On this clock two exchanges come before the first employee record, so request 3 is ANA's.
    // BRUNO's record follows and is not affected.
    relogio.falhaNaRequisicao(3, RelogioHexaFake::Falha::CodigoErro, 23);
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA"), QStringLiteral("BRUNO")});
    EnvioColaboradores e = envioComDigitais(rows);
    QStringList barra;
    e.aoProgressoLinhas = [&barra](int posicao, int maximo) {
        barra << QStringLiteral("%1/%2").arg(posicao).arg(maximo);
    };
    e.Envia({idRelogio});
    // One record per row: the refusal with code 23 was not repeated. ANA's templates went out all
    // the same, since the clock already holds her.
    ASSERT_EQ(textos(relogio, "EU").size(), 2);
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).imagem, 3);
    EXPECT_EQ(textos(relogio, "ED").size(), 1);
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).situacao, QStringLiteral("Digital OK"));
    EXPECT_EQ(barra, (QStringList{QStringLiteral("0/2"), QStringLiteral("1/2"), QStringLiteral("2/2")}));
}

TEST_F(EnvioHexaTest, FormaDLevaBytesDe7xEPrismaNaoDeClass)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), QString::number(relogio.porta()));
    // A 7X template is stored with four characters in front and may have more text behind. The 384
    // bytes in between are sent, so neither ABCD nor "resto" reaches the clock.
    digital(QStringLiteral("ANA"), QStringLiteral("7X"), "ABCD" + Bytes('7') + "resto");
    // A CLASS text is left out even when it reads as 384 bytes.
    digital(QStringLiteral("ANA"), QStringLiteral("CLASS"), Bytes('\x33').toHex(), 2);
    digital(QStringLiteral("ANA"), QStringLiteral("PRISMA"), Bytes('\x22').toHex(), 3);
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    EnvioColaboradores e = envio(rows);
    e.EnviarDigitais = true;
    e.Envia({idRelogio});

    // The 7X and the PRISMA template arrive as bytes, in that order. The family left out is named
    // in the situation, so the operator sees that the set is incomplete.
    EXPECT_EQ(relogio.memoria.digitais.value(matricula(QStringLiteral("ANA"))),
              (QList<QByteArray>{Bytes('7'), Bytes('\x22')}));
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).situacao,
              QStringLiteral("Digital OK (não enviadas: CLASS)"));
}

// This model gets one exchange per template, unlike the Hexa, which takes the whole set at once.
TEST_F(EnvioHexaTest, SfAdvanceUmaTrocaTPorDigitalB1000)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("SFADV"), QString::number(relogio.porta()));
    digital(QStringLiteral("ANA"), QStringLiteral("B1000"), "modelo-um", 1);
    digital(QStringLiteral("ANA"), QStringLiteral("B1000"), "modelo-dois", 2);
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    EnvioColaboradores e = envio(rows);
    e.EnviarDigitais = true;
    e.Envia({idRelogio});

    const QList<QByteArray> ed = textos(relogio, "ED");
    ASSERT_EQ(ed.size(), 2);
    const QByteArray mat = matricula(QStringLiteral("ANA")).toLatin1();
    // After the matrícula come a position counted from 0 and the length of the data: "modelo-um"
    // has 9 characters and "modelo-dois" 11. Both are computed per template.
    EXPECT_EQ(ed[0], "01+ED+00+T]" + mat + "}B}B}0}9{modelo-um");
    EXPECT_EQ(ed[1], "01+ED+00+T]" + mat + "}B}B}1}11{modelo-dois");
}

// Brackets, braces, plus signs and tabs are protocol separators. In a name they can be dropped,
// but a reference code would become a different code, so such a row is refused instead.
TEST_F(EnvioHexaTest, NomePerdeSeparadoresECodigoComSeparadorRecusaALinha)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), QString::number(relogio.porta()));
    referencias(QStringLiteral("ANA"), {QStringLiteral("R[1")});
    const QString carla = QStringLiteral("CARLA [X]+{Y}\tZ");
    insere(QStringLiteral("update tbcolaborador set nome = :pnome where idcolaborador = :pi"),
           {{QStringLiteral("pnome"), carla}, {QStringLiteral("pi"), ids.value(QStringLiteral("CARLA"))}});
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    // The list is read after the update, so CARLA has to be marked by her new name.
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA"), carla});
    envio(rows).Envia({idRelogio});

    const QList<QByteArray> eu = textos(relogio, "EU");
    // The single record is CARLA's. ANA's row failed before anything was sent, and her failure did
    // not stop the next row.
    ASSERT_EQ(eu.size(), 1);
    EXPECT_TRUE(eu[0].contains("[CARLA XYZ[")) << eu[0].toStdString();
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).imagem, 3);
    EXPECT_TRUE(
        linha(rows, QStringLiteral("ANA")).resultado.contains(QStringLiteral("Código de referência")));
}

// The three ways to end before any clock is contacted, each returning false: no clock, the
// question answered with no, and no marked employee.
TEST_F(EnvioColaboradoresTest, CaixasDoInicioEDoFim)
{
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, QStringLiteral("Favor selecionar pelo menos um equipamento a enviar!"));
    EXPECT_FALSE(envio(rows).Envia({}));
    caixas.espera(Tipo::Pergunta, QStringLiteral("Enviar os colaboradores para 2 equipamentos?"),
                  Resposta::Nao);
    // The question counts the entries of the list, so the same id given twice is announced as two
    // clocks.
    EXPECT_FALSE(envio(rows).Envia({idRelogio, idRelogio}));
    QList<LinhaColaborador> nenhuma = linhas({});
    caixas.espera(Tipo::Informacao, QStringLiteral("Selecione pelo menos um colaborador para enviar!"));
    EXPECT_FALSE(envio(nenhuma).Envia({idRelogio}));
    EXPECT_EQ(caixas.pendentes(), 0);
}

// Three clocks are given: one with an unreadable port, one of a model this send skips, and a good
// one. A failure must stay with its own clock.
TEST_F(EnvioColaboradoresTest, TodosOsRelogiosPortaInvalidaSoFalhaSeuRelogio)
{
    RelogioPrismaFake relogio;
    defineRelogio(QStringLiteral("PRISMA"), QStringLiteral("30a0"));
    const int bom = insereRelogio(QStringLiteral("PRISMA"), relogio.porta());
    const int repip = insereRelogio(QStringLiteral("REPIP"), relogio.porta());
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA"), QStringLiteral("CARLA")});
    // CARLA stays marked but has no operation, which must be logged and not sent.
    for (LinhaColaborador& l : rows)
        if (l.nome == u"CARLA")
            l.operacao.clear();
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, QStringLiteral("Enviar os colaboradores para 3 equipamentos?"),
                  Resposta::Sim);
    caixas.espera(Tipo::Informacao, Concluida);
    // The good clock comes last, so the OK in ANA's row is its result, written over the failure of
    // the first clock.
    envio(rows, true).Envia({idRelogio, repip, bom});

    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).resultado, QStringLiteral("OK"));
    EXPECT_TRUE(pisNoRelogio(bom).contains(QStringLiteral("10000000016")));
    EXPECT_FALSE(pisNoRelogio(idRelogio).contains(QStringLiteral("10000000016")));
    const QString naoEnviado = QStringLiteral("Não será enviado CARLA - Ação não definida");
    // Logged once for each of the two PRISMA clocks. The REPIP clock is skipped before its rows
    // are looked at, so it adds neither this line nor a heading.
    EXPECT_EQ(historico.count(naoEnviado), 2);
    EXPECT_EQ(historico.count(QStringLiteral("Coletor RELOGIO REPIP")), 0);
    EXPECT_TRUE(historico.contains(QStringLiteral("Coletor RELOGIO PRISMA")));
    EXPECT_EQ(contaComando(relogio.comandos(), "EU"), 1);

    // The clock of the bad port fails its rows with a message naming the port.
    QList<LinhaColaborador> so = linhas({QStringLiteral("ANA")});
    caixas.espera(Tipo::Informacao, Concluida);
    envio(so).Envia({idRelogio});
    EXPECT_EQ(linha(so, QStringLiteral("ANA")).imagem, 3);
    EXPECT_TRUE(linha(so, QStringLiteral("ANA")).resultado.contains(QStringLiteral("30a0")));
}

TEST(EnvioOutrosModelos, CodigoDimepCartaoControlId)
{
    // The code is the last seven digits of the matrícula: shorter values are filled with zeros,
    // and longer ones lose digits on the left, so 123456789 becomes 3456789.
    EXPECT_EQ(CodigoDimep(QStringLiteral("987")), QStringLiteral("0000987"));
    EXPECT_EQ(CodigoDimep(QStringLiteral("00000000000000000987")), QStringLiteral("0000987"));
    EXPECT_EQ(CodigoDimep(QStringLiteral("123456789")), QStringLiteral("3456789"));
    // The last five decimal digits give the low 16 bits and the digits before them the high byte:
    // 010 is 0A and 06956 is 1B2C. The short value 12 is therefore just 0xC, and text with letters
    // counts as no card.
    const struct
    {
        const char* proximidade;
        qint64 rfid;
    } casos[] = {{"01006956", 0x0A1B2C}, {"", 0}, {"12", 0xC}, {"AB123", 0}, {"25565535", 0xFFFFFF}};
    for (const auto& c : casos)
        EXPECT_EQ(CartaoID671(QLatin1String(c.proximidade)), c.rfid) << c.proximidade;
}

// For models reached through vendor components. It removes their waiting times and empties the
// simulators, whose clocks are static and would otherwise keep data from one test to the next.
class EnvioOutrosModelosTest : public EnvioColaboradoresTest
{
protected:
    void SetUp() override
    {
        EnvioColaboradoresTest::SetUp();
        TfID671::EsperaStatusMs() = 0;
        // The previous scale is kept so that TearDown can restore it; a scale of 0 removes the
        // waits.
        escala_ = std::exchange(EscalaEsperas, 0);
        InnerRepPlusSimulado::limpa();
        WatchCommSimulado::limpa();
    }
    void TearDown() override
    {
        EscalaEsperas = escala_;
        InnerRepPlusSimulado::limpa();
        WatchCommSimulado::limpa();
        EnvioColaboradoresTest::TearDown();
    }

    void enderecoDoRelogio(const QString& ip, const QString& login, const QString& senha, int idColetor = 0)
    {
        // The login columns are shared by several models, so this helper serves the vendor clocks
        // as well as the iD671.
        insere(QStringLiteral(
                   "update tbcoletor set ip = :pi, loginhexa = :pl, senhahexa = :ps where idcoletor = :pc"),
               {{QStringLiteral("pi"), ip},
                {QStringLiteral("pl"), login},
                {QStringLiteral("ps"), senha},
                {QStringLiteral("pc"), idColetor ? idColetor : idRelogio}});
    }

    EnvioColaboradores envioCom(QList<LinhaColaborador>& rows, bool todos = false)
    {
        EnvioColaboradores e = envio(rows, todos);
        // The services are handed over when the sender is created, so a test has to fill in
        // servicos before calling this function.
        e.Servicos = servicos;
        e.IdEmpresa = idEmpresa;
        return e;
    }

    ServicosColaboradores servicos;

private:
    int escala_ = 100;
};

// Connects the fixture's clock to a simulated 7X kernel. The kernel knows its devices by index,
// and the lookup given to the sender translates the database id.
class Envio7XTest : public EnvioOutrosModelosTest
{
protected:
    void SetUp() override
    {
        EnvioOutrosModelosTest::SetUp();
        SComConfig conexao;
        conexao.tipoConexao = SComConfig::TcpIp;
        conexao.tcpip = {QStringLiteral("10.0.0.7"), 3000};
        // The device must be registered first, since indice is set by this call and used to fetch
        // the simulated clock.
        ASSERT_TRUE(kernel.RegistraEquipamento(conexao, indice));
        relogio = kernel.relogio(indice);
        servicos.Kernel = &kernel;
        // Any other id gives -1, for a clock that the kernel does not hold.
        servicos.IndiceKernel = [this](int id) { return id == idRelogio ? indice : -1; };
        servicos.Hamster1 = &hamster;
        defineRelogio(QStringLiteral("7X"), QStringLiteral("3000"));
    }

    Kernel7xSimulado kernel;
    HamsterSimulado hamster;
    int indice = -1;
    Relogio7xSimulado* relogio = nullptr;
};

TEST_F(Envio7XTest, RecusadoDaFalhaENaoGravaVinculo)
{
    // The refusal is aimed at the employee call alone, so the row reads FALHA, no link is written
    // and the status remains pending.
    relogio->defineFalha(Falha7x::Recusa, QStringLiteral("EnviaColaborador"));
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    envioCom(rows).Envia({idRelogio});
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).resultado, QStringLiteral("FALHA"));
    EXPECT_FALSE(pisNoRelogio().contains(QStringLiteral("10000000016")));
    EXPECT_EQ(status(QStringLiteral("ANA")), QStringLiteral("INCLUIDO"));
}

TEST_F(Envio7XTest, AceitoGravaVinculoECodigosEDigitaisPorFamilia)
{
    insere(QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (:pi, 'R5')"),
           {{QStringLiteral("pi"), ids.value(QStringLiteral("ANA"))}});
    // One template of each kind: the CLASS text cannot go to a 7X and is named in the situation,
    // while the PRISMA one is sent, which gives the single template counted at the end.
    digital(QStringLiteral("ANA"), QStringLiteral("CLASS"), "TEXTO-CLASS", 2);
    digital(QStringLiteral("ANA"), QStringLiteral("PRISMA"), Bytes('\x21').toHex().toUpper(), 3);
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    EnvioColaboradores e = envioCom(rows);
    e.EnviarDigitais = true;
    e.Envia({idRelogio});
    const LinhaColaborador& ana = linha(rows, QStringLiteral("ANA"));
    EXPECT_EQ(ana.resultado, QStringLiteral("OK"));
    EXPECT_TRUE(ana.situacao.startsWith(QStringLiteral("Digital OK"))) << ana.situacao.toStdString();
    EXPECT_TRUE(ana.situacao.contains(QStringLiteral("CLASS"))) << ana.situacao.toStdString();
    EXPECT_TRUE(pisNoRelogio().contains(QStringLiteral("10000000016")));
    EXPECT_EQ(status(QStringLiteral("ANA")), QStringLiteral("BROWSE"));
    ASSERT_FALSE(relogio->colaboradores.isEmpty());
    // All identifiers travel in one field separated by semicolons: the matrícula first, then the
    // card number, then the reference codes.
    EXPECT_EQ(relogio->colaboradores.last().codigos,
              matricula(QStringLiteral("ANA")) + QStringLiteral(";106956;R5"));
    EXPECT_EQ(relogio->digitais.size(), 1);
}

// Two companies' employees of one matricula: ZELIA's record carries her own reference
// code alone.
TEST_F(Envio7XTest, CodigosSaoSoDoColaboradorDaLinha)
{
    // With a shared matrícula, a lookup of codes by matrícula would also return the other
    // employee's; the lookup has to go by the row's own employee.
    cadastraMesmaMatricula();
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ZELIA")});
    envioCom(rows).Envia({idRelogio});
    EXPECT_EQ(linha(rows, QStringLiteral("ZELIA")).resultado, QStringLiteral("OK"));
    ASSERT_FALSE(relogio->colaboradores.isEmpty());
    EXPECT_EQ(relogio->colaboradores.last().codigos, MatriculaComum + QStringLiteral(";222"));
}

TEST_F(EnvioOutrosModelosTest, DimepCodigoDaMatriculaEVinculoSoQuandoAceito)
{
    defineRelogio(QStringLiteral("MDREP"), QStringLiteral("3000"));
    enderecoDoRelogio(QStringLiteral("10.0.0.5"), {}, {});
    // The component's address has to equal that of the simulated clock fetched below, as simulated
    // clocks are told apart by address and port.
    TfREPDimep dimep;
    dimep.IP = QStringLiteral("10.0.0.5");
    dimep.Porta = 3000;
    // The return type is written out because a deduced one would drop the reference and return a
    // copy. The object itself belongs to the test and must outlive the sends.
    servicos.CriaDimep = [&dimep]() -> TfREPDimep& { return dimep; };
    RelogioWatch& relogio = WatchCommSimulado::relogio(QStringLiteral("10.0.0.5"), 3000);
    insere(QStringLiteral(
               "update tbcolaborador set matricula = '00000000000000000987' where idcolaborador = :pi"),
           {{QStringLiteral("pi"), ids.value(QStringLiteral("ANA"))}});
    MensagensRoteirizadas caixas;
    // While vendor components are simulated, the closing text carries a mark, so the expected box
    // has to be built with the same function.
    caixas.espera(Tipo::Informacao, MarcaSimulado(Concluida));
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    envioCom(rows).Envia({idRelogio});
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).resultado, QStringLiteral("OK"));
    // The badge is stored under the last seven digits of the changed matrícula, and its value is
    // the PIS.
    EXPECT_EQ(relogio.crachas.value(QStringLiteral("0000987")), QStringLiteral("10000000016"));
    EXPECT_TRUE(pisNoRelogio().contains(QStringLiteral("10000000016")));

    // A clock that does not answer refuses the deletion: the link stays.
    relogio.semComunicacao = true;
    QList<LinhaColaborador> exclusao = linhas({});
    for (LinhaColaborador& l : exclusao)
        l.marcado = l.nome == u"ANA";
    // The first send created the link, so the list now proposes an edit. The exclusion is set by
    // hand below, as the operator could do.
    ASSERT_EQ(linha(exclusao, QStringLiteral("ANA")).operacao, QStringLiteral("Edição"));
    for (LinhaColaborador& l : exclusao)
        if (l.nome == u"ANA")
            l.operacao = QStringLiteral("Exclusão");
    caixas.espera(Tipo::Informacao, MarcaSimulado(Concluida));
    envioCom(exclusao).Envia({idRelogio});
    EXPECT_EQ(linha(exclusao, QStringLiteral("ANA")).resultado, QStringLiteral("FALHA"));
    EXPECT_TRUE(pisNoRelogio().contains(QStringLiteral("10000000016")));
}

TEST_F(EnvioOutrosModelosTest, SemOComponenteDoFabricanteAsLinhasDizemQueNaoEstaDisponivelENadaSeGrava)
{
    TfREPDimep dimep;
    servicos.CriaDimep = [&dimep]() -> TfREPDimep& { return dimep; };
    const struct
    {
        const char* modelo;
        ComponenteFabricante componente;
    } casos[] = {{"MDREP", ComponenteFabricante::WatchComm}, {"TOPD", ComponenteFabricante::InnerRepPlus}};
    // With simulation off and no vendor component present, a send must end in a failed row, not in
    // a pretended success. The flag is global and is switched back after the loop, which is why
    // the loop uses EXPECT and no ASSERT that would leave early.
    SimulaComponentes = false;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.modelo);
        defineRelogio(QString::fromLatin1(caso.modelo), QStringLiteral("3000"));
        enderecoDoRelogio(QStringLiteral("10.0.0.5"), QStringLiteral("52998224725"), QStringLiteral("1"));
        const QStringList antes = pisNoRelogio();
        MensagensRoteirizadas caixas;
        // The closing box is the unmarked text here, as nothing was simulated.
        caixas.espera(Tipo::Informacao, Concluida);
        QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
        envioCom(rows).Envia({idRelogio});
        EXPECT_EQ(linha(rows, QStringLiteral("ANA")).resultado, TextoComponenteIndisponivel(caso.componente));
        EXPECT_EQ(caixas.pendentes(), 0);
        EXPECT_EQ(pisNoRelogio(), antes);
    }
    SimulaComponentes = true;
    // The simulators at the same address recorded no call, so the sender did not fall back to
    // them.
    EXPECT_TRUE(WatchCommSimulado::relogio(QStringLiteral("10.0.0.5"), 3000).chamadas.isEmpty());
    EXPECT_TRUE(InnerRepPlusSimulado::relogio(QStringLiteral("10.0.0.5"), 3000).chamadas.isEmpty());
}

// Runs against a local fake server. Login and certificate fingerprint are stored in the clock's
// row, because the sender reads them from there to connect.
class EnvioID671Test : public EnvioOutrosModelosTest
{
protected:
    void SetUp() override
    {
        EnvioOutrosModelosTest::SetUp();
        defineRelogio(QStringLiteral("CI671"), QString::number(relogio.porta()));
        enderecoDoRelogio(QStringLiteral("127.0.0.1"), QStringLiteral("admin"), QStringLiteral("admin"));
        // The fingerprint is taken from the running fake, so it matches the certificate the fake
        // presents.
        insere(QStringLiteral("update tbcoletor set impressaocertificado = :pi where idcoletor = :pc"),
               {{QStringLiteral("pi"), relogio.impressao()}, {QStringLiteral("pc"), idRelogio}});
    }

    QList<QByteArray> corpos(const char* endpoint) const
    {
        // Returns the bodies sent to one endpoint in order of arrival, so a test can count calls
        // and look into the JSON.
        QList<QByteArray> r;
        for (const auto& q : relogio.requisicoes())
            if (q.endpoint == QLatin1String(endpoint))
                r << q.corpo;
        return r;
    }

    RelogioControlidFake relogio;
};

TEST_F(EnvioID671Test, SemDigitaisClassNaoLevaTemplatesELevaRfidEStatusDepois)
{
    // BRUNO alone has a template. He is already in the clock and goes through the update call, ANA
    // through the add call.
    digital(QStringLiteral("BRUNO"), QStringLiteral("CLASS"), "TPL-B1", 1);
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA"), QStringLiteral("BRUNO")});
    for (LinhaColaborador& l : rows)
        if (l.nome == u"ANA")
            l.proximidade = QStringLiteral("01006956");
    EnvioColaboradores e = envioCom(rows);
    e.EnviarDigitais = true;
    e.Envia({idRelogio});

    const QList<QByteArray> inclusoes = corpos("add_users.fcgi");
    ASSERT_EQ(inclusoes.size(), 1);
    const QJsonObject ana = QJsonDocument::fromJson(inclusoes[0])
                                .object()
                                .value(QStringLiteral("users"))
                                .toArray()
                                .at(0)
                                .toObject();
    // Without templates the key is left out altogether, not sent as an empty array.
    EXPECT_FALSE(ana.contains(QStringLiteral("templates"))) << inclusoes[0].toStdString();
    EXPECT_EQ(ana.value(QStringLiteral("rfid")).toInteger(), 0x0A1B2C);
    const QList<QByteArray> alteracoes = corpos("update_users.fcgi");
    ASSERT_EQ(alteracoes.size(), 1);
    EXPECT_TRUE(alteracoes[0].contains("TPL-B1")) << alteracoes[0].toStdString();
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).imagem, 2);
    EXPECT_EQ(status(QStringLiteral("ANA")), QStringLiteral("BROWSE"));
    EXPECT_TRUE(pisNoRelogio().contains(QStringLiteral("10000000016")));
}

TEST_F(EnvioID671Test, ExclusaoRecusadaMantemVinculoEStatus)
{
    // The scripted answer is an HTTP 400 with an error text, and that text becomes the row's
    // result. As the clock still has DANIEL, his link and status may not change.
    relogio.roteiro.insert(QStringLiteral("remove_users.fcgi"),
                           {R"({"code":3,"error":"recusado"})", 400, false});
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhas({QStringLiteral("DANIEL")});
    ASSERT_EQ(linha(rows, QStringLiteral("DANIEL")).operacao, QStringLiteral("Exclusão"));
    envioCom(rows).Envia({idRelogio});
    EXPECT_EQ(linha(rows, QStringLiteral("DANIEL")).imagem, 3);
    EXPECT_EQ(linha(rows, QStringLiteral("DANIEL")).resultado, QStringLiteral("recusado"));
    EXPECT_TRUE(pisNoRelogio().contains(QStringLiteral("10000000040")));
    EXPECT_EQ(status(QStringLiteral("DANIEL")), QStringLiteral("INCLUIDO"));
}

// All-clocks mode: the rows of the company list carry no CPF; the clock gets the stored one.
TEST_F(EnvioID671Test, TodosOsRelogiosLevaOCpfArmazenadoESemCpfNaoEnvia)
{
    // KATIA has no CPF. The link is added so that the last check can show that an exclusion that
    // was not sent leaves it in place.
    noRelogio(QStringLiteral("10000000091"), idRelogio);
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluida);
    QList<LinhaColaborador> rows = linhasDaEmpresa({{QStringLiteral("ANA"), QStringLiteral("Inclusão")},
                                                    {QStringLiteral("BRUNO"), QStringLiteral("Edição")},
                                                    {QStringLiteral("DANIEL"), QStringLiteral("Exclusão")},
                                                    {QStringLiteral("KATIA"), QStringLiteral("Exclusão")}});
    envioCom(rows, true).Envia({idRelogio});

    // Additions and updates carry an array of user objects with the CPF as a number, so one reader
    // serves both.
    const auto cpfDe = [](const QByteArray& corpo) {
        return QJsonDocument::fromJson(corpo)
            .object()
            .value(QStringLiteral("users"))
            .toArray()
            .at(0)
            .toObject()
            .value(QStringLiteral("cpf"))
            .toInteger();
    };
    ASSERT_EQ(corpos("add_users.fcgi").size(), 1);
    EXPECT_EQ(cpfDe(corpos("add_users.fcgi")[0]), 30000000116);
    ASSERT_EQ(corpos("update_users.fcgi").size(), 1);
    EXPECT_EQ(cpfDe(corpos("update_users.fcgi")[0]), 30000000205);
    const QList<QByteArray> exclusoes = corpos("remove_users.fcgi");
    ASSERT_EQ(exclusoes.size(), 1);
    // The removal differs in form: its array holds the bare CPF numbers instead of objects.
    EXPECT_EQ(QJsonDocument::fromJson(exclusoes[0]).object().value(QStringLiteral("users")).toArray(),
              QJsonArray{QJsonValue(qint64(30000000469))});
    EXPECT_FALSE(pisNoRelogio().contains(QStringLiteral("10000000040")));
    // No CPF: nothing sent, the link stays.
    EXPECT_EQ(linha(rows, QStringLiteral("KATIA")).imagem, 3);
    EXPECT_EQ(linha(rows, QStringLiteral("KATIA")).resultado,
              QStringLiteral("Colaborador sem CPF cadastrado."));
    EXPECT_TRUE(pisNoRelogio().contains(QStringLiteral("10000000091")));
}

TEST_F(EnvioID671Test, LoginRecusadoNaoEnviaNada)
{
    // The password is changed on the clock's side, so the one stored in the table no longer fits.
    relogio.senha = QStringLiteral("outra");
    MensagensRoteirizadas caixas;
    caixas.aceitaQualquer();
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA")});
    envioCom(rows).Envia({idRelogio});
    // The login failure has a box of its own, followed by the usual closing box; no add request
    // was made.
    ASSERT_EQ(caixas.textos().size(), 2);
    EXPECT_TRUE(caixas.textos()[0].startsWith(QStringLiteral("Falha ao realizar login. \n")));
    EXPECT_EQ(caixas.textos()[1], Concluida);
    EXPECT_TRUE(corpos("add_users.fcgi").isEmpty());
}

// The Top Data clock is followed by a receive that rewrites its links. The rows must still be
// usable afterwards, because a second clock is waiting for them.
TEST_F(EnvioOutrosModelosTest, TopDataRecebeDepoisEPrismaSeguinteAindaRecebeAsLinhas)
{
    RelogioPrismaFake prisma;
    const int idPrisma = insereRelogio(QStringLiteral("PRISMA"), prisma.porta());
    defineRelogio(QStringLiteral("TOPD"), QStringLiteral("3570"));
    enderecoDoRelogio(QStringLiteral("10.0.0.9"), QStringLiteral("52998224725"), QStringLiteral("1"));
    RelogioInner& topdata = InnerRepPlusSimulado::relogio(QStringLiteral("10.0.0.9"), 3570);
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, QStringLiteral("Enviar os colaboradores para 2 equipamentos?"),
                  Mensagens::Resposta::Sim);
    // The order of the expected boxes is the order of the steps: the question, the end of the
    // receive, the end of the whole send. The last two carry the simulation mark.
    caixas.espera(Tipo::Informacao, MarcaSimulado(QStringLiteral("Recebimento concluído!")));
    caixas.espera(Tipo::Informacao, MarcaSimulado(Concluida));
    QList<LinhaColaborador> rows = linhas({QStringLiteral("ANA"), QStringLiteral("BRUNO")});
    // A row without an operation does not reach the Top Data clock.
    for (LinhaColaborador& l : rows)
        if (l.nome == u"BRUNO")
            l.operacao.clear();
    EnvioColaboradores e = envioCom(rows, true);
    e.Envia({idRelogio, idPrisma});
    EXPECT_TRUE(e.Recebido);
    ASSERT_EQ(topdata.colaboradores.size(), 1);
    EXPECT_EQ(topdata.colaboradores[0].pis, QStringLiteral("10000000016"));
    // The receive rebuilt the Top Data clock's rows from its list.
    EXPECT_EQ(pisNoRelogio(), QStringList{QStringLiteral("10000000016")});
    // The PRISMA clock received ANA after the rebuild and, like the first clock, nothing for
    // BRUNO.
    ASSERT_EQ(prisma.memoria.colaboradores.size(), 1);
    EXPECT_EQ(prisma.memoria.colaboradores[0].nome, QStringLiteral("ANA"));
    EXPECT_EQ(linha(rows, QStringLiteral("ANA")).resultado, QStringLiteral("OK"));
}

} // namespace
