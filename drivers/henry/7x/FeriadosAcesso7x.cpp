/*
 * Converts holidays and access entries between database text and the values exchanged with the
 * clock. An employee row becomes an access entry and a received entry becomes employee columns,
 * with flags passing through "S"/"N" and blocking dates through a zero date that stands for none.
 * The two directions are not mirror images: the outgoing matricula is only trimmed, while the
 * incoming one is zero-filled, and `tipo` is read but not given back.
 */
#include "drivers/henry/7x/FeriadosAcesso7x.h"

#include "core/util/Erros.h"

namespace FeriadosAcesso7x {

namespace {

bool Sim(const QVariantMap& linha, const char* coluna)
{
    // A missing column reads as empty text and so as false; a lower-case "s" is false too.
    return linha.value(QString::fromLatin1(coluna)).toString().trimmed() == QLatin1String("S");
}

QString SimNao(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

QDateTime Data(const QVariant& valor)
{
    // A null or unreadable value becomes the zero date, so the entry is given a valid moment in
    // either case.
    if (valor.isNull())
        return DataZero();
    const QDateTime data = valor.toDateTime();
    if (data.isValid() && valor.metaType().id() != QMetaType::QDate)
        return data;
    // A date, or a moment local time skips (SQL Server's datetime at the midnight that
    // starts daylight saving time): the day's first moment.
    const QDate dia = valor.toDate();
    return dia.isValid() ? dia.startOfDay() : DataZero();
}

QVariant DataDoItem(const QDateTime& data)
{
    // Only the day is compared, so a zero date with a time of day still counts as none.
    return !data.isValid() || data.date() == DataZero().date() ? QVariant() : QVariant(data.date());
}

} // namespace

QDate DataDoFeriado(const QString& dia, int ano)
{
    // The year is joined before parsing so that leap days are judged in the right year: "29/02" is
    // accepted for 2024 and refused for 2023.
    const QDate data = QDate::fromString(dia.trimmed() + QStringLiteral("/") + QString::number(ano),
                                         QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw ErroSistema(QStringLiteral("\"%1\" não é um dia válido em %2").arg(dia.trimmed()).arg(ano));
    return data;
}

QString DiaDoFeriado(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM"));
}

QDateTime DataZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString MatriculaCheia(const QString& matricula)
{
    // Pads without cutting: "1234" gets 16 zeros in front, an empty text becomes 20 zeros, and one
    // longer than 20 characters stays whole.
    return matricula.trimmed().rightJustified(20, QLatin1Char('0'));
}

SItemAcesso ItemAcesso(const QVariantMap& c)
{
    SItemAcesso item;
    item.matricula = c.value(QStringLiteral("matricula")).toString().trimmed();
    item.acesso = c.value(QStringLiteral("acesso")).toInt();
    item.usaDigital = Sim(c, "usadigital");
    item.periodoBloqueio = Sim(c, "periodobloqueio");
    item.bloqueioIni = Data(c.value(QStringLiteral("bloqueioini")));
    item.bloqueioFim = Data(c.value(QStringLiteral("bloqueiofim")));
    item.rele1 = Sim(c, "rele1");
    item.rele2 = Sim(c, "rele2");
    item.rele3 = Sim(c, "rele3");
    const QString tipo = c.value(QStringLiteral("tipo")).toString().trimmed();
    // "M" and "V" exclude each other; with another `tipo`, or none, both flags are false.
    item.master = tipo == QLatin1String("M");
    item.visitante = tipo == QLatin1String("V");
    return item;
}

QVariantMap ColaboradorDoItem(const SItemAcesso& item)
{
    return {
        {QStringLiteral("matricula"), MatriculaCheia(item.matricula)},
        {QStringLiteral("acesso"), item.acesso},
        {QStringLiteral("bloqueioini"), DataDoItem(item.bloqueioIni)},
        {QStringLiteral("bloqueiofim"), DataDoItem(item.bloqueioFim)},
        {QStringLiteral("rele1"), SimNao(item.rele1)},
        {QStringLiteral("rele2"), SimNao(item.rele2)},
        {QStringLiteral("rele3"), SimNao(item.rele3)},
        {QStringLiteral("periodobloqueio"), SimNao(item.periodoBloqueio)},
        {QStringLiteral("usadigital"), SimNao(item.usaDigital)},
    };
}

} // namespace FeriadosAcesso7x
