/*
 * Builds a central database and company databases on the test server and runs SQL on them. Central
 * work goes through the connection that BancoTeste keeps, while the SQL helpers for a company open
 * a connection for one call and remove it afterwards. criaBancoEmpresa records each name in
 * empresas_, and the destructor drops those databases while central_ is still connected. A failing
 * statement is recorded as a test failure and execution goes on.
 */
#include "tests/support/BancoTarvelonTeste.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// One name serves each naConexao call, so those calls must not nest: Qt replaces an existing
// connection when the same name is added again.
const QString NomeConexaoEmpresa = QStringLiteral("teste_tarvelon_empresa");

// Runs `acao` on a connection to `banco` ("" for the server only).
template <class Acao> void naConexao(const ServidorTeste& s, const QString& banco, Acao acao)
{
    {
        // The inner block ends the life of `db` before removeDatabase, which needs every handle
        // and query on the connection gone. For the same reason `acao` must not keep a copy of the
        // handle.
        QSqlDatabase db = s.abre(NomeConexaoEmpresa, banco);
        acao(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(NomeConexaoEmpresa);
}

void executa(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QString procedimento(const QString& nome)
{
    // arg() fills both %1 marks, so the procedure writes its own name into pontosteste and a test
    // can tell which one was called. "order by id" copies the lines in the order they were
    // imported. The text goes to the server as one statement, so the inner semicolons need no
    // delimiter change.
    return QStringLiteral(
               "create procedure %1(prep varchar(17), psessao datetime) begin "
               "insert into pontosteste (procedimento, rep, sessao, linha) "
               "select '%1', prep, sessao, linha from importaafd where sessao = psessao order by id; "
               "end")
        .arg(nome);
}

void criaImportacao(QSqlDatabase db)
{
    executa(db, QStringLiteral("create table importaafd (id int auto_increment primary key, "
                               "sessao datetime, linha varchar(400))"));
    executa(db, QStringLiteral("create table pontosteste (id int auto_increment primary key, "
                               "procedimento varchar(20), rep varchar(20), sessao datetime, linha varchar(400))"));
    executa(db, procedimento(QStringLiteral("spInsereLista")));
    executa(db, procedimento(QStringLiteral("spInsereLista671")));
}

// A company database: the hand-over tables and procedures, the employees and the punches.
void criaEmpresa(QSqlDatabase db)
{
    criaImportacao(db);
    executa(db, QStringLiteral("create table arquivo (id int auto_increment primary key, pis varchar(14), "
                               "des_docto varchar(20), nom_user varchar(50), cpf varchar(14), ativo int, "
                               "dta_cadastro date, demissao date null)"));
    executa(db, QStringLiteral("create table pontos (id int auto_increment primary key, matricula varchar(20), "
                               "dia date, horabatida varchar(5), controle varchar(1), ccusttrab varchar(20), "
                               "rep varchar(17), nsr varchar(9), origemcontrole varchar(1))"));
}

} // namespace

BancoTarvelonTeste::BancoTarvelonTeste() : central_(QStringLiteral("tarvelon"))
{
    central_.executar(QStringLiteral("create table controleempresa (codigoempresa varchar(10), documento "
                                     "varchar(20), cei varchar(20), ordem int auto_increment primary key)"));
}

BancoTarvelonTeste::~BancoTarvelonTeste()
{
    // Members are destroyed after this body, so central_ can still run the drops. "if exists" lets
    // a database already dropped, or listed twice, pass without an error.
    for (const QString& banco : std::as_const(empresas_))
        central_.executar(QStringLiteral("drop database if exists `%1`").arg(banco));
}

QString BancoTarvelonTeste::numeroEmpresa(int indice)
{
    // The process id is widened before the multiplication so that it cannot overflow an int.
    // Process 4321 with `indice` 2 gives "43212". Keep `indice` within 0 to 9: 10 would give
    // "43220", which is also index 0 of process 4322.
    return QString::number(static_cast<qint64>(QCoreApplication::applicationPid()) * 10 + indice);
}

void BancoTarvelonTeste::cadastraEmpresa(const QString& codigo, const QString& documento, const QString& cei)
{
    QSqlQuery q(central_.conexao());
    // ordem is left out so that auto_increment numbers the rows as they are added.
    q.prepare(
        QStringLiteral("insert into controleempresa (codigoempresa, documento, cei) values (:c, :d, :e)"));
    q.bindValue(QStringLiteral(":c"), codigo);
    q.bindValue(QStringLiteral(":d"), documento);
    q.bindValue(QStringLiteral(":e"), cei);
    if (!q.exec())
        ADD_FAILURE() << "controleempresa: " << q.lastError().text().toStdString();
}

QString BancoTarvelonTeste::criaBancoEmpresa(const QString& numero)
{
    // Padding only lengthens short numbers: "7" becomes "emp007", while "43212" stays whole as
    // "emp43212".
    const QString banco = QStringLiteral("emp") + numero.rightJustified(3, u'0');
    // Recorded before the creation, so the destructor also cleans up when a later step fails. The
    // drop that follows clears a database left under the same name, so calling this twice with one
    // number starts it again empty.
    empresas_.append(banco);
    central_.executar(QStringLiteral("drop database if exists `%1`").arg(banco));
    central_.executar(QStringLiteral("create database `%1`").arg(banco));
    naConexao(central_.servidor(), banco, criaEmpresa);
    return banco;
}

void BancoTarvelonTeste::criaImportacaoNaCentral()
{
    criaImportacao(central_.conexao());
}

void BancoTarvelonTeste::executaNaEmpresa(const QString& banco, const QString& sql) const
{
    naConexao(central_.servidor(), banco, [&sql](QSqlDatabase db) { executa(db, sql); });
}

QSqlDatabase BancoTarvelonTeste::conexaoEmpresa(const QString& banco, const QString& nomeConexao) const
{
    // `nomeConexao` must differ from NomeConexaoEmpresa, or the next naConexao call would replace
    // and then remove this connection.
    return central_.servidor().abre(nomeConexao, banco);
}

QStringList BancoTarvelonTeste::linhasDaEmpresa(const QString& banco, const QString& sql) const
{
    QStringList linhas;
    naConexao(central_.servidor(), banco, [&](QSqlDatabase db) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        // After a failed select next() returns false, so the result is an empty list beside the
        // recorded failure.
        while (q.next()) {
            QStringList colunas;
            // A NULL column becomes an empty string but keeps its place: 1, NULL, 'x' is returned
            // as "1||x".
            for (int i = 0; i < q.record().count(); ++i)
                colunas.append(q.value(i).toString());
            linhas.append(colunas.join(u'|'));
        }
    });
    return linhas;
}
