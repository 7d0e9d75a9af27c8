/*
 * Ties a database transaction to the lifetime of an object, with pendente_ telling the destructor
 * whether a rollback is still due.
 */
#include "core/db/Transacao.h"

#include "core/db/ErroBanco.h"

#include <utility>

Transacao::Transacao(QSqlDatabase db, const QString& oQue) : db_(std::move(db)), oQue_(oQue)
{
    if (!db_.transaction())
        throw ErroBanco(passo(QStringLiteral("Iniciar transação")), db_.lastError());
    pendente_ = true;
}

Transacao::~Transacao()
{
    if (pendente_)
        db_.rollback();
}

void Transacao::confirma()
{
    if (!pendente_)
        return;
    if (!db_.commit())
        throw ErroBanco(passo(QStringLiteral("Confirmar transação")), db_.lastError());
    // Cleared only after a successful commit, so a failed one still rolls back; repeated calls do
    // nothing.
    pendente_ = false;
}

QString Transacao::passo(const QString& acao) const
{
    return oQue_.isEmpty() ? acao : QStringLiteral("%1 (%2)").arg(acao, oQue_);
}
