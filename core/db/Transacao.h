#pragma once

#include <QSqlDatabase>
#include <QString>

// One unit of work on a connection: begins when made, commits on confirma() and rolls
// back when it goes out of scope unconfirmed (an early return, an exception, a failed
// commit). The connection must not be inside a transaction already. `oQue` names the
// work in the errors. Throws ErroBanco when the transaction cannot begin or commit.
class Transacao
{
public:
    explicit Transacao(QSqlDatabase db, const QString& oQue = {});
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void confirma();

private:
    QString passo(const QString& acao) const;

    QSqlDatabase db_;
    QString oQue_;
    bool pendente_ = false;
};
