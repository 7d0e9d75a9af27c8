#pragma once

#include "core/db/MotorBanco.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// The private MariaDB server the test script starts (scripts/db.sh), read from the
// KYV_DB_* variables of its env file. A missing server fails the test.
struct ServidorTeste
{
    QString host;
    int porta = 0;
    QString usuario;
    QString senha;
    QString senhaRoot;

    static ServidorTeste doAmbiente();
    // A connection named `nomeConexao` to `banco` ("" for the server only), opened;
    // fails the test when it cannot open. The caller removes it with
    // QSqlDatabase::removeDatabase.
    QSqlDatabase abre(const QString& nomeConexao, const QString& banco) const;
};

// A database of its own on the test server, with a connection to it; dropped when
// the object goes.
class BancoTeste
{
public:
    explicit BancoTeste(const QString& prefixo);
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    const QString& nome() const { return nome_; }
    const ServidorTeste& servidor() const { return servidor_; }
    // The connection to this database (one per test process).
    QSqlDatabase conexao() const;
    // Another connection to the same database, named `nomeConexao`; the caller
    // removes it with QSqlDatabase::removeDatabase.
    QSqlDatabase novaConexao(const QString& nomeConexao) const;
    // Settings of a MySQL connection to this database (for a ConexaoBD of the test's own).
    ParametrosConexao parametros() const;
    // Runs SQL on the database; fails the test when it fails.
    void executar(const QString& sql) const;
    // The first column of every row of a select, as text; fails the test when it fails.
    QStringList linhas(const QString& sql) const;

private:
    ServidorTeste servidor_;
    QString nome_;
    QString nomeConexao_;
};

// A gtest fixture whose test suite gets one fresh database, dropped after the suite.
class TesteComBanco : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    static BancoTeste& banco() { return *banco_; }
    static QSqlDatabase conexao() { return banco_->conexao(); }

private:
    static std::unique_ptr<BancoTeste> banco_;
};
