#include "service/InstalacaoServico.h"
#include "tests/service/DrennicTeste.h"

#include <QDir>
#include <QSqlQuery>

namespace {

using DrennicTest = DrennicTeste;

TEST_F(DrennicTest, SigtermDesconectaOsRelogios)
{
    QSqlQuery q(conexao());
    ASSERT_TRUE(
        q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento) values ('SF', 'REPSUP')")));
    const int id = q.lastInsertId().toInt();
    banco().executar(
        QStringLiteral(
            "insert into tbconfigrepsup (idcoletor, nr_rep, mac) values (%1, '00014003750000005', '%2')")
            .arg(id)
            .arg(QString::fromLatin1(RelogioClienteFake::MacPadrao)));

    ASSERT_NO_FATAL_FAILURE(inicia());
    RelogioClienteFake relogio;
    relogio.nrRep = "00014003750000005";
    bool desconectado = false;
    QObject::connect(&relogio, &RelogioClienteFake::desconectado, [&] { desconectado = true; });
    ASSERT_TRUE(atendeAte(relogio, [&] { return !relogio.pedidos.isEmpty(); }, 15000));
    EXPECT_TRUE(relogio.pedidos.first().payload.startsWith("0+RC+00"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !banco()
                        .linhas(
                            QStringLiteral("select status from tbconectividade where idcoletor = %1").arg(id))
                        .isEmpty();
        },
        10000));

    processo.terminate();
    ASSERT_TRUE(processo.waitForFinished(10000));
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return desconectado; }, 5000));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("log00014003750000005.txt"))));
}

// Under its unit the program folder is read-only to the service: it writes its logs in
// the logs folder systemd names in LOGS_DIRECTORY, and reads sistema.ini where it is.
TEST_F(DrennicTest, SobAUnidadeGravaNaPastaDeLogs)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    QProcessEnvironment ambiente = processo.processEnvironment();
    ambiente.insert(QString::fromLatin1(InstalacaoServico::VariavelPastaLogs), logs.path());
    processo.setProcessEnvironment(ambiente);
    ASSERT_NO_FATAL_FAILURE(inicia());
    RelogioClienteFake relogio;
    relogio.nrRep = "00014003750000007";
    ASSERT_TRUE(atendeAte(relogio, [&] { return !relogio.pedidos.isEmpty(); }, 15000));
    processo.terminate();
    ASSERT_TRUE(processo.waitForFinished(10000));

    const QStringList soLogs{QStringLiteral("log*.txt")};
    EXPECT_FALSE(QDir(logs.path()).entryList(soLogs, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(pasta.path()).entryList(soLogs, QDir::Files).isEmpty())
        << QDir(pasta.path()).entryList(soLogs, QDir::Files).join(u' ').toStdString();
}

// Killed (SIGKILL) in the middle of a collection cycle: started again, its next cycle
// collects the rest and the punches made meanwhile, every record stored once as the
// clock has it.
TEST_F(DrennicTest, MortoNoMeioDaColetaOProximoCicloCompletaSemPerderNemDobrar)
{
    const int idEmpresa = cadastraEmpresaDeUmMinuto(QStringLiteral("EMPRESA DRENNIC"));
    QSqlQuery q(conexao());
    // Clock 89: its first cycle is spread by almost nothing (89 x 0.618... is nearly whole).
    ASSERT_TRUE(q.exec(
        QStringLiteral("insert into tbcoletor (idcoletor, descricao, tipoequipamento) values (89, 'SF', 'REPSUP')")));
    const int id = 89;
    const QByteArray nrRep = "00014003750000006";
    banco().executar(
        QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values (%1, '%2', '%3')")
            .arg(id)
            .arg(QString::fromLatin1(nrRep), QString::fromLatin1(RelogioClienteFake::MacPadrao)));
    banco().executar(
        QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)").arg(idEmpresa).arg(id));
    const auto armazenados = [&] {
        return banco().linhas(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(id)).value(0).toInt();
    };
    constexpr int Quantidade = 300;
    MemoriaPrisma memoria;
    memoria.adicionaMarcacoes(Quantidade);

    ASSERT_NO_FATAL_FAILURE(inicia());
    {
        RelogioClienteFake relogio;
        relogio.nrRep = nrRep;
        relogio.memoria = memoria;
        relogio.bytePorByte = true; // a cycle of a second or two
        relogio.msEntreBytes = 0;
        ASSERT_TRUE(atendeAte(relogio, [&] { return armazenados() >= 30; }, 120000));
        processo.kill();
        ASSERT_TRUE(processo.waitForFinished(10000));
    }
    EXPECT_LT(armazenados(), Quantidade) << "killed in the middle";

    memoria.adicionaMarcacoes(5); // punched meanwhile
    ASSERT_NO_FATAL_FAILURE(inicia());
    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    relogio.memoria = memoria;
    EXPECT_TRUE(atendeAte(relogio, [&] { return armazenados() == Quantidade + 5; }, 120000)) << armazenados();
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat_ws('/', count(*), count(distinct nsr), min(nsr), "
                                            "max(nsr)) from tbafd where idcoletor = %1")
                                 .arg(id)),
              QStringList({QStringLiteral("%1/%1/1/%1").arg(Quantidade + 5)}));
    ASSERT_TRUE(q.exec(QStringLiteral("select nsr, conteudo from tbafd where idcoletor = %1").arg(id)));
    while (q.next())
        ASSERT_EQ(q.value(1).toString().toLatin1(), memoria.registros.value(q.value(0).toInt()));
}

// A clock linked to no company is asked its number again after it is admitted; a number
// it states then is not its row's and never names a debug log file: the lines go to the
// file of its row.
TEST_F(DrennicTest, NumeroDitoDepoisDaIdentificacaoNaoNomeiaOLog)
{
    const QByteArray nrRep = "00014003750000008";
    cadastraRelogioCliente(nrRep, 0);
    ASSERT_NO_FATAL_FAILURE(inicia());
    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    QObject::connect(&relogio, &RelogioClienteFake::pedido, [&] {
        if (relogio.contaPedidos("RC") == 2)
            relogio.nrRep = "ARQUIVODOPAR";
    });
    bool desconectado = false;
    QObject::connect(&relogio, &RelogioClienteFake::desconectado, [&] { desconectado = true; });
    relogio.conecta(porta);
    ASSERT_TRUE(QTest::qWaitFor([&] { return desconectado; }, 20000)) << registro(nrRep);

    EXPECT_TRUE(LeArquivo(arquivoLog(nrRep)).contains("NÃO EXISTE no banco de dados: ARQUIVODOPAR"))
        << registro(nrRep);
    const QStringList logs = QDir(pasta.path()).entryList({QStringLiteral("log*.txt")}, QDir::Files);
    EXPECT_TRUE(logs.contains(QStringLiteral("log%1.txt").arg(QString::fromLatin1(nrRep))));
    for (const QString& log : logs)
        EXPECT_TRUE(log == QStringLiteral("log.txt") || log.contains(QString::fromLatin1(nrRep)))
            << log.toStdString();
}

TEST_F(DrennicTest, PortaOcupadaSaiComErro)
{
    // A port held from the start, so that nobody takes it between its choice and drennic's start.
    QTcpServer ocupante;
    ASSERT_TRUE(ocupante.listen(QHostAddress::Any));
    porta = ocupante.serverPort();
    IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
    gravar(ini, Chaves::PortaTcp, porta);
    processo.start(programa, {});
    ASSERT_TRUE(processo.waitForFinished(20000));
    EXPECT_EQ(processo.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(processo.readAllStandardError()).contains(QString::number(porta)));
}

} // namespace
