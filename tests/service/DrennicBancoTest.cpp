#include "core/backup/GeraBackup.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "tests/service/ProgramaDrennic.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/RestauraBackup.h"
#include "tests/support/ServidorReiniciavel.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The real drennic over a database that changes under it: restored from a backup, or its
// server restarted.
class DrennicBancoTest : public TesteComEsquema, protected ProgramaDrennic
{
protected:
    // A Superfacil clock in client mode, `idColetor`, of a company whose interval is one
    // minute (1.2 s here).
    static void cadastraRelogio(const QSqlDatabase& db, int idColetor, const QByteArray& nrRep)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("insert into tbempresa (razaosocial) values ('EMPRESA DRENNIC')")));
        const int idEmpresa = q.lastInsertId().toInt();
        for (const QString& sql :
             {QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                             "dtimeconectividade) values (%1, 1, 20, 20)")
                  .arg(idEmpresa),
              QStringLiteral(
                  "insert into tbcoletor (idcoletor, descricao, tipoequipamento) values (%1, 'SF', "
                  "'REPSUP')")
                  .arg(idColetor),
              QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values (%1, '%2', '%3')")
                  .arg(idColetor)
                  .arg(QString::fromLatin1(nrRep), QString::fromLatin1(RelogioClienteFake::MacPadrao)),
              QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                  .arg(idEmpresa)
                  .arg(idColetor)})
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
};

// A backup restored by the mariadb client over a clock whose employee list was empty: an
// employee added afterwards reaches the clock, whether the backup held the triggers of the
// list count or came without them (an older version's); kyv's upgrade puts missing ones back.
TEST_F(DrennicBancoTest, RestauradoOCadastradoDepoisChegaAoRelogioQueNadaTinhaARecebe)
{
    constexpr int IdColetor = 71;
    const QByteArray nrRep = "00014003750000071";
    cadastraRelogio(conexao(), IdColetor, nrRep);
    const QStringList gatilhos = GatilhosDoBanco(conexao());
    ASSERT_FALSE(gatilhos.isEmpty());
    QTemporaryDir pastaBackup;
    const QString arquivo = pastaBackup.filePath(QStringLiteral("backup.txt"));
    GeraBackup(conexao(), QStringLiteral("yyyy-mm-dd")).Gera(arquivo, TipoBackup::Completo);
    prepara(banco().parametros());

    const struct
    {
        const char* caso;
        bool semGatilhos;
    } casos[] = {{"backup com os gatilhos", false}, {"backup sem os gatilhos", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        banco().executar(QStringLiteral("drop database `%1`").arg(banco().nome()));
        RestauraPeloCliente(banco().servidor(), arquivo);
        QSqlDatabase db = conexao();
        db.close();
        ASSERT_TRUE(db.open());
        if (caso.semGatilhos) {
            for (const QString& gatilho : gatilhos)
                banco().executar(QStringLiteral("drop trigger if exists ") + gatilho.section(u'|', 0, 0));
        }

        const QString log = arquivoLog(nrRep);
        QFile::remove(log);
        ASSERT_NO_FATAL_FAILURE(inicia());
        const auto para = qScopeGuard([this] {
            processo.kill();
            processo.waitForFinished();
        });
        RelogioClienteFake relogio;
        relogio.nrRep = nrRep;
        // A cycle found nothing to send: the list was built, empty.
        ASSERT_TRUE(atendeAte(
            relogio, [&] { return LeArquivo(log).contains("Sem lista de colaboradores para enviar"); },
            30000));

        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcolaborador (nome, matricula, pis, cpf, idempresa, "
                                          "demitido, usadigital) select 'NOVO NO RELOGIO', "
                                          "'00000000000000000001', '12345678919', '', idempresa, 'N', 'N' "
                                          "from tbempresarep where idcoletor = %1")
                               .arg(IdColetor)))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(
            q.exec(QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (%1, %2)")
                       .arg(q.lastInsertId().toInt())
                       .arg(IdColetor)));
        EXPECT_TRUE(atendeAte(
            relogio,
            [&] {
                return std::any_of(relogio.memoria.colaboradores.cbegin(),
                                   relogio.memoria.colaboradores.cend(),
                                   [](const ColaboradorFake& c) { return c.pis == u"12345678919"; });
            },
            20000));
    }

    EXPECT_EQ(AtualizaVersaoBanco(conexao(), TiposBanco::MySQL), UltimaVersaoBanco);
    EXPECT_EQ(GatilhosDoBanco(conexao()), gatilhos);
}

// MariaDB stopped in the middle of a collection while the clock keeps answering, so that
// drennic meets a write to a server that is down, and started again: drennic opens its
// connection again, and its next cycles collect the rest and the punches made meanwhile,
// every record stored once as the clock has it.
TEST_F(DrennicBancoTest, ServidorReiniciadoNoMeioDaColetaOProximoCicloCompletaSemPerderNemDobrar)
{
    ServidorReiniciavel servidor;
    ASSERT_TRUE(servidor.ativo());
    const ParametrosConexao p = servidor.parametros(QStringLiteral("kyv_reinicio"));
    const QString nome = QStringLiteral("reinicio_drennic");
    const auto remove = qScopeGuard([&] { QSqlDatabase::removeDatabase(nome); });
    QSqlDatabase db = servidor.criaBanco(nome, p.banco);
    ASSERT_TRUE(db.isOpen());
    // Clock 89: its first cycle is spread by almost nothing (89 x 0.618... is nearly whole).
    constexpr int IdColetor = 89;
    const QByteArray nrRep = "00014003750000089";
    cadastraRelogio(db, IdColetor, nrRep);
    prepara(p);
    const auto valor = [&](const QString& sql) { return ServidorReiniciavel::valor(db, sql); };
    const auto armazenados = [&] {
        return valor(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(IdColetor))
            .toInt();
    };

    constexpr int Quantidade = 300;
    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    relogio.memoria.adicionaMarcacoes(Quantidade);
    relogio.bytePorByte = true; // a batch in a few hundred milliseconds: the cycle outlasts the stop
    relogio.msEntreBytes = 1;
    ASSERT_NO_FATAL_FAILURE(inicia());
    ASSERT_TRUE(atendeAte(
        relogio, [&] { return armazenados() >= 30; }, 120000))
        << registro(nrRep);
    const auto atende = [&] { atendeAte(relogio, [] { return false; }, 20); };
    ASSERT_TRUE(servidor.para(atende));
    // Still answering, the clock brings drennic's next write to the stopped server.
    const QString log = arquivoLog(nrRep);
    EXPECT_TRUE(atendeAte(
        relogio, [&] { return LeArquivo(log).contains("FALHA AO INSERIR TBAFD"); }, 60000))
        << registro(nrRep);
    relogio.memoria.adicionaMarcacoes(5); // punched meanwhile
    ASSERT_TRUE(servidor.inicia(atende));
    EXPECT_LT(armazenados(), Quantidade) << "restarted in the middle";

    relogio.bytePorByte = false;
    EXPECT_TRUE(atendeAte(
        relogio, [&] { return armazenados() == Quantidade + 5; }, 120000))
        << armazenados() << "\n"
        << registro(nrRep);
    EXPECT_EQ(processo.state(), QProcess::Running);
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', count(*), count(distinct nsr), min(nsr), max(nsr)) "
                                   "from tbafd where idcoletor = %1")
                        .arg(IdColetor)),
              QStringLiteral("%1/%1/1/%1").arg(Quantidade + 5));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafdrecusado where idcoletor = %1").arg(IdColetor)),
              QStringLiteral("0"));
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec(QStringLiteral("select nsr, conteudo from tbafd where idcoletor = %1").arg(IdColetor)));
    while (q.next())
        ASSERT_EQ(q.value(1).toString().toLatin1(), relogio.memoria.registros.value(q.value(0).toInt()));
    processo.kill();
    processo.waitForFinished();
}

} // namespace
