/*
 * Checks the conversions between stored text or database values and what the 7X clock exchanges:
 * holidays as day/month text against full dates, and a tbcolaborador row against an access list
 * item. The conversions are run in both directions where both exist, and the last case repeats the
 * blocking dates in a time zone where a midnight is missing.
 */
#include "drivers/henry/7x/FeriadosAcesso7x.h"
#include "core/util/Erros.h"
#include "core/util/FeriadosNacionais.h"
#include "tests/support/FusoHorario.h"

#include <gtest/gtest.h>

using namespace FeriadosAcesso7x;

TEST(FeriadosAcesso7x, DiasDoFeriadoNoAno)
{
    ASSERT_EQ(FeriadosNacionais().size(), 8);
    EXPECT_EQ(FeriadosNacionais().at(3).dia, QStringLiteral("07/09"));
    EXPECT_EQ(FeriadosNacionais().at(3).descricao, QStringLiteral("Independência"));
    // Each day/month text must survive the trip through a date of 2025, a year without 29
    // February.
    for (const FeriadoNacional& f : FeriadosNacionais())
        EXPECT_EQ(DiaDoFeriado(DataDoFeriado(f.dia, 2025)), f.dia);
    EXPECT_EQ(DataDoFeriado(QStringLiteral("29/02"), 2024), QDate(2024, 2, 29));
    // In turn: a leap day in a common year, a day April lacks, no text, a month with a stray
    // letter, and day zero.
    for (const char* ruim : {"29/02", "31/04", "", "1/1x", "00/01"})
        EXPECT_THROW(DataDoFeriado(QString::fromLatin1(ruim), 2025), ErroSistema) << ruim;
}

TEST(FeriadosAcesso7x, ColaboradorComoItemEItemComoColaborador)
{
    // Flags are the texts S and N, and a null counts as N; tipo M makes the item a master and not
    // a visitor.
    const QVariantMap colaborador = {
        {QStringLiteral("matricula"), QStringLiteral("00000000000000000012")},
        {QStringLiteral("acesso"), 127},
        {QStringLiteral("tipo"), QStringLiteral("M")},
        {QStringLiteral("usadigital"), QStringLiteral("S")},
        {QStringLiteral("periodobloqueio"), QStringLiteral("S")},
        {QStringLiteral("bloqueioini"), QDate(2024, 1, 2)},
        {QStringLiteral("bloqueiofim"), QVariant()},
        {QStringLiteral("rele1"), QStringLiteral("S")},
        {QStringLiteral("rele2"), QStringLiteral("N")},
        {QStringLiteral("rele3"), QVariant()},
    };
    const SItemAcesso item = ItemAcesso(colaborador);
    EXPECT_EQ(item.matricula, QStringLiteral("00000000000000000012"));
    EXPECT_EQ(item.acesso, 127);
    EXPECT_TRUE(item.master);
    EXPECT_FALSE(item.visitante);
    EXPECT_TRUE(item.usaDigital && item.periodoBloqueio && item.rele1);
    EXPECT_FALSE(item.rele2 || item.rele3);
    EXPECT_EQ(item.bloqueioIni, QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    EXPECT_EQ(item.bloqueioFim, DataZero()); // no date: the zero date
    EXPECT_EQ(DataZero(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

    SItemAcesso recebido = item;
    // The short number stands for one without leading zeros; the way back pads it to 20 digits
    // again.
    recebido.matricula = QStringLiteral("12");
    const QVariantMap novo = ColaboradorDoItem(recebido);
    EXPECT_EQ(novo.value(QStringLiteral("matricula")).toString(), QStringLiteral("00000000000000000012"));
    EXPECT_EQ(novo.value(QStringLiteral("acesso")).toInt(), 127);
    EXPECT_EQ(novo.value(QStringLiteral("bloqueioini")).toDate(), QDate(2024, 1, 2));
    // The zero date goes back to null, so a row without a blocking end doesn't gain one from 1899.
    EXPECT_TRUE(novo.value(QStringLiteral("bloqueiofim")).isNull());
    EXPECT_EQ(novo.value(QStringLiteral("rele1")).toString(), QStringLiteral("S"));
    EXPECT_EQ(novo.value(QStringLiteral("rele3")).toString(), QStringLiteral("N"));
    EXPECT_EQ(novo.value(QStringLiteral("usadigital")).toString(), QStringLiteral("S"));
    // With no tipo key, a row written from this map takes no type from the clock.
    EXPECT_FALSE(novo.contains(QStringLiteral("tipo")));
    EXPECT_EQ(MatriculaCheia(QStringLiteral("1250")), QStringLiteral("00000000000000001250"));
}

// The blocking dates of the day whose midnight local time skips, as each engine gives
// them: a date (MySQL), a date-time at that midnight (SQL Server's datetime through
// ODBC), a text.
TEST(FeriadosAcesso7x, BloqueioNoDiaEmQueComecaOHorarioDeVerao)
{
    // The zone must be in force before the values are built, because QDateTime(dia, QTime(0, 0))
    // is resolved in local time.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    const QDate dia(2018, 11, 4);
    for (const QVariant& valor : {QVariant(dia), QVariant(QDateTime(dia, QTime(0, 0))),
                                  QVariant(QStringLiteral("2018-11-04 00:00:00"))}) {
        SCOPED_TRACE(valor.typeName());
        const SItemAcesso item =
            ItemAcesso({{QStringLiteral("bloqueioini"), valor}, {QStringLiteral("bloqueiofim"), valor}});
        EXPECT_TRUE(item.bloqueioIni.isValid());
        EXPECT_EQ(item.bloqueioIni.date(), dia);
        EXPECT_EQ(item.bloqueioFim.date(), dia);
        EXPECT_EQ(ColaboradorDoItem(item).value(QStringLiteral("bloqueioini")).toDate(), dia);
    }
}
