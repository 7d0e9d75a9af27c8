/*
 * Keeps an undecided collection's state between runs as one table row per clock. GravaDuvida packs
 * the fields into a binary stream and stores it as hexadecimal text; LeDuvida unpacks it in the
 * same field order, so a field added, dropped or moved has to change in both. The NSR alone is
 * read back from a column of its own, and it survives when the rest cannot be decoded.
 */
#include "drivers/afd/DuvidaColeta.h"

#include "core/db/ErroBanco.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QSqlQuery>
#include <QVariant>

// The row's `vistos` holds the doubt in a QDataStream, in hexadecimal.
std::optional<DuvidaColeta> LeDuvida(const QSqlDatabase& db, int idColetor)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select nsr, vistos from tbafdduvida where idcoletor = :pidcoletor"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Lendo a dúvida da última coleta"), q.lastError());
    if (!q.next())
        return std::nullopt;
    DuvidaColeta d = DuvidaColeta::em(q.value(0).toInt());
    QDataStream s(QByteArray::fromHex(q.value(1).toString().toLatin1()));
    QList<int> vazios;
    // The optional travels as one signed byte: -1 for not learnt yet, 0 for false, 1 for true.
    qint8 passa = -1;
    s >> d.alvo >> d.salto >> vazios >> d.achado >> d.linhaAchada >> d.leituras >> passa >> d.depoisDoSalto;
    if (s.status() != QDataStream::Ok)
        return DuvidaColeta::em(d.nsr); // unreadable: its readings start again
    d.vazios = {vazios.cbegin(), vazios.cend()};
    if (passa >= 0)
        d.passaDoPedido = passa == 1;
    return d;
}

void GravaDuvida(const QSqlDatabase& db, int idColetor, const std::optional<DuvidaColeta>& duvida)
{
    QSqlQuery q(db);
    // The old row goes first in either case; with no doubt to keep, the deletion is the whole job.
    q.prepare(QStringLiteral("delete from tbafdduvida where idcoletor = :pidcoletor"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Apagando a dúvida da coleta"), q.lastError());
    if (!duvida)
        return;
    const DuvidaColeta& d = *duvida;
    QByteArray vistos;
    QDataStream s(&vistos, QIODevice::WriteOnly);
    // The set goes through a QList<int>, a type QDataStream can write and LeDuvida reads back.
    s << d.alvo << d.salto << QList<int>(d.vazios.cbegin(), d.vazios.cend()) << d.achado << d.linhaAchada
      << d.leituras << qint8(d.passaDoPedido ? int(*d.passaDoPedido) : -1) << d.depoisDoSalto;
    q.prepare(QStringLiteral("insert into tbafdduvida (idcoletor, nsr, rodadas, vistos, datahora) values "
                             "(:pidcoletor, :pnsr, :prodadas, :pvistos, :pdatahora)"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    q.bindValue(QStringLiteral(":pnsr"), d.nsr);
    // A plain count of the readings; LeDuvida does not select it and takes the readings from
    // `vistos`.
    q.bindValue(QStringLiteral(":prodadas"), int(d.leituras.size()));
    q.bindValue(QStringLiteral(":pvistos"), QString::fromLatin1(vistos.toHex()));
    q.bindValue(QStringLiteral(":pdatahora"), QDateTime::currentDateTime());
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Gravando a dúvida da coleta"), q.lastError());
}
