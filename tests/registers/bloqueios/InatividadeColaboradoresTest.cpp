/*
 * Tests the list of employees who have not punched on a clock since a cut-off day, which is today
 * less a number of days. An employee is expected on a clock through tbcolabrep, and two sources
 * can show that he was there: raw AFD lines in tbafd and punches in tbregistro. The fixture
 * creates one clock per kind of equipment, colaborador() inserts employees with a sending date,
 * and lista() turns the result into short strings that also show its order. Today is passed in as
 * a fixed date, so the results do not change with the calendar.
 */
#include "registers/bloqueios/InatividadeColaboradores.h"

#include "core/Globais.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/FusoHorario.h"

#include <gtest/gtest.h>

namespace {

// With the usual 45 days the cut-off is 2026-02-03: 20 days back to 28 February, then 25 more.
const QDate Hoje(2026, 3, 20);

// Clocks: 1 "A PRIMME" (PRISMA), 2 "B CLASSE" (CLASS, REP number "77"), 3 "C SETE" (7X).
// Every employee was sent to the clocks 60 days ago unless his case says otherwise.
class InatividadeColaboradoresTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        for (const char* tabela : {"tbcolabrep", "tbcolabcoletorbloq", "tbregistro", "tbafd", "tbcoletor",
                                   "tbcolaborador"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        Globais::TipoBanco = TiposBanco::MySQL;
        // tbcolabrep refers to clock 2 by its codigocoletor "77"; clocks 1 and 3 have none and are
        // referred to by their own id.
        banco().executar(QStringLiteral(
            "insert into tbcoletor (idcoletor, descricao, tipoequipamento, codigocoletor, ativo) values "
            "(1, 'A PRIMME', 'PRISMA', null, 'S'), (2, 'B CLASSE', 'CLASS', '77', 'S'), (3, 'C SETE', '7X', null, "
            "'S')"));
    }
    // An employee sent to the clocks (codigocoletor as tbcolabrep holds it) `dias` ago.
    void colaborador(int id, const QString& nome, const QStringList& codigos, const QString& verifica = "S",
                     int dias = 60) const
    {
        const QString pis = QStringLiteral("0100000000%1").arg(id, 2, 10, QLatin1Char('0'));
        banco().executar(QStringLiteral("insert into tbcolaborador (idcolaborador, nome, matricula, pis, cpf, "
                                        "verificainatividade) values (%1, '%2', '%1', '%3', '520000000%1', '%4')")
                             .arg(id)
                             .arg(nome, pis, verifica));
        // One row per clock code, all with the same sending date.
        for (const QString& codigo : codigos)
            banco().executar(
                QStringLiteral("insert into tbcolabrep (pis, codigocoletor, datahora) values ('%1', '%2', %3)")
                    .arg(pis, codigo,
                         dias < 0 ? QStringLiteral("null")
                                  : u'\'' + Hoje.addDays(-dias).toString(Qt::ISODate) + QStringLiteral(" 08:00:00'")));
    }
    // Each line reads "clock employee idcoletor/idcolaborador", such as "A PRIMME ANTIGO 1/10".
    QStringList lista(int dias = 45) const
    {
        QStringList linhas;
        for (const InatividadeColaboradores::Linha& l : InatividadeColaboradores(conexao()).Lista(dias, Hoje))
            linhas << QStringLiteral("%1 %2 %3/%4").arg(l.descricao, l.nome).arg(l.idcoletor).arg(l.idcolaborador);
        return linhas;
    }
};

} // namespace

TEST_F(InatividadeColaboradoresTest, ListaQuemNaoMarcouDesdeOCorte)
{
    // Held by three clocks and without a punch, he is listed once for each of them.
    colaborador(10, QStringLiteral("ANTIGO"), {"1", "77", "3"});
    // Sent 10 days ago, after the cut-off: he is not listed, as he has not been on the clock long
    // enough.
    colaborador(11, QStringLiteral("RECENTE"), {"1"}, QStringLiteral("S"), 10);
    colaborador(12, QStringLiteral("SEM VERIFICAR"), {"1"}, QStringLiteral("N"));
    // Without a sending date there is nothing to measure from, so he is left out.
    colaborador(13, QStringLiteral("SEM DATA"), {"1"}, QStringLiteral("S"), -1);
    colaborador(14, QStringLiteral("SUSPENSO"), {"1", "77"});
    // The block applies to clock 2 alone; he is still listed for clock 1.
    banco().executar(QStringLiteral("insert into tbcolabcoletorbloq (idcolaborador, idcoletor) values (14, 2)"));
    // Punches: 15 on the PRISMA clock 3 days ago (1510 line with his PIS), 16 on the
    // CLASS clock today (671 line with his CPF), 17 on the 7X clock 3 days ago; 18 on
    // the PRISMA clock 51 days ago and on the 7X one 78 days ago (both old), and
    // recently on the CLASS clock, which does not hold him.
    colaborador(15, QStringLiteral("PRIMME RECENTE"), {"1"});
    colaborador(16, QStringLiteral("CLASSE RECENTE"), {"77"});
    colaborador(17, QStringLiteral("SETE RECENTE"), {"3"});
    colaborador(18, QStringLiteral("PONTO ANTIGO"), {"1", "3"});
    // The first line splits into 000000001, type 3, 17032026, 0800 and the PIS 010000000015. The
    // second carries an ISO date and time with its zone, then the CPF padded to 12 digits,
    // 052000000016.
    banco().executar(QStringLiteral(
        "insert into tbafd (idcoletor, nsr, conteudo) values "
        "(1, 1, '0000000013170320260800010000000015'), "
        "(2, 1, '00000000132026-03-20T08:00:00-030005200000001611AB'), "
        "(1, 2, '0000000023280120260800010000000018'), "
        "(2, 2, '0000000033170320260800010000000018')"));
    banco().executar(QStringLiteral("insert into tbregistro (idcoletor, idcolaborador, datahora) values "
                                    "(3, 17, '2026-03-17 10:00:00'), (3, 18, '2026-01-01 10:00:00')"));

    // Ordered by clock and then by employee name. The recent punch of 18 on clock 2 does not clear
    // him on clocks 1 and 3: each clock is judged by its own punches.
    EXPECT_EQ(lista(), QStringList({"A PRIMME ANTIGO 1/10", "A PRIMME PONTO ANTIGO 1/18", "A PRIMME SUSPENSO 1/14",
                                    "B CLASSE ANTIGO 2/10", "C SETE ANTIGO 3/10", "C SETE PONTO ANTIGO 3/18"}));
    // A days value of 0 takes today as the cut-off: the punches of today still count.
    EXPECT_FALSE(lista(0).join(u'|').contains(QStringLiteral("CLASSE RECENTE")));
    // His punch of 3 days ago is now before the cut-off, so he joins the list.
    EXPECT_TRUE(lista(0).join(u'|').contains(QStringLiteral("PRIMME RECENTE")));
}

// Which AFD lines count as a punch of the employee on his clock. Employee 20 (PIS
// 010000000020, CPF 52000000020) is held by the PRISMA clock 1 and the CLASS clock 2
// (REP number 77); the cut-off is 2026-02-03.
TEST_F(InatividadeColaboradoresTest, SoUmaMarcacaoDoTipo3ComODocumentoNoRelogioConta)
{
    // idcoletor is the clock the line is stored under; conta says whether it has to clear the
    // employee on that clock.
    struct Caso
    {
        const char* descricao;
        int idcoletor;
        const char* conteudo;
        bool conta;
    };
    // Most cases change one thing in a line that would count. 03022026 is the cut-off day and
    // counts, 02022026 does not. 31022026 is no real date, though read as 20260231 it would sort
    // after the cut-off. The 1510 lines must name the PIS and the 671 lines the CPF; a 671 line
    // counts on the PRISMA clock as well, so the line decides its layout, not the equipment.
    const Caso casos[] = {
        {"1510 on the cut-off day", 1, "0000000013030220260800010000000020", true},
        {"1510 the day before", 1, "0000000013020220260800010000000020", false},
        {"1510 on another clock", 3, "0000000013170320260800010000000020", false},
        {"1510 of type 2", 1, "0000000012170320260800010000000020", false},
        {"1510 one character longer", 1, "00000000131703202608000100000000205", false},
        {"1510 with an impossible date", 1, "0000000013310220260800010000000020", false},
        {"1510 naming the CPF", 1, "0000000013170320260800052000000020", false},
        {"671 naming the CPF", 2, "00000000132026-03-20T08:00:00-030005200000002011AB", true},
        {"671 on the cut-off day", 2, "00000000132026-02-03T08:00:00-030005200000002011AB", true},
        {"671 the day before", 2, "00000000132026-02-02T23:59:00-030005200000002011AB", false},
        {"671 naming the PIS", 2, "00000000132026-03-20T08:00:00-030001000000002011AB", false},
        {"671 on the PRISMA clock", 1, "00000000132026-03-20T08:00:00-030005200000002011AB", true},
        {"671 of another employee", 2, "00000000132026-03-20T08:00:00-030005200000002111AB", false},
    };
    for (const Caso& c : casos) {
        // Empties the tables again for each case; otherwise a line that counted earlier would hide
        // the result of the next one.
        SetUp();
        colaborador(20, QStringLiteral("VINTE"), {"1", "77"});
        banco().executar(QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo) values (%1, 1, '%2')")
                             .arg(c.idcoletor)
                             .arg(QLatin1String(c.conteudo)));
        // A line that counts clears one clock only, so the other one stays in the list. A line
        // that does not count leaves both.
        const QStringList esperado =
            c.conta ? QStringList{c.idcoletor == 1 ? "B CLASSE VINTE 2/20" : "A PRIMME VINTE 1/20"}
                    : QStringList{"A PRIMME VINTE 1/20", "B CLASSE VINTE 2/20"};
        EXPECT_EQ(lista(), esperado) << c.descricao;
    }
}

TEST_F(InatividadeColaboradoresTest, DocumentoCurtoEPreenchidoEOQueNaoEDigitoNuncaMarca)
{
    // Inserted directly because colaborador() only makes documents of full length. '4321' and
    // '987' have to be padded with zeros to match the 12 characters of the lines.
    banco().executar(
        QStringLiteral("insert into tbcolaborador (idcolaborador, nome, pis, cpf, verificainatividade) "
                       "values (30, 'CURTO', '4321', '987', 'S'), (31, 'LETRAS', '00000000432X', "
                       "'00000000098X', 'S')"));
    banco().executar(
        QStringLiteral("insert into tbcolabrep (pis, codigocoletor, datahora) values ('4321', '1', "
                       "'2026-01-01'), ('00000000432X', '1', '2026-01-01'), ('4321', '77', "
                       "'2026-01-01'), ('00000000432X', '77', '2026-01-01')"));
    banco().executar(QStringLiteral(
        "insert into tbafd (idcoletor, nsr, conteudo) values (1, 1, '0000000013170320260800000000004321'), "
        "(1, 2, '000000002317032026080000000000432X'), "
        "(2, 1, '00000000132026-03-20T08:00:00-030000000000098711AB'), "
        "(2, 2, '00000000232026-03-20T08:00:00-030000000000098X11AB')"));
    // CURTO is cleared on both clocks. LETRAS stays on both, although the lines repeat his
    // documents character by character: a document with a letter never matches.
    EXPECT_EQ(lista(), QStringList({"A PRIMME LETRAS 1/31", "B CLASSE LETRAS 2/31"}));
}

// A cut-off on the day whose midnight local time skips (daylight saving time starting)
// is still that day, compared by calendar day.
TEST_F(InatividadeColaboradoresTest, CorteNoDiaEmQueComecaOHorarioDeVerao)
{
    // Named, not a temporary, so that it lives until the test ends.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    const QDate corte(2018, 11, 4);
    // colaborador() counts days back from Hoje, so the date in 2018 is turned into that distance.
    const int enviado = QDate(2018, 9, 1).daysTo(Hoje);
    colaborador(30, QStringLiteral("SEM PONTO"), {"3"}, QStringLiteral("S"), enviado);
    colaborador(31, QStringLiteral("PONTO NO DIA"), {"3"}, QStringLiteral("S"), enviado);
    colaborador(32, QStringLiteral("PONTO NA VESPERA"), {"3"}, QStringLiteral("S"), enviado);
    // Sent on the cut-off day itself. He is not listed, so the sending has to be earlier than the
    // cut-off.
    colaborador(33, QStringLiteral("ENVIADO NO DIA"), {"3"}, QStringLiteral("S"), int(corte.daysTo(Hoje)));
    banco().executar(QStringLiteral("insert into tbregistro (idcoletor, idcolaborador, datahora) values "
                                    "(3, 31, '2018-11-04 00:30:00'), (3, 32, '2018-11-03 23:30:00')"));
    QStringList linhas;
    // Calls Lista directly because lista() fixes today to Hoje. 45 days after 2018-11-04 is
    // 2018-12-19, which brings the cut-off back to that day.
    for (const InatividadeColaboradores::Linha& l :
         InatividadeColaboradores(conexao()).Lista(45, corte.addDays(45)))
        linhas
            << QStringLiteral("%1 %2 %3/%4").arg(l.descricao, l.nome).arg(l.idcoletor).arg(l.idcolaborador);
    // The punch at 00:30 of the cut-off day clears 31, the one at 23:30 the evening before does
    // not clear 32.
    EXPECT_EQ(linhas, QStringList({"C SETE PONTO NA VESPERA 3/32", "C SETE SEM PONTO 3/30"}));
}
