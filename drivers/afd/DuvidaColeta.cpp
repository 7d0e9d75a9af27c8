#include "drivers/afd/DuvidaColeta.h"

#include "core/db/ErroBanco.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

// One item a line: "A<alvo>", "J<leap line>", "P<0|1>", "V<a>-<b>" (a run of vazios),
// "F<achado> <its line>", then the readings; bytes in hexadecimal.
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
    for (const QString& v : q.value(1).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString resto = v.mid(1);
        const QByteArray bytes = QByteArray::fromHex(resto.section(QLatin1Char(' '), -1).toLatin1());
        switch (v[0].toLatin1()) {
        case 'A':
            d.alvo = resto.toInt();
            break;
        case 'J':
            d.salto = bytes;
            break;
        case 'P':
            d.passaDoPedido = resto == QLatin1String("1");
            break;
        case 'V':
            for (int n = resto.section(QLatin1Char('-'), 0, 0).toInt();
                 n <= resto.section(QLatin1Char('-'), 1).toInt(); ++n)
                d.vazios.insert(n);
            break;
        case 'F':
            d.achado = resto.section(QLatin1Char(' '), 0, 0).toInt();
            d.linhaAchada = bytes;
            break;
        case 'S':
        case 'L':
            d.leituras.append(v);
            break;
        }
    }
    return d;
}

void GravaDuvida(const QSqlDatabase& db, int idColetor, const std::optional<DuvidaColeta>& duvida)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete from tbafdduvida where idcoletor = :pidcoletor"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Apagando a dúvida da coleta"), q.lastError());
    if (!duvida)
        return;
    const DuvidaColeta& d = *duvida;
    QStringList vistos{QStringLiteral("A%1").arg(d.alvo)};
    if (!d.salto.isEmpty())
        vistos << QLatin1Char('J') + QString::fromLatin1(d.salto.toHex());
    if (d.passaDoPedido)
        vistos << QStringLiteral("P%1").arg(int(*d.passaDoPedido));
    for (auto it = d.vazios.begin(); it != d.vazios.end();) {
        const int inicio = *it;
        int fim = inicio;
        while (++it != d.vazios.end() && *it == fim + 1)
            ++fim;
        vistos << QStringLiteral("V%1-%2").arg(inicio).arg(fim);
    }
    if (d.achado)
        vistos << QStringLiteral("F%1 %2").arg(d.achado).arg(QString::fromLatin1(d.linhaAchada.toHex()));
    vistos << d.leituras;
    q.prepare(QStringLiteral("insert into tbafdduvida (idcoletor, nsr, rodadas, vistos, datahora) values "
                             "(:pidcoletor, :pnsr, :prodadas, :pvistos, :pdatahora)"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    q.bindValue(QStringLiteral(":pnsr"), d.nsr);
    q.bindValue(QStringLiteral(":prodadas"), int(d.leituras.size()));
    q.bindValue(QStringLiteral(":pvistos"), vistos.join(QLatin1Char('\n')));
    q.bindValue(QStringLiteral(":pdatahora"), QDateTime::currentDateTime());
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Gravando a dúvida da coleta"), q.lastError());
}
