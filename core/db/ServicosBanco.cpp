/*
 * Runs SQL through QSqlQuery and turns every failed prepare or exec here into an ErroBanco
 * carrying the driver's last error. The overload that takes an initializer list only builds a map
 * and hands over to the map overload, which does the preparing and binding.
 */
#include "core/db/ServicosBanco.h"

#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/util/Rotinas.h"

#include <QSqlQuery>

QString RemoveNoLock(const QString& sql, int tipoBanco)
{
    if (tipoBanco == TiposBanco::SqlServer)
        return sql;
    return Rotinas::SubstituiTexto(QStringLiteral("with (nolock)"), QString(), sql);
}

int MaiorCodigo(const QSqlDatabase& db, const QString& coluna, const QString& tabela)
{
    // Table and column names cannot be bound as parameters, so both are checked before they become
    // part of the text.
    ExigeIdentificadorSeguro(coluna);
    ExigeIdentificadorSeguro(tabela);
    QSqlQuery q(db);
    const QString sql =
        QStringLiteral("select max(%1) as maximo from %2 ").arg(coluna, tabela) + Globais::SufixoNoLock;
    if (!q.exec(sql))
        throw ErroBanco(QStringLiteral("maior código de %1.%2").arg(tabela, coluna), q.lastError());
    // On an empty table max() still returns one row, holding NULL, which toInt() turns into 0.
    return q.next() ? q.value(0).toInt() : 0;
}

bool ExecutaSQL(QSqlQuery& query, const QString& sql)
{
    // Releases the previous result set before the query is reused.
    query.finish();
    if (!query.exec(sql))
        throw ErroBanco(QString(), query.lastError());
    // The test looks at the very start: " select 1", with a leading blank, counts as no select and
    // its rows are dropped.
    if (sql.left(6).toLower() == QLatin1String("select"))
        return true;
    query.finish();
    return false;
}

QSqlQuery ExecutaSQL(const QSqlDatabase& banco, const QString& passo, const QString& sql,
                     std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    QVariantMap valores;
    for (const auto& [nome, valor] : parametros)
        valores.insert(QLatin1String(nome), valor);
    return ExecutaSQL(banco, passo, sql, valores);
}

QSqlQuery ExecutaSQL(const QSqlDatabase& banco, const QString& passo, const QString& sql,
                     const QVariantMap& parametros)
{
    QSqlQuery q(banco);
    if (!q.prepare(sql))
        throw ErroBanco(passo, q.lastError());
    for (auto i = parametros.constBegin(); i != parametros.constEnd(); ++i)
        q.bindValue(QLatin1Char(':') + i.key(), i.value());
    if (!q.exec())
        throw ErroBanco(passo, q.lastError());
    return q;
}
