/*
 * Runs a private database server that a test can stop and start again on the same port and data
 * folder. The constructor picks a port, starts the server through scripts/db.sh and reads the
 * credentials from the env file it writes; parametros and criaBanco build on these. Every start
 * and stop goes through script, which reports a failed run as a test failure.
 */
#include "tests/support/ServidorReiniciavel.h"

#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

#include <gtest/gtest.h>

ServidorReiniciavel::ServidorReiniciavel()
{
    if (!pasta_.isValid()) {
        ADD_FAILURE() << "no temporary folder for the server";
        return;
    }
    // Listening without a port number makes the system choose a free one. The socket is closed
    // before the script runs so that the server can bind that port.
    QTcpServer livre;
    if (!livre.listen(QHostAddress::LocalHost)) {
        ADD_FAILURE() << "no free port for the server";
        return;
    }
    porta_ = livre.serverPort();
    livre.close();
    if (!script(QStringLiteral("start"), {}))
        return;
    QFile env(pasta_.filePath(QStringLiteral("db/env.sh")));
    if (!env.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the server wrote no env file";
        return;
    }
    // Multiline mode lets ^ and $ match at each line: export KYV_DB_USER=ana gives the captures
    // KYV_DB_USER and ana, and ana goes to usuario_.
    static const QRegularExpression linha(QStringLiteral("^export (KYV_DB_USER|KYV_DB_PASSWORD)=(.*)$"),
                                          QRegularExpression::MultilineOption);
    for (auto it = linha.globalMatch(QString::fromUtf8(env.readAll())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        (m.captured(1) == u"KYV_DB_USER" ? usuario_ : senha_) = m.captured(2).trimmed();
    }
    ativo_ = !usuario_.isEmpty();
}

ServidorReiniciavel::~ServidorReiniciavel()
{
    // Once a port was picked the stop runs even if the start failed, as a server may be half up.
    if (porta_ != 0)
        script(QStringLiteral("stop"), {});
}

ParametrosConexao ServidorReiniciavel::parametros(const QString& banco) const
{
    ParametrosConexao p;
    p.tipoBanco = 0;
    // The MySQL client library takes the name localhost to mean the Unix socket and ignores the
    // port; a numeric host keeps the connection on TCP.
    p.host = QStringLiteral("127.0.0.1");
    p.porta = porta_;
    p.banco = banco;
    p.usuario = usuario_;
    p.senha = senha_;
    return p;
}

bool ServidorReiniciavel::para(const Enquanto& enquanto)
{
    return script(QStringLiteral("stop"), enquanto);
}

bool ServidorReiniciavel::inicia(const Enquanto& enquanto)
{
    return script(QStringLiteral("start"), enquanto);
}

QSqlDatabase ServidorReiniciavel::criaBanco(const QString& nomeConexao, const QString& banco) const
{
    // The name is pasted into the create statement, where an identifier cannot be a bound value,
    // so it is checked first.
    ExigeIdentificadorSeguro(banco);
    const ParametrosConexao p = parametros(banco);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nomeConexao);
    db.setHostName(p.host);
    db.setPort(p.porta);
    db.setUserName(p.usuario);
    db.setPassword(p.senha);
    if (!db.open()) {
        ADD_FAILURE() << db.lastError().text().toStdString();
        return db;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("create database %1 character set utf8mb4").arg(banco)))
        ADD_FAILURE() << q.lastError().text().toStdString();
    // The first open names no database because it does not exist yet. A new database name takes
    // effect only at the next open, hence the close.
    db.close();
    db.setDatabaseName(banco);
    if (!db.open())
        ADD_FAILURE() << db.lastError().text().toStdString();
    else
        CriaEsquemaCompleto(db);
    return db;
}

QString ServidorReiniciavel::valor(QSqlDatabase& db, const QString& sql)
{
    // After a server restart isOpen still returns true on the dead connection, so a trivial query
    // probes it and a failure reopens it.
    if (!db.isOpen() || !QSqlQuery(db).exec(QStringLiteral("select 1"))) {
        db.close();
        db.open();
    }
    QSqlQuery q(db);
    // A failed query, no row and a SQL null all come back as an empty string.
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

bool ServidorReiniciavel::script(const QString& acao, const Enquanto& enquanto)
{
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("KYV_DB_INSTANCE"), QStringLiteral("run"));
    ambiente.insert(QStringLiteral("KYV_DB_PORT"), QString::number(porta_));
    ambiente.insert(QStringLiteral("KYV_DB_BASE"), pasta_.filePath(QStringLiteral("db")));
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(QStringLiteral("/bin/bash"), {ArquivoFonte(QStringLiteral("scripts/db.sh")), acao});
    QDeadlineTimer prazo(120000);
    if (enquanto) {
        // QProcess notices the exit only through the event loop, so enquanto has to process
        // events; otherwise this spins until the deadline of 120 seconds.
        while (processo.state() != QProcess::NotRunning && !prazo.hasExpired())
            enquanto();
    }
    const bool terminou =
        processo.state() == QProcess::NotRunning || processo.waitForFinished(int(prazo.remainingTime()));
    // A process that failed to start also reads as not running, with a normal exit and code 0;
    // error() tells it apart, as UnknownError is its value when no error occurred.
    const bool ok = terminou && processo.error() == QProcess::UnknownError &&
                    processo.exitStatus() == QProcess::NormalExit && processo.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << "scripts/db.sh " << acao.toStdString() << ": " << processo.readAll().toStdString();
    return ok;
}
