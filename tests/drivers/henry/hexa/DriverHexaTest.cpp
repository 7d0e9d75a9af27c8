#include "drivers/henry/hexa/DriverHexa.h"
#include "core/Globais.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"
#include "drivers/henry/hexa/ComandosHexa.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace Hexa;
using FalhaHexa = RelogioHexaFake::Falha;

namespace {

// The collected file is compared byte for byte with a stored reference, so the driver must work
// with the same time in every run. The fixture hands it this value through defineRelogio().
const QDateTime Agora(QDate(2024, 4, 2), QTime(15, 47, 33));
const EmpregadorAFD Empregador{QStringLiteral("J"), QStringLiteral("12345678000199"), QStringLiteral("98765"),
                               QStringLiteral("EMPRESA TESTE LTDA"), QStringLiteral("123")};

// Builds a repeatable template of TamanhoDigital bytes. Each byte is semente + i * 7 cut to eight
// bits: modelo('a') starts 97, 104, 111, and a sum of 258 is stored as 2. Different seeds give
// different templates, so swapped ones show up.
QByteArray modelo(char semente)
{
    QByteArray bytes(TamanhoDigital, '\0');
    for (int i = 0; i < TamanhoDigital; ++i)
        bytes[i] = static_cast<char>(semente + i * 7);
    // Braces and a control byte inside binary data: the protocol uses such characters as
    // separators, so a template cut or escaped at one of them would no longer compare equal.
    bytes[10] = '{';
    bytes[11] = '}';
    bytes[12] = '\x03';
    // The closing zero byte exposes code that treats the template as a C string or trims its end.
    bytes[TamanhoDigital - 1] = '\0';
    return bytes;
}

// Derives every field from n, so a test can work out what to expect. colaborador(3) has
// "000000000003", "FUNCIONARIO 3", false because 3 is odd, key "3" and the extra reference "1003";
// colaborador(4) has true and no extra reference.
ColaboradorFake colaborador(int n)
{
    return {QStringLiteral("%1").arg(n, 12, 10, QLatin1Char('0')), QStringLiteral("FUNCIONARIO %1").arg(n),
            n % 2 == 0, QString::number(n),
            n % 3 == 0 ? QStringList{QString::number(1000 + n)} : QStringList{}};
}

class DriverHexaTest : public TesteComEsquema
{
protected:
    // Besides running before each test, this is called again inside a test that needs a device
    // without history. It renews the id and the driver's settings, but leaves the clock's memory
    // and its request list as they were.
    void SetUp() override
    {
        // The counter outlives the fixture objects: the first id is 101 and each later SetUp()
        // takes the next one. The queries below filter by id, so rows left by an earlier test or
        // case are not counted.
        static int proximo = 100;
        id = ++proximo;
        driver.sessao().tempos() = {300, 5, 2000, 1000, 0};
        driver.ConfiguraConexao(QStringLiteral("127.0.0.1"), relogio.porta(), QStringLiteral("rep"),
                                QStringLiteral("1234"));
        driver.DefineColetor(id, conexao());
        driver.defineRelogio([] { return Agora; });
        // Checked before the folder's path goes into the collection settings, since without the
        // folder there is nowhere to write the file.
        ASSERT_TRUE(pasta.isValid());
        driver.DefineColeta({arquivo(), false, {}, Empregador});
    }

    QString arquivo() const { return pasta.filePath(QStringLiteral("coleta.txt")); }

    // Runs one step and returns its code. An empty tipo leaves the driver's current type
    // untouched, so a step that depends on the type has to pass it.
    int passo(const QString& pedido, const QString& tipo = {})
    {
        Globais::DadosComando = pedido;
        if (!tipo.isEmpty())
            driver.setTipoComando(tipo);
        driver.Executa();
        return driver.CodigoRetorno();
    }

    // Returns the full text of the requests with this command word, in order of arrival. The list
    // covers the whole life of the clock, so after a second step it still holds the requests of
    // the first; tests compare its size or use mid() and last().
    QList<QByteArray> pedidos(const char* comando) const
    {
        QList<QByteArray> lista;
        for (const auto& r : relogio.requisicoes()) {
            if (r.comando == comando)
                lista << r.texto;
        }
        return lista;
    }

    // Returns -1 when the query yields no row, so a failed query cannot pass for a count of 0.
    int registrosArmazenados() const
    {
        QSqlQuery q(conexao());
        q.exec(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(id));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Tells apart a device without a row, which gives "<sem linha>", and a row whose key is null,
    // which gives an empty string.
    QString chaveRegistrada() const
    {
        QSqlQuery q(conexao());
        q.exec(QStringLiteral("select chave_publica from tbconfighexa where idcoletor = %1").arg(id));
        return q.next() ? q.value(0).toString() : QStringLiteral("<sem linha>");
    }

    // Stores the NSRs from primeiro to ultimo, both included, as if an earlier collection had
    // brought them. The text comes from the clock's memory, so the punches must be added there
    // first; a missing NSR would be stored with empty content.
    void armazena(int primeiro, int ultimo)
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral(
            "insert into tbafd (idcoletor, nsr, conteudo, datahoracoleta) values (?, ?, ?, ?)"));
        for (int nsr = primeiro; nsr <= ultimo; ++nsr) {
            q.addBindValue(id);
            q.addBindValue(nsr);
            q.addBindValue(QString::fromLatin1(relogio.memoria.registros.value(nsr)));
            q.addBindValue(Agora);
            ASSERT_TRUE(q.exec());
        }
    }

    // Members are destroyed in reverse order: the driver goes first, then the clock it talks to,
    // and the folder with the collected file last.
    QTemporaryDir pasta;
    RelogioHexaFake relogio;
    DriverHexa driver;
    int id = 0;
};

} // namespace

// The plain collection: 25 records in batches of up to 10, stored, then written in the 1510 layout
// because no product version is registered for the device.
TEST_F(DriverHexaTest, ColetaEmLotesGravaTudoEOArquivo1510)
{
    relogio.memoria.adicionaMarcacoes(25);
    ASSERT_EQ(passo(RequisicaoStatus(u'R'), QStringLiteral("R")), 0) << driver.TextoRetorno().toStdString();
    // Each request carries the number of records and the first NSR: 10 from 1, 10 from 11, then
    // only the 5 that remain from 21.
    EXPECT_EQ(pedidos("RR"), (QList<QByteArray>{"01+RR+00+N+10]1", "01+RR+00+N+10]11", "01+RR+00+N+5]21"}));
    EXPECT_EQ(registrosArmazenados(), 25);
    EXPECT_EQ(LeArquivo(arquivo()), LeArquivo(ArquivoReferencia(__FILE__, "afd1510-hexa.txt")));

    // Nothing new: the file again, and no RR request.
    QFile::remove(arquivo());
    ASSERT_EQ(passo(RequisicaoStatus(u'R'), QStringLiteral("R")), 0);
    // Still the three requests of the first run, as the list is cumulative. The file was removed
    // above, so the second one was rebuilt from the stored rows.
    EXPECT_EQ(pedidos("RR").size(), 3);
    EXPECT_EQ(LeArquivo(arquivo()), LeArquivo(ArquivoReferencia(__FILE__, "afd1510-hexa.txt")));
}

TEST_F(DriverHexaTest, VersaoDoProduto3GravaOArquivo671)
{
    // The registered version has to be in place before the step, as it selects the layout. Without
    // this row the driver writes the 1510 file, as in the test above.
    QSqlQuery q(conexao());
    ASSERT_TRUE(
        q.exec(QStringLiteral("insert into tbconfighexa (idcoletor, versao_produto) values (%1, '3.0.12')")
                   .arg(id)));
    relogio.memoria.adicionaMarcacoes671(25);
    ASSERT_EQ(passo(RequisicaoStatus(u'R'), QStringLiteral("R")), 0) << driver.TextoRetorno().toStdString();
    EXPECT_EQ(registrosArmazenados(), 25);
    EXPECT_EQ(LeArquivo(arquivo()), LeArquivo(ArquivoReferencia(__FILE__, "afd671-hexa.txt")));
}

// A batch that fails with code 119 ends the collection with that code, yet keeps what came before.
// The text gives both the 20 stored records and NSR 21, where the next run resumes.
TEST_F(DriverHexaTest, LoteComErroParaAColetaEAProximaPreencheOQueFaltou)
{
    relogio.memoria.adicionaMarcacoes(25);
    relogio.falhaNaRequisicao(6, FalhaHexa::CodigoErro, 119); // RA, EA, RQ, RR 1, RR 11, RR 21
    EXPECT_EQ(passo(RequisicaoStatus(u'R'), QStringLiteral("R")), 119);
    EXPECT_EQ(driver.TextoRetorno(), QStringLiteral("Timeout de comunicação com MRP. 20 registros gravados; a "
                                                    "próxima coleta continua do NSR 21."));
    EXPECT_EQ(registrosArmazenados(), 20) << "the first 20 lines were stored before the failure";
    ASSERT_TRUE(QFile::exists(arquivo())) << "the file of what is stored";
    // 20 records plus the two lines the file itself adds make 22 line ends.
    EXPECT_EQ(LeArquivo(arquivo()).count("\r\n"), 22);

    ASSERT_EQ(passo(RequisicaoStatus(u'R'), QStringLiteral("R")), 0) << driver.TextoRetorno().toStdString();
    // The new run starts at the gap and asks for 25 - 20 = 5 records, not for a full batch.
    EXPECT_EQ(pedidos("RR").last(), "01+RR+00+N+5]21");
    EXPECT_EQ(registrosArmazenados(), 25);
    EXPECT_EQ(LeArquivo(arquivo()), LeArquivo(ArquivoReferencia(__FILE__, "afd1510-hexa.txt")));
}

// A clock that once says it lacks a batch it holds: the records of that batch are asked
// one at a time, the clock gives them, and nothing is recorded as skipped.
TEST_F(DriverHexaTest, RegistroQueORelogioNegaUmaVezEColetadoSemPular)
{
    relogio.memoria.adicionaMarcacoes(25);
    // Same position as the failure with 119 in the test above, but another outcome: 113 does not
    // end the collection, it makes the driver fall back to requests for one record.
    relogio.falhaNaRequisicao(6, FalhaHexa::CodigoErro, 113); // RA, EA, RQ, RR 1, RR 11, RR 21
    ASSERT_EQ(passo(RequisicaoStatus(u'R'), QStringLiteral("R")), 0) << driver.TextoRetorno().toStdString();
    // mid(2) leaves out the batches from 1 and from 11, which went well. The refused batch of 5
    // from 21 is followed by one request for each NSR from 21 to 25.
    EXPECT_EQ(pedidos("RR").mid(2), (QList<QByteArray>{"01+RR+00+N+5]21", "01+RR+00+N+1]21", "01+RR+00+N+1]22",
                                                       "01+RR+00+N+1]23", "01+RR+00+N+1]24", "01+RR+00+N+1]25"}));
    EXPECT_TRUE(driver.avisos().isEmpty());
    EXPECT_EQ(registrosArmazenados(), 25);
    QSqlQuery q(conexao());
    // q.next() is part of the condition because value(0) below can be read only once the query
    // stands on its row.
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from tbafdrecusado where idcoletor = %1").arg(id)) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(LeArquivo(arquivo()), LeArquivo(ArquivoReferencia(__FILE__, "afd1510-hexa.txt")));
}

// What the clock cannot give is read again in the same collection, on a new connection,
// and decided there: recorded once and passed; the collection after gets the new punches
// without asking for it. (The first collection stopped there and the second decided.)
TEST_F(DriverHexaTest, RegistroQueFaltaOuForaDoTamanhoDecididoNaMesmaColeta)
{
    // The refused-record file is written under Globais::PastaSistema, so the global points to the
    // temporary folder during the test. The closing slash is needed because the file name is
    // appended directly to it.
    const QString pastaAnterior = std::exchange(Globais::PastaSistema, pasta.path() + u'/');
    // Restores the global on every way out, including the early return of a failed ASSERT.
    const auto restaura = qScopeGuard([&] { Globais::PastaSistema = pastaAnterior; });
    struct Caso
    {
        const char* nome;
        // Damages the clock's memory, and so must run after the punches were added.
        std::function<void(MemoriaHexa&)> defeito;
        QString aviso;  // how it starts
        bool arquivo;   // the notice names the refused-record file
    };
    // Two ways to lose NSR 15: the clock leaves it out of its numbering, or sends it cut to 10
    // bytes. Only the second leaves content worth keeping, so only its notice names a file.
    const Caso casos[] = {
        {"registro que o relógio pula", [](MemoriaHexa& m) { m.registrosOmitidos = {15}; },
         QStringLiteral("O equipamento pulou o NSR 15 na sua numeração; não será pedido de novo."), false},
        {"registro curto", [](MemoriaHexa& m) { m.registros[15] = m.registros[15].left(10); },
         QStringLiteral("Registro de NSR 15 recusado: "), true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new id gives the second case a device with no stored or refused rows; under the old id
        // NSR 15 would already be decided.
        SetUp();
        QFile::remove(arquivo());
        // The previous case left 28 NSRs and its defect in the clock. Both go before the 25
        // punches are added again, so that numbering starts over.
        relogio.memoria.registros.clear();
        relogio.memoria.registrosOmitidos.clear();
        relogio.memoria.adicionaMarcacoes(25);
        caso.defeito(relogio.memoria);
        // The connection count is cumulative too, so only growth from this point proves the second
        // reading.
        const int conexoes = relogio.conexoes();
        ASSERT_EQ(passo(RequisicaoStatus(u'R'), QStringLiteral("R")), 0) << driver.TextoRetorno().toStdString();
        EXPECT_GT(relogio.conexoes(), conexoes) << "read again on a new connection";
        ASSERT_EQ(driver.avisos().size(), 1);
        EXPECT_TRUE(driver.avisos()[0].startsWith(caso.aviso)) << driver.avisos()[0].toStdString();
        if (caso.arquivo) {
            EXPECT_TRUE(driver.avisos()[0].endsWith(QStringLiteral("Guardado como veio em %1recusados%2.err; não será "
                                                                   "pedido de novo.")
                                                        .arg(Globais::PastaSistema)
                                                        .arg(id)))
                << driver.avisos()[0].toStdString();
        }
        // 25 records less NSR 15. The file is still written although one number is missing.
        EXPECT_EQ(registrosArmazenados(), 24);
        EXPECT_TRUE(QFile::exists(arquivo()));

        relogio.memoria.adicionaMarcacoes(3);
        ASSERT_EQ(passo(RequisicaoStatus(u'R'), QStringLiteral("R")), 0) << driver.TextoRetorno().toStdString();
        // The two newest requests are the highest stored record, 25, and the three new ones from
        // 26. Taking them from the end keeps the check independent of how many retries the first
        // collection made.
        EXPECT_EQ(pedidos("RR").mid(pedidos("RR").size() - 2),
                  (QList<QByteArray>{"01+RR+00+N+1]25", "01+RR+00+N+3]26"}))
            << "NSR 15 is not asked for again";
        // The notice about NSR 15 belonged to the previous step and is not repeated.
        EXPECT_TRUE(driver.avisos().isEmpty());
        // 24 from the first collection plus 3 new ones.
        EXPECT_EQ(registrosArmazenados(), 27);
    }
}

// The count in a status reply decides how much the driver asks for next, so a bad one has to end
// the step before any further request. R, U and D go through the same check.
TEST_F(DriverHexaTest, QuantidadeNegativaOuAbsurdaDoRelogioRecusada)
{
    struct Caso
    {
        char letra;
        QByteArray quantidade;
        bool aceita;
    };
    // The refused values cover negatives, both ends of a 32-bit integer, a number too large for
    // one, and 1000000000, which would fit and is still refused. Zero is valid for all three
    // letters.
    const Caso casos[] = {
        {'R', "-1", false},
        {'R', "-2147483648", false},
        {'R', "2147483647", false},
        {'R', "1000000000", false},
        {'R', "99999999999", false},
        {'U', "-2147483648", false},
        {'U', "2147483647", false},
        {'D', "-5", false},
        {'D', "2147483647", false},
        {'R', "0", true},
        {'U', "0", true},
        {'D', "0", true},
    };
    // The clock does hold three records, so a driver that went on in spite of the count would
    // store some and fail the last check of the test.
    relogio.memoria.adicionaMarcacoes(3);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.letra << ' ' << caso.quantidade.constData());
        QFile::remove(arquivo());
        // The status request is the third of a connection (after RA and EA), else the next one.
        const int numero = relogio.requisicoes().isEmpty() ? 3 : int(relogio.requisicoes().size()) + 1;
        // Replaces the whole reply, for instance with "01+RQ+00+R]-1".
        relogio.falhaNaRequisicao(numero, FalhaHexa::TextoCru, 0,
                                  "01+RQ+00+" + QByteArray(1, caso.letra) + ']' + caso.quantidade);
        const int codigo =
            passo(RequisicaoStatus(QChar::fromLatin1(caso.letra)), QString(QLatin1Char(caso.letra)));
        // An ASSERT, because one request too many would shift the numbers of all later cases.
        ASSERT_EQ(relogio.requisicoes().size(), numero) << "nothing asked after the count";
        if (caso.aceita) {
            EXPECT_EQ(codigo, 0) << driver.TextoRetorno().toStdString();
            // Only R collects into a file, and it writes one even when the count is 0.
            EXPECT_EQ(QFile::exists(arquivo()), caso.letra == 'R');
            continue;
        }
        EXPECT_EQ(codigo, 9);
        EXPECT_EQ(driver.TextoRetorno(), QStringLiteral("O equipamento informou uma quantidade inválida: %1.")
                                             .arg(QString::fromLatin1(caso.quantidade)));
        EXPECT_FALSE(QFile::exists(arquivo()));
    }
    EXPECT_EQ(registrosArmazenados(), 0);
}

TEST_F(DriverHexaTest, ColetaComecaNoPrimeiroNsrQueFaltaEPulaOsJaArmazenados)
{
    relogio.memoria.adicionaMarcacoes(25);
    // The two calls leave a hole of five, NSR 11 to 15. A driver that resumed after the highest
    // stored number would find nothing to do.
    armazena(1, 10);
    armazena(16, 25);
    ASSERT_EQ(passo(RequisicaoStatus(u'R'), QStringLiteral("R")), 0) << driver.TextoRetorno().toStdString();
    // The highest stored record again (the same clock answers), then 11 to 15 only.
    EXPECT_EQ(pedidos("RR"), (QList<QByteArray>{"01+RR+00+N+1]25", "01+RR+00+N+5]11"}));
    EXPECT_EQ(registrosArmazenados(), 25);
    EXPECT_EQ(LeArquivo(arquivo()), LeArquivo(ArquivoReferencia(__FILE__, "afd1510-hexa.txt")));
}

// The clock's public key is stored with the device on first contact and compared from then on. A
// different key ends the step until the stored one is cleared.
TEST_F(DriverHexaTest, ChaveDoRelogioFixadaNoPrimeiroUso)
{
    EXPECT_EQ(chaveRegistrada(), QStringLiteral("<sem linha>"));
    ASSERT_EQ(passo(RequisicaoLeDataHora()), 0) << driver.TextoRetorno().toStdString();
    const QString primeira = chaveRegistrada();
    EXPECT_TRUE(primeira.startsWith(QStringLiteral("SHA256:")));

    // The open connection was set up with the old key, so it is closed to make the driver meet the
    // new one.
    relogio.geraChave();
    relogio.fechaConexoes();
    EXPECT_EQ(passo(RequisicaoLeDataHora()), 9);
    EXPECT_TRUE(driver.TextoRetorno().contains(QStringLiteral("chave pública")))
        << driver.TextoRetorno().toStdString();
    // mid(3) skips RA, EA and the request of the first step. The lone RA after them shows that the
    // key is judged before EA goes out.
    EXPECT_EQ(relogio.comandos().mid(3), (QList<QByteArray>{"RA"})) << "no login under the changed key";
    // The refused key must not replace the stored one, or the next attempt would accept it.
    EXPECT_EQ(chaveRegistrada(), primeira);

    // The operator clears the pinned key: the new one is accepted and pinned.
    QSqlQuery q(conexao());
    // Only the key is set to null; the device keeps its row, and a null key counts as first use.
    ASSERT_TRUE(
        q.exec(QStringLiteral("update tbconfighexa set chave_publica = null where idcoletor = %1").arg(id)));
    ASSERT_EQ(passo(RequisicaoLeDataHora()), 0) << driver.TextoRetorno().toStdString();
    EXPECT_TRUE(chaveRegistrada().startsWith(QStringLiteral("SHA256:")));
    EXPECT_NE(chaveRegistrada(), primeira);
}

// With device id 0 the step ends with code 9 right after RA, so EA is not sent.
TEST_F(DriverHexaTest, SemEquipamentoIdentificadoNaoHaLogin)
{
    driver.DefineColetor(0, conexao());
    EXPECT_EQ(passo(RequisicaoLeDataHora()), 9);
    EXPECT_EQ(relogio.comandos(), QList<QByteArray>{"RA"});
}

TEST_F(DriverHexaTest, RespostasDeUmPedidoViramLinhas)
{
    relogio.memoria.configuracoes = {{QStringLiteral("IP"), QStringLiteral("10.0.0.5")},
                                     {QStringLiteral("PORTA_TCP"), QStringLiteral("3000")}};
    ASSERT_EQ(passo(RequisicaoLeConfiguracoes({QStringLiteral("IP"), QStringLiteral("PORTA_TCP")})), 0);
    // The values come in the order requested, one per line, followed by an empty line.
    EXPECT_EQ(driver.mmRetorno(), (QStringList{"IP[10.0.0.5]", "PORTA_TCP[3000]", ""}));

    ASSERT_EQ(passo(RequisicaoLeDataHora()), 0);
    EXPECT_EQ(driver.mmRetorno(), (QStringList{"01/02/24 10:20:30", "00/00/00", "00/00/00"}));

    // Runs after the reading above, because it changes the clock's time. The year goes out with
    // two digits: 6 May 2024 becomes "06/05/24".
    ASSERT_EQ(passo(RequisicaoDataHora(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)))), 0);
    EXPECT_EQ(relogio.memoria.dataHora, QStringLiteral("06/05/24 07:08:09"));
    EXPECT_EQ(driver.TextoRetorno(), QStringLiteral("Operação ocorreu normalmente"));
    // The three steps so far shared one connection.
    EXPECT_EQ(relogio.conexoes(), 1);
    EXPECT_EQ(relogio.comandos().count("RA"), 1) << "one login for every step";
}

// A reply with another command word answers nothing: it is dropped and the request goes
// again, whose reply ends the step.
TEST_F(DriverHexaTest, FalhasDoPassoTemTextoProprio)
{
    struct Caso
    {
        const char* nome;
        QByteArray resposta;
        int codigo;
        QString texto;
        int envios; // of the request
    };
    const QString normal = QStringLiteral("Operação ocorreu normalmente");
    // In the first two cases the word differs from the one requested, "rh" by its case alone, and
    // the second sending gets a normal reply. The other two answer the request with an error: a
    // code with a known text uses it, any other gets a sentence with its number.
    const Caso casos[] = {
        {"lower-case word", "01+rh+00+x", 0, normal, 2},
        {"unknown word", "01+XX+00", 0, normal, 2},
        {"code without text", "01+RH+02", 2, QStringLiteral("O equipamento respondeu com o código 2."), 1},
        {"code 22", "01+RH+22", 22, QStringLiteral("Usuário não cadastrado"), 1},
    };
    ASSERT_EQ(passo(RequisicaoLeDataHora()), 0);
    // Requests sent so far: RA, EA and the one above. Each case puts its fault on the next number
    // and then adds its own sendings, so the total goes 3, 5, 7, 8, 9. No new RA appears, so an
    // error code does not close this driver's connection.
    int numero = 3;
    for (const Caso& caso : casos) {
        relogio.falhaNaRequisicao(numero + 1, FalhaHexa::TextoCru, 0, caso.resposta);
        EXPECT_EQ(passo(RequisicaoLeDataHora()), caso.codigo) << caso.nome;
        EXPECT_EQ(driver.TextoRetorno(), caso.texto) << caso.nome;
        numero += caso.envios;
        EXPECT_EQ(relogio.requisicoes().size(), numero) << caso.nome;
    }
    EXPECT_EQ(passo(QString()), -1);
    EXPECT_EQ(driver.TextoRetorno(), QStringLiteral("Não foi definido o comando!"));
}

TEST_F(DriverHexaTest, UsuariosEmPaginasDeTrinta)
{
    for (int n = 1; n <= 45; ++n)
        relogio.memoria.colaboradores.append(colaborador(n));
    ASSERT_EQ(passo(RequisicaoStatus(u'U'), QStringLiteral("U")), 0) << driver.TextoRetorno().toStdString();
    // Each page request carries the page size and an offset from 0. The second still asks for 30
    // although only 15 are left, unlike RR, which asks for the exact remainder.
    EXPECT_EQ(pedidos("RU"), (QList<QByteArray>{"01+RU+00+30]0", "01+RU+00+30]30"}));
    ASSERT_EQ(driver.mmRetorno().size(), 45);
    TColabHenry lido;
    // Index 2 is colaborador(3): an odd number, so no fingerprint check, and a multiple of 3, so
    // the key and the extra reference arrive together in Codigos.
    Rotinas::LeColabHenry(driver.mmRetorno()[2], lido);
    EXPECT_EQ(lido.Pis, QStringLiteral("000000000003"));
    EXPECT_EQ(lido.Nome, QStringLiteral("FUNCIONARIO 3"));
    EXPECT_FALSE(lido.VerificaDigital);
    EXPECT_EQ(lido.Codigos, (QStringList{"3", "1003"}));
    // The last line comes from the second page. Reading into the same variable must replace the
    // earlier codes, or the list would hold four.
    Rotinas::LeColabHenry(driver.mmRetorno()[44], lido);
    EXPECT_EQ(lido.Codigos, (QStringList{"45", "1045"}));

    relogio.memoria.colaboradores.clear();
    ASSERT_EQ(passo(RequisicaoStatus(u'U'), QStringLiteral("U")), 0);
    EXPECT_TRUE(driver.mmRetorno().isEmpty());
    EXPECT_EQ(pedidos("RU").size(), 2) << "a count of 0 asks for no page";
}

TEST_F(DriverHexaTest, ListaDeDonosDeDigitaisEmPaginasDeCinquenta)
{
    for (int n = 1; n <= 30; ++n) {
        relogio.memoria.colaboradores.append(colaborador(n));
        // Two templates per owner, so the 30 owners produce 60 lines in the list.
        relogio.memoria.digitais.insert(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')),
                                        {modelo('a'), modelo('b')});
    }
    ASSERT_EQ(passo(RequisicaoStatus(u'D'), QStringLiteral("D")), 0) << driver.TextoRetorno().toStdString();
    // The offset grows by the lines received: 0, then 50, then 50 + 10 = 60. The request at 60 is
    // still sent although all 60 lines have arrived.
    EXPECT_EQ(pedidos("RD"), (QList<QByteArray>{"01+RD+00+L]50}0", "01+RD+00+L]50}50", "01+RD+00+L]50}60"}));
    ASSERT_EQ(driver.mmRetorno().size(), 60);
    EXPECT_EQ(driver.mmRetorno()[0], QStringLiteral("01"));
    EXPECT_EQ(driver.mmRetorno()[59], QStringLiteral("30"));
    // The step began with type D; the driver itself changed it to L for the list.
    EXPECT_EQ(driver.TipoComando(), QStringLiteral("L"));

    relogio.memoria.digitais.clear();
    ASSERT_EQ(passo(RequisicaoStatus(u'D'), QStringLiteral("D")), 0);
    EXPECT_TRUE(driver.mmRetorno().isEmpty()) << "\"D]0\" lists nothing";
    EXPECT_EQ(pedidos("RD").size(), 3);
}

TEST_F(DriverHexaTest, DigitaisEnviadasLidasEExcluidas)
{
    // The clock takes templates only for a registered user; the last step of this test sends them
    // for key "8" and gets code 22.
    relogio.memoria.colaboradores.append(colaborador(7));
    const QList<QByteArray> modelos{modelo('a'), modelo('\xF0')};
    ASSERT_EQ(passo(RequisicaoEnviaDigitais(QStringLiteral("7"), modelos), QStringLiteral("D")), 0)
        << driver.TextoRetorno().toStdString();
    EXPECT_EQ(relogio.memoria.digitais.value(QStringLiteral("7")), modelos);

    ASSERT_EQ(passo(RequisicaoDigitais(QStringLiteral("7")), QStringLiteral("D")), 0);
    // The key comes back padded to 20 digits, followed by each template as upper-case hexadecimal
    // on its own line.
    EXPECT_EQ(driver.mmRetorno(),
              (QStringList{"00000000000000000007", QString::fromLatin1(modelos[0].toHex().toUpper()),
                           QString::fromLatin1(modelos[1].toHex().toUpper())}));

    ASSERT_EQ(passo(RequisicaoExcluiDigitais(QStringLiteral("7")), QStringLiteral("E")), 0);
    EXPECT_FALSE(relogio.memoria.digitais.contains(QStringLiteral("7")));

    EXPECT_EQ(passo(RequisicaoEnviaDigitais(QStringLiteral("8"), modelos), QStringLiteral("D")), 22);
    EXPECT_EQ(driver.TextoRetorno(), QStringLiteral("Usuário não cadastrado"));
}

TEST_F(DriverHexaTest, DigitaisPorDedo)
{
    relogio.memoria.colaboradores.append(colaborador(7));
    // Fingers 0 and 2 are filled and 1 stays empty. The count of 2 is therefore the number of
    // stored fingers, not the highest index, and reading finger 1 gives code 26.
    ASSERT_EQ(passo(RequisicaoEnviaDigitalPorDedo(QStringLiteral("7"), 0, QStringLiteral("B1000AAA")),
                    QStringLiteral("T")),
              0);
    ASSERT_EQ(passo(RequisicaoEnviaDigitalPorDedo(QStringLiteral("7"), 2, QStringLiteral("B1000CCC")),
                    QStringLiteral("T")),
              0);
    ASSERT_EQ(passo(RequisicaoQuantidadeDedos(QStringLiteral("7")), QStringLiteral("Q")), 0);
    EXPECT_EQ(driver.mmRetorno(), QStringList{"2"});
    ASSERT_EQ(passo(RequisicaoDigitalPorDedo(QStringLiteral("7"), 2), QStringLiteral("T")), 0);
    EXPECT_EQ(driver.mmRetorno(), QStringList{"B1000CCC"});
    EXPECT_EQ(passo(RequisicaoDigitalPorDedo(QStringLiteral("7"), 1), QStringLiteral("T")), 26);
}

TEST_F(DriverHexaTest, ColaboradoresIncluidosAlteradosEExcluidos)
{
    ColaboradorHexa ana{u'I',
                        QStringLiteral("012345678901"),
                        QStringLiteral("ANA"),
                        true,
                        QStringLiteral("7"),
                        {QStringLiteral("55")}};
    ASSERT_EQ(passo(RequisicaoColaborador(ana)), 0) << driver.TextoRetorno().toStdString();
    ASSERT_EQ(relogio.memoria.colaboradores.size(), 1);
    EXPECT_EQ(relogio.memoria.colaboradores[0].referencias, QStringList{"55"});

    // The same record is sent with I, A and E in turn. The change must leave one entry with the
    // new name, and a second removal finds nobody and returns 22.
    ana.operacao = u'A';
    ana.nome = QStringLiteral("ANA MARIA");
    ASSERT_EQ(passo(RequisicaoColaborador(ana)), 0);
    ASSERT_EQ(relogio.memoria.colaboradores.size(), 1);
    EXPECT_EQ(relogio.memoria.colaboradores[0].nome, QStringLiteral("ANA MARIA"));

    ana.operacao = u'E';
    ASSERT_EQ(passo(RequisicaoColaborador(ana)), 0);
    EXPECT_TRUE(relogio.memoria.colaboradores.isEmpty());
    EXPECT_EQ(passo(RequisicaoColaborador(ana)), 22);
}

TEST_F(DriverHexaTest, LoginComSeparadorRecusadoSemNadaEnviar)
{
    struct Caso
    {
        QString login;
        QString senha;
        QString campo;
    };
    // One separator in each field, then a control character. The message names the field but does
    // not repeat its value.
    const Caso casos[] = {
        {QStringLiteral("re]p"), QStringLiteral("1234"), QStringLiteral("login")},
        {QStringLiteral("rep"), QStringLiteral("12[34"), QStringLiteral("senha")},
        {QStringLiteral("rep"), QStringLiteral("12\n34"), QStringLiteral("senha")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.campo.toStdString());
        driver.ConfiguraConexao(QStringLiteral("127.0.0.1"), relogio.porta(), caso.login, caso.senha);
        EXPECT_EQ(passo(RequisicaoLeDataHora()), -1);
        EXPECT_EQ(driver.TextoRetorno(),
                  QStringLiteral("O campo %1 contém um caractere que não pode ser enviado "
                                 "ao equipamento (+ [ ] { } ou de controle).")
                      .arg(caso.campo));
        // Not even RA was sent, so the check comes before any exchange with the clock.
        EXPECT_TRUE(relogio.requisicoes().isEmpty());
    }
    // A reference code is refused by the same rule.
    EXPECT_THROW(RequisicaoColaborador({u'I',
                                        QStringLiteral("012345678901"),
                                        QStringLiteral("ANA"),
                                        false,
                                        QStringLiteral("7"),
                                        {QStringLiteral("5]5")}}),
                 ErroSistema);
}
