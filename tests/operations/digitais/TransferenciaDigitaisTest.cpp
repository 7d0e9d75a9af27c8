/*
 * Checks how fingerprint templates move between the database and time clocks of several models,
 * through the listing, send, read and delete actions of one transfer object. A test first points
 * the shared clock record at a fake or simulated device with defineRelogio, then seeds templates
 * on one side, builds the rows and ticks some of them. It scripts the message boxes it expects
 * before calling Envia, Recebe or Exclui, since those actions open boxes while they run. The
 * result is read back from the device memory, from tbdigitais and from the icon and status left in
 * each row. The simulated REPs and the Hexa timings are reached through static functions, so the
 * fixture resets them around every test.
 */
#include "operations/digitais/DigitaisHexa.h"
#include "operations/digitais/DigitaisREP.h"
#include "operations/digitais/DigitaisVendor.h"

#include "core/data/Dataset.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "platform/innerrepplus/InnerRepPlusSimulado.h"
#include "platform/repcid/RepCidSimulado.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

namespace {

using Mensagens::Resposta;
using Mensagens::Tipo;

// The box scripts use these exact texts, so a change of wording in the transfer code has to be
// made here too.
const QString Concluido = QStringLiteral("Envio concluído!");
const QString Sobrescrever = QStringLiteral("As digitais existentes poderão ser sobrescritas. Deseja continuar?");

// Builds a raw template of 384 equal bytes. Clock memories take it as it is, while rows seeded in
// tbdigitais for the "PRISMA" family take its toHex() form, which is 768 characters long.
QByteArray BytesRepetidos(char c)
{
    return QByteArray(384, c);
}

// Fixture shared by all the clock models. It adds to the base class the choice of model and port,
// direct writes and reads of tbdigitais, and a factory for the transfer under test.
class TransferenciaDigitaisTest : public ColaboradoresREPTeste
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the updates below need the database and the employee
        // ids.
        ColaboradoresREPTeste::SetUp();
        // TemposPadrao hands out a reference to shared settings, so this assignment reaches every
        // Hexa session opened afterwards with the defaults; TearDown puts the default-constructed
        // values back.
        SessaoHexa::TemposPadrao() = {300, 5, 2000, 1000, 0};
        RepCidSimulado::limpa();
        InnerRepPlusSimulado::limpa();
        // Only these three employees are switched to biometrics here. Without the flag their rows
        // would be missing from the database lists, and a device row of theirs would carry the
        // icon of an unregistered person.
        for (const char* nome : {"BRUNO", "DANIEL", "JOAO"})
            insere(QStringLiteral("update tbcolaborador set usadigital = 'S' where idcolaborador = :pi"),
                   {{QStringLiteral("pi"), ids.value(QLatin1String(nome))}});
    }
    void TearDown() override
    {
        // The shared state is restored before the base class tears down, so neither the timings
        // nor a simulated clock's contents reach the next test.
        SessaoHexa::TemposPadrao() = {};
        RepCidSimulado::limpa();
        InnerRepPlusSimulado::limpa();
        ColaboradoresREPTeste::TearDown();
    }

    // Turns the fixture's single clock into the given model by rewriting its tbcoletor row. The
    // code becomes "C-" plus the id, so a clock with id 7 gets "C-7"; the CLASS tests that list
    // from the database must link employees to that code instead of the plain id.
    void defineRelogio(const QString& modelo, quint16 porta)
    {
        insere(QStringLiteral("update tbcoletor set tipoequipamento = :pm, portaip = :pp, codigocoletor = :pcod "
                              "where idcoletor = :pc"),
               {{QStringLiteral("pm"), modelo},
                {QStringLiteral("pp"), QString::number(porta)},
                {QStringLiteral("pcod"), QStringLiteral("C-%1").arg(idRelogio)},
                {QStringLiteral("pc"), idRelogio}});
        // The record is positioned again after the update, because RelogioDigitaisDe reads the
        // current tbColetor record and has to see the new model and port.
        posiciona(idRelogio);
    }

    // Builds a new transfer for whatever model the clock record holds at that moment, so
    // defineRelogio has to run first. The returned object keeps a callback that captures the
    // fixture and must not outlive it.
    std::unique_ptr<TransferenciaDigitais> transferencia()
    {
        auto t = TransferenciaDigitais::Para(*dm, RelogioDigitaisDe(*dm->tbColetor));
        t->PausaMs = 1;
        t->IdEmpresa = idEmpresa;
        t->aoMudarLinha = [this](int i) { mudancas << i; };
        return t;
    }

    // Writes a template straight into tbdigitais, bypassing the transfer code. The text is stored
    // as given, with no conversion, so callers with a binary template must pass its hex form
    // themselves.
    void digital(const QString& nome, const QString& familia, const QByteArray& texto, int dedo)
    {
        insere(QStringLiteral("insert into tbdigitais (digital, idcolaborador, tipoequipamento, dedo) values "
                              "(:pd, :pi, :pm, :pdedo)"),
               {{QStringLiteral("pd"), texto},
                {QStringLiteral("pi"), ids.value(nome)},
                {QStringLiteral("pm"), familia},
                {QStringLiteral("pdedo"), dedo}});
    }

    // The stored templates of the employee, "family:finger:text" in finger order.
    QStringList digitaisDe(const QString& nome) const
    {
        // Sorting is by family first and finger second, and the expected lists depend on it: a
        // "PRISMA" template of finger 3 comes before a "TOPD" one of finger 1.
        return banco().linhas(QStringLiteral("select concat(tipoequipamento, ':', dedo, ':', digital) from "
                                             "tbdigitais where idcolaborador = %1 order by tipoequipamento, dedo")
                                  .arg(ids.value(nome)));
    }

    // The rows of `linhas` for these keys ticked.
    static void marca(QList<LinhaDigital>& linhas, const std::function<bool(const LinhaDigital&)>& regra)
    {
        // Every row is overwritten, not just those that match, so calling this again on the same
        // list also clears the ticks left by an earlier action.
        for (LinhaDigital& l : linhas)
            l.marcado = regra(l);
    }

    // Collects the text of each request with this command in the order the fake received them.
    // Repeated tries show up as repeated entries, which lets one list comparison check both
    // content and number of attempts.
    static QList<QByteArray> textos(const RelogioHexaFake& relogio, const QByteArray& comando)
    {
        QList<QByteArray> r;
        for (const RelogioHexaFake::Requisicao& q : relogio.requisicoes())
            if (q.comando == comando)
                r << q.texto;
        return r;
    }

    // A Top Data clock on this port, reached with a valid CPF as its login.
    RelogioInner& relogioTopData(int porta)
    {
        defineRelogio(QStringLiteral("TOPD"), porta);
        // The login is a separate update because defineRelogio does not write loginhexa. The
        // record must then be positioned a second time, or it would still hold the values read
        // before this change.
        insere(QStringLiteral("update tbcoletor set loginhexa = '52998224725' where idcoletor = :pc"),
               {{QStringLiteral("pc"), idRelogio}});
        posiciona(idRelogio);
        // Returns the simulator's own clock for this address and port by reference, so what a test
        // changes in it is what the transfer meets, and the other way round.
        return InnerRepPlusSimulado::relogio(QStringLiteral("127.0.0.1"), porta);
    }

    // Row indexes reported through aoMudarLinha, in call order, by the transfers built in this
    // fixture.
    QList<int> mudancas;
};

// PIS numbers as text, the form used in row keys. The iDClass simulator holds the same numbers as
// 64-bit integers, so this one appears there as 10000000024LL.
const QString PisBruno = QStringLiteral("10000000024");
const QString PisDaniel = QStringLiteral("10000000040");

// The database list holds the templates of every family of the employees present in the
// clock that use biometrics, grouped by matricula; "CLASS" only its family, by PIS; "TOPD"
// one row per employee, by PIS, without a finger.
// A device row's key is the matricula as the clock gives it, or a PIS.
TEST_F(TransferenciaDigitaisTest, SemDigitaisPelaChaveDoRelogio)
{
    digital(QStringLiteral("ANA"), QStringLiteral("PRISMA"), "AB", 1);
    const QString mat = matricula(QStringLiteral("ANA"));
    // ANA has one template and BRUNO has none. Passing a matricula through toLongLong drops its
    // leading zeros, so the first two cases ask for ANA with the bare number and with the stored
    // text and must agree; the last two repeat the question by PIS.
    const struct
    {
        QString chave;
        bool porPis;
        bool semDigitais;
    } casos[] = {
        {QString::number(mat.toLongLong()), false, false},
        {mat, false, false},
        {QString::number(matricula(QStringLiteral("BRUNO")).toLongLong()), false, true},
        {QStringLiteral("10000000016"), true, false},
        {QStringLiteral("10000000024"), true, true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SemDigitais(*dm, idRelogio, c.chave, c.porPis), c.semDigitais) << c.chave.toStdString();
}

TEST_F(TransferenciaDigitaisTest, ListaDoBancoPorModelo)
{
    // BRUNO gets templates in three families, and two fingers in "TOPD", so that filtering by
    // family and merging into one row per employee give visibly different results for each model.
    digital(QStringLiteral("BRUNO"), QStringLiteral("PRISMA"), BytesRepetidos('\x11').toHex(), 1);
    digital(QStringLiteral("BRUNO"), QStringLiteral("CLASS"), "classe", 1);
    digital(QStringLiteral("BRUNO"), QStringLiteral("TOPD"), "top-1", 1);
    digital(QStringLiteral("BRUNO"), QStringLiteral("TOPD"), "top-2", 2);
    digital(QStringLiteral("ANA"), QStringLiteral("PRISMA"), BytesRepetidos('\x22').toHex(), 1); // not in the clock
    digital(QStringLiteral("FABIO"), QStringLiteral("PRISMA"), BytesRepetidos('\x33').toHex(), 1); // usadigital N
    digital(QStringLiteral("DANIEL"), QStringLiteral("PRISMA"), BytesRepetidos('\x44').toHex(), 2);

    struct Caso
    {
        QString modelo;
        QStringList esperadas; // name|key|finger|family
    };
    const QString bruno = matricula(QStringLiteral("BRUNO"));
    const QString daniel = matricula(QStringLiteral("DANIEL"));
    // The same seven templates give five, one and one rows. For HEXA, BRUNO's families do not come
    // in alphabetical order: "PRISMA" stands before "CLASS". For TOPD his two fingers merge into
    // one row with an empty finger field.
    const QList<Caso> casos{
        {QStringLiteral("HEXA"),
         {QStringLiteral("BRUNO|%1|1|PRISMA").arg(bruno), QStringLiteral("BRUNO|%1|1|CLASS").arg(bruno),
          QStringLiteral("BRUNO|%1|1|TOPD").arg(bruno), QStringLiteral("BRUNO|%1|2|TOPD").arg(bruno),
          QStringLiteral("DANIEL|%1|2|PRISMA").arg(daniel)}},
        {QStringLiteral("TOPD"), {QStringLiteral("BRUNO|10000000024||TOPD")}},
        {QStringLiteral("CLASS"), {QStringLiteral("BRUNO|10000000024|1|CLASS")}},
    };
    for (const Caso& caso : casos) {
        // No fake listens behind port 1 here: this list is built from the database and the clock
        // record alone.
        defineRelogio(caso.modelo, 1);
        RelogioDigitais relogio = RelogioDigitaisDe(*dm->tbColetor);
        if (caso.modelo == u"CLASS") { // the CLASS key is the clock's codigocoletor
            // Moves the employee links from the clock's id to its code. Nothing undoes this inside
            // the loop, so a case added after CLASS would start with the links already under the
            // new code.
            insere(QStringLiteral("update tbcolabrep set codigocoletor = :pcod where codigocoletor = :pc"),
                   {{QStringLiteral("pcod"), relogio.codigocoletor}, {QStringLiteral("pc"), QString::number(idRelogio)}});
        }
        QStringList obtidas;
        for (const LinhaDigital& l : DigitaisBanco(*dm, relogio))
            obtidas << QStringList{l.nome, l.chave, l.dedo, l.familia}.join(u'|');
        EXPECT_EQ(obtidas, caso.esperadas) << caso.modelo.toStdString();
    }
}

// RQD on a Prisma clock: one row per template numbered within its owner; a matricula no
// employee has reads "NÃO CADASTRADO" with icon 5, as does an employee without biometrics.
TEST_F(TransferenciaDigitaisTest, PrismaListaUmaLinhaPorDigitalENaoCadastrado)
{
    RelogioPrismaFake relogio;
    defineRelogio(QStringLiteral("PRISMA"), relogio.porta());
    // Clock memory is keyed by the matricula as the device writes it, here "2" without padding,
    // and that is also the key the listed rows must carry.
    relogio.memoria.digitais.insert(QStringLiteral("2"), {BytesRepetidos('a'), BytesRepetidos('b'), BytesRepetidos('c')});
    relogio.memoria.digitais.insert(QStringLiteral("77"), {BytesRepetidos('d')});
    relogio.memoria.digitais.insert(QStringLiteral("9"), {BytesRepetidos('e')}); // KATIA: usadigital N
    const QList<LinhaDigital> linhas = transferencia()->ListaEquipamento();
    QStringList obtidas;
    for (const LinhaDigital& l : linhas)
        obtidas << QStringList{l.nome, l.chave, l.dedo, QString::number(l.imagem)}.join(u'|');
    // Three templates under one key become fingers 1, 2 and 3, and numbering starts again at the
    // next key. Keys come in text order, which is why "77" stands before "9".
    EXPECT_EQ(obtidas, (QStringList{QStringLiteral("BRUNO|2|1|0"), QStringLiteral("BRUNO|2|2|0"),
                                    QStringLiteral("BRUNO|2|3|0"), QStringLiteral("NÃO CADASTRADO|77|1|5"),
                                    QStringLiteral("KATIA|9|1|5")}));
}

// A Prisma send answered with code 23 is not tried again; one that gets no answer is tried
// three times (each exchange sending its request five times); "Envio concluído!" closes the
// action though every row failed.
TEST_F(TransferenciaDigitaisTest, PrismaCodigo23UmaTentativaSilencioTres)
{
    digital(QStringLiteral("BRUNO"), QStringLiteral("PRISMA"), BytesRepetidos('\x11').toHex(), 1);
    digital(QStringLiteral("BRUNO"), QStringLiteral("PRISMA"), BytesRepetidos('\x12').toHex(), 2);
    // Each pair holds a kind of failure and the number of ED requests it must cause: one for an
    // answer with code 23, and 3 tries of 5 sends, 15 in total, when the clock stays silent.
    for (const auto& [falha, requisicoes] :
         {std::pair{RelogioPrismaFake::Falha::CodigoErro, 1}, std::pair{RelogioPrismaFake::Falha::Silencio, 3 * 5}}) {
        RelogioPrismaFake relogio;
        defineRelogio(QStringLiteral("PRISMA"), relogio.porta());
        relogio.falhaSempre(falha, 23);
        QList<LinhaDigital> banco = DigitaisBanco(*dm, RelogioDigitaisDe(*dm->tbColetor));
        ASSERT_EQ(banco.size(), 2);
        // Only the first finger is ticked, yet both rows are expected to fail below: on this model
        // a tick selects the employee, and all of that employee's templates go out together.
        banco[0].marcado = true;
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Informacao, Concluido);
        // The return value is true even though no template was accepted. It tells that the action
        // ran; success has to be read from the rows.
        EXPECT_TRUE(transferencia()->Envia(banco));
        // Counts every ED request that reached the fake, repeated sends included, so it fails if
        // the transfer changes its number of tries or the driver its number of sends.
        EXPECT_EQ(relogio.comandos().count("ED"), requisicoes);
        for (const LinhaDigital& l : banco) { // the whole group fails
            EXPECT_EQ(l.imagem, ImagemDigital::Falhou);
            EXPECT_FALSE(l.status.isEmpty());
        }
        EXPECT_EQ(caixas.pendentes(), 0);
    }
}

// The three refusals come after the confirmation where there is one; nothing reaches the
// clock.
TEST_F(TransferenciaDigitaisTest, RecusasSemLinhaMarcada)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), relogio.porta());
    // The list holds one row that is not ticked, so the refusals come from the missing tick and
    // not from an empty list.
    QList<LinhaDigital> linhas{LinhaDigital{}};
    MensagensRoteirizadas caixas;
    // Five boxes serve three calls: Envia refuses at once with one box, while Recebe and Exclui
    // each ask their question first and refuse only after the answer is yes.
    caixas.espera(Tipo::Informacao, QStringLiteral("Selecione pelo menos uma digital para enviar!"))
        .espera(Tipo::Pergunta, Sobrescrever, Resposta::Sim)
        .espera(Tipo::Informacao, QStringLiteral("Selecione pelo menos uma digital para receber!"))
        .espera(Tipo::Pergunta, QStringLiteral("Deseja excluir as digitais selecionadas?"), Resposta::Sim)
        .espera(Tipo::Informacao, QStringLiteral("Selecione pelo menos uma digital para excluir!"));
    auto t = transferencia();
    EXPECT_FALSE(t->Envia(linhas));
    EXPECT_FALSE(t->Recebe(linhas));
    EXPECT_FALSE(t->Exclui(linhas));
    EXPECT_EQ(caixas.pendentes(), 0);
    // The list of requests must be empty, so the check for ticked rows has to come before any
    // login or connection to the clock.
    EXPECT_TRUE(relogio.requisicoes().isEmpty());
}

// Three "PRISMA" templates and one "CLASS" of one employee go to a Hexa clock in one ED
// with N = 3, blocks 0 to 2; the three rows read "OK", the "CLASS" row says it was left out.
TEST_F(TransferenciaDigitaisTest, HexaFormaDUmEDComTresBlocos)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), relogio.porta());
    const QString bruno = matricula(QStringLiteral("BRUNO"));
    relogio.memoria.colaboradores.append({QStringLiteral("10000000024"), QStringLiteral("BRUNO"), true, bruno, {}});
    // Finger 1 gets 384 times the character '1', stored as hex, and fingers 2 and 3 likewise with
    // their own digit. Each block of the request can then be told apart by its content.
    for (int dedo = 1; dedo <= 3; ++dedo)
        digital(QStringLiteral("BRUNO"), QStringLiteral("PRISMA"), BytesRepetidos(char('0' + dedo)).toHex(), dedo);
    digital(QStringLiteral("BRUNO"), QStringLiteral("CLASS"), "classe", 4);
    QList<LinhaDigital> banco = DigitaisBanco(*dm, RelogioDigitaisDe(*dm->tbColetor));
    ASSERT_EQ(banco.size(), 4);
    // One ticked row is enough to send the whole employee: the checks below expect all three
    // "PRISMA" templates in the request, and the unticked "CLASS" row marked as well.
    banco[1].marcado = true;
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluido);
    transferencia()->Envia(banco);

    const QList<QByteArray> ed = textos(relogio, "ED");
    ASSERT_EQ(ed.size(), 1);
    // After the matricula comes the number of templates, then for each one its index from 0, a
    // brace and the template. The content is the 384 raw bytes, so the transfer has to decode the
    // 768 hex characters kept in the database.
    EXPECT_EQ(ed[0], "01+ED+00+D]" + bruno.toLatin1() + "}3}0{" + BytesRepetidos('1') + "1{" + BytesRepetidos('2') + "2{" + BytesRepetidos('3'));
    EXPECT_EQ(relogio.memoria.digitais.value(bruno), (QList<QByteArray>{BytesRepetidos('1'), BytesRepetidos('2'), BytesRepetidos('3')}));
    int ok = 0;
    for (const LinhaDigital& l : banco) {
        // The "CLASS" row was never ticked. It still gets the failed icon because it belongs to
        // the employee being sent, and its status must name the family that could not go.
        if (l.familia == u"CLASS") {
            EXPECT_EQ(l.imagem, ImagemDigital::Falhou);
            EXPECT_TRUE(l.status.contains(QStringLiteral("CLASS"))) << l.status.toStdString();
        } else {
            EXPECT_EQ(l.imagem, ImagemDigital::Feito);
            ok += l.status == u"OK";
        }
    }
    EXPECT_EQ(ok, 3);
}

// An "SFADV" employee whose first template is "B1000": the ticked finger rows 1 and 3 each
// go in a T request, with finger fields 0 and 2.
TEST_F(TransferenciaDigitaisTest, SfAdvanceB1000FormaTPorDedoMarcado)
{
    RelogioHexaFake relogio;
    // The "SFADV" model is tested against the same Hexa fake; what differs is the model in the
    // clock record and the family of the stored templates.
    defineRelogio(QStringLiteral("SFADV"), relogio.porta());
    const QString bruno = matricula(QStringLiteral("BRUNO"));
    relogio.memoria.colaboradores.append({QStringLiteral("10000000024"), QStringLiteral("BRUNO"), true, bruno, {}});
    // These templates are plain text and not hex, and the request below must carry them unchanged.
    for (int dedo = 1; dedo <= 3; ++dedo)
        digital(QStringLiteral("BRUNO"), QStringLiteral("B1000"), "dedo-" + QByteArray::number(dedo), dedo);
    QList<LinhaDigital> banco = DigitaisBanco(*dm, RelogioDigitaisDe(*dm->tbColetor));
    // In this form ticks count row by row, unlike the request that carries a whole employee at
    // once: leaving finger 2 unticked must keep it out of the requests.
    marca(banco, [](const LinhaDigital& l) { return l.dedo != u"2"; });
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluido);
    transferencia()->Envia(banco);

    const QByteArray mat = bruno.toLatin1();
    // The finger field is the stored finger minus 1, so 1 becomes 0 and 3 becomes 2. Two separate
    // requests are expected, in row order.
    EXPECT_EQ(textos(relogio, "ED"), (QList<QByteArray>{"01+ED+00+T]" + mat + "}B}B}0}6{dedo-1",
                                                        "01+ED+00+T]" + mat + "}B}B}2}6{dedo-3"}));
    // Each sent row keeps its icon while the next finger goes; the row not ticked is left alone.
    EXPECT_EQ(banco[0].status, QStringLiteral("OK"));
    EXPECT_EQ(banco[0].imagem, ImagemDigital::Feito);
    EXPECT_EQ(banco[1].imagem, ImagemDigital::Ocioso);
    EXPECT_EQ(banco[2].status, QStringLiteral("OK"));
    EXPECT_EQ(banco[2].imagem, ImagemDigital::Feito);
}

// A Hexa read stores "B1000" templates finger by finger when the reader is "H", "PRISMA"
// ones numbered from 1 otherwise; an employee not registered gets nothing stored and a
// failed row.
TEST_F(TransferenciaDigitaisTest, HexaLeituraPorLeitor)
{
    const QString bruno = matricula(QStringLiteral("BRUNO"));
    for (const QString& leitor : {QStringLiteral("H"), QStringLiteral("S")}) {
        // Both readers are tried inside one test, so templates and reader settings from the
        // previous pass are deleted first. Otherwise the final count of 2 would include rows of
        // the earlier reader.
        banco().executar(QStringLiteral("delete from tbdigitais"));
        banco().executar(QStringLiteral("delete from tbconfighexa"));
        RelogioHexaFake relogio;
        defineRelogio(QStringLiteral("HEXA"), relogio.porta());
        // The reader setting must be in the database before Recebe runs, since it decides which of
        // the clock's two template stores is read.
        insere(QStringLiteral("insert into tbconfighexa (idcoletor, leitor_biometria) values (:pc, :pl)"),
               {{QStringLiteral("pc"), idRelogio}, {QStringLiteral("pl"), leitor}});
        relogio.memoria.colaboradores.append({QStringLiteral("10000000024"), QStringLiteral("BRUNO"), true, bruno, {}});
        // "77" is known to the clock but belongs to no employee in the database, so its templates
        // have no owner to be stored under.
        relogio.memoria.colaboradores.append({QStringLiteral("1"), QStringLiteral("X"), true, QStringLiteral("77"), {}});
        // The fake is given different templates by finger and by list for the same people. What
        // ends up in tbdigitais therefore shows which of the two ways of reading was used.
        relogio.memoria.digitaisPorDedo[bruno] = {{0, QStringLiteral("um")}, {1, QStringLiteral("dois")}};
        relogio.memoria.digitaisPorDedo[QStringLiteral("77")] = {{0, QStringLiteral("estranho")}};
        relogio.memoria.digitais.insert(bruno, {BytesRepetidos('\x01'), BytesRepetidos('\x02')});
        relogio.memoria.digitais.insert(QStringLiteral("77"), {BytesRepetidos('\x03')});
        // The rows are built by hand instead of being listed from the clock. The second has no
        // employee behind it, which is what must make it fail.
        QList<LinhaDigital> equipamento{LinhaEquipamento(ColaboradorDoRelogio(*dm, idRelogio, bruno), bruno),
                                        LinhaEquipamento(std::nullopt, QStringLiteral("77"))};
        marca(equipamento, [](const LinhaDigital&) { return true; });
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Pergunta, Sobrescrever, Resposta::Sim);
        auto t = transferencia();
        ASSERT_TRUE(t->Recebe(equipamento));
        // ModoPorDedo is checked after the read, which works it out from the reader setting. The
        // cast is unchecked and relies on the factory returning a DigitaisHexa for the "HEXA"
        // model.
        EXPECT_EQ(static_cast<DigitaisHexa&>(*t).ModoPorDedo, leitor == u"H");
        if (leitor == u"H")
            EXPECT_EQ(digitaisDe(QStringLiteral("BRUNO")),
                      (QStringList{QStringLiteral("B1000:1:um"), QStringLiteral("B1000:2:dois")}));
        else
            EXPECT_EQ(digitaisDe(QStringLiteral("BRUNO")),
                      (QStringList{QStringLiteral("PRISMA:1:") + QString::fromLatin1(BytesRepetidos('\x01').toHex().toUpper()),
                                   QStringLiteral("PRISMA:2:") + QString::fromLatin1(BytesRepetidos('\x02').toHex().toUpper())}));
        EXPECT_EQ(equipamento[0].imagem, ImagemDigital::Feito);
        EXPECT_EQ(equipamento[0].status, QStringLiteral("OK"));
        EXPECT_EQ(equipamento[1].imagem, ImagemDigital::Falhou) << leitor.toStdString();
        EXPECT_TRUE(equipamento[1].status.contains(QStringLiteral("não cadastrado")));
        // The total covers the whole table: two templates of BRUNO for either reader, and none
        // from "77" under any owner.
        EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbdigitais")).value(0),
                  QStringLiteral("2"));
    }
}

// An iDClass template already in the clock is reported without a send; another is sent.
TEST_F(TransferenciaDigitaisTest, IdClassJaPresenteNoREP)
{
    defineRelogio(QStringLiteral("CLASS"), 4370);
    digital(QStringLiteral("BRUNO"), QStringLiteral("CLASS"), "modelo-presente", 1);
    digital(QStringLiteral("BRUNO"), QStringLiteral("CLASS"), "modelo-novo", 2);
    // The database list for this model finds an employee's clock through codigocoletor, so the
    // link must hold the "C-" code that defineRelogio wrote; with the plain id BRUNO would not be
    // listed.
    insere(QStringLiteral("update tbcolabrep set codigocoletor = :pcod where codigocoletor = :pc"),
           {{QStringLiteral("pcod"), QStringLiteral("C-%1").arg(idRelogio)},
            {QStringLiteral("pc"), QString::number(idRelogio)}});
    RelogioRepCid& clock = RepCidSimulado::relogio(QStringLiteral("127.0.0.1"), 4370);
    RelogioRepCid::Colaborador doRelogio;
    // The simulator keys people and templates by numeric PIS, while the rows hold it as text; the
    // transfer has to convert between the two.
    doRelogio.pis = 10000000024LL;
    doRelogio.nome = QStringLiteral("BRUNO");
    clock.colaboradores.append(doRelogio);
    clock.digitais[10000000024LL] = {QStringLiteral("modelo-presente")};
    QList<LinhaDigital> banco = DigitaisBanco(*dm, RelogioDigitaisDe(*dm->tbColetor));
    marca(banco, [](const LinhaDigital&) { return true; });
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, Concluido);
    transferencia()->Envia(banco);
    ASSERT_EQ(banco.size(), 2);
    // A template the clock already has counts as done: it gets the same icon as a sent one, and
    // only the status text tells them apart.
    EXPECT_EQ(banco[0].status, QStringLiteral("Já presente no REP"));
    EXPECT_EQ(banco[0].imagem, ImagemDigital::Feito);
    EXPECT_EQ(banco[1].status, QStringLiteral("OK"));
    // The new template is added after the one already there. The single GravaDigital call checked
    // below shows that the existing one was not written again.
    EXPECT_EQ(clock.digitais.value(10000000024LL),
              (QStringList{QStringLiteral("modelo-presente"), QStringLiteral("modelo-novo")}));
    EXPECT_EQ(clock.chamadas.count(QStringLiteral("GravaDigital")), 1);
}

// Top Data: a send puts the ticked employees' "TOPD" templates of fingers 1 and 2 in the
// clock in one batch; a read stores the clock's texts of the ticked PIS as their "TOPD"
// templates, the row of a PIS no employee has failing with nothing stored; a delete
// clears the ticked PIS in the clock. Rows of registered employees get no icon or status.
TEST_F(TransferenciaDigitaisTest, TopDataEnviaRecebeEExcluiPorPis)
{
    RelogioInner& relogio = relogioTopData(3570);
    digital(QStringLiteral("BRUNO"), QStringLiteral("TOPD"), "bruno-1", 1);
    digital(QStringLiteral("BRUNO"), QStringLiteral("TOPD"), "bruno-2", 2);
    digital(QStringLiteral("BRUNO"), QStringLiteral("PRISMA"), BytesRepetidos('\x11').toHex(), 3);
    digital(QStringLiteral("DANIEL"), QStringLiteral("TOPD"), "daniel-1", 1);
    digital(QStringLiteral("JOAO"), QStringLiteral("TOPD"), "joao-1", 1);
    QList<LinhaDigital> banco = DigitaisBanco(*dm, RelogioDigitaisDe(*dm->tbColetor));
    // Five templates give three rows, because this model lists one row per employee: BRUNO's two
    // "TOPD" fingers share a row and his "PRISMA" template adds none.
    ASSERT_EQ(banco.size(), 3);
    // The excluded PIS belongs to the one remaining row, JOAO's, so a send that ignored the ticks
    // would show up in the clock.
    marca(banco, [](const LinhaDigital& l) { return l.chave != u"10000000083"; });
    {
        // The script lives in its own block, so it is gone before the next action sets up another
        // one.
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Informacao, Concluido);
        EXPECT_TRUE(transferencia()->Envia(banco));
        EXPECT_EQ(caixas.pendentes(), 0);
    }
    // The whole map is compared, which proves absence too: no entry for JOAO, who was not ticked,
    // and no "PRISMA" template under BRUNO.
    EXPECT_EQ(relogio.digitais,
              (QMap<QString, QStringList>{{PisBruno, {QStringLiteral("bruno-1"), QStringLiteral("bruno-2")}},
                                          {PisDaniel, {QStringLiteral("daniel-1")}}}));
    for (const LinhaDigital& l : banco)
        EXPECT_TRUE(l.imagem == ImagemDigital::Ocioso && l.status.isEmpty()) << l.chave.toStdString();

    // BRUNO's templates in the clock are replaced by other texts, so that what the read stores
    // cannot be mistaken for what was sent before.
    relogio.digitais[PisBruno] = {QStringLiteral("lida-1"), QStringLiteral("lida-2")};
    relogio.digitais[QStringLiteral("99999999999")] = {QStringLiteral("estranha")};
    QList<LinhaDigital> equipamento = transferencia()->ListaEquipamento();
    // The device list also has one row per PIS, whatever the number of templates: BRUNO, DANIEL
    // and the unknown one.
    ASSERT_EQ(equipamento.size(), 3);
    marca(equipamento, [](const LinhaDigital& l) { return l.chave != PisDaniel; });
    {
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Pergunta, Sobrescrever, Resposta::Sim);
        EXPECT_TRUE(transferencia()->Recebe(equipamento));
        EXPECT_EQ(caixas.pendentes(), 0);
    }
    // The read replaces BRUNO's "TOPD" templates, so "bruno-1" and "bruno-2" are gone, but leaves
    // his "PRISMA" one alone. Replacement stays within the family of the clock.
    EXPECT_EQ(digitaisDe(QStringLiteral("BRUNO")),
              (QStringList{QStringLiteral("PRISMA:3:") + QString::fromLatin1(BytesRepetidos('\x11').toHex()),
                           QStringLiteral("TOPD:1:lida-1"), QStringLiteral("TOPD:2:lida-2")}));
    EXPECT_EQ(digitaisDe(QStringLiteral("DANIEL")), QStringList{QStringLiteral("TOPD:1:daniel-1")});
    // The class name is needed because the local list called banco hides the inherited function of
    // the same name.
    EXPECT_EQ(TesteComBanco::banco().linhas(
                  QStringLiteral("select count(*) from tbdigitais where digital = 'estranha'")),
              QStringList{QStringLiteral("0")});
    for (const LinhaDigital& l : equipamento) {
        if (l.chave == u"99999999999") {
            EXPECT_EQ(l.imagem, ImagemDigital::Falhou);
            EXPECT_TRUE(l.status.contains(QStringLiteral("não cadastrado"))) << l.status.toStdString();
        } else {
            EXPECT_TRUE(l.status.isEmpty()) << l.chave.toStdString();
        }
    }

    // Ticking only BRUNO also clears the unknown PIS ticked for the read, so that entry must
    // survive the delete.
    marca(equipamento, [](const LinhaDigital& l) { return l.chave == PisBruno; });
    {
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Pergunta, QStringLiteral("Deseja excluir as digitais selecionadas?"), Resposta::Sim);
        EXPECT_TRUE(transferencia()->Exclui(equipamento));
        EXPECT_EQ(caixas.pendentes(), 0);
    }
    EXPECT_EQ(relogio.digitais.keys(), (QStringList{PisDaniel, QStringLiteral("99999999999")}));
}

// A Top Data batch the clock refuses is one error box "Falha: " + the driver's text; the
// clock and the database keep what they held.
TEST_F(TransferenciaDigitaisTest, TopDataRecusaUmaCaixaDeErro)
{
    RelogioInner& relogio = relogioTopData(3571);
    digital(QStringLiteral("BRUNO"), QStringLiteral("TOPD"), "bruno-1", 1);
    relogio.digitais[PisDaniel] = {QStringLiteral("lida-1")};
    // With the batch state set to 1, each of the three actions fails at its batch step, before any
    // template is moved.
    relogio.estadoLotes = 1;
    const QString erro = QStringLiteral("Falha: Houve uma falha ao receber templates!");

    QList<LinhaDigital> banco = DigitaisBanco(*dm, RelogioDigitaisDe(*dm->tbColetor));
    marca(banco, [](const LinhaDigital&) { return true; });
    QList<LinhaDigital> equipamento{LinhaEquipamento(ColaboradorPorPis(*dm, PisDaniel), PisDaniel)};
    marca(equipamento, [](const LinhaDigital&) { return true; });
    MensagensRoteirizadas caixas;
    // The send shows its error and still closes with the usual final message. Read and delete ask
    // first, then show the error and end without another box.
    caixas.espera(Tipo::Erro, QStringLiteral("Falha: Erro"))
        .espera(Tipo::Informacao, Concluido)
        .espera(Tipo::Pergunta, Sobrescrever, Resposta::Sim)
        .espera(Tipo::Erro, QStringLiteral("Falha: Houve uma falha ao solicitar lista de biometrias dos "
                                           "colaboradores!"))
        .espera(Tipo::Pergunta, QStringLiteral("Deseja excluir as digitais selecionadas?"), Resposta::Sim)
        .espera(Tipo::Erro, QStringLiteral("Falha: Houve uma falha ao solicitar lista de biometrias dos "
                                           "colaboradores!"));
    auto t = transferencia();
    t->Envia(banco);
    t->Recebe(equipamento);
    t->Exclui(equipamento);
    EXPECT_EQ(caixas.pendentes(), 0);
    // The batch step works again from here, and the receive and delete calls are made to fail one
    // by one instead. This reaches the later step of both actions, which reports a different text.
    relogio.estadoLotes = 0;
    relogio.estados[QStringLiteral("RecebeDigitaisSolicitadas")] = 1;
    relogio.estados[QStringLiteral("ExcluiDigitaisSolicitadas")] = 1;
    // The same script object is extended after its first boxes were used up. The earlier check
    // that none were pending keeps the two rounds apart.
    caixas.espera(Tipo::Pergunta, Sobrescrever, Resposta::Sim)
        .espera(Tipo::Erro, erro)
        .espera(Tipo::Pergunta, QStringLiteral("Deseja excluir as digitais selecionadas?"), Resposta::Sim)
        .espera(Tipo::Erro, erro);
    t->Recebe(equipamento);
    t->Exclui(equipamento);
    EXPECT_EQ(caixas.pendentes(), 0);
    // The clock still holds only what it had at the start: BRUNO's template did not get in and
    // DANIEL's was not deleted.
    EXPECT_EQ(relogio.digitais, (QMap<QString, QStringList>{{PisDaniel, {QStringLiteral("lida-1")}}}));
    EXPECT_EQ(digitaisDe(QStringLiteral("DANIEL")), QStringList{});
}

// iDClass: the device tab lists the company's employees; a read stores each non-empty
// template the clock gives for a ticked PIS as "CLASS" of finger position + 1 ("OK"), a
// PIS the clock holds nothing for or whose read throws "Falha ao receber"; a delete
// clears the ticked PIS ("OK"), "Falha ao apagar" where the clock refuses.
TEST_F(TransferenciaDigitaisTest, IdClassRecebeEExcluiPorPis)
{
    defineRelogio(QStringLiteral("CLASS"), 4371);
    RelogioRepCid& relogio = RepCidSimulado::relogio(QStringLiteral("127.0.0.1"), 4371);
    // The finger comes from the position in this list and not from a count of stored templates:
    // "c-3" at index 2 must become finger 3 although the entry before it is skipped.
    relogio.digitais[10000000024LL] = {QStringLiteral("c-1"), QString(), QStringLiteral("c-3")};
    relogio.digitais[10000000040LL] = {QStringLiteral("d-1")};
    // An older template of finger 1 is seeded so that the read has something to replace; it must
    // no longer be there afterwards.
    digital(QStringLiteral("BRUNO"), QStringLiteral("CLASS"), "velha-1", 1);
    auto t = transferencia();
    QList<LinhaDigital> equipamento = t->ListaEquipamento();
    QStringList nomes;
    for (const LinhaDigital& l : equipamento)
        nomes << l.nome;
    // The list comes from the company's employees and not from the clock's contents: ANA appears
    // although the clock holds no templates for her.
    EXPECT_TRUE(nomes.contains(QStringLiteral("ANA")) && nomes.contains(QStringLiteral("BRUNO")) &&
                !nomes.contains(QStringLiteral("CARLA")))
        << nomes.join(u',').toStdString();
    // Finds a row by PIS and returns a reference into the list, so each check sees the row's
    // present state. When no row matches, the failure is recorded and the first row is returned to
    // give the caller something valid, which requires a list that is not empty.
    const auto linha = [&equipamento](const QString& pis) -> LinhaDigital& {
        for (LinhaDigital& l : equipamento)
            if (l.chave == pis)
                return l;
        ADD_FAILURE() << "sem linha " << pis.toStdString();
        return equipamento[0];
    };
    // The PIS ending in 16 is ANA's. The clock has nothing for her, so she stands for the failing
    // row next to two that succeed.
    marca(equipamento, [](const LinhaDigital& l) {
        return l.chave == PisBruno || l.chave == u"10000000016" || l.chave == PisDaniel;
    });
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, Sobrescrever, Resposta::Sim);
    ASSERT_TRUE(t->Recebe(equipamento));
    EXPECT_EQ(digitaisDe(QStringLiteral("BRUNO")), (QStringList{QStringLiteral("CLASS:1:c-1"),
                                                                 QStringLiteral("CLASS:3:c-3")}));
    EXPECT_EQ(digitaisDe(QStringLiteral("DANIEL")), QStringList{QStringLiteral("CLASS:1:d-1")});
    EXPECT_EQ(linha(PisBruno).status, QStringLiteral("OK"));
    EXPECT_EQ(linha(PisBruno).imagem, ImagemDigital::Feito);
    EXPECT_EQ(linha(QStringLiteral("10000000016")).status, QStringLiteral("Falha ao receber"));
    EXPECT_EQ(linha(QStringLiteral("10000000016")).imagem, ImagemDigital::Falhou);

    // Names the simulator call that must fail. DANIEL was read successfully just before, so his
    // new status can only come from this failure.
    relogio.falha = QStringLiteral("IniciaLeituraDigitais");
    marca(equipamento, [](const LinhaDigital& l) { return l.chave == PisDaniel; });
    caixas.espera(Tipo::Pergunta, Sobrescrever, Resposta::Sim);
    // Recebe still returns true when the reading of a row fails; the failure is reported in the
    // row alone.
    ASSERT_TRUE(t->Recebe(equipamento));
    EXPECT_EQ(linha(PisDaniel).status, QStringLiteral("Falha ao receber"));
    EXPECT_EQ(linha(PisBruno).status, QString()); // every status cleared by the read

    relogio.falha = QString();
    // ANA is ticked again because the clock holds nothing to delete for her, which gives the
    // refused case beside BRUNO's accepted one.
    marca(equipamento, [](const LinhaDigital& l) { return l.chave == PisBruno || l.chave == u"10000000016"; });
    caixas.espera(Tipo::Pergunta, QStringLiteral("Deseja excluir as digitais selecionadas?"), Resposta::Sim);
    ASSERT_TRUE(t->Exclui(equipamento));
    // Only DANIEL's entry remains: he was not ticked this time, and BRUNO's templates were
    // removed.
    EXPECT_EQ(relogio.digitais.keys(), QList<qint64>{10000000040LL});
    EXPECT_EQ(linha(PisBruno).status, QStringLiteral("OK"));
    EXPECT_EQ(linha(PisBruno).imagem, ImagemDigital::Feito);
    EXPECT_EQ(linha(QStringLiteral("10000000016")).status, QStringLiteral("Falha ao apagar"));
    EXPECT_EQ(linha(QStringLiteral("10000000016")).imagem, ImagemDigital::Falhou);
    EXPECT_EQ(caixas.pendentes(), 0);
}

// An iDClass clock that does not connect: one warning per action, no row touched beyond
// the reset, nothing stored or deleted.
TEST_F(TransferenciaDigitaisTest, IdClassSemConexaoUmAviso)
{
    defineRelogio(QStringLiteral("CLASS"), 4372);
    RelogioRepCid& relogio = RepCidSimulado::relogio(QStringLiteral("127.0.0.1"), 4372);
    relogio.recusaConexao = true;
    // One template is placed in the clock so that the last check can show the delete did not reach
    // it.
    relogio.digitais[10000000024LL] = {QStringLiteral("c-1")};
    QList<LinhaDigital> equipamento{LinhaEquipamento(ColaboradorPorPis(*dm, PisBruno), PisBruno)};
    marca(equipamento, [](const LinhaDigital&) { return true; });
    const QString aviso = QStringLiteral("Falha ao conectar com o REP");
    MensagensRoteirizadas caixas;
    // The question comes before the attempt to connect, so both actions ask and only then warn:
    // four boxes for two calls.
    caixas.espera(Tipo::Pergunta, Sobrescrever, Resposta::Sim)
        .espera(Tipo::Aviso, aviso)
        .espera(Tipo::Pergunta, QStringLiteral("Deseja excluir as digitais selecionadas?"), Resposta::Sim)
        .espera(Tipo::Aviso, aviso);
    auto t = transferencia();
    t->Recebe(equipamento);
    t->Exclui(equipamento);
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(equipamento[0].imagem, ImagemDigital::Ocioso);
    EXPECT_TRUE(digitaisDe(QStringLiteral("BRUNO")).isEmpty());
    EXPECT_EQ(relogio.digitais.size(), 1);
}

// A Hexa delete: one "01+ED+00+E]" + key per ticked row; a row the clock accepts reads
// "OK" after one try, one it refuses is tried three times and shows the driver's text.
TEST_F(TransferenciaDigitaisTest, HexaExcluiPorLinhaComTresTentativas)
{
    RelogioHexaFake relogio;
    defineRelogio(QStringLiteral("HEXA"), relogio.porta());
    const QString bruno = matricula(QStringLiteral("BRUNO"));
    const QString daniel = matricula(QStringLiteral("DANIEL"));
    relogio.memoria.digitais.insert(bruno, {BytesRepetidos('\x01')});
    relogio.memoria.digitais.insert(daniel, {BytesRepetidos('\x02')});
    relogio.memoria.digitais.insert(QStringLiteral("77"), {BytesRepetidos('\x03')});
    // The numbers count all requests of the session, so they depend on the login taking the first
    // two. Requests 3, 4 and 5 use up BRUNO's tries, and request 6, DANIEL's delete, goes through.
    // A login of another length or a different row order would move the failures to other rows.
    for (const int requisicao : {3, 4, 5}) // after the login: the three tries of the first row
        relogio.falhaNaRequisicao(requisicao, RelogioHexaFake::Falha::CodigoErro, 29);
    QList<LinhaDigital> equipamento{LinhaEquipamento(ColaboradorDoRelogio(*dm, idRelogio, bruno), bruno),
                                    LinhaEquipamento(ColaboradorDoRelogio(*dm, idRelogio, daniel), daniel),
                                    LinhaEquipamento(std::nullopt, QStringLiteral("77"))};
    marca(equipamento, [](const LinhaDigital& l) { return l.chave != u"77"; });
    int passos = 0;
    auto t = transferencia();
    // Keeps only the last position reported, which is compared at the end with the number of rows
    // handled.
    t->aoProgresso = [&passos](int posicao, int) { passos = posicao; };
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, QStringLiteral("Deseja excluir as digitais selecionadas?"), Resposta::Sim);
    ASSERT_TRUE(t->Exclui(equipamento));
    EXPECT_EQ(caixas.pendentes(), 0);
    const QByteArray exclusaoBruno = "01+ED+00+E]" + bruno.toLatin1();
    // Four requests for two ticked rows: three equal ones for BRUNO and one for DANIEL. A row that
    // fails must not stop the rows after it.
    EXPECT_EQ(textos(relogio, "ED"),
              (QList<QByteArray>{exclusaoBruno, exclusaoBruno, exclusaoBruno, "01+ED+00+E]" + daniel.toLatin1()}));
    // BRUNO's entry stays because every try was refused, "77" because it was not ticked; only
    // DANIEL's was deleted.
    EXPECT_EQ(relogio.memoria.digitais.keys(), (QStringList{bruno, QStringLiteral("77")}));
    EXPECT_EQ(equipamento[0].imagem, ImagemDigital::Falhou);
    EXPECT_EQ(equipamento[0].status, QStringLiteral("Erro na manipulação de biometrias"));
    EXPECT_EQ(equipamento[1].imagem, ImagemDigital::Feito);
    EXPECT_EQ(equipamento[1].status, QStringLiteral("OK"));
    EXPECT_EQ(equipamento[2].imagem, ImagemDigital::Ocioso);
    // Progress counts ticked rows: 2, and neither the 3 rows listed nor the 4 requests sent.
    EXPECT_EQ(passos, 2);
}

// The RD or ED payloads a Prisma fake received, in order.
QList<QByteArray> Payloads(const RelogioPrismaFake& relogio, const QByteArray& comando)
{
    QList<QByteArray> r;
    // Requests answered with an error are kept by the fake as well, so repeated tries appear here
    // once each.
    for (const RelogioPrismaFake::Requisicao& q : relogio.requisicoes())
        if (q.comando == comando)
            r << q.payload;
    return r;
}

// A Prisma read asks RD for each ticked device row and stores the templates as the
// employee's "PRISMA" ones ("OK"); a matricula no employee has stores nothing and its row
// fails.
TEST_F(TransferenciaDigitaisTest, PrismaRecebePorLinhaMarcada)
{
    RelogioPrismaFake relogio;
    defineRelogio(QStringLiteral("PRISMA"), relogio.porta());
    relogio.memoria.digitais.insert(QStringLiteral("2"), {BytesRepetidos('a'), BytesRepetidos('b')});
    relogio.memoria.digitais.insert(QStringLiteral("77"), {BytesRepetidos('d')});
    auto t = transferencia();
    QList<LinhaDigital> equipamento = t->ListaEquipamento();
    // Two templates under "2" and one under "77" make three rows, with indexes 0 and 1 for BRUNO
    // and 2 for the unregistered matricula.
    ASSERT_EQ(equipamento.size(), 3);
    equipamento[0].marcado = true; // BRUNO, finger row 1
    equipamento[2].marcado = true; // "NÃO CADASTRADO"
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, Sobrescrever, Resposta::Sim);
    ASSERT_TRUE(t->Recebe(equipamento));
    EXPECT_EQ(caixas.pendentes(), 0);
    // Only the last two RD payloads are compared, so those sent before the read, such as by the
    // listing, do not affect the check.
    EXPECT_EQ(Payloads(relogio, "RD").mid(Payloads(relogio, "RD").size() - 2),
              (QList<QByteArray>{"0+RD+00+D]2", "0+RD+00+D]77"}));
    // RD asks by matricula and not by finger, so ticking finger row 1 brings in both of BRUNO's
    // templates.
    EXPECT_EQ(digitaisDe(QStringLiteral("BRUNO")),
              (QStringList{QStringLiteral("PRISMA:1:") + QString::fromLatin1(BytesRepetidos('a').toHex().toUpper()),
                           QStringLiteral("PRISMA:2:") + QString::fromLatin1(BytesRepetidos('b').toHex().toUpper())}));
    EXPECT_EQ(TesteComBanco::banco().linhas(QStringLiteral("select count(*) from tbdigitais")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(equipamento[0].imagem, ImagemDigital::Feito);
    EXPECT_EQ(equipamento[0].status, QStringLiteral("OK"));
    // The second finger row was not ticked and keeps its idle icon, although its template was
    // stored along with the first.
    EXPECT_EQ(equipamento[1].imagem, ImagemDigital::Ocioso);
    EXPECT_EQ(equipamento[2].imagem, ImagemDigital::Falhou);
    EXPECT_TRUE(equipamento[2].status.contains(QStringLiteral("não cadastrado"), Qt::CaseInsensitive))
        << equipamento[2].status.toStdString();
}

// A Prisma delete sends "E]" with the matricula of each ticked device row: accepted,
// one try and "OK"; refused, three tries and the driver's text.
TEST_F(TransferenciaDigitaisTest, PrismaExcluiComTresTentativas)
{
    RelogioPrismaFake relogio;
    defineRelogio(QStringLiteral("PRISMA"), relogio.porta());
    relogio.memoria.digitais.insert(QStringLiteral("2"), {BytesRepetidos('a'), BytesRepetidos('b')});
    relogio.memoria.digitais.insert(QStringLiteral("77"), {BytesRepetidos('d')});
    auto t = transferencia();
    QList<LinhaDigital> equipamento = t->ListaEquipamento();
    ASSERT_EQ(equipamento.size(), 3);
    // The tick is on finger row 2 of BRUNO, but the request names only the matricula, so the clock
    // drops both of his templates at once.
    equipamento[1].marcado = true;
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, QStringLiteral("Deseja excluir as digitais selecionadas?"), Resposta::Sim);
    ASSERT_TRUE(t->Exclui(equipamento));
    EXPECT_EQ(Payloads(relogio, "ED"), QList<QByteArray>{"0+ED+00+E]2"});
    EXPECT_EQ(relogio.memoria.digitais.keys(), QStringList{QStringLiteral("77")});
    EXPECT_EQ(equipamento[1].imagem, ImagemDigital::Feito);
    EXPECT_EQ(equipamento[1].status, QStringLiteral("OK"));

    // The refusal is switched on only after the accepted delete, so one list and one transfer
    // object cover both outcomes.
    relogio.falhaSempre(RelogioPrismaFake::Falha::CodigoErro, 29);
    marca(equipamento, [](const LinhaDigital& l) { return l.chave == u"77"; });
    caixas.espera(Tipo::Pergunta, QStringLiteral("Deseja excluir as digitais selecionadas?"), Resposta::Sim);
    ASSERT_TRUE(t->Exclui(equipamento));
    EXPECT_EQ(caixas.pendentes(), 0);
    // The first ED payload belongs to the earlier, accepted delete and is skipped; the remaining
    // ones must be exactly three equal tries for "77".
    EXPECT_EQ(Payloads(relogio, "ED").mid(1), QList<QByteArray>(3, "0+ED+00+E]77"));
    EXPECT_TRUE(relogio.memoria.digitais.contains(QStringLiteral("77")));
    EXPECT_EQ(equipamento[2].imagem, ImagemDigital::Falhou);
    EXPECT_EQ(equipamento[2].status, QStringLiteral("Erro na manipulação de biometrias"));
    EXPECT_EQ(equipamento[1].imagem, ImagemDigital::Ocioso); // reset by the new delete
}

} // namespace
