/*
 * Checks that one holder at a time can acquire a given name in a given directory, and that a
 * failed attempt reaches the holder as a signal. The first test does this inside one process, with
 * the holder having no window, then a minimized one, and finally being destroyed. The fixture
 * repeats it with real processes started from a copy of the built executable, reading the owner's
 * pid from the lock file to tell which process holds the instance.
 */
#include "core/inicio/InstanciaUnica.h"
#include "app/inicio/JanelaPrincipal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

inline constexpr int LimiteMs = 20000;

} // namespace

TEST(InstanciaUnica, ASegundaPedeAJanelaDaPrimeiraETerminada)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Held by pointer so that reset() can end the first instance in the middle of the test.
    auto primeira = std::make_unique<InstanciaUnica>(TituloAplicacao, pasta.path());
    ASSERT_TRUE(primeira->adquire());
    QSignalSpy pedidos(primeira.get(), &InstanciaUnica::pedidoRecebido);

    // No main window yet (first run, login, company): nothing happens.
    EXPECT_FALSE(InstanciaUnica(TituloAplicacao, pasta.path()).adquire());
    // wait() runs the event loop and counts a signal emitted during the wait, not one that came
    // before it.
    EXPECT_TRUE(pedidos.wait(LimiteMs));

    QWidget janela;
    janela.show();
    // Starts minimized so that the request has an effect to check: the minimized flag must be gone
    // afterwards.
    janela.showMinimized();
    primeira->defineJanela(&janela);
    EXPECT_FALSE(InstanciaUnica(TituloAplicacao, pasta.path()).adquire());
    EXPECT_TRUE(pedidos.wait(LimiteMs));
    EXPECT_FALSE(janela.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(janela.isVisible());

    // Another name is another program.
    InstanciaUnica outra(QStringLiteral("outro programa"), pasta.path());
    EXPECT_TRUE(outra.adquire());

    primeira.reset();
    EXPECT_TRUE(InstanciaUnica(TituloAplicacao, pasta.path()).adquire());
}

// Two kyv processes: the second ends at once, without a box (a box would never be
// answered offscreen); once the first is killed, its lock is stale and a new start
// takes it.
class DoisProcessos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programa.isValid() && runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString construido =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../app/kyv"));
        ASSERT_TRUE(QFile::exists(construido)) << "build the kyv target: " << construido.toStdString();
        kyv = programa.filePath(QStringLiteral("kyv"));
        ASSERT_TRUE(QFile::copy(construido, kyv));
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion can leave these running; they end here, before
        // the temporary directories are removed with the fixture.
        for (QProcess* p : {&primeiro, &terceiro}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(LimiteMs);
            }
        }
    }

    void inicia(QProcess& processo)
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        processo.setProcessEnvironment(ambiente);
        processo.setWorkingDirectory(programa.path());
        processo.start(kyv, {});
        ASSERT_TRUE(processo.waitForStarted(LimiteMs));
    }

    // The pid written in the instance's lock file, 0 while there is none.
    qint64 donoDaTrava() const
    {
        qint64 pid = 0;
        QString host, aplicacao;
        QLockFile trava(QDir(runtime.path()).filePath(TituloAplicacao + QStringLiteral(".lock")));
        // getLockInfo() reads the file without taking the lock, so polling does not compete with
        // the processes.
        return trava.getLockInfo(&pid, &host, &aplicacao) ? pid : 0;
    }

    QTemporaryDir programa; // no sistema.ini: kyv waits at the first-run dialog
    QTemporaryDir runtime;
    QString kyv;
    QProcess primeiro;
    QProcess terceiro;
};

TEST_F(DoisProcessos, OSegundoTerminaSemMensagem)
{
    inicia(primeiro);
    // A started process may not hold the lock yet; without this wait the second could take it
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return donoDaTrava() == primeiro.processId(); }, LimiteMs));

    QProcess segundo;
    inicia(segundo);
    ASSERT_TRUE(segundo.waitForFinished(LimiteMs)) << "the second kyv did not end";
    EXPECT_EQ(segundo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segundo.exitCode(), 0);
    EXPECT_EQ(primeiro.state(), QProcess::Running);
    EXPECT_EQ(donoDaTrava(), primeiro.processId());

    // kill() leaves the process no chance to remove its lock file, so the third start finds one
    // naming a dead pid.
    primeiro.kill();
    ASSERT_TRUE(primeiro.waitForFinished(LimiteMs));
    inicia(terceiro);
    EXPECT_TRUE(QTest::qWaitFor([&] { return donoDaTrava() == terceiro.processId(); }, LimiteMs));
    EXPECT_EQ(terceiro.state(), QProcess::Running);
}
