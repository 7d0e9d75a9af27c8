#include "tests/service/DrennicTeste.h"

#include <QSqlQuery>

namespace {

class DrennicRespostaTardiaTest : public DrennicTeste
{
};

} // namespace

// The clock answers its first batch of records twice, the second time late: just before
// its answer to the next batch, while that request waits (as a clock that answered late
// a request the service gave up and asked again). Nothing tells the copy from the answer
// but its bytes, which are not looked at: read as the next batch, its lines out of their
// places are a doubt, the cycle ends there, the real answer that follows comes unasked and
// the next cycle asks no batch; the cycles after read the place again. Every record is
// stored once as the clock has it, nothing is refused and no cycle fails. (Once, read as
// the next batch, its ten records were refused for good in the places of the next ten,
// and every later batch was read one request late.)
TEST_F(DrennicRespostaTardiaTest, RespostaTardiaNaoETomadaPeloPedidoSeguinte)
{
    const int idEmpresa = cadastraEmpresaDeUmMinuto(QStringLiteral("EMPRESA TARDIA"));
    ASSERT_NO_FATAL_FAILURE(inicia());
    constexpr int Quantidade = 30;
    const QByteArray nrRep = "00014003750000901";
    const int id = cadastraRelogioCliente(nrRep, idEmpresa);
    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    relogio.memoria.adicionaMarcacoes(Quantidade);
    relogio.respostaTardia = "RR";
    const auto valor = [&](const QString& sql) { return banco().linhas(sql.arg(id)).value(0); };
    const auto armazenados = [&] {
        return valor(
            QStringLiteral("select concat_ws('/', count(*), count(distinct nsr), min(nsr), max(nsr)) "
                           "from tbafd where idcoletor = %1"));
    };

    EXPECT_TRUE(atendeAte(
        relogio, [&] { return armazenados() == QStringLiteral("30/30/1/30"); }, 30000))
        << armazenados().toStdString() << registro(nrRep);
    EXPECT_TRUE(relogio.respostaTardia.isEmpty()) << "the late answer went";
    int iguais = 0;
    for (const QString& linha : banco().linhas(
             QStringLiteral("select concat(nsr, '|', conteudo) from tbafd where idcoletor = %1").arg(id))) {
        const qsizetype barra = linha.indexOf(u'|');
        iguais +=
            relogio.memoria.registros.value(linha.left(barra).toInt()) == linha.mid(barra + 1).toLatin1();
    }
    EXPECT_EQ(iguais, Quantidade);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafdrecusado where idcoletor = %1")),
              QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("recusados%1.err").arg(id))));
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from tblogsincronizador where idcoletor = %1 and status = "
                             "'FALHA'")),
        QStringLiteral("0"));
}

// A clock stuck on its answer to the first batch: asked the next, it sends that answer again
// and again, never the one asked. The first copy, read as the next batch, is a doubt; the
// copies that keep coming end every later cycle at its count, so no copy is ever read as a
// fresh answer that decides: nothing is refused, nothing stored beyond the ten records
// read, and the log says why no batch is asked.
TEST_F(DrennicRespostaTardiaTest, RelogioPresoNumaRespostaNaoTemRegistroRecusado)
{
    const int idEmpresa = cadastraEmpresaDeUmMinuto(QStringLiteral("EMPRESA PRESA"));
    ASSERT_NO_FATAL_FAILURE(inicia());
    const QByteArray nrRep = "00014003750000902";
    const int id = cadastraRelogioCliente(nrRep, idEmpresa);
    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    relogio.memoria.adicionaMarcacoes(30);
    relogio.respostaRepetida = "RR";
    relogio.msEntreRepeticoes = 50;
    const auto valor = [&](const QString& sql) { return banco().linhas(sql.arg(id)).value(0); };

    ASSERT_TRUE(atendeAte(
        relogio, [&] { return relogio.contaPedidos("RR") >= 2; }, 30000))
        << registro(nrRep);
    const int contagens = relogio.contaPedidos("RQ");
    EXPECT_TRUE(atendeAte(
        relogio, [&] { return relogio.contaPedidos("RQ") >= contagens + 4; }, 30000))
        << registro(nrRep);
    EXPECT_EQ(relogio.contaPedidos("RR"), 2) << registro(nrRep);
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where "
                                   "idcoletor = %1")),
              QStringLiteral("10/1/10"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafdrecusado where idcoletor = %1")),
              QStringLiteral("0"));
    EXPECT_TRUE(LeArquivo(arquivoLog(nrRep)).contains("Chegaram lotes de registros n")) << registro(nrRep);
    EXPECT_TRUE(relogio.conectado());
}
