#include "tests/service/DrennicTeste.h"
#include "tests/support/NsrErradoTeste.h"

#include <QSqlQuery>

namespace {

class DrennicNsrErradoTest : public DrennicTeste
{
};

} // namespace

// One record of 30 carries a wrong NSR, past the count or within it, in the middle of a
// batch of ten or as its last, or 999999999 as the clock's last record. The cycles store
// every other record under its own NSR and, the second time they meet it, refuse that one
// in its place, once (its row, its bytes in recusados<id>.err, mode 0600); no cycle
// fails; punches added later come in the next cycles, the refused one never asked for
// again.
TEST_F(DrennicNsrErradoTest, RegistroComNsrErradoRecusadoNoSeuLugarEOsCiclosSeguem)
{
    const CasoNsrErrado casos[] = {
        {"no meio do lote", 15, "000099999"},
        {"no fim do lote", 20, "000099999"},
        {"999999999", 30, "999999999"},
        {"lote que volta", 12, "000000003"},
        {"no fim do lote, dentro da contagem", 20, "000000025"},
    };
    const int idEmpresa = cadastraEmpresaDeUmMinuto(QStringLiteral("EMPRESA NSR"));
    ASSERT_NO_FATAL_FAILURE(inicia());
    constexpr int Quantidade = 30;
    int numero = 0;
    for (const CasoNsrErrado& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray nrRep = QByteArray::number(14003750000100 + ++numero).rightJustified(17, '0');
        const int id = cadastraRelogioCliente(nrRep, idEmpresa);
        RelogioClienteFake relogio;
        relogio.nrRep = nrRep;
        relogio.memoria.adicionaMarcacoes(Quantidade);
        const QByteArray errado = NumeraErrado(relogio.memoria.registros, c);
        const auto valor = [&](const QString& sql) { return banco().linhas(sql.arg(id)).value(0); };
        const auto armazenados = [&] {
            return valor(
                QStringLiteral("select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where "
                               "idcoletor = %1"));
        };
        const auto conferidos = [&] { return ComoNoRelogio(conexao(), id, relogio.memoria.registros, c); };
        const QString recusados = QStringLiteral(
            "select group_concat(concat_ws('-', nsrinicial, nsrfinal, conteudo)) from tbafdrecusado where "
            "idcoletor = %1");
        const QString umaRecusa = QStringLiteral("%1-%1-%2").arg(c.nsr).arg(QString::fromLatin1(errado));
        const QString erros = pasta.filePath(QStringLiteral("recusados%1.err").arg(id));
        // Stored, and the wrong one decided (the cycle after the one that met it first).
        const auto atende = [&](const QString& esperado) {
            return atendeAte(
                relogio, [&] { return armazenados() == esperado && valor(recusados) == umaRecusa; }, 30000);
        };

        // The clock's last record refused, the highest stored is the one before it.
        const int maior = c.nsr == Quantidade ? Quantidade - 1 : Quantidade;
        EXPECT_TRUE(atende(QStringLiteral("%1/1/%2").arg(Quantidade - 1).arg(maior))) << armazenados().toStdString();
        EXPECT_EQ(conferidos(), Quantidade - 1);
        EXPECT_EQ(valor(recusados), umaRecusa);
        EXPECT_EQ(LeArquivo(erros).count(errado), 1);
        EXPECT_EQ(QFile::permissions(erros),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        const qsizetype pedidosAntes = relogio.pedidos.size();
        relogio.memoria.adicionaMarcacoes(5);
        EXPECT_TRUE(atende(QStringLiteral("%1/1/%2").arg(Quantidade + 4).arg(Quantidade + 5)))
            << armazenados().toStdString();
        EXPECT_EQ(conferidos(), Quantidade + 4);
        EXPECT_EQ(valor(recusados), umaRecusa) << "told once";
        EXPECT_EQ(LeArquivo(erros).count(errado), 1);
        // The highest stored is read again first (the check that the same clock answers).
        for (const RelogioClienteFake::Pedido& p : relogio.pedidos.mid(pedidosAntes)) {
            if (p.payload.startsWith("0+RR+")) {
                const int pedido = p.payload.mid(p.payload.lastIndexOf(']') + 1).toInt();
                EXPECT_TRUE(pedido >= maior && pedido != c.nsr) << "asked again: " << p.payload.toStdString();
            }
        }
        EXPECT_EQ(
            valor(QStringLiteral("select count(*) from tblogsincronizador where idcoletor = %1 and status = "
                                 "'FALHA'")),
            QStringLiteral("0"));
    }
}

// A punch made during a cycle (after the clock gave its count) comes past that count in
// the cycle's last batch of ten: it is left for the next cycle, which stores it, and no
// refusal names it (no row, no refused-record file, nothing in the log).
TEST_F(DrennicNsrErradoTest, MarcacaoFeitaDuranteOCicloFicaParaOProximo)
{
    const int idEmpresa = cadastraEmpresaDeUmMinuto(QStringLiteral("EMPRESA DURANTE"));
    ASSERT_NO_FATAL_FAILURE(inicia());
    const QByteArray nrRep = "00014003750000199";
    const int id = cadastraRelogioCliente(nrRep, idEmpresa);
    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    relogio.memoria.adicionaMarcacoes(25); // the last batch of ten asks past the count
    bool marcou = false;
    relogio.codigoForcado = [&](const ProtocoloPrismaFake::Pedido& p) {
        if (!marcou && p.comando == "RR") {
            marcou = true;
            relogio.memoria.adicionaMarcacoes(1);
        }
        return std::optional<int>();
    };
    const auto valor = [&](const QString& sql) { return banco().linhas(sql.arg(id)).value(0); };
    const auto armazenados = [&] {
        return valor(QStringLiteral(
            "select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where idcoletor = %1"));
    };

    EXPECT_TRUE(atendeAte(relogio, [&] { return armazenados() == QStringLiteral("26/1/26"); }, 30000))
        << armazenados().toStdString() << registro(nrRep);
    EXPECT_TRUE(marcou);
    EXPECT_EQ(ComoNoRelogio(conexao(), id, relogio.memoria.registros, {"", 0, {}}), 26);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafdrecusado where idcoletor = %1")), QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("recusados%1.err").arg(id))));
    EXPECT_FALSE(LeArquivo(arquivoLog(nrRep)).contains("recusado")) << registro(nrRep);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tblogsincronizador where idcoletor = %1 and status = "
                                   "'FALHA'")),
              QStringLiteral("0"));
}
