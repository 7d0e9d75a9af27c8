#pragma once

#include "core/util/Erros.h"

#include <QSqlError>

// A database error: the step that failed and the driver's text, never the bound
// values. `codigo` is the driver's native error code.
class ErroBanco : public ErroSistema
{
public:
    explicit ErroBanco(const QSqlError& erro, const QString& passo = {})
        : ErroSistema(passo.isEmpty() ? erro.text() : passo + QStringLiteral(": ") + erro.text()),
          codigo_(erro.nativeErrorCode()), textoBanco_(erro.text())
    {
    }
    const QString& codigo() const { return codigo_; }
    const QString& textoBanco() const { return textoBanco_; }

private:
    QString codigo_;
    QString textoBanco_;
};
