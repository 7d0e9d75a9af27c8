/*
 * Turns the protocol's numbers into log texts and the synchronisation interval from minutes to
 * text and from text to milliseconds.
 */
#include "service/RetornoServico.h"

#include "drivers/henry/prisma/TextosPrisma.h"

#include <QTime>

QString NomeComando(int comando)
{
    // The position is the value in `Comando`: a state added there needs its name at the same place
    // here.
    static const char* const nomes[] = {
        "CMD_STATUS",        "CMD_NUMEROREP",     "CMD_ACERTADH",  "CMD_LEDH",      "CMD_ENVIAFUNC",
        "CMD_INICIAMT",      "CMD_LEITURAMT",     "CMD_ENVIAEMP",  "CMD_COLETA",    "CMD_INICIASERIAL",
        "CMD_SENHA",         "CMD_AJUSTERTC",     "CMD_INICIAMRP", "CMD_RECEBEEMP", "CMD_RECEBESINAL",
        "CMD_RECEBEDIGITAL", "CMD_ENVIADIGITAIS",
    };
    if (comando < 0 || comando >= static_cast<int>(std::size(nomes)))
        return QStringLiteral(" ??? ");
    return QString::fromLatin1(nomes[comando]);
}

QString TextoRetorno(int codigo)
{
    const QString texto = codigo == 0 ? QStringLiteral("Comunicação OK!") : Prisma::TextoCodigo(codigo);
    return QStringLiteral("[%1] %2").arg(codigo).arg(texto);
}

QString TempoSincronismo(int minutos)
{
    // The second remainder brings negative minutes into the day: 1500 gives 60 (01:00:00), -30
    // gives 1410 (23:30:00).
    const int totalMinutos = ((minutos % (24 * 60)) + 24 * 60) % (24 * 60);
    return QTime(totalMinutos / 60, totalMinutos % 60).toString(QStringLiteral("hh:mm:ss"));
}

qint64 MilissegundosDe(const QString& tempo)
{
    // "00:20:00" gives 1200000; "00:00:00" gives 0, just as an invalid text does.
    const QTime t = QTime::fromString(tempo, QStringLiteral("hh:mm:ss"));
    return t.isValid() ? t.msecsSinceStartOfDay() : 0;
}
