/*
 * Brings up a private X display with a window manager and runs single test cases of this same
 * program on it. The constructor starts Xvfb, then openbox on the display that came up, and stores
 * a reason in motivo_ at the step that fails. executa then starts the running executable again
 * with that display and a marker in its environment. The child recognises itself by the marker,
 * and the xdotool calls it makes inherit the same display.
 */
#include "tests/support/TelaComGerenciador.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPoint>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

// Only its presence counts: executa sets it for the child and NaTela never reads the value.
const char* const MarcaNaTela = "KYV_TESTE_NA_TELA";

// Waits for `pronto` while `processo` runs, at most `ms`.
bool Aguarda(const QProcess& processo, const std::function<bool()>& pronto, int ms)
{
    const QDeadlineTimer prazo(ms);
    while (!prazo.hasExpired()) {
        if (pronto())
            return true;
        if (processo.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    // One last look, since the condition may have come true during the final sleep.
    return pronto();
}

// Asks the process to end, and kills it after 3 s without an answer. The constructor relies on the
// wait, because it starts the same QProcess again for the next display number.
void Encerra(QProcess& processo)
{
    if (processo.state() == QProcess::NotRunning)
        return;
    processo.terminate();
    if (!processo.waitForFinished(3000)) {
        processo.kill();
        processo.waitForFinished(3000);
    }
}

} // namespace

TelaComGerenciador::TelaComGerenciador()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString toque = QStandardPaths::findExecutable(QStringLiteral("touch"));
    if (xvfb.isEmpty() || openbox.isEmpty() || toque.isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        motivo_ = QStringLiteral("Xvfb, openbox ou xdotool não instalados");
        return;
    }
    // A display number nobody holds; another test may take it first, then the next.
    const int base = 300 + int(getpid() % 400);
    // Process id 1234 gives base 334, so 334 to 373 are tried; display_ being filled ends the loop
    // early.
    for (int n = base; n < base + 40 && display_.isEmpty(); ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        xvfb_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        xvfb_.start(xvfb,
                    {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const QString soquete = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (Aguarda(
                xvfb_, [&] { return QFile::exists(soquete); }, 5000))
            display_ = QStringLiteral(":%1").arg(n);
        else
            Encerra(xvfb_);
    }
    if (display_.isEmpty()) {
        motivo_ = QStringLiteral("o Xvfb não iniciou");
        return;
    }
    // openbox runs its start-up command once it manages the screen.
    const QString pronto = pasta_.filePath(QStringLiteral("openbox-pronto"));
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("DISPLAY"), display_);
    gerenciador_.setProcessEnvironment(ambiente);
    gerenciador_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gerenciador_.start(openbox,
                       {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), toque + u' ' + pronto});
    if (!Aguarda(
            gerenciador_, [&] { return QFile::exists(pronto); }, 10000))
        motivo_ = QStringLiteral("o openbox não iniciou");
}

TelaComGerenciador::~TelaComGerenciador()
{
    // The manager goes first, while the server it is a client of still runs.
    Encerra(gerenciador_);
    Encerra(xvfb_);
}

bool TelaComGerenciador::executa(const QString& caso, QString& saida)
{
    QProcess teste;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("DISPLAY"), display_);
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    ambiente.insert(QString::fromLatin1(MarcaNaTela), QStringLiteral("1"));
    teste.setProcessEnvironment(ambiente);
    teste.setProcessChannelMode(QProcess::MergedChannels);
    teste.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + caso});
    if (!teste.waitForFinished(60000)) {
        // Ended before reading, so that saida also gets what the child printed up to its end.
        Encerra(teste);
        saida = QString::fromLocal8Bit(teste.readAll()) + QStringLiteral("\n(não terminou em 60 s)");
        return false;
    }
    saida = QString::fromLocal8Bit(teste.readAll());
    // An exit code of 0 is not enough: a filter that matches no test also gives it. The summary
    // line must count exactly one passed test, so a skipped case gives false too.
    return teste.exitStatus() == QProcess::NormalExit && teste.exitCode() == 0 &&
           saida.contains(QStringLiteral("[  PASSED  ] 1 test"));
}

bool TelaComGerenciador::NaTela()
{
    return qEnvironmentVariableIsSet(MarcaNaTela);
}

// Blocks until xdotool exits; the caller must still run its events before its window handles the
// click.
bool TelaComGerenciador::Clica(const QPoint& global)
{
    return QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                             {QStringLiteral("mousemove"), QString::number(global.x()),
                              QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")}) ==
           0;
}

// With 50 ms between keys, 20 characters take about a second, during which the caller's events do
// not run.
bool TelaComGerenciador::Digita(const QString& texto)
{
    return QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                             {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), texto}) == 0;
}
