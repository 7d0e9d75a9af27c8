#pragma once

#include "core/usuarios/ContasMySQL.h"
#include "tests/support/BancoTeste.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A login for a server account of one test: unique in the process and between
// processes, short enough for tbpermisso.login.
QString NovoLoginTeste();

// The account settings of the test server, on `banco`, with the default host parts.
ConfiguracaoContas ContasDoTeste(const BancoTeste& banco);

// Server accounts a test made (or may have made): dropped at every host part when
// the object goes.
class ContasDoServidor
{
public:
    explicit ContasDoServidor(const BancoTeste& banco) : banco_(banco) {}
    ~ContasDoServidor();
    ContasDoServidor(const ContasDoServidor&) = delete;
    ContasDoServidor& operator=(const ContasDoServidor&) = delete;

    const QString& anota(const QString& login);
    // The rows of SHOW GRANTS for login@host; empty when there is no such account.
    QStringList direitos(const QString& login, const QString& host) const;
    // How many accounts the server has with this user name.
    int quantas(const QString& login) const;

private:
    const BancoTeste& banco_;
    QStringList logins_;
};

// A connection to the test server as an account, to see what it may do.
class SessaoConta
{
public:
    SessaoConta(const BancoTeste& banco, const QString& login, const QString& senha,
                const QString& nomeBanco = {});
    ~SessaoConta();
    SessaoConta(const SessaoConta&) = delete;
    SessaoConta& operator=(const SessaoConta&) = delete;

    bool aberta() const { return aberta_; }
    // True when the statement runs; the error is kept otherwise.
    bool executa(const QString& sql);
    const QString& erro() const { return erro_; }

private:
    QString nome_;
    bool aberta_ = false;
    QString erro_;
};
