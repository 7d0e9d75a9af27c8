#include "tests/agents/ProgramasAgentesTeste.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/EsquemaTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// quillom run from a folder of its own holding its sistema.ini.
class QuillomProgramaTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        programa = pasta.filePath(QStringLiteral("quillom"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLOM_PROGRAMA), programa));
        GravaIniAgente(pasta.path(), banco());
    }
    // Runs it while the test's event loop serves the fake clock; its exit code.
    int executa(const QStringList& argumentos)
    {
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        processo.setProcessEnvironment(ambiente);
        processo.start(programa, argumentos);
        EXPECT_TRUE(processo.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return processo.state() == QProcess::NotRunning; }, 60000));
        return processo.exitCode();
    }

    QTemporaryDir pasta;
    QString programa;
};

} // namespace

TEST_F(QuillomProgramaTest, ArgumentoInvalidoTerminaSemEscreverNada)
{
    for (const QStringList& argumentos : {QStringList{}, QStringList{"abc"}, QStringList{"1", "2"}}) {
        EXPECT_NE(executa(argumentos), 0);
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList({"quillom", "sistema.ini"}));
    }
}

TEST_F(QuillomProgramaTest, ColetaOAgendamentoDoArgumento)
{
    banco().executar(QStringLiteral("delete from tblogcoleta"));
    RelogioPrismaFake relogio;
    relogio.memoria.adicionaMarcacoes(3);
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330040000"));
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip) values "
                                      "('Portaria', 'PRISMA', '127.0.0.1', '%1')")
                           .arg(relogio.porta())));
    const int idColetor = q.lastInsertId().toInt();
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, inicio, status) "
                                      "values (%1, now(), curdate(), 'EXECUTADO')")
                           .arg(idColetor)));
    const int id = q.lastInsertId().toInt();

    EXPECT_EQ(executa({QString::number(id)}), 0);
    EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(idColetor)),
              QStringList({"3"}));
    EXPECT_EQ(banco().linhas(QStringLiteral("select sucesso from tblogcoleta where idcoletor = %1").arg(idColetor)),
              QStringList({"S"}));
    // Never received before, the REP number was read from the clock for the file and kept.
    EXPECT_EQ(banco().linhas(QStringLiteral("select nr_rep from tbconfigprisma where idcoletor = %1").arg(idColetor)),
              QStringList({"00004004330040000"}));
    const QStringList arquivos = QDir(pasta.filePath(QStringLiteral("AFD"))).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(arquivos.first().endsWith(QStringLiteral("_portaria.txt")));
}
