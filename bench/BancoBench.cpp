/*
 * Holds the connection the benchmarks share, found by name on each call instead of being kept in a
 * variable. AbreServidor must come first, since it sets the name that the other functions and the
 * error messages use. DescartaBanco comes last.
 */
#include "bench/BancoBench.h"

#include "core/Globais.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/TdmCriaBanco.h"
#include "core/util/Erros.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

QString Programa;

void Relata(const QString& texto)
{
    std::fprintf(stderr, "%s: %s\n", Programa.toUtf8().constData(), texto.toUtf8().constData());
}

} // namespace

bool AbreServidor(const QString& programa)
{
    Programa = programa;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), Conexao());
    db.setHostName(qEnvironmentVariable("KYV_DB_HOST"));
    db.setPort(qEnvironmentVariableIntValue("KYV_DB_PORT"));
    db.setUserName(qEnvironmentVariable("KYV_DB_USER"));
    db.setPassword(qEnvironmentVariable("KYV_DB_PASSWORD"));
    if (db.open())
        return true;
    Relata(QStringLiteral("no database server (source the env file of scripts/db.sh): ") +
           db.lastError().text());
    return false;
}

QString Conexao()
{
    return Programa;
}

QSqlDatabase Banco()
{
    return QSqlDatabase::database(Conexao());
}

bool Executa(const QString& sql)
{
    QSqlQuery q(Banco());
    if (q.exec(sql))
        return true;
    Relata(sql.left(200) + QStringLiteral(": ") + q.lastError().text());
    return false;
}

// A select without rows also gives -1, while a null first value gives 0.
qint64 Conta(const QString& sql)
{
    QSqlQuery q(Banco());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

bool CriaBancoComEsquema(const QString& nome)
{
    // The result is not checked: a database left behind by a failed drop makes the create below
    // fail, and that ends the function.
    Executa(QStringLiteral("drop database if exists `%1`").arg(nome));
    if (!Executa(QStringLiteral("create database `%1` character set utf8mb4").arg(nome)) ||
        !Executa(QStringLiteral("use `%1`").arg(nome)))
        return false;
    Globais::TipoBanco = TiposBanco::MySQL;
    try {
        TdmCriaBanco(Banco(), TiposBanco::MySQL, QStringLiteral("bench")).CriaBanco();
        AtualizaVersaoBanco(Banco(), TiposBanco::MySQL);
    } catch (const ErroSistema& e) {
        Relata(e.mensagem());
        return false;
    }
    return true;
}

void DescartaBanco(const QString& nome)
{
    if (Banco().isOpen())
        Executa(QStringLiteral("drop database if exists `%1`").arg(nome));
    // Qt wants no open query or connection object left when a connection is removed; the
    // temporaries used above are already gone, and callers must have destroyed their own.
    QSqlDatabase::removeDatabase(Conexao());
}
