#pragma once

#include "tests/support/BancoTeste.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// A small HR product on the test server: a central database of the suite's own with
// controleempresa, and company databases "emp" + numbers no other process uses, each
// with arquivo (employees), pontos (punches), importaafd and the procedures
// spInsereLista and spInsereLista671, which copy the rows of a stamp into pontosteste
// (procedimento, rep, sessao, linha). Every
// database is dropped when the object goes.
class BancoTarvelonTeste
{
public:
    BancoTarvelonTeste();
    ~BancoTarvelonTeste();
    BancoTarvelonTeste(const BancoTarvelonTeste&) = delete;
    BancoTarvelonTeste& operator=(const BancoTarvelonTeste&) = delete;

    // The central database's name ([CONFIG] NOMEBANCOTARVELON).
    QString nomeCentral() const { return central_.nome(); }
    const BancoTeste& central() const { return central_; }

    // A company number no other process uses; `indice` tells apart the suite's own.
    static QString numeroEmpresa(int indice);
    // Adds a controleempresa row.
    void cadastraEmpresa(const QString& codigo, const QString& documento, const QString& cei);
    // Creates the company database "emp" + `numero` (3 digits at least); returns its name.
    QString criaBancoEmpresa(const QString& numero);
    // Gives the central database importaafd, the procedures and pontosteste too.
    void criaImportacaoNaCentral();
    // Runs SQL on a company database; fails the test when it fails.
    void executaNaEmpresa(const QString& banco, const QString& sql) const;
    // An open connection named `nomeConexao` to a company database; the caller removes
    // it with QSqlDatabase::removeDatabase.
    QSqlDatabase conexaoEmpresa(const QString& banco, const QString& nomeConexao) const;
    // The rows of a select on a company database, columns joined by "|".
    QStringList linhasDaEmpresa(const QString& banco, const QString& sql) const;

private:
    BancoTeste central_;
    QStringList empresas_;
};
