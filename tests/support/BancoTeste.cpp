/*
 * Gives test suites databases of their own on a server described by environment variables.
 * ServidorTeste reads the settings and opens connections; BancoTeste creates a database through a
 * short-lived connection, then keeps a second one registered with Qt under nomeConexao_. executar
 * and linhas find that connection by name, and the destructor drops the database through it.
 * TesteComBanco holds one BancoTeste from the set-up to the tear-down of a suite, so its tests
 * share that database. Errors are recorded as test failures without stopping the code.
 */
#include "tests/support/BancoTeste.h"

#include "core/Globais.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

QString variavel(const char* nome)
{
    return qEnvironmentVariable(nome);
}

} // namespace

ServidorTeste ServidorTeste::doAmbiente()
{
    ServidorTeste s;
    s.host = variavel("KYV_DB_HOST");
    // toInt() gives 0 for a missing or non-numeric port, so the check below catches both. The
    // passwords are not checked and may be empty.
    s.porta = variavel("KYV_DB_PORT").toInt();
    s.usuario = variavel("KYV_DB_USER");
    s.senha = variavel("KYV_DB_PASSWORD");
    s.senhaRoot = variavel("KYV_DB_ROOT_PASSWORD");
    if (s.host.isEmpty() || s.porta == 0 || s.usuario.isEmpty()) {
        ADD_FAILURE() << "KYV_DB_HOST, KYV_DB_PORT and KYV_DB_USER are not set: start the test database "
                         "(scripts/db.sh start) and source its env file";
    }
    return s;
}

QSqlDatabase ServidorTeste::abre(const QString& nomeConexao, const QString& banco) const
{
    // Qt keeps the connection registered under its name even when open() fails, so it still has to
    // be removed by name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nomeConexao);
    db.setHostName(host);
    db.setPort(porta);
    db.setUserName(usuario);
    db.setPassword(senha);
    db.setDatabaseName(banco);
    if (!db.open()) {
        ADD_FAILURE() << "cannot connect to " << (banco.isEmpty() ? "the test MariaDB" : banco.toStdString())
                      << " at " << host.toStdString() << ":" << porta << ": "
                      << db.lastError().text().toStdString();
    }
    return db;
}

BancoTeste::BancoTeste(const QString& prefixo) : servidor_(ServidorTeste::doAmbiente())
{
    // Shared by all objects of the process, so two databases with the same prefix still get
    // different names.
    static std::atomic<int> contador{0};
    QString base = prefixo.toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    const QString sufixo =
        QStringLiteral("_%1_%2").arg(QCoreApplication::applicationPid()).arg(contador.fetch_add(1));
    // MySQL limits a database name to 64 characters, and "kyvt_" takes 5. With the suffix
    // "_4321_0" (7), up to 52 characters of the base remain. Only the base is cut, because the
    // suffix makes the name unique.
    nome_ = QStringLiteral("kyvt_") + base.left(64 - 5 - sufixo.size()) + sufixo;
    nomeConexao_ = QStringLiteral("teste_") + nome_;

    const QString admin = nomeConexao_ + QStringLiteral("_admin");
    {
        // Connects without a database, since the new one does not exist yet. The block releases
        // the handle and the query before removeDatabase.
        QSqlDatabase servidor = servidor_.abre(admin, QString());
        QSqlQuery q(servidor);
        if (!q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                        .arg(nome_)))
            ADD_FAILURE() << "CREATE DATABASE " << nome_.toStdString() << ": "
                          << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(admin);
    // The returned handle can be discarded: Qt's registry keeps the connection open for conexao()
    // to find.
    servidor_.abre(nomeConexao_, nome_);
}

BancoTeste::~BancoTeste()
{
    {
        // `false` stops Qt from reopening a closed connection just to look it up; the drop is then
        // skipped.
        QSqlDatabase db = QSqlDatabase::database(nomeConexao_, false);
        QSqlQuery q(db);
        if (db.isOpen() && !q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(nome_)))
            ADD_FAILURE() << "DROP DATABASE " << nome_.toStdString() << ": "
                          << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConexao_);
}

QSqlDatabase BancoTeste::conexao() const
{
    // Qt ties a connection to the thread that created it, so other threads need one of their own.
    return QSqlDatabase::database(nomeConexao_);
}

QSqlDatabase BancoTeste::novaConexao(const QString& nomeConexao) const
{
    return servidor_.abre(nomeConexao, nome_);
}

ParametrosConexao BancoTeste::parametros() const
{
    ParametrosConexao p;
    p.tipoBanco = TiposBanco::MySQL;
    p.host = servidor_.host;
    p.porta = servidor_.porta;
    p.banco = nome_;
    p.usuario = servidor_.usuario;
    p.senha = servidor_.senha;
    return p;
}

void BancoTeste::executar(const QString& sql) const
{
    QSqlQuery q(conexao());
    if (!q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QStringList BancoTeste::linhas(const QString& sql) const
{
    QSqlQuery q(conexao());
    if (!q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList resultado;
    // Only the first column is kept, and NULL reads as an empty string.
    while (q.next())
        resultado << q.value(0).toString();
    return resultado;
}

std::unique_ptr<BancoTeste> TesteComBanco::banco_;

void TesteComBanco::SetUpTestSuite()
{
    const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    banco_ = std::make_unique<BancoTeste>(QString::fromUtf8(suite ? suite->name() : "suite"));
}

void TesteComBanco::TearDownTestSuite()
{
    // Dropping here, rather than when statics are destroyed after main, lets the work finish while
    // Qt's application and SQL drivers are still available.
    banco_.reset();
}
