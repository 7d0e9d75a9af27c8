/*
 * Checks how collection runs are planned in tbagendamento. Projeta fills a date range at a given
 * frequency and returns how many rows it added, while Adiciona, ExisteAgendamento and Remove work
 * on a single run. The tests call these and then read the table back as text, so both the returned
 * value and the stored rows are compared. The rule behind most cases is that an open row holds its
 * minute for its collector, which makes a repeated projection add nothing, even on nights when the
 * clock changes.
 */
#include "registers/agenda/AgendaColeta.h"

#include "tests/support/EsquemaTeste.h"
#include "tests/support/FusoHorario.h"

#include <gtest/gtest.h>

using namespace AgendaColeta;

namespace {

class AgendaColetaTest : public TesteComEsquema
{
protected:
    // Rows left by another test would hold minutes and change the counts.
    void SetUp() override { banco().executar(QStringLiteral("delete from tbagendamento")); }

    // Gives one text per row, as run minute, start date and status, in order of run. Seconds are
    // cut off, since the minute is what identifies a run.
    QStringList linhas(int idColetor = 7)
    {
        return banco().linhas(
            QStringLiteral("select concat(date_format(datahoraexec, '%Y-%m-%d %H:%i'), '|', inicio, '|', status) "
                           "from tbagendamento where idcoletor = %1 order by datahoraexec")
                .arg(idColetor));
    }
};

} // namespace

TEST_F(AgendaColetaTest, ProjecaoDiariaAdicionaTresLinhasEDeNovoNenhuma)
{
    const QDate de(2026, 3, 1);
    // Both end dates get a run, hence three rows. The start date of a daily run is the day before
    // it.
    EXPECT_EQ(Projeta(conexao(), 7, Frequencia::Diaria, de, QDate(2026, 3, 3), QTime(19, 0)), 3);
    const QStringList esperado = {"2026-03-01 19:00|2026-02-28|ABERTO", "2026-03-02 19:00|2026-03-01|ABERTO",
                                  "2026-03-03 19:00|2026-03-02|ABERTO"};
    EXPECT_EQ(linhas(), esperado);
    // The same projection again finds its minutes taken: it returns 0 and leaves the rows as they
    // were.
    EXPECT_EQ(Projeta(conexao(), 7, Frequencia::Diaria, de, QDate(2026, 3, 3), QTime(19, 0)), 0);
    EXPECT_EQ(linhas(), esperado);
}

// The night daylight saving time starts has no 00:00: its run is at the day's first
// moment, stored once.
TEST_F(AgendaColetaTest, ProjecaoAtravesDoInicioDoHorarioDeVerao)
{
    // Set before anything is projected, because local times are worked out in the zone in force.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    const QDate de(2018, 11, 3), ate(2018, 11, 5);
    EXPECT_EQ(Projeta(conexao(), 7, Frequencia::Diaria, de, ate, QTime(0, 0)), 3);
    // On 2018-11-04 the clock goes from 00:00 to 01:00, so 00:30 is missing as well and also moves
    // to 01:00. The next day is back at 00:30. Collector 8 can share that 01:00 with collector 7,
    // as minutes are held per collector.
    EXPECT_EQ(Projeta(conexao(), 8, Frequencia::Diaria, de, ate, QTime(0, 30)), 3);
    const QStringList meiaNoite = {"2018-11-03 00:00|2018-11-02|ABERTO", "2018-11-04 01:00|2018-11-03|ABERTO",
                                   "2018-11-05 00:00|2018-11-04|ABERTO"};
    const QStringList meiaHora = {"2018-11-03 00:30|2018-11-02|ABERTO", "2018-11-04 01:00|2018-11-03|ABERTO",
                                  "2018-11-05 00:30|2018-11-04|ABERTO"};
    EXPECT_EQ(linhas(7), meiaNoite);
    EXPECT_EQ(linhas(8), meiaHora);

    // The moved run must be found at 01:00, where it was stored, although the time asked for is
    // still 00:00 or 00:30.
    EXPECT_EQ(Projeta(conexao(), 7, Frequencia::Diaria, de, ate, QTime(0, 0)), 0);
    EXPECT_EQ(Projeta(conexao(), 8, Frequencia::Diaria, de, ate, QTime(0, 30)), 0);
    EXPECT_EQ(linhas(7), meiaNoite);
    EXPECT_EQ(linhas(8), meiaHora);
    // Looks at the whole table, not at one collector, for a run stored without a moment.
    EXPECT_EQ(banco().linhas(QStringLiteral("select idagendamento from tbagendamento where datahoraexec is null")),
              QStringList());
}

// The night daylight saving time ends repeats 23:00 to 23:59 (2019-02-16): the minute
// as written holds its row, whichever of its two moments the 23:59 stands for.
TEST_F(AgendaColetaTest, ProjecaoAtravesDoFimDoHorarioDeVerao)
{
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    const QDate de(2019, 2, 14), ate(2019, 2, 18);
    // 23:00 and 23:59 are the first and last repeated minutes, and 22:59 is the last one before
    // them.
    for (const QTime hora : {QTime(23, 0), QTime(22, 59), QTime(23, 59)}) {
        SCOPED_TRACE(hora.toString().toStdString());
        // Each time starts from an empty table, otherwise rows of the previous time would appear
        // in linhas().
        banco().executar(QStringLiteral("delete from tbagendamento"));
        EXPECT_EQ(Projeta(conexao(), 7, Frequencia::Diaria, de, ate, hora), 5);
        EXPECT_EQ(Projeta(conexao(), 7, Frequencia::Diaria, de, ate, hora), 0);
        // Projecting the night of the change alone must also find its row.
        EXPECT_EQ(Projeta(conexao(), 7, Frequencia::Diaria, QDate(2019, 2, 16), QDate(2019, 2, 16), hora), 0);
        QStringList esperado;
        for (QDate dia = de; dia <= ate; dia = dia.addDays(1))
            esperado.append(dia.toString(Qt::ISODate) + u' ' + hora.toString(QStringLiteral("HH:mm")) + u'|' +
                            dia.addDays(-1).toString(Qt::ISODate) + QStringLiteral("|ABERTO"));
        EXPECT_EQ(linhas(), esperado);
    }
    // Both moments of the repeated minute, and its neighbours, find the row as written.
    const qint64 primeira = QDateTime(QDate(2019, 2, 17), QTime(1, 59), Qt::UTC).toMSecsSinceEpoch();
    // The first moment, 01:59 UTC, is 23:59 at two hours behind UTC; one hour later, 02:59 UTC is
    // 23:59 again at three hours behind. Both look for the row left by the last pass of the loop
    // above, so 23:59 has to stay last in its list.
    for (const qint64 instante : {primeira, primeira + 3600 * 1000}) {
        const QDateTime momento = QDateTime::fromMSecsSinceEpoch(instante);
        ASSERT_EQ(momento.time(), QTime(23, 59));
        EXPECT_TRUE(ExisteAgendamento(conexao(), 7, momento));
        EXPECT_FALSE(Adiciona(conexao(), 7, QDate(2019, 2, 15), momento));
    }
    // The minutes on either side have no row, which shows that the match is on the exact minute.
    EXPECT_FALSE(ExisteAgendamento(conexao(), 7, QDateTime(QDate(2019, 2, 16), QTime(23, 58))));
    EXPECT_FALSE(ExisteAgendamento(conexao(), 7, QDateTime(QDate(2019, 2, 17), QTime(0, 0))));
}

// Runs one table of cases from the same start date, where the start date stored in a row lies one
// period before its run. A range that ends before it begins adds nothing and returns 0.
TEST_F(AgendaColetaTest, FrequenciasEPeriodoInvertido)
{
    struct Caso
    {
        Frequencia frequencia;
        QDate ate;
        QStringList esperado;
    };
    // Starting on the 31st tells 30 days from a month: 31 January plus 30 days is 2 March, and 30
    // more is 1 April, which is also the last date allowed.
    const QDate de(2026, 1, 31);
    const Caso casos[] = {
        {Frequencia::Semanal, QDate(2026, 2, 14),
         {"2026-01-31 07:30|2026-01-24|ABERTO", "2026-02-07 07:30|2026-01-31|ABERTO",
          "2026-02-14 07:30|2026-02-07|ABERTO"}},
        // 30 days, not calendar months
        {Frequencia::Mensal, QDate(2026, 4, 1),
         {"2026-01-31 07:30|2026-01-01|ABERTO", "2026-03-02 07:30|2026-01-31|ABERTO",
          "2026-04-01 07:30|2026-03-02|ABERTO"}},
        {Frequencia::Diaria, QDate(2026, 1, 30), {}},
    };
    for (const Caso& c : casos) {
        banco().executar(QStringLiteral("delete from tbagendamento"));
        EXPECT_EQ(Projeta(conexao(), 7, c.frequencia, de, c.ate, QTime(7, 30)), c.esperado.size());
        EXPECT_EQ(linhas(), c.esperado);
    }
}

TEST_F(AgendaColetaTest, HorarioTomadoNoMinutoERecusadoSoParaOMesmoColetor)
{
    const QDateTime quando(QDate(2026, 3, 1), QTime(19, 0, 0));
    EXPECT_TRUE(Adiciona(conexao(), 7, QDate(2026, 2, 1), quando));
    // 19:00:59 is still the minute 19:00, so the row stored at 19:00:00 is found.
    EXPECT_TRUE(ExisteAgendamento(conexao(), 7, quando.addSecs(59)));
    // A different start date does not help: collector and minute decide. The next two calls pass
    // because one changes the collector and the other the minute.
    EXPECT_FALSE(Adiciona(conexao(), 7, QDate(2026, 2, 2), quando.addSecs(30)));
    EXPECT_TRUE(Adiciona(conexao(), 8, QDate(2026, 2, 1), quando));
    EXPECT_TRUE(Adiciona(conexao(), 7, QDate(2026, 2, 1), quando.addSecs(60)));
    // A row the scheduler took does not hold its minute.
    banco().executar(QStringLiteral("update tbagendamento set status = 'EXECUTADO'"));
    EXPECT_TRUE(Adiciona(conexao(), 7, QDate(2026, 2, 1), quando));
}

TEST_F(AgendaColetaTest, RemoveSoOQueEstaAberto)
{
    ASSERT_TRUE(Adiciona(conexao(), 7, QDate(2026, 2, 1), QDateTime(QDate(2026, 3, 1), QTime(19, 0))));
    ASSERT_TRUE(Adiciona(conexao(), 7, QDate(2026, 2, 2), QDateTime(QDate(2026, 3, 2), QTime(19, 0))));
    // Ordered by run, so ids[0] is the run of 1 March and ids[1] that of 2 March, which is then
    // marked as executed.
    const QStringList ids =
        banco().linhas(QStringLiteral("select idagendamento from tbagendamento order by datahoraexec"));
    banco().executar(QStringLiteral("update tbagendamento set status = 'EXECUTADO' where idagendamento = %1")
                         .arg(ids[1]));
    EXPECT_TRUE(Remove(conexao(), ids[0].toInt()));
    // The returned value tells whether a row was removed; an executed one is refused and must
    // still be in the table.
    EXPECT_FALSE(Remove(conexao(), ids[1].toInt()));
    EXPECT_EQ(banco().linhas(QStringLiteral("select idagendamento from tbagendamento")), QStringList({ids[1]}));
}
