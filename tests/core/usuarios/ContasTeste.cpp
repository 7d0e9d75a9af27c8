/*
 * Supplies generated logins, account settings and probe connections to tests that create real
 * MySQL accounts. A test notes each login with ContasDoServidor before its account can exist, so
 * the destructor drops the account even when the test stops early. ContasDoServidor works over the
 * BancoTeste connection, while SessaoConta opens a separate one as the account under test.
 */
#include "tests/core/usuarios/ContasTeste.h"

#include "core/Globais.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

QString NovoLoginTeste()
{
    static std::atomic<int> contador{0};
    // Process 4321 yields kt4321x0, then kt4321x1: the process id separates parallel runs, the
    // counter separates calls.
    return QStringLiteral("kt%1x%2").arg(QCoreApplication::applicationPid()).arg(contador.fetch_add(1));
}

ConfiguracaoContas ContasDoTeste(const BancoTeste& banco)
{
    ConfiguracaoContas c;
    c.administrador = banco.parametros();
    c.administrador.banco.clear();
    c.banco = banco.nome();
    c.hosts = {QStringLiteral("localhost"), QStringLiteral("%")};
    return c;
}

ContasDoServidor::~ContasDoServidor()
{
    for (const QString& login : logins_)
        for (const char* host : {"localhost", "%"}) {
            QSqlQuery q(banco_.conexao());
            // Account names cannot be bound; test logins are plain identifiers.
            if (!q.exec(
                    QStringLiteral("drop user if exists '%1'@'%2'").arg(login, QString::fromLatin1(host))))
                ADD_FAILURE() << "drop user " << login.toStdString() << ": "
                              << q.lastError().text().toStdString();
        }
}

const QString& ContasDoServidor::anota(const QString& login)
{
    logins_ << login;
    // The reference points into the list, so callers copy it before the next call can move the
    // elements.
    return logins_.last();
}

QStringList ContasDoServidor::direitos(const QString& login, const QString& host) const
{
    QSqlQuery q(banco_.conexao());
    QStringList linhas;
    if (q.exec(QStringLiteral("show grants for '%1'@'%2'").arg(login, host)))
        while (q.next())
            linhas << q.value(0).toString();
    return linhas;
}

int ContasDoServidor::quantas(const QString& login) const
{
    QSqlQuery q(banco_.conexao());
    q.prepare(QStringLiteral("select count(*) from mysql.user where User = :login"));
    q.bindValue(QStringLiteral(":login"), login);
    EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
    return q.value(0).toInt();
}

SessaoConta::SessaoConta(const BancoTeste& banco, const QString& login, const QString& senha,
                         const QString& nomeBanco)
{
    static std::atomic<int> contador{0};
    // Qt registers connections by name for the whole process, and adding a name twice replaces the
    // first, so each session gets its own.
    nome_ = QStringLiteral("sessao_conta_%1").arg(contador.fetch_add(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome_);
    db.setHostName(banco.servidor().host);
    db.setPort(banco.servidor().porta);
    db.setUserName(login);
    db.setPassword(senha);
    db.setDatabaseName(nomeBanco);
    aberta_ = db.open();
    if (!aberta_)
        erro_ = db.lastError().text();
}

SessaoConta::~SessaoConta()
{
    // Passing false avoids reopening the connection. The temporary handle dies with this
    // statement, because removeDatabase needs that no handle is left.
    QSqlDatabase::database(nome_, false).close();
    QSqlDatabase::removeDatabase(nome_);
}

bool SessaoConta::executa(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(nome_, false));
    if (q.exec(sql))
        return true;
    erro_ = q.lastError().text();
    return false;
}
