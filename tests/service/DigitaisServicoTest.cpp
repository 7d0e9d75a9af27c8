/*
 * Drives the collecting and sending of fingerprint templates between the test database and the
 * fake clock. A test puts employees in the tbcolabrep queue with 'RECOLHER' or 'ENVIAR', fills the
 * clock's memory or tbdigitais with templates, connects, and waits for the queue's action to
 * change. It then compares the RD (collect) and ED (send) requests, the stored templates, the rows
 * of tblogenviafunc and the text log. Waiting for a number of RQ requests serves to let whole
 * cycles pass when the point is that nothing more is asked.
 */
#include "service/DigitaisServico.h"
#include "tests/service/ConexaoServicoTeste.h"

namespace {

const QString PisAna = QStringLiteral("012345678901");
const QString PisBruno = QStringLiteral("098765432109");
// Padded to 20 digits, the form in which RD and ED carry them.
const QString MatAna = QStringLiteral("00000000000000000101");
const QString MatBruno = QStringLiteral("00000000000000000102");

QByteArray Modelo(const char* padrao)
{
    // The pattern must have three characters: 384 / 3 = 128 repeats make exactly 384 bytes.
    return QByteArray(padrao).repeated(384 / 3);
}

// 384 template bytes of every value, frame bytes (STX, ETX) and separators included.
QByteArray ModeloBinario(int semente)
{
    QByteArray modelo(384, '\0');
    // With an odd semente any 256 bytes in a row hold each value once, so 384 bytes cover them
    // all; an even one would skip values. With 3 the bytes start 2, 5, 8.
    for (int i = 0; i < modelo.size(); ++i)
        modelo[i] = static_cast<char>((i * semente + 2) & 0xFF);
    return modelo;
}

// Task D over the fake clock: the 'RECOLHER' queue of the clock.
class DigitaisServicoTest : public ConexaoServicoTeste
{
protected:
    void SetUp() override
    {
        ConexaoServicoTeste::SetUp();
        banco().executar(QStringLiteral("delete from tbdigitais"));
        // The base SetUp has just emptied tbcolaborador, so both employees are inserted anew and
        // their ids must be read again for each test.
        idAna = colaborador(MatAna, QStringLiteral("ANA"), PisAna);
        idBruno = colaborador(MatBruno, QStringLiteral("BRUNO"), PisBruno);
    }
    void TearDown() override
    {
        ConexaoServicoTeste::TearDown();
        banco().executar(QStringLiteral("delete from tbdigitais")); // before the next test's employees go
    }

    // Authorised on the clock, so that task A keeps his row of the clock.
    static int colaborador(const QString& matricula, const QString& nome, const QString& pis)
    {
        const int id = insere(QStringLiteral("insert into tbcolaborador (matricula, nome, pis, usadigital, "
                                             "demitido) values ('%1', '%2', '%3', 'S', 'N')")
                                  .arg(matricula, nome, pis));
        banco().executar(
            QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (%1, %2)")
                .arg(id)
                .arg(idColetor));
        return id;
    }
    static void fila(const QString& pis, const QString& codigoColetor, const QString& acao)
    {
        // The code need not be that of the connected clock: tests use "9001" and "9002" for other
        // clocks that hold the same employee.
        banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor, acaobiometria) values "
                                        "('%1', '%2', '%3')")
                             .arg(pis, codigoColetor, acao));
    }
    static QString acao(const QString& pis, const QString& codigoColetor)
    {
        QSqlQuery q(TesteComBanco::conexao());
        q.exec(
            QStringLiteral("select acaobiometria from tbcolabrep where pis = '%1' and codigocoletor = '%2'")
                .arg(pis, codigoColetor));
        // A missing row gets a text of its own, so that it is not taken for a row whose action is
        // still empty.
        return q.next() ? q.value(0).toString() : QStringLiteral("<sem linha>");
    }
    bool esperaAcao(const QString& pis, const QString& esperada)
    {
        // False when the action has not arrived after 15 seconds.
        return QTest::qWaitFor([&] { return acao(pis, QString::number(idColetor)) == esperada; }, 15000);
    }
    // "dedo tipo digital" of the employee's templates, by finger and family.
    static QStringList digitais(int idColaborador)
    {
        QSqlQuery q(TesteComBanco::conexao());
        // Sorted, so that tests can compare the whole list, which also shows rows that should be
        // gone.
        q.exec(
            QStringLiteral("select dedo, tipoequipamento, digital from tbdigitais where idcolaborador = %1 "
                           "order by dedo, tipoequipamento")
                .arg(idColaborador));
        QStringList linhas;
        while (q.next())
            linhas << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString();
        return linhas;
    }
    QStringList logUsuario() const
    {
        QSqlQuery q(TesteComBanco::conexao());
        // The table also takes rows about other actions; the filter keeps those whose action ends
        // in "biometria".
        q.exec(QStringLiteral("select idcolaborador, acao, status, motivo from tblogenviafunc where acao "
                              "like '%biometria' order by 1"));
        QStringList linhas;
        while (q.next())
            linhas << QStringLiteral("%1 %2 %3 [%4]")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString());
        return linhas;
    }
    QString codigo() const { return QString::number(idColetor); }
    static void digital(int idColaborador, int dedo, const QString& tipo, const QByteArray& texto)
    {
        QSqlQuery q(TesteComBanco::conexao());
        q.prepare(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) "
                                 "values (:id, :dedo, :tipo, :digital)"));
        q.bindValue(QStringLiteral(":id"), idColaborador);
        q.bindValue(QStringLiteral(":dedo"), dedo);
        q.bindValue(QStringLiteral(":tipo"), tipo);
        // Bound instead of written into the SQL, because a "7X" template may hold any byte, quotes
        // included.
        q.bindValue(QStringLiteral(":digital"), texto);
        ASSERT_TRUE(q.exec());
    }
    // The employee as the clock holds him, so that it takes his templates.
    void noRelogio(const QString& matricula, const QString& nome, const QString& pis)
    {
        relogio.memoria.colaboradores.append({pis, nome, true, matricula, {}});
    }

    int idAna = 0;
    int idBruno = 0;
};

TEST_F(DigitaisServicoTest, RecolheOsDedosComoPrismaEEnfileiraOsOutrosRelogios)
{
    // ANA is to be collected from this clock and also has rows on two others, one already
    // 'RECEBIDA' and one with no action. Both must turn to 'ENVIAR', so that the new templates
    // reach those clocks, while BRUNO's row stays as it was.
    fila(PisAna, codigo(), QStringLiteral("RECOLHER"));
    fila(PisAna, QStringLiteral("9001"), QStringLiteral("RECEBIDA"));
    fila(PisAna, QStringLiteral("9002"), QString());
    fila(PisBruno, QStringLiteral("9001"), QStringLiteral("RECEBIDA"));
    // Collecting replaces the employee's "PRISMA" templates as a set: the old one of finger 3 must
    // go although the clock sends nothing for that finger. The "CLASS" one belongs to another
    // family and stays.
    banco().executar(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) "
                                    "values (%1, 1, 'CLASS', 'abc'), (%1, 3, 'PRISMA', 'VELHA')")
                         .arg(idAna));
    relogio.memoria.digitais.insert(MatAna, {Modelo("XYZ"), Modelo("KLM")});
    // The clock counts fingers from 0 and the table from 1, so 0 and 5 are stored as 1 and 6.
    relogio.memoria.dedos.insert(MatAna, {0, 5});
    conecta();
    ASSERT_TRUE(esperaAcao(PisAna, QStringLiteral("RECEBIDA")));
    EXPECT_EQ(pedidos("RD").first(), QByteArray("0+RD+00+D]") + MatAna.toLatin1());
    // A template is stored as upper-case hexadecimal text, two characters a byte: 384 bytes become
    // 768 characters.
    EXPECT_EQ(
        digitais(idAna),
        (QStringList{QStringLiteral("1 CLASS abc"),
                     QStringLiteral("1 PRISMA ") + QString::fromLatin1(Modelo("XYZ").toHex().toUpper()),
                     QStringLiteral("6 PRISMA ") + QString::fromLatin1(Modelo("KLM").toHex().toUpper())}));
    EXPECT_EQ(acao(PisAna, QStringLiteral("9001")), QStringLiteral("ENVIAR"));
    EXPECT_EQ(acao(PisAna, QStringLiteral("9002")), QStringLiteral("ENVIAR"));
    EXPECT_EQ(acao(PisBruno, QStringLiteral("9001")), QStringLiteral("RECEBIDA"));
    // The user log is waited for separately, as its row may come after the queue has changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logUsuario().isEmpty(); }, 5000));
    EXPECT_EQ(logUsuario(), QStringList{QStringLiteral("%1 Recolher biometria OK []").arg(idAna)});
    const QString log = textoLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Receber digital de ") + MatAna + QStringLiteral(" - ANA")));
    EXPECT_TRUE(log.contains(QStringLiteral("Digital recolhida!")));
    // Template data must stay out of the log, whether as plain characters or as hexadecimal; 12
    // hexadecimal digits are the first six bytes.
    EXPECT_FALSE(log.contains(QStringLiteral("XYZXYZ")));
    EXPECT_FALSE(log.contains(QString::fromLatin1(Modelo("XYZ").toHex().left(12))));
}

// Queues filled while the clock is served are worked off at a later cycle: tasks that
// found them empty before do not keep them so.
TEST_F(DigitaisServicoTest, FilasPreenchidasDepoisDeVaziasSaoAtendidas)
{
    const QByteArray prisma = ModeloBinario(3);
    digital(idAna, 1, QStringLiteral("PRISMA"), prisma.toHex().toUpper());
    noRelogio(MatAna, QStringLiteral("ANA"), PisAna);
    relogio.memoria.digitais.insert(MatBruno, {Modelo("XYZ")});
    relogio.memoria.dedos.insert(MatBruno, {0});
    conecta();
    // Both employees included by task A, and cycles with both queues empty.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return acao(PisAna, codigo()) != QStringLiteral("<sem linha>") &&
                   acao(PisBruno, codigo()) != QStringLiteral("<sem linha>");
        },
        15000));
    // The count so far is the starting point: two more RQ requests mean that at least one full
    // cycle has run with the queues empty.
    const int ciclos = relogio.contaPedidos("RQ");
    ASSERT_TRUE(esperaPedidos("RQ", ciclos + 2));
    EXPECT_TRUE(pedidos("ED").isEmpty());
    EXPECT_TRUE(pedidos("RD").isEmpty());
    // Changed directly in the database while the connection stays open, so the service can only
    // notice by reading the queues again.
    banco().executar(QStringLiteral("update tbcolabrep set acaobiometria = 'ENVIAR' where pis = '%1'").arg(PisAna));
    banco().executar(
        QStringLiteral("update tbcolabrep set acaobiometria = 'RECOLHER' where pis = '%1'").arg(PisBruno));
    ASSERT_TRUE(esperaAcao(PisAna, QStringLiteral("ENVIADA")));
    ASSERT_TRUE(esperaAcao(PisBruno, QStringLiteral("RECEBIDA")));
    // Exactly one request each: once done, an employee is not sent or collected again.
    EXPECT_EQ(pedidos("ED").size(), 1);
    EXPECT_EQ(pedidos("RD"), QList<QByteArray>{QByteArray("0+RD+00+D]") + MatBruno.toLatin1()});
}

// A matricula used in two companies: the templates are the queued employee's.
TEST_F(DigitaisServicoTest, MatriculaDeDuasEmpresasGravaParaQuemEstaNaFila)
{
    const QString pisOutra = QStringLiteral("055555555555");
    const int idOutra = colaborador(MatAna, QStringLiteral("ANA OUTRA EMPRESA"), pisOutra);
    // The clock knows templates by matricula alone, and here two employees share one. The PIS of
    // the queue row decides whose they are, so ANA's templates and her row on clock 9001 must stay
    // untouched.
    fila(pisOutra, codigo(), QStringLiteral("RECOLHER"));
    fila(pisOutra, QStringLiteral("9001"), QString());
    fila(PisAna, QStringLiteral("9001"), QStringLiteral("RECEBIDA"));
    relogio.memoria.digitais.insert(MatAna, {Modelo("XYZ")});
    relogio.memoria.dedos.insert(MatAna, {0});
    conecta();
    ASSERT_TRUE(esperaAcao(pisOutra, QStringLiteral("RECEBIDA")));
    EXPECT_EQ(digitais(idOutra),
              QStringList{QStringLiteral("1 PRISMA ") + QString::fromLatin1(Modelo("XYZ").toHex().toUpper())});
    EXPECT_TRUE(digitais(idAna).isEmpty());
    EXPECT_EQ(acao(pisOutra, QStringLiteral("9001")), QStringLiteral("ENVIAR"));
    EXPECT_EQ(acao(PisAna, QStringLiteral("9001")), QStringLiteral("RECEBIDA"));
}

// A refused RD marks the row 'FALHARECEPCAO', stores nothing and does not queue the employee on
// other clocks.
TEST_F(DigitaisServicoTest, RecusaDoRelogioDeixaFalhaRecepcao)
{
    fila(PisAna, codigo(), QStringLiteral("RECOLHER"));
    fila(PisAna, QStringLiteral("9001"), QStringLiteral("RECEBIDA"));
    // Returning nullopt leaves the fake's usual answer in place, so only RD is refused.
    relogio.codigoForcado = [](const ProtocoloPrismaFake::Pedido& p) -> std::optional<int> {
        return p.comando == "RD" ? std::optional<int>(12) : std::nullopt;
    };
    conecta();
    ASSERT_TRUE(esperaAcao(PisAna, QStringLiteral("FALHARECEPCAO")));
    EXPECT_EQ(acao(PisAna, QStringLiteral("9001")), QStringLiteral("RECEBIDA"));
    EXPECT_TRUE(digitais(idAna).isEmpty());
    EXPECT_TRUE(textoLog().contains(QStringLiteral("Digital não foi recolhida!")));
}

TEST_F(DigitaisServicoTest, SemDigitaisNaRespostaPerguntaTresVezesEPassaAoProximo)
{
    fila(PisAna, codigo(), QStringLiteral("RECOLHER"));
    fila(PisBruno, codigo(), QStringLiteral("RECOLHER"));
    relogio.memoria.digitais.insert(MatBruno, {Modelo("KLM")});
    relogio.codigoForcado = [](const ProtocoloPrismaFake::Pedido& p) -> std::optional<int> {
        // ANA's matricula ends in 101 and BRUNO's in 102, so only her request gets code 0 with no
        // templates behind it.
        return p.comando == "RD" && p.dados.endsWith("101") ? std::optional<int>(0) : std::nullopt;
    };
    conecta();
    ASSERT_TRUE(esperaAcao(PisBruno, QStringLiteral("RECEBIDA")));
    // Later cycles ask nobody more: ANA stays queued, BRUNO is out of the queue.
    ASSERT_TRUE(esperaPedidos("RQ", 3));
    const QByteArray ana = QByteArray("0+RD+00+D]") + MatAna.toLatin1();
    const QByteArray bruno = QByteArray("0+RD+00+D]") + MatBruno.toLatin1();
    // The three tries for ANA come one after the other, and BRUNO follows. She keeps 'RECOLHER',
    // yet the later cycles of this connection leave her alone.
    EXPECT_EQ(pedidos("RD"), (QList<QByteArray>{ana, ana, ana, bruno}));
    EXPECT_EQ(acao(PisAna, codigo()), QStringLiteral("RECOLHER"));
    EXPECT_TRUE(digitais(idAna).isEmpty());
    EXPECT_EQ(digitais(idBruno).size(), 1);
}

// One ED carries every template of the employee the clock can take, numbered from 0:
// a "PRISMA" one as its bytes, a "7X" one as its characters 5 to 388; the "CLASS" one
// is left out. An employee who does not use fingerprints is never sent.
TEST_F(DigitaisServicoTest, EnviaPrismaE7XNumEDEMarcaEnviada)
{
    // Replaces the log before connecting, since the connection is handed a reference to it. With
    // the last flag on, the log also shows the traffic, marked ">>>> ", which is where template
    // bytes could appear.
    log = std::make_unique<LogServico>(pasta.path() + QLatin1Char('/'), true, true);
    const QByteArray prisma = ModeloBinario(7);
    const QByteArray sete = ModeloBinario(13);
    fila(PisAna, codigo(), QStringLiteral("ENVIAR"));
    digital(idAna, 1, QStringLiteral("PRISMA"), prisma.toHex().toUpper());
    digital(idAna, 2, QStringLiteral("CLASS"), "texto do iDClass");
    // The four characters "7X01" are a prefix; the template proper is the 384 bytes after them,
    // characters 5 to 388.
    digital(idAna, 3, QStringLiteral("7X"), "7X01" + sete);
    noRelogio(MatAna, QStringLiteral("ANA"), PisAna);
    fila(PisBruno, codigo(), QStringLiteral("ENVIAR"));
    // BRUNO is queued, has a usable template and is on the clock; not using fingerprints is the
    // one thing that keeps him from being sent.
    banco().executar(
        QStringLiteral("update tbcolaborador set usadigital = 'N' where idcolaborador = %1").arg(idBruno));
    digital(idBruno, 1, QStringLiteral("PRISMA"), prisma.toHex().toUpper());
    noRelogio(MatBruno, QStringLiteral("BRUNO"), PisBruno);
    conecta();
    ASSERT_TRUE(esperaAcao(PisAna, QStringLiteral("ENVIADA")));
    ASSERT_TRUE(esperaPedidos("RQ", 3));
    const QList<QByteArray> enviados = pedidos("ED");
    ASSERT_EQ(enviados.size(), 1);
    // After the matricula comes the number of templates, 2, then each one behind its own number:
    // "0{" and the first, "1{" and the second. The "7X" one is number 1 although it was finger 3.
    EXPECT_EQ(enviados[0], QByteArray("0+ED+00+D]") + MatAna.toLatin1() + "}2}0{" + prisma + "1{" + sete);
    EXPECT_EQ(relogio.memoria.digitais.value(MatAna), (QList<QByteArray>{prisma, sete}));
    EXPECT_FALSE(relogio.memoria.digitais.contains(MatBruno));
    EXPECT_EQ(acao(PisBruno, codigo()), QStringLiteral("ENVIAR"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logUsuario().isEmpty(); }, 5000));
    EXPECT_EQ(logUsuario(), QStringList{QStringLiteral("%1 Enviar biometria OK []").arg(idAna)});
    const QString texto = textoLog();
    EXPECT_TRUE(texto.contains(QStringLiteral("Enviar digital de ") + MatAna + QStringLiteral(" - ANA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Digital enviada!")));
    EXPECT_TRUE(texto.contains(QStringLiteral("TODAS DIGITAIS ENVIADAS")));
    EXPECT_TRUE(texto.contains(QStringLiteral(">>>> ")));
    for (const QByteArray& modelo : {prisma, sete}) {
        // Six bytes from position 10 are looked for both spaced and joined. With semente 7 they
        // are 72, 79, 86, 93, 100 and 107, that is "48 4F 56 5D 64 6B" or "484F565D646B".
        EXPECT_FALSE(texto.contains(QString::fromLatin1(modelo.mid(10, 6).toHex(' ').toUpper())));
        EXPECT_FALSE(texto.contains(QString::fromLatin1(modelo.mid(10, 6).toHex().toUpper())));
    }
}

// A refused send leaves a 'FALHA' row and the employee queued, sent again at a later
// cycle; one with only templates the clock cannot take is never sent, stays queued and
// leaves one 'FALHA' row for the connection.
TEST_F(DigitaisServicoTest, RecusaOuNadaParaEnviarDeixaEnviar)
{
    fila(PisAna, codigo(), QStringLiteral("ENVIAR"));
    // Left in lower-case hexadecimal, unlike in the other tests: both forms must be taken.
    digital(idAna, 1, QStringLiteral("PRISMA"), ModeloBinario(5).toHex());
    noRelogio(MatAna, QStringLiteral("ANA"), PisAna);
    fila(PisBruno, codigo(), QStringLiteral("ENVIAR"));
    // BRUNO has three templates, each of a family this clock cannot take, so there is nothing to
    // put in an ED for him.
    digital(idBruno, 1, QStringLiteral("CLASS"), "texto do iDClass");
    digital(idBruno, 2, QStringLiteral("TOPD"), "texto do Top Data");
    digital(idBruno, 3, QStringLiteral("B1000"), "texto do B1000");
    noRelogio(MatBruno, QStringLiteral("BRUNO"), PisBruno);
    relogio.codigoForcado = [](const ProtocoloPrismaFake::Pedido& p) -> std::optional<int> {
        return p.comando == "ED" ? std::optional<int>(27) : std::nullopt;
    };
    conecta();
    // A second ED shows that the refused employee was tried again.
    ASSERT_TRUE(esperaPedidos("ED", 2));
    // Three rows at least: one for each of ANA's two refusals and the single one for BRUNO.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logUsuario().size() >= 3; }, 5000));
    EXPECT_EQ(acao(PisAna, codigo()), QStringLiteral("ENVIAR"));
    EXPECT_EQ(acao(PisBruno, codigo()), QStringLiteral("ENVIAR"));
    // ANA's one template gives "}1}0{": a count of 1, then number 0. An ED for BRUNO would fail
    // this check.
    for (const QByteArray& enviado : pedidos("ED"))
        EXPECT_TRUE(enviado.startsWith(QByteArray("0+ED+00+D]") + MatAna.toLatin1() + "}1}0{"));
    const QStringList linhas = logUsuario();
    EXPECT_EQ(linhas.count(QStringLiteral("%1 Enviar biometria FALHA []").arg(idBruno)), 1);
    // Apart from BRUNO's one row, the rest must be ANA's, however many cycles have run by now.
    EXPECT_EQ(linhas.count(QStringLiteral("%1 Enviar biometria FALHA []").arg(idAna)), linhas.size() - 1);
    const QString texto = textoLog();
    // The clock's return code goes into the log between brackets.
    EXPECT_TRUE(texto.contains(QStringLiteral("Digital não foi enviada! Retorno: [27] ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Digital de ") + MatBruno +
                               QStringLiteral(" - BRUNO não pode ser enviada")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Digital enviada!")));
}

} // namespace
