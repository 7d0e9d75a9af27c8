#pragma once

#include "core/util/Erros.h"

#include <QSqlError>

// The one database error: the step that failed and, when the database refused it,
// the driver's error (its text and native code, never the bound values). A step the
// program itself refuses (a closed dataset, an unknown field) carries no driver error.
class ErroBanco : public ErroSistema
{
public:
    explicit ErroBanco(const QString& passo, const QSqlError& erro = {})
        : ErroSistema(texto(passo, erro)), erro_(erro)
    {
    }
    const QSqlError& erroBanco() const { return erro_; }
    bool doBanco() const { return erro_.type() != QSqlError::NoError; }
    // The driver's native error code; empty when the database reported none.
    QString codigo() const { return erro_.nativeErrorCode(); }

private:
    static QString texto(const QString& passo, const QSqlError& erro)
    {
        if (erro.type() == QSqlError::NoError)
            return passo;
        return passo.isEmpty() ? erro.text() : passo + QStringLiteral(": ") + erro.text();
    }

    QSqlError erro_;
};
