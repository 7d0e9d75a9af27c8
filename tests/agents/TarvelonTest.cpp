/*
 * Checks the scheduler that starts the collector for due rows of tbagendamento, first as the form
 * TFmMain in this process, then as the built program in a child process. The fixture supplies a
 * temporary folder as the program's own, where the tests put a sistema.ini before creating the
 * form. FormCreate checks the settings, writes the autostart entry and has made a first pass by
 * the time it returns; Timer1Timer makes the later passes. In process the started ids land in a
 * list through a callback, while the child process runs a shell script that notes them in a text
 * file.
 */
#include "agents/tarvelon/TFmMain.h"

#include "tests/agents/ProgramasAgentesTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using Mensagens::Tipo;

namespace {

class TarvelonTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // A due row left in the table would be started too and break the exact comparisons of ids.
        banco().executar(QStringLiteral("delete from tbagendamento"));
    }
    // The callback keeps the pointer to the list, so the list must outlive the form. Without a
    // list the callback stays empty.
    TFmMain::Ambiente ambiente(QList<int>* iniciados = nullptr)
    {
        TFmMain::Ambiente a{pasta.path() + u'/', QStringLiteral("/opt/kyv/tarvelon"),
                            pasta.filePath(QStringLiteral("autostart")), {}};
        if (iniciados) {
            // Launches nothing: it notes the id and returns true, which tells the form that the
            // start succeeded.
            a.inicia = [iniciados](int id, QString&) {
                iniciados->append(id);
                return true;
            };
        }
        return a;
    }
    // The minutes count from now, so -1 gives a row already due and 30 one still to come. The id
    // returned is what the collector should be started with.
    int agenda(int minutos, const QString& status = QStringLiteral("ABERTO"))
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, inicio, status) values "
                                 "(1, :q, :i, :s)"));
        q.bindValue(QStringLiteral(":q"), QDateTime::currentDateTime().addSecs(60 * minutos));
        q.bindValue(QStringLiteral(":i"), QDate::currentDate());
        q.bindValue(QStringLiteral(":s"), status);
        EXPECT_TRUE(q.exec());
        return q.lastInsertId().toInt();
    }

    QTemporaryDir pasta;
};

} // namespace

TEST_F(TarvelonTest, ConfiguracaoInvalidaAvisaENaoInicia)
{
    struct Caso
    {
        const char* nome;
        // Null means that no file is written at all.
        const char* ini;
    };
    const Caso casos[] = {
        {"sem arquivo", nullptr},
        {"motor desconhecido", "[DADOS]\nqualbanco=7\n"},
        {"servidor inexistente", "[DADOS]\nHostName=127.0.0.1\nporta=1\ndatabase=kyv\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The folder is shared by the cases, so the former case's file must go before the next
        // one.
        QFile::remove(pasta.filePath(QStringLiteral("sistema.ini")));
        if (c.ini) {
            // Leaving this block closes the file, which puts its text on disk before the form
            // reads it.
            QFile f(pasta.filePath(QStringLiteral("sistema.ini")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        QList<int> iniciados;
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Aviso, QStringLiteral("Configurações inválidas no arquivo de configurações"));
        TFmMain janela(ambiente(&iniciados));
        EXPECT_FALSE(janela.FormCreate());
        // Stops here when no box was shown, as first() below needs a non-empty list.
        ASSERT_EQ(mensagens.caixas().size(), 1);
        EXPECT_EQ(mensagens.caixas().first().titulo, QStringLiteral("AVISO"));
        EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("autostart"))));
    }
}

TEST_F(TarvelonTest, IniciaGravaOAutostartEExecutaOsDevidos)
{
    GravaIniAgente(pasta.path(), banco());
    const int devido = agenda(-1);
    // Its id is not kept: a start of this row would show as an extra entry in the list.
    agenda(30);
    QList<int> iniciados;
    MensagensRoteirizadas mensagens;
    TFmMain janela(ambiente(&iniciados));
    ASSERT_TRUE(janela.FormCreate());
    EXPECT_TRUE(mensagens.caixas().isEmpty());
    EXPECT_EQ(iniciados, QList<int>({devido}));

    QFile entrada(pasta.filePath(QStringLiteral("autostart/agenda-coleta-afd.desktop")));
    ASSERT_TRUE(entrada.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(entrada.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("Name=Agenda Coleta AFD\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Exec=\"/opt/kyv/tarvelon\"\n")));
}

TEST_F(TarvelonTest, AutostartQueNaoPodeSerGravadoAvisaEContinua)
{
    GravaIniAgente(pasta.path(), banco());
    QFile bloqueio(pasta.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly)); // a file where the folder goes
    bloqueio.close();
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Erro, QStringLiteral("Problemas ao gravar dados no registro! Verifique se sua senha "
                                                "possui privilégios de administrador"));
    QList<int> iniciados;
    TFmMain janela(ambiente(&iniciados));
    EXPECT_TRUE(janela.FormCreate());
    EXPECT_EQ(mensagens.pendentes(), 0);
}

// The server drops the scheduler's connection, as a restart does: the pass that finds it
// gone logs it in the program's folder, and the next one opens it again and starts the due row.
TEST_F(TarvelonTest, ConexaoPerdidaEReabertaEALinhaDevidaComeca)
{
    GravaIniAgente(pasta.path(), banco());
    QList<int> iniciados;
    MensagensRoteirizadas mensagens;
    TFmMain janela(ambiente(&iniciados));
    ASSERT_TRUE(janela.FormCreate());
    {
        // connection_id() answers for the session that asks, so the query has to run on the
        // scheduler's own connection to get the id to kill.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ConexaoBD")));
        ASSERT_TRUE(q.exec(QStringLiteral("select connection_id()")) && q.next());
        banco().executar(QStringLiteral("kill %1").arg(q.value(0).toLongLong()));
    }
    // Added after FormCreate, whose first pass therefore cannot have started it.
    const int devido = agenda(-1);
    janela.Timer1Timer();
    EXPECT_TRUE(iniciados.isEmpty());
    EXPECT_FALSE(LeArquivo(pasta.filePath(QStringLiteral("tarvelon.log"))).isEmpty());
    janela.Timer1Timer();
    EXPECT_EQ(iniciados, QList<int>({devido}));
}

// The program from a folder of its own, with a collector that records its argument;
// without a tray it runs until SIGTERM.
TEST_F(TarvelonTest, ProgramaIniciaOColetorDaSuaPastaPorLinhaDevida)
{
    GravaIniAgente(pasta.path(), banco());
    const QString programa = pasta.filePath(QStringLiteral("tarvelon"));
    ASSERT_TRUE(QFile::copy(ProgramaConstruido(QStringLiteral("tarvelon")), programa));
    const QString chamadas = pasta.filePath(QStringLiteral("chamadas.txt"));
    {
        // The block closes the script before the program runs: Linux refuses to execute a file
        // still open for writing.
        QFile coletor(pasta.filePath(QStringLiteral("quillom")));
        ASSERT_TRUE(coletor.open(QIODevice::WriteOnly));
        // Writes the argument count and the first argument: a start with the single argument 12
        // gives the line "1:12".
        coletor.write(QStringLiteral("#!/bin/sh\necho \"$#:$1\" >> '%1'\n").arg(chamadas).toUtf8());
        coletor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QList<int> devidos = {agenda(-3), agenda(-2), agenda(0)};
    agenda(30);
    // Past its time like the three above, but its status must keep it from being started.
    agenda(-1, QStringLiteral("EXECUTADO"));

    QProcess processo;
    QProcessEnvironment ambienteProcesso = QProcessEnvironment::systemEnvironment();
    // Sends the autostart entry to the temporary folder instead of the configuration of the user
    // running the tests.
    ambienteProcesso.insert(QStringLiteral("XDG_CONFIG_HOME"), pasta.filePath(QStringLiteral("config")));
    ambienteProcesso.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    processo.setProcessEnvironment(ambienteProcesso);
    processo.start(programa, {});
    ASSERT_TRUE(processo.waitForStarted());
    QStringList linhas;
    // Reads the whole file again on each try; until the first script has run it does not exist and
    // counts as no lines.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile f(chamadas);
            linhas = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                                 : QStringList();
            return linhas.size() >= devidos.size();
        },
        20000));
    EXPECT_EQ(processo.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(processo.processId()), SIGTERM);
    ASSERT_TRUE(processo.waitForFinished(10000));
    // A process killed by an unhandled SIGTERM would give CrashExit, so this shows that the
    // program ends by itself on the signal.
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processo.exitCode(), 0);

    // The scripts are separate processes and may write in any order. Both lists are sorted as
    // text, so "1:10" precedes "1:9" in both.
    linhas.sort();
    QStringList esperado;
    for (const int id : devidos)
        esperado.append(QStringLiteral("1:%1").arg(id));
    esperado.sort();
    EXPECT_EQ(linhas, esperado);
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("config/autostart/agenda-coleta-afd.desktop"))));
}
