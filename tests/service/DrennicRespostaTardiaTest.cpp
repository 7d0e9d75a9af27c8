#include "tests/service/DrennicTeste.h"

#include <QSqlQuery>

namespace {

class DrennicRespostaTardiaTest : public DrennicTeste
{
};

} // namespace

// The clock answers its first batch of records twice, the second time late: just before
// its answer to the next batch, while that request waits (as a clock that answered late
// a request the service gave up and asked again). The late answer is no answer to the
// next request: every record is stored once as the clock has it, nothing is refused and
// no cycle fails. (Read as the next batch, its ten records were refused for good in the
// places of the next ten, and every later batch was read one request late.)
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
