/*
 * Checks how clock times are read and written: typed date and time, the three-line Henry answer,
 * the JSON answer of a Control iD clock, and the text sent to a Prisma clock. The readers return
 * an optional, and an empty one means that the input was refused as a whole. Impossible dates are
 * refused, while an hour that the local time zone skips is moved forward to the first one that
 * exists.
 */
#include "operations/datahora/DataHoraRelogio.h"
#include "drivers/henry/prisma/ComandosPrisma.h"

#include "tests/support/FusoHorario.h"

#include <gtest/gtest.h>

TEST(DataHoraRelogio, DataEHoraDigitadasSoQuandoExistem)
{
    struct Caso
    {
        const char* data;
        const char* hora;
        QDateTime esperada; // invalid: refused
    };
    // 2028 is a leap year and 2026 is not, so 29/02 is accepted in one and refused in the other.
    // 24:00 and 12:60 are one past the last hour and minute, and ":" and "//" are separators with
    // no digits typed.
    const Caso casos[] = {
        {"05/03/2026", "09:07", QDateTime(QDate(2026, 3, 5), QTime(9, 7))},
        {"29/02/2028", "23:59", QDateTime(QDate(2028, 2, 29), QTime(23, 59))},
        {"31/02/2026", "09:07", {}},
        {"29/02/2026", "09:07", {}},
        {"00/01/2026", "09:07", {}},
        {"05/13/2026", "09:07", {}},
        {"05/03/2026", "24:00", {}},
        {"05/03/2026", "12:60", {}},
        {"05/03/2026", ":", {}},
        {"//", "09:07", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.data) + " " + c.hora);
        const std::optional<QDateTime> lida =
            DataHoraDigitada(QString::fromLatin1(c.data), QString::fromLatin1(c.hora));
        // A refusal becomes a default QDateTime, which equals the {} of the refused rows, so one
        // comparison serves both outcomes.
        EXPECT_EQ(lida.value_or(QDateTime()), c.esperada);
    }
}

// A time the computer's local time skips, typed or read from a clock, is the first
// moment after the skip, never an invalid one.
TEST(DataHoraRelogio, HoraQueOFusoPulaViraOPrimeiroMomentoDepoisDele)
{
    // Set before any QDateTime is built, because those made from a date and a time use the local
    // zone in force.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    // On this day the clock goes from 00:00 straight to 01:00, so 00:00, 00:15 and 00:30 all have
    // to give 01:00.
    const QDateTime depois(QDate(2018, 11, 4), QTime(1, 0));
    EXPECT_EQ(DataHoraDigitada(QStringLiteral("04/11/2018"), QStringLiteral("00:30")).value_or(QDateTime()),
              depois);
    EXPECT_EQ(DataHoraDigitada(QStringLiteral("04/11/2018"), QStringLiteral("00:00")).value_or(QDateTime()),
              depois);
    const std::optional<DataHoraLida> henry =
        LeDataHoraHenry({QStringLiteral("04/11/18 00:00:00"), QStringLiteral("00/00/00"), QStringLiteral("00/00/00")});
    ASSERT_TRUE(henry);
    EXPECT_EQ(henry->dataHora, depois);
    EXPECT_EQ(LeDataHoraID671(QStringLiteral(
                                  R"({"day": 4,"month": 11,"year": 2018,"hour": 0,"minute": 15,"second": 0})"))
                  .value_or(QDateTime()),
              depois);
}

TEST(DataHoraRelogio, OTextoDoEHLevaOPeriodoSoQuandoHaUm)
{
    const QDateTime momento(QDate(2026, 3, 5), QTime(9, 7));
    // Without a period both date fields are filled with 00/00/00, so the text has three fields
    // separated by "]" in either case.
    EXPECT_EQ(Prisma::DadosDataHora(momento), QStringLiteral("05/03/26 09:07:00]00/00/00]00/00/00"));
    EXPECT_EQ(Prisma::DadosDataHora(momento, QDate(2026, 11, 1), QDate(2027, 2, 20)),
              QStringLiteral("05/03/26 09:07:00]01/11/26]20/02/27"));
}

TEST(DataHoraRelogio, RespostaDoRHDeUmRelogioHenry)
{
    const auto lida = [](QStringList linhas) { return LeDataHoraHenry(linhas); };
    // The lines are the current time, the start of the period and its end; the two-digit years 25
    // and 26 are read as 2025 and 2026.
    const std::optional<DataHoraLida> comPeriodo =
        lida({QStringLiteral("24/12/25 18:45:10"), QStringLiteral("02/11/25"), QStringLiteral("15/02/26")});
    ASSERT_TRUE(comPeriodo);
    EXPECT_EQ(comPeriodo->dataHora, QDateTime(QDate(2025, 12, 24), QTime(18, 45, 10)));
    ASSERT_TRUE(comPeriodo->verao);
    EXPECT_EQ(comPeriodo->verao->inicio, QDate(2025, 11, 2));
    EXPECT_EQ(comPeriodo->verao->fim, QDate(2026, 2, 15));

    // Zeroed period dates mean that there is no period: the time is still taken and only verao
    // stays empty.
    const std::optional<DataHoraLida> semPeriodo =
        lida({QStringLiteral("07/08/26 06:05:04"), QStringLiteral("00/00/00"), QStringLiteral("00/00/00")});
    ASSERT_TRUE(semPeriodo);
    EXPECT_EQ(semPeriodo->dataHora, QDateTime(QDate(2026, 8, 7), QTime(6, 5, 4)));
    EXPECT_FALSE(semPeriodo->verao);

    // Answers that are not a time: nothing taken.
    const QList<QStringList> ruins = {
        {},
        {QStringLiteral("07/08/26 06:05:04"), QStringLiteral("00/00/00")},
        {QStringLiteral("31/02/26 06:05:04"), QStringLiteral("00/00/00"), QStringLiteral("00/00/00")},
        {QStringLiteral("07/08/26"), QStringLiteral("00/00/00"), QStringLiteral("00/00/00")},
        {QStringLiteral("07/08/26 25:05:04"), QStringLiteral("00/00/00"), QStringLiteral("00/00/00")},
        {QStringLiteral("07/08/26 06:05:04"), QStringLiteral("02/11/25"), QStringLiteral("xx")},
    };
    // One bad line refuses the whole answer: in the last case the time is good, but the end date
    // "xx" cannot be read.
    for (const QStringList& linhas : ruins)
        EXPECT_FALSE(lida(linhas)) << linhas.join(u'|').toStdString();
}

TEST(DataHoraRelogio, RespostaDeDataHoraDoControlId)
{
    // The seconds are dropped: 09:07:42 is read as 09:07:00. An empty optional never equals a
    // QDateTime, so a refusal would fail here.
    EXPECT_EQ(LeDataHoraID671(
                  QStringLiteral(R"({"day": 5,"month": 3,"year": 2026,"hour": 9,"minute": 7,"second": 42})")),
              QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
    // Refused in turn: a day that February lacks, a missing day, a JSON array instead of an
    // object, and text that is not JSON.
    for (const char* ruim : {R"({"day": 31,"month": 2,"year": 2026,"hour": 9,"minute": 7})",
                             R"({"month": 3,"year": 2026,"hour": 9,"minute": 7})", R"([1, 2])", "saida"})
        EXPECT_FALSE(LeDataHoraID671(QString::fromLatin1(ruim))) << ruim;
}
