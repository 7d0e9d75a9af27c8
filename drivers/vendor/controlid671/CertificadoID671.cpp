/*
 * Reads and writes one column of a clock's tbcoletor row, the certificate fingerprint confirmed
 * for it, over the connection the caller passes in.
 */
#include "drivers/vendor/controlid671/CertificadoID671.h"

#include "core/db/ErroBanco.h"
#include "platform/controlid671/EnviaPost.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString CertificadoFixado(const QSqlDatabase& db, int idColetor)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select impressaocertificado from tbcoletor where idcoletor = :pidcoletor"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Lendo o certificado confirmado do relógio"), q.lastError());
    // A clock with no row, a NULL and a blank value all come back as the same empty string.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

void FixaCertificado(const QSqlDatabase& db, int idColetor, const QString& impressao)
{
    const QString hexa = EnviaPost::NormalizaImpressao(impressao);
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "update tbcoletor set impressaocertificado = :pimpressao where idcoletor = :pidcoletor"));
    // When nothing is left after normalising, a null QVariant is bound, so the column becomes NULL
    // instead of an empty text.
    q.bindValue(QStringLiteral(":pimpressao"), hexa.isEmpty() ? QVariant() : QVariant(hexa));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Gravando o certificado confirmado do relógio"), q.lastError());
}
