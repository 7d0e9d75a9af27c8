/*
 * Replays a backup through the command-line client and lists a database's triggers as text, so
 * that a restored database can be compared with its source.
 */
#include "tests/support/RestauraBackup.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <gtest/gtest.h>

void RestauraPeloCliente(const ServidorTeste& servidor, const QString& arquivo, const QString& modo)
{
    const QString cliente = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    ASSERT_FALSE(cliente.isEmpty()) << "the mariadb client is not installed";
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The client reads the password from this variable, which keeps it off the command line that
    // other processes can list.
    ambiente.insert(QStringLiteral("MYSQL_PWD"), servidor.senha);
    processo.setProcessEnvironment(ambiente);
    processo.setStandardInputFile(arquivo);
    // The client accepts this option only as the first argument; it keeps the machine's option
    // files from changing the run.
    QStringList argumentos{QStringLiteral("--no-defaults"),
                           QStringLiteral("--protocol=tcp"),
                           QStringLiteral("-h"),
                           servidor.host,
                           QStringLiteral("-P"),
                           QString::number(servidor.porta),
                           QStringLiteral("-u"),
                           servidor.usuario,
                           QStringLiteral("--default-character-set=utf8mb4")};
    // With modo ANSI_QUOTES the argument ends in sql_mode = 'ANSI_QUOTES', run right after
    // connecting and before the script's first statement.
    if (!modo.isEmpty())
        argumentos << QStringLiteral("--init-command=set session sql_mode = '%1'").arg(modo);
    processo.start(cliente, argumentos);
    // Also false when the client could not start. The assertion then returns, and the QProcess
    // destructor kills a client still running.
    ASSERT_TRUE(processo.waitForFinished(120000));
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
}

QStringList GatilhosDoBanco(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral(
        "select concat_ws('|', trigger_name, event_object_table, action_timing, event_manipulation, "
        "action_order, sql_mode, action_statement) from information_schema.triggers "
        "where trigger_schema = database()")))
        << q.lastError().text().toStdString();
    QStringList gatilhos;
    while (q.next())
        gatilhos << q.value(0).toString();
    // The query has no order by; sorting here lets two lists be compared whatever order the server
    // returned.
    gatilhos.sort();
    return gatilhos;
}
