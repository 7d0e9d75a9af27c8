#include "tests/agents/QuillomProgramaTeste.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/NsrErradoTeste.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// quillom against a Prisma clock one of whose records carries a wrong NSR.
class QuillomNsrErradoTest : public QuillomProgramaTeste
{
protected:
    // Runs it for a new schedule of the clock; its exit code.
    int executaAgendamento(int idColetor)
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, inicio, status) "
                                  "values (%1, now(), curdate(), 'EXECUTADO')")
                       .arg(idColetor)));
        return executa({q.lastInsertId().toString()});
    }

    QString valor(const QString& sql) { return banco().linhas(sql).value(0); }

    // A Prisma clock of `quantidade` punches, as a row of tbcoletor; its id.
    int cadastra(RelogioPrismaFake& relogio, int quantidade)
    {
        relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330040000"));
        relogio.memoria.adicionaMarcacoes(quantidade);
        QSqlQuery q(conexao());
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip) values "
                                  "('Portaria', 'PRISMA', '127.0.0.1', '%1')")
                       .arg(relogio.porta())));
        return q.lastInsertId().toInt();
    }
    QString armazenados(int id)
    {
        return valor(
            QStringLiteral("select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where idcoletor = %1")
                .arg(id));
    }
    QString recusados(int id)
    {
        return valor(QStringLiteral("select group_concat(concat_ws('-', nsrinicial, nsrfinal) order by "
                                    "nsrinicial) from tbafdrecusado where idcoletor = %1")
                         .arg(id));
    }
    QString sucessos(int id)
    {
        return valor(QStringLiteral("select group_concat(sucesso order by idlogcoleta) from tblogcoleta where "
                                    "idcoletor = %1")
                         .arg(id));
    }
};

// The first NSR of each RR request received from `desde` on.
QList<int> InicioDosPedidos(const RelogioPrismaFake& relogio, qsizetype desde)
{
    static const QRegularExpression rr(QStringLiteral("RR\\+\\d+\\+N\\]\\d+\\](\\d+)$"));
    QList<int> inicios;
    for (const RelogioPrismaFake::Requisicao& r : relogio.requisicoes().mid(desde)) {
        const QRegularExpressionMatch m = rr.match(QString::fromLatin1(r.payload));
        if (m.hasMatch())
            inicios << m.captured(1).toInt();
    }
    return inicios;
}

} // namespace

// One record of a clock of 200 carries a wrong NSR, past the count or within it, the next
// one's, in the middle of a batch of 50 or as its last, or 999999999. The first run stops
// there ("N", exit code 1); the second meets it again and ends "S": the record is refused
// in its place (kept in prisma<id>.err, one row of tbafdrecusado), every other record is
// stored under its own NSR, the clock's own, nothing past 200 is recorded; punches added
// later come in the next run, which asks nothing again.
TEST_F(QuillomNsrErradoTest, RegistroComNsrErradoRecusadoNoSeuLugarEAColetaSegue)
{
    const CasoNsrErrado casos[] = {
        {"no meio do lote", 75, "000099999"},
        {"no fim do lote", 100, "000099999"},
        {"999999999", 150, "999999999"},
        {"fora de ordem, dentro do anunciado", 30, "000000150"},
        {"no fim do lote, dentro do anunciado", 100, "000000150"},
        {"o número do seguinte", 75, "000000076"},
    };
    constexpr int Quantidade = 200;
    constexpr int Novas = 20;
    for (const CasoNsrErrado& c : casos) {
        SCOPED_TRACE(c.nome);
        RelogioPrismaFake relogio;
        relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330040000"));
        relogio.memoria.adicionaMarcacoes(Quantidade);
        const QByteArray errado = NumeraErrado(relogio.memoria.registros, c);
        QSqlQuery q(conexao());
        ASSERT_TRUE(
            q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip) values "
                                  "('Portaria', 'PRISMA', '127.0.0.1', '%1')")
                       .arg(relogio.porta())));
        const int id = q.lastInsertId().toInt();
        const QString erros = pasta.filePath(QStringLiteral("prisma%1.err").arg(id));
        const auto armazenados = [&] {
            return valor(
                QStringLiteral("select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where "
                               "idcoletor = %1")
                    .arg(id));
        };
        const auto conferidos = [&] { return ComoNoRelogio(conexao(), id, relogio.memoria.registros, c); };
        const QString recusados =
            QStringLiteral(
                "select group_concat(concat_ws('-', nsrinicial, nsrfinal, conteudo)) from tbafdrecusado "
                "where idcoletor = %1")
                .arg(id);
        const QString umaRecusa = QStringLiteral("%1-%1-%2").arg(c.nsr).arg(QString::fromLatin1(errado));

        EXPECT_EQ(executaAgendamento(id), 0);
        EXPECT_EQ(sucessos(id), QStringLiteral("S"));
        EXPECT_EQ(armazenados(), QStringLiteral("%1/1/%2").arg(Quantidade - 1).arg(Quantidade));
        EXPECT_EQ(conferidos(), Quantidade - 1) << "every record under its own NSR";
        EXPECT_EQ(valor(recusados), umaRecusa);
        EXPECT_EQ(LeArquivo(erros).count(errado), 1);
        EXPECT_EQ(QFile::permissions(erros),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        const qsizetype pedidosAntes = relogio.requisicoes().size();
        relogio.memoria.adicionaMarcacoes(Novas);
        EXPECT_EQ(executaAgendamento(id), 0);
        EXPECT_EQ(sucessos(id), QStringLiteral("S,S"));
        EXPECT_EQ(armazenados(),
                  QStringLiteral("%1/1/%2").arg(Quantidade + Novas - 1).arg(Quantidade + Novas));
        EXPECT_EQ(conferidos(), Quantidade + Novas - 1);
        EXPECT_EQ(InicioDosPedidos(relogio, pedidosAntes), (QList<int>{Quantidade, Quantidade + 1}));
        EXPECT_EQ(valor(recusados), umaRecusa) << "told once, not asked again";
        EXPECT_EQ(LeArquivo(erros).count(errado), 1);
    }
}

// A record of a clock of 200 reads the NSR of the record before it, in the middle of a
// batch of 50, as its last line or as the first line of the next batch: the run reads it
// again and ends "S" with the first of the two stored under that NSR (the clock's own) and
// the second refused in its place, kept once; no gap is recorded. (The first run stopped
// there and the second decided.)
TEST_F(QuillomNsrErradoTest, NsrRepetidoRecusadoNoLugarQueTomou)
{
    for (const int nsr : {75, 100, 101}) {
        SCOPED_TRACE(nsr);
        RelogioPrismaFake relogio;
        const int id = cadastra(relogio, 200);
        const CasoNsrErrado c{"repetido", nsr, QByteArray::number(nsr - 1).rightJustified(9, '0')};
        const QByteArray repetido = NumeraErrado(relogio.memoria.registros, c);
        ASSERT_NE(repetido, relogio.memoria.registros[nsr - 1]);

        EXPECT_EQ(executaAgendamento(id), 0);
        EXPECT_EQ(sucessos(id), QStringLiteral("S"));
        EXPECT_EQ(armazenados(id), QStringLiteral("199/1/200"));
        EXPECT_EQ(ComoNoRelogio(conexao(), id, relogio.memoria.registros, c), 199)
            << "every record under its own NSR";
        EXPECT_EQ(recusados(id), QStringLiteral("%1-%1").arg(nsr));
        EXPECT_EQ(LeArquivo(pasta.filePath(QStringLiteral("prisma%1.err").arg(id))).count(repetido), 1);
    }
}

// A punch made while quillom collects (after the clock announced its count) lies past
// that count in the last batch: the run ends "S" without it and without a word about it;
// the next run collects it.
TEST_F(QuillomNsrErradoTest, MarcacaoFeitaDuranteAColetaFicaParaAProxima)
{
    RelogioPrismaFake relogio;
    const int id = cadastra(relogio, 210); // the last batch of 50 asks past the count
    bool marcou = false;
    const QMetaObject::Connection ligacao =
        QObject::connect(&relogio, &RelogioPrismaFake::pedido, [&](const QByteArray& payload) {
            if (!marcou && payload.contains("+RR+")) {
                marcou = true;
                relogio.memoria.adicionaMarcacoes(1);
            }
        });
    const QString erros = pasta.filePath(QStringLiteral("prisma%1.err").arg(id));
    const QString log = pasta.filePath(QStringLiteral("quillom.log"));

    EXPECT_EQ(executaAgendamento(id), 0);
    QObject::disconnect(ligacao);
    ASSERT_TRUE(marcou);
    EXPECT_EQ(sucessos(id), QStringLiteral("S"));
    EXPECT_EQ(armazenados(id), QStringLiteral("210/1/210"));
    EXPECT_EQ(recusados(id), QString());
    EXPECT_FALSE(QFile::exists(erros));
    EXPECT_FALSE(LeArquivo(log).contains("recusado")) << LeArquivo(log).toStdString();

    EXPECT_EQ(executaAgendamento(id), 0);
    EXPECT_EQ(sucessos(id), QStringLiteral("S,S"));
    EXPECT_EQ(armazenados(id), QStringLiteral("211/1/211"));
    EXPECT_EQ(ComoNoRelogio(conexao(), id, relogio.memoria.registros, {"", 0, {}}), 211);
    EXPECT_EQ(recusados(id), QString());
    EXPECT_FALSE(QFile::exists(erros));
    EXPECT_FALSE(LeArquivo(log).contains("recusado"));
}

// An NSR the clock's numbering skipped (the batch from it starts at the next, and the clock
// answers 28 for it alone): the run asks it again on a new connection, records it once as
// skipped, stores the rest and ends "S"; every record the clock holds is stored once, as
// the clock holds it, and nothing goes to the refused-record file. (The first run stopped
// there, and a clock answering 28 at a skipped NSR stalled quillom with any resend.)
TEST_F(QuillomNsrErradoTest, NsrPuladoDecididoNaMesmaColeta)
{
    RelogioPrismaFake relogio;
    const int id = cadastra(relogio, 120);
    relogio.memoria.registros.remove(80);
    EXPECT_EQ(executaAgendamento(id), 0);
    EXPECT_EQ(sucessos(id), QStringLiteral("S"));
    EXPECT_EQ(armazenados(id), QStringLiteral("119/1/120"));
    EXPECT_EQ(ComoNoRelogio(conexao(), id, relogio.memoria.registros, {"", 80, {}}), 119);
    EXPECT_EQ(recusados(id), QStringLiteral("80-80"));
    EXPECT_GT(relogio.conexoes(), 1) << "read again on a new connection";
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("prisma%1.err").arg(id))));
    EXPECT_TRUE(LeArquivo(pasta.filePath(QStringLiteral("quillom.log"))).contains("O equipamento pulou o NSR 80"));
}

// Neighbours met in one run: NSR 100 skipped and the record 101 numbered 102 (the clock
// answering 28 for 100 alone), and two records in a row each numbered as the next one
// (55 reads 56, 56 reads 57). quillom ends "S" at once: the skip recorded, the misnumbered
// lines refused in their places with their bytes, every other record stored once as the
// clock has it. (Old code: the first stalled the clock for good; the second stored the
// clock's 55 and 56 as 56 and 57, altered, and lost its 57.)
TEST_F(QuillomNsrErradoTest, PuladoSeguidoDeNumeradoErradoEDoisSeguidosNumaColeta)
{
    struct Caso
    {
        const char* nome;
        QList<int> pulados;
        QList<std::pair<int, int>> numerados; // NSR, what its line says
        QString recusados;
    };
    const Caso casos[] = {
        {"100 pulado, 101 diz 102", {100}, {{101, 102}}, QStringLiteral("100-100,101-101")},
        {"55 diz 56, 56 diz 57", {}, {{55, 56}, {56, 57}}, QStringLiteral("55-55,56-56")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RelogioPrismaFake relogio;
        const int id = cadastra(relogio, 200);
        QList<QByteArray> errados;
        for (const int nsr : c.pulados)
            relogio.memoria.registros.remove(nsr);
        for (const auto& [nsr, diz] : c.numerados)
            errados << NumeraErrado(relogio.memoria.registros,
                                    {"", nsr, QByteArray::number(diz).rightJustified(9, '0')});
        EXPECT_EQ(executaAgendamento(id), 0);
        EXPECT_EQ(sucessos(id), QStringLiteral("S"));
        EXPECT_EQ(armazenados(id), QStringLiteral("198/1/200"));
        int iguais = 0;
        for (int nsr = 1; nsr <= 200; ++nsr)
            iguais += relogio.memoria.registros.contains(nsr) &&
                      valor(QStringLiteral("select conteudo from tbafd where idcoletor = %1 and nsr = %2")
                                .arg(id)
                                .arg(nsr))
                              .toLatin1() == relogio.memoria.registros.value(nsr);
        EXPECT_EQ(iguais, 198) << "every stored record the clock's own";
        EXPECT_EQ(recusados(id), c.recusados);
        for (const QByteArray& errado : errados)
            EXPECT_EQ(LeArquivo(pasta.filePath(QStringLiteral("prisma%1.err").arg(id)))
                          .count(" - " + errado + "\n"),
                      1);
    }
}

// The highest stored record is not the clock's (another device answers at its address):
// the run stores nothing, writes no AFD file, ends "N" and logs why.
TEST_F(QuillomNsrErradoTest, OutroRelogioNaoColetaNadaEDizNoLog)
{
    RelogioPrismaFake relogio;
    const int id = cadastra(relogio, 30);
    EXPECT_EQ(executaAgendamento(id), 0);
    relogio.memoria.registros.clear();
    relogio.memoria.adicionaMarcacoes(40, QStringLiteral("099999999999"));
    const QStringList arquivos = QDir(pasta.filePath(QStringLiteral("AFD"))).entryList(QDir::Files);

    EXPECT_EQ(executaAgendamento(id), 1);
    EXPECT_EQ(sucessos(id), QStringLiteral("S,N"));
    EXPECT_EQ(armazenados(id), QStringLiteral("30/1/30"));
    EXPECT_EQ(QDir(pasta.filePath(QStringLiteral("AFD"))).entryList(QDir::Files), arquivos) << "no file";
    EXPECT_TRUE(LeArquivo(pasta.filePath(QStringLiteral("quillom.log")))
                    .contains("o relógio não tem o registro NSR 30 gravado: coleta não realizada"));
}
