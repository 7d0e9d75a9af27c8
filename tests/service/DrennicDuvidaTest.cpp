#include "tests/service/DrennicTeste.h"
#include "tests/support/ColetaConferida.h"

#include <QSqlQuery>

#include <functional>

namespace {

class DrennicDuvidaTest : public DrennicTeste
{
};

// A clock of 30 records whose numbering breaks somewhere, the place its first cycle ends at
// (the next cycle is drennic's renewed exchange), after the records before it, stored (0:
// it does not end there), and tbafdrecusado after the last cycle: "inicial-final" by
// place (the bytes are checked against the clock's lines).
struct CasoDuvida
{
    const char* nome;
    std::function<void(RelogioClienteFake&)> defeito;
    int parada;
    QString decididos;
};

} // namespace

// The cycle that meets a line out of its place stores what came before, logs where the
// next goes on (whatever the debug setting) and asks nothing more; the next cycles ask
// there again and decide it once: the line refused in its place with its bytes, or the
// NSR the clock skips recorded without any. A stale tail of old lines after the ten
// records of a batch is not read: nothing is refused and the next batch is asked. After
// the last cycle every record is stored once as the clock holds it, and the punches made
// later come in the following cycles.
TEST_F(DrennicDuvidaTest, CicloTerminaNaDuvidaEOsSeguintesDecidem)
{
    const CasoDuvida casos[] = {
        // Old: the line was stored as 16, 15 recorded as skipped, the clock's 16 refused.
        {"registro numerado como o seguinte",
         [](RelogioClienteFake& r) { r.memoria.registros[15].replace(0, 9, "000000016"); }, 15, "15-15"},
        // Old: recorded as skipped from one answer, in the first cycle.
        {"NSR que o relógio pula", [](RelogioClienteFake& r) { r.memoria.registros.remove(15); }, 15, "15-15"},
        // Old: 432 KB of stale lines in the refused-record file and 11-20 refused for good.
        {"resposta seguida de linhas velhas",
         [](RelogioClienteFake& r) {
             QByteArray velhas;
             for (int i = 0; i < 4000; ++i)
                 velhas += QByteArray::number(i % 9 + 1).rightJustified(9, '0') + "30103\r\n";
             r.linhasVelhas = velhas;
         },
         0, ""},
        // The collection before never stored the punches after 16, whatever the cycles.
        {"NSR pulado e o seguinte numerado como o outro",
         [](RelogioClienteFake& r) {
             r.memoria.registros.remove(15);
             r.memoria.registros[16].replace(0, 9, "000000017");
         },
         15, "15-15,16-16"},
        // The collection before recorded 15 as skipped, stored the clock's 15 and 16 as 16
        // and 17 and lost its 17.
        {"dois seguidos numerados como o seguinte",
         [](RelogioClienteFake& r) {
             r.memoria.registros[15].replace(0, 9, "000000016");
             r.memoria.registros[16].replace(0, 9, "000000017");
         },
         15, "15-15,16-16"},
    };
    // The stopped cycles and what is decided are logged with the debug log off.
    IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
    gravar(ini, Chaves::Debug, false);
    const int idEmpresa = cadastraEmpresaDeUmMinuto(QStringLiteral("EMPRESA DUVIDA"));
    ASSERT_NO_FATAL_FAILURE(inicia());
    int numero = 0;
    for (const CasoDuvida& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray nrRep = QByteArray::number(14003750000200 + ++numero).rightJustified(17, '0');
        const int id = cadastraRelogioCliente(nrRep, idEmpresa);
        RelogioClienteFake relogio;
        relogio.nrRep = nrRep;
        relogio.memoria.adicionaMarcacoes(30);
        c.defeito(relogio);
        const int guardados = 30 - int(c.decididos.count(u'-'));
        const auto valor = [&](const QString& sql) { return banco().linhas(sql.arg(id)).value(0); };
        const QString decididos = QStringLiteral(
            "select coalesce(group_concat(concat_ws('-', nsrinicial, nsrfinal) order by nsrinicial), '') from "
            "tbafdrecusado where idcoletor = %1");
        const QString armazenados = QStringLiteral("select count(*) from tbafd where idcoletor = %1");
        const QString erros = pasta.filePath(QStringLiteral("recusados%1.err").arg(id));
        const QString parou =
            QStringLiteral("%1 registros gravados; a próxima coleta continua do NSR %2, que ficou em dúvida.")
                .arg(c.parada - 1)
                .arg(c.parada);

        // The first cycle ends at the doubt; the next ones decide and go on to the end.
        if (c.parada > 0) {
            EXPECT_TRUE(atendeAte(
                relogio, [&] { return LeArquivo(arquivoLog(nrRep)).contains(parou.toUtf8()); }, 30000))
                << registro(nrRep);
        }
        EXPECT_TRUE(atendeAte(
            relogio,
            [&] { return valor(armazenados) == QString::number(guardados) && valor(decididos) == c.decididos; },
            30000))
            << valor(decididos).toStdString() << registro(nrRep);
        // Two more cycles change nothing.
        const int rq = relogio.contaPedidos("RQ");
        EXPECT_TRUE(atendeAte(relogio, [&] { return relogio.contaPedidos("RQ") >= rq + 2; }, 30000));
        EXPECT_TRUE(ColetaConferida(conexao(), id, relogio.memoria.registros, erros, RegistroSemTipo::Aceito));
        EXPECT_EQ(valor(decididos), c.decididos);
        EXPECT_FALSE(LeArquivo(erros).contains("30103\n")) << "stale lines kept";
        if (c.parada == 0) {
            EXPECT_FALSE(LeArquivo(arquivoLog(nrRep)).contains("que ficou em dúvida")) << registro(nrRep);
        }
        EXPECT_LT(LeArquivo(erros).size(), 1000);
        // What was decided is in the program's log whatever the debug setting.
        EXPECT_EQ(LeArquivo(pasta.filePath(QStringLiteral("log.txt"))).contains("RECUSA - Relógio " + nrRep + ": "),
                  !c.decididos.isEmpty());

        // Later punches come in the next cycles; what was decided is never asked again.
        const qsizetype pedidosAntes = relogio.pedidos.size();
        relogio.memoria.adicionaMarcacoes(5);
        EXPECT_TRUE(atendeAte(
            relogio, [&] { return valor(armazenados) == QString::number(guardados + 5); }, 30000))
            << registro(nrRep);
        EXPECT_TRUE(ColetaConferida(conexao(), id, relogio.memoria.registros, erros, RegistroSemTipo::Aceito));
        EXPECT_EQ(valor(decididos), c.decididos) << "told once";
        for (const RelogioClienteFake::Pedido& p : relogio.pedidos.mid(pedidosAntes)) {
            if (p.payload.startsWith("0+RR+")) { // 30, the highest stored, is read again first
                EXPECT_GE(p.payload.mid(p.payload.lastIndexOf(']') + 1).toInt(), 30)
                    << "asked again: " << p.payload.toStdString();
            }
        }
    }
}
