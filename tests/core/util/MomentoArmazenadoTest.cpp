/*
 * Checks that a date and time stored in the database come back as the digits that were written,
 * even where the local zone has no such time. The suite creates one table, the first test refills
 * it, and lidos fetches a row through three routes whose values all go through MomentoArmazenado.
 * The last test works without the table: it passes texts, dates and empty values straight in and
 * compares the SQL text built for two database types.
 */
#include "core/db/MomentoArmazenado.h"

#include "core/db/ServicosBanco.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/FusoHorario.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class MomentoArmazenadoTest : public TesteComBanco
{
public:
    static void SetUpTestSuite()
    {
        // This static function hides the one of the base class, so the base setup runs only
        // because it is called here, before banco() is used.
        TesteComBanco::SetUpTestSuite();
        banco().executar(QStringLiteral("create table tbmomento (id int not null, quando datetime, "
                                        "primary key (id))"));
    }

protected:
    // The stored value read by the driver (prepared and plain) and as text.
    QList<QVariant> lidos(int id) const
    {
        QList<QVariant> valores;
        QSqlQuery preparada = ExecutaSQL(conexao(), QStringLiteral("teste"),
                                         QStringLiteral("select quando, ") +
                                             MomentoComoTexto(QStringLiteral("quando"), TiposBanco::MySQL) +
                                             QStringLiteral(" from tbmomento where id = :pid"),
                                         {{"pid", id}});
        // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns a list.
        EXPECT_TRUE(preparada.next());
        valores << preparada.value(0) << preparada.value(1);
        QSqlQuery direta(conexao());
        EXPECT_TRUE(direta.exec(QStringLiteral("select quando from tbmomento where id = %1").arg(id)));
        EXPECT_TRUE(direta.next());
        // The order is fixed: 0 is the prepared datetime, 1 its text form, 2 the datetime of the
        // plain query. The test below picks index 1 by number.
        valores << direta.value(0);
        return valores;
    }
};

} // namespace

// A time the local time skips (daylight saving started at midnight of 2018-11-04 in
// America/Sao_Paulo) written by a workstation of another zone reads back as written,
// by every way a stored value comes, and in order among its neighbours.
TEST_F(MomentoArmazenadoTest, HoraQueOFusoPulaVoltaComoGravada)
{
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    banco().executar(QStringLiteral("delete from tbmomento"));
    banco().executar(QStringLiteral("insert into tbmomento values (1, '2018-11-04 00:15:00'), "
                                    "(2, '2018-11-04 00:00:00'), (3, '2018-11-03 23:59:59'), "
                                    "(4, '2018-11-04 01:00:00'), (5, null), (6, '2026-03-05 09:07:30')"));
    struct Caso
    {
        int id;
        QString escrito; // empty: null
    };
    const Caso casos[] = {{1, QStringLiteral("2018-11-04 00:15:00")},
                          {2, QStringLiteral("2018-11-04 00:00:00")},
                          {3, QStringLiteral("2018-11-03 23:59:59")},
                          {4, QStringLiteral("2018-11-04 01:00:00")},
                          {5, QString()},
                          {6, QStringLiteral("2026-03-05 09:07:30")}};
    for (const Caso& c : casos) {
        int forma = 0;
        for (const QVariant& valor : lidos(c.id)) {
            SCOPED_TRACE(QStringLiteral("id %1, forma %2").arg(c.id).arg(forma++).toStdString());
            const QDateTime momento = MomentoArmazenado(valor);
            if (c.escrito.isEmpty()) {
                EXPECT_FALSE(momento.isValid());
                continue;
            }
            ASSERT_TRUE(momento.isValid());
            // Comparing formatted text pins the clock digits: 00:15 must not come back as 01:15 or
            // 23:15.
            EXPECT_EQ(momento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), c.escrito);
        }
    }
    const QDateTime antes = MomentoArmazenado(lidos(3).at(1));
    const QDateTime meiaNoite = MomentoArmazenado(lidos(2).at(1));
    const QDateTime pulada = MomentoArmazenado(lidos(1).at(1));
    const QDateTime depois = MomentoArmazenado(lidos(4).at(1));
    EXPECT_LT(antes, meiaNoite);
    EXPECT_LT(meiaNoite, pulada);
    EXPECT_EQ(meiaNoite.secsTo(pulada), 15 * 60);
    // QDateTime compares instants. With the offset before the jump, -03:00, 00:15 is 03:15 UTC,
    // and 01:30 at -02:00 is 03:30 UTC. 01:00 is 03:00 UTC, so it could not serve as the upper
    // bound.
    EXPECT_LT(pulada, QDateTime(QDate(2018, 11, 4), QTime(1, 30)));
    // Outside a skip, the computer's local time itself.
    EXPECT_EQ(depois, QDateTime(QDate(2018, 11, 4), QTime(1, 0)));
    EXPECT_EQ(depois.timeSpec(), Qt::LocalTime);
}

TEST(MomentoArmazenado, TextosEValoresSemData)
{
    EXPECT_EQ(MomentoArmazenado(QStringLiteral("2024-03-01T08:05")),
              QDateTime(QDate(2024, 3, 1), QTime(8, 5)));
    EXPECT_EQ(MomentoArmazenado(QStringLiteral("2024-03-01 08:05:07.000")),
              QDateTime(QDate(2024, 3, 1), QTime(8, 5, 7)));
    // A date without a time counts as the start of that day.
    EXPECT_EQ(MomentoArmazenado(QStringLiteral("2024-03-01")), QDate(2024, 3, 1).startOfDay());
    EXPECT_EQ(MomentoArmazenado(QDate(2024, 3, 1)), QDate(2024, 3, 1).startOfDay());
    // No date at all, a day that does not exist (30 February) and day-first text all give an
    // invalid moment instead of a guess.
    for (const QVariant& nada :
         {QVariant(), QVariant(QMetaType::fromType<QDateTime>()), QVariant(QString()),
          QVariant(QStringLiteral("2024-02-30 08:00:00")), QVariant(QStringLiteral("01/03/2024 08:00"))})
        EXPECT_FALSE(MomentoArmazenado(nada).isValid()) << nada.toString().toStdString();
    // 19 is the length of "yyyy-MM-dd HH:mm:ss", so fractions of a second are cut off.
    EXPECT_EQ(MomentoComoTexto(QStringLiteral("r.datahora"), TiposBanco::MySQL),
              QStringLiteral("cast(r.datahora as char(19))"));
    EXPECT_EQ(MomentoComoTexto(QStringLiteral("r.datahora"), TiposBanco::SqlServer),
              QStringLiteral("convert(varchar(19), r.datahora, 120)"));
}
