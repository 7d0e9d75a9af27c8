#include "service/DigitaisServico.h"
#include "tests/service/ConexaoServicoTeste.h"

namespace {

const QString PisAna = QStringLiteral("012345678901");
const QString PisBruno = QStringLiteral("098765432109");
const QString MatAna = QStringLiteral("00000000000000000101");
const QString MatBruno = QStringLiteral("00000000000000000102");

QByteArray Modelo(const char* padrao)
{
    return QByteArray(padrao).repeated(384 / 3);
}

// Task D over the fake clock: the 'RECOLHER' queue of the clock.
class DigitaisServicoTest : public ConexaoServicoTeste
{
protected:
    void SetUp() override
    {
        ConexaoServicoTeste::SetUp();
        banco().executar(QStringLiteral("delete from tbdigitais"));
        idAna = colaborador(MatAna, QStringLiteral("ANA"), PisAna);
        idBruno = colaborador(MatBruno, QStringLiteral("BRUNO"), PisBruno);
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
        return q.next() ? q.value(0).toString() : QStringLiteral("<sem linha>");
    }
    bool esperaAcao(const QString& pis, const QString& esperada)
    {
        return QTest::qWaitFor([&] { return acao(pis, QString::number(idColetor)) == esperada; }, 15000);
    }
    // "dedo tipo digital" of the employee's templates, by finger and family.
    static QStringList digitais(int idColaborador)
    {
        QSqlQuery q(TesteComBanco::conexao());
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

    int idAna = 0;
    int idBruno = 0;
};

TEST_F(DigitaisServicoTest, RecolheOsDedosComoPrismaEEnfileiraOsOutrosRelogios)
{
    fila(PisAna, codigo(), QStringLiteral("RECOLHER"));
    fila(PisAna, QStringLiteral("9001"), QStringLiteral("RECEBIDA"));
    fila(PisAna, QStringLiteral("9002"), QString());
    fila(PisBruno, QStringLiteral("9001"), QStringLiteral("RECEBIDA"));
    banco().executar(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) "
                                    "values (%1, 1, 'CLASS', 'abc'), (%1, 3, 'PRISMA', 'VELHA')")
                         .arg(idAna));
    relogio.memoria.digitais.insert(MatAna, {Modelo("XYZ"), Modelo("KLM")});
    relogio.memoria.dedos.insert(MatAna, {0, 5});
    conecta();
    ASSERT_TRUE(esperaAcao(PisAna, QStringLiteral("RECEBIDA")));
    EXPECT_EQ(pedidos("RD").first(), QByteArray("0+RD+00+D]") + MatAna.toLatin1());
    EXPECT_EQ(
        digitais(idAna),
        (QStringList{QStringLiteral("1 CLASS abc"),
                     QStringLiteral("1 PRISMA ") + QString::fromLatin1(Modelo("XYZ").toHex().toUpper()),
                     QStringLiteral("6 PRISMA ") + QString::fromLatin1(Modelo("KLM").toHex().toUpper())}));
    EXPECT_EQ(acao(PisAna, QStringLiteral("9001")), QStringLiteral("ENVIAR"));
    EXPECT_EQ(acao(PisAna, QStringLiteral("9002")), QStringLiteral("ENVIAR"));
    EXPECT_EQ(acao(PisBruno, QStringLiteral("9001")), QStringLiteral("RECEBIDA"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logUsuario().isEmpty(); }, 5000));
    EXPECT_EQ(logUsuario(), QStringList{QStringLiteral("%1 Recolher biometria OK []").arg(idAna)});
    const QString log = textoLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Receber digital de ") + MatAna + QStringLiteral(" - ANA")));
    EXPECT_TRUE(log.contains(QStringLiteral("Digital recolhida!")));
    EXPECT_FALSE(log.contains(QStringLiteral("XYZXYZ")));
    EXPECT_FALSE(log.contains(QString::fromLatin1(Modelo("XYZ").toHex().left(12))));
}

TEST_F(DigitaisServicoTest, RecusaDoRelogioDeixaFalhaRecepcao)
{
    fila(PisAna, codigo(), QStringLiteral("RECOLHER"));
    fila(PisAna, QStringLiteral("9001"), QStringLiteral("RECEBIDA"));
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
        return p.comando == "RD" && p.dados.endsWith("101") ? std::optional<int>(0) : std::nullopt;
    };
    conecta();
    ASSERT_TRUE(esperaAcao(PisBruno, QStringLiteral("RECEBIDA")));
    // Later cycles ask nobody more: ANA stays queued, BRUNO is out of the queue.
    ASSERT_TRUE(esperaPedidos("RQ", 3));
    const QByteArray ana = QByteArray("0+RD+00+D]") + MatAna.toLatin1();
    const QByteArray bruno = QByteArray("0+RD+00+D]") + MatBruno.toLatin1();
    EXPECT_EQ(pedidos("RD"), (QList<QByteArray>{ana, ana, ana, bruno}));
    EXPECT_EQ(acao(PisAna, codigo()), QStringLiteral("RECOLHER"));
    EXPECT_TRUE(digitais(idAna).isEmpty());
    EXPECT_EQ(digitais(idBruno).size(), 1);
}

} // namespace
