#pragma once

#include "core/db/MotorBanco.h"
#include "core/settings/ChavesIni.h"
#include "core/settings/IniFile.h"
#include "service/EscalaTempos.h"
#include "tests/fakes/superfacil/RelogioClienteFake.h"
#include "tests/support/Arquivos.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// drennic run from a folder of its own holding its sistema.ini, its delays scaled down:
// it listens 100 ms after start, a minute of a collection interval lasts 1.2 s. Killed
// at the end when still running.
class ProgramaDrennic
{
protected:
    ~ProgramaDrennic()
    {
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished();
        }
    }

    // The program copied and its sistema.ini written for the database `p`, with a free port
    // and the debug log on.
    void prepara(const ParametrosConexao& p)
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(EscalaTempos::Variavel), QStringLiteral("0.02"));
        processo.setProcessEnvironment(ambiente);
        ASSERT_TRUE(pasta.isValid());
        programa = pasta.filePath(QStringLiteral("drennic"));
        ASSERT_TRUE(QFile::copy(ProgramaConstruido(QStringLiteral("drennic")), programa));
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
        porta = livre.serverPort();
        livre.close();
        IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
        gravar(ini, Chaves::HostName, p.host);
        ini.gravarTexto(QStringLiteral("DADOS"), QStringLiteral("porta"), QString::number(p.porta));
        gravar(ini, Chaves::Database, p.banco);
        gravarCredenciais(ini, {p.usuario, p.senha});
        gravar(ini, Chaves::PortaTcp, porta);
        gravar(ini, Chaves::Debug, true);
    }

    // Starts drennic and waits until it listens. The free port chosen may be taken
    // meanwhile by another program: then again on another one.
    void inicia()
    {
        QByteArray erro;
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            if (hosts.isEmpty())
                processo.start(programa, {});
            else
                processo.start(QStringLiteral("unshare"), ArgumentosComHosts());
            ASSERT_TRUE(processo.waitForStarted());
            const bool escutando = QTest::qWaitFor(
                [&] {
                    QTcpSocket sonda;
                    sonda.connectToHost(QHostAddress::LocalHost, porta);
                    return sonda.waitForConnected(100) || processo.state() == QProcess::NotRunning;
                },
                10000);
            if (escutando && processo.state() == QProcess::Running) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return !ConexaoNaPorta(porta); }, 5000))
                    << "the probe stays";
                return;
            }
            erro = processo.readAllStandardError();
            processo.kill();
            processo.waitForFinished();
            QTcpServer livre;
            ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
            porta = livre.serverPort();
            livre.close();
            IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
            gravar(ini, Chaves::PortaTcp, porta);
        }
        FAIL() << "drennic does not listen: " << erro.toStdString();
    }

    // Whether a connection to `porta` on this machine is still held by its server: open,
    // or closed by the peer and not yet by the server.
    static bool ConexaoNaPorta(quint16 porta)
    {
        for (const char* tabela : {"/proc/net/tcp", "/proc/net/tcp6"}) {
            const QList<QByteArray> linhas = LeArquivo(QString::fromLatin1(tabela)).split('\n');
            for (qsizetype i = 1; i < linhas.size(); ++i) {
                const QList<QByteArray> campos = linhas[i].simplified().split(' ');
                if (campos.size() < 4)
                    continue;
                const QByteArray& local = campos[1];
                const QByteArray& estado = campos[3]; // 01 established, 03 SYN received, 08 close wait
                if (local.mid(local.lastIndexOf(':') + 1).toUInt(nullptr, 16) == porta &&
                    (estado == "01" || estado == "03" || estado == "08"))
                    return true;
            }
        }
        return false;
    }

    QStringList ArgumentosComHosts() const
    {
        return {QStringLiteral("-m"),
                QStringLiteral("--propagation"),
                QStringLiteral("private"),
                QStringLiteral("sh"),
                QStringLiteral("-c"),
                QStringLiteral("mount --bind \"$1\" /etc/hosts && exec \"$2\""),
                QStringLiteral("sh"),
                hosts,
                programa};
    }

    // The clock calls the service until `pronto` (or `ms` passed), again after it goes.
    bool atendeAte(RelogioClienteFake& relogio, const std::function<bool()>& pronto, int ms) const
    {
        QElapsedTimer tempo;
        tempo.start();
        while (!pronto() && tempo.elapsed() < ms) {
            if (!relogio.conectado())
                relogio.conecta(porta);
            QTest::qWait(20);
        }
        return pronto();
    }

    // The debug log of the clock of REP number `nrRep`.
    QString arquivoLog(const QByteArray& nrRep) const
    {
        return pasta.filePath(QStringLiteral("log%1.txt").arg(QString::fromLatin1(nrRep)));
    }
    // Its end, for a failure's message.
    std::string registro(const QByteArray& nrRep) const
    {
        return LeArquivo(arquivoLog(nrRep)).right(3000).toStdString();
    }

    // Whether this process may give drennic a hosts file of its own (hosts): a mount
    // namespace, for root.
    static bool TrocaHosts()
    {
        QProcess sonda;
        sonda.start(QStringLiteral("unshare"),
                    {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                     QStringLiteral("mount"), QStringLiteral("--bind"), QStringLiteral("/etc/hosts"),
                     QStringLiteral("/etc/hosts")});
        return sonda.waitForFinished(10000) && sonda.exitStatus() == QProcess::NormalExit &&
               sonda.exitCode() == 0;
    }

    QTemporaryDir pasta;
    // A file drennic sees at /etc/hosts, when given: the names it looks up, and where, as
    // the file says at each lookup (TrocaHosts).
    QString hosts;
    QString programa;
    quint16 porta = 0;
    QProcess processo;
};
