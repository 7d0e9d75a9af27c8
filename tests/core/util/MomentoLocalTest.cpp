/*
 * Checks how a date and a time of day become a local moment: a time the zone skips gives the first
 * moment after the jump, an existing one stays as given, and a missing part gives an invalid
 * result.
 */
#include "core/util/MomentoLocal.h"

#include "tests/support/FusoHorario.h"

#include <gtest/gtest.h>

TEST(MomentoLocal, HoraQueOFusoPulaViraOPrimeiroMomentoDepoisDoPulo)
{
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    const QDate virada(2018, 11, 4); // 00:00 to 00:59:59 do not exist
    struct Caso
    {
        QDate dia;
        QTime hora;
        QTime esperada;
    };
    const Caso casos[] = {
        {virada, QTime(0, 0), QTime(1, 0)},
        {virada, QTime(0, 30, 15), QTime(1, 0)},
        {virada, QTime(0, 59, 59), QTime(1, 0)},
        {virada, QTime(1, 0), QTime(1, 0)},
        {virada, QTime(23, 59, 59), QTime(23, 59, 59)},
        {QDate(2018, 11, 3), QTime(0, 0), QTime(0, 0)},
        {QDate(2026, 3, 5), QTime(9, 7, 30), QTime(9, 7, 30)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dia.toString(Qt::ISODate).toStdString() + " " + c.hora.toString().toStdString());
        const QDateTime momento = MomentoLocal(c.dia, c.hora);
        ASSERT_TRUE(momento.isValid());
        EXPECT_EQ(momento.date(), c.dia);
        EXPECT_EQ(momento.time(), c.esperada);
    }
    EXPECT_EQ(MomentoLocal(virada, QTime(0, 0)), virada.startOfDay());
    EXPECT_FALSE(MomentoLocal(QDate(), QTime(8, 0)).isValid());
    // QDateTime itself turns a null time with a valid date into midnight, so the null time has to
    // be caught before that.
    EXPECT_FALSE(MomentoLocal(virada, QTime()).isValid());
}
