/*
 * Checks the text layouts of exported punches and the filter that picks them, mostly by comparing
 * whole files with stored references. The fixture fills tbregistro around the period 01/03 to
 * 02/03/2024; the tests read punches with Pontos, turn them into lines with LinhaPorPonto,
 * LinhasPorDia or LinhaServico, and write them with Grava. Lines collected from the AFD clock take
 * another path, from tbafd through LinhasAFD. Three tests run in a zone that skips an hour, where
 * a date bound or a stored time could slip to another day.
 */
#include "registers/exporta/ExportacaoPontos.h"

#include "core/util/Erros.h"
#include "tests/registers/exporta/PontosTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/FusoHorario.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ExportacaoPontos;

namespace {

// Day comes before month: Em(29, 2, 23, 59) is 29/02/2024 23:59, a valid date because 2024 is a
// leap year.
QDateTime Em(int dia, int mes, int hora, int minuto)
{
    return QDateTime(QDate(2024, mes, dia), QTime(hora, minuto));
}

// Punches of Ana and Bruno on 01/03 and 02/03/2024, one without an employee or codes,
// one of Ana on the AFD clock, one the minute before and one at midnight after.
class ExportacaoPontosTest : public PontosTeste
{
protected:
    void SetUp() override
    {
        PontosTeste::SetUp();
        ponto(ana, Em(29, 2, 23, 59), relogio7x);
        for (const auto& [quem, h, m] : {std::tuple{ana, 8, 0}, {bruno, 8, 5}, {ana, 12, 0}, {ana, 13, 0},
                                          {ana, 17, 0}, {bruno, 17, 5}})
            ponto(quem, Em(1, 3, h, m), relogio7x);
        // Stored with null company and department, so the filters by those two drop it: 11 punches
        // instead of 12 in the cases below.
        ponto(0, Em(1, 3, 9, 0), 0);
        ponto(ana, Em(1, 3, 10, 0), relogioAfd);
        for (const auto& [quem, h, m] : {std::tuple{ana, 8, 0}, {bruno, 8, 10}, {bruno, 12, 10}, {ana, 23, 59}})
            ponto(quem, Em(2, 3, h, m), relogio7x);
        ponto(ana, Em(3, 3, 0, 0), relogio7x);
    }

    // Both ends count as whole days: 23:59 on 02/03 is in, 00:00 on 03/03 is out.
    const FiltroPontos periodo{QDate(2024, 3, 1), QDate(2024, 3, 2)};

    // Goes through the disk and back, so the comparisons also cover the line endings that Grava
    // adds.
    QByteArray grava(const QStringList& linhas, const char* nome) const
    {
        const QString arquivo = pasta.filePath(QString::fromLatin1(nome));
        Grava(arquivo, linhas);
        return LeArquivo(arquivo);
    }
};

} // namespace

TEST_F(ExportacaoPontosTest, LayoutsComoOsArquivosDeReferencia)
{
    QStringList porPonto;
    for (const Ponto& p : Pontos(conexao(), periodo, Ordem::DataHora))
        porPonto.append(LinhaPorPonto(p));
    EXPECT_EQ(grava(porPonto, "l0.txt"), LeArquivo(ArquivoReferencia(__FILE__, "layout0.txt")));

    // Ordered by matricula, the punches of one employee stand together before they are grouped by
    // day. The same list serves both quantities of times per line.
    const QList<Ponto> porMatricula = Pontos(conexao(), periodo, Ordem::Matricula);
    EXPECT_EQ(grava(LinhasPorDia(porMatricula, 2), "l1.txt"),
              LeArquivo(ArquivoReferencia(__FILE__, "layout1-qtde2.txt")));
    EXPECT_EQ(grava(LinhasPorDia(porMatricula, 1), "l1-1.txt"),
              LeArquivo(ArquivoReferencia(__FILE__, "layout1-qtde1.txt")));

    QStringList servico;
    // A punch without a matricula gives no value here, so it leaves no line in the file.
    for (const Ponto& p : Pontos(conexao(), periodo, Ordem::DataHora))
        if (const std::optional<QString> linha = LinhaServico(p))
            servico.append(*linha);
    EXPECT_EQ(grava(servico, "servico.txt"), LeArquivo(ArquivoReferencia(__FILE__, "servico.txt")));
}

TEST_F(ExportacaoPontosTest, AFDDoColetorComoOArquivoDeReferencia)
{
    linhaAfd(1, QStringLiteral("0000000012010320240800000000000000000000000000000000000000"));
    linhaAfd(2, QStringLiteral("0000000023010320240800") + PisAna);  // Ana or Carla: no line
    linhaAfd(3, QStringLiteral("0000000033010320241705") + PisBruno);
    linhaAfd(4, QStringLiteral("00000000432024-03-0108") + PisAna);  // a date that does not decode
    linhaAfd(5, QStringLiteral("0000000053020320240810099999999999")); // nobody's PIS
    linhaAfd(6, QStringLiteral("0000000063030320240000") + PisBruno); // after the period
    linhaAfd(7, QStringLiteral("0000000073290220242359") + PisAna);   // before it
    linhaAfd(8, QStringLiteral("0000000083020320242359") + PisBruno);
    linhaAfd(9, QStringLiteral("0000000093023220240800") + PisBruno); // day 02, month 32
    const PontosAFD pontos = LinhasAFD(conexao(), relogioAfd, periodo.inicio, periodo.fim);
    EXPECT_EQ(grava(pontos.linhas, "afd.txt"), LeArquivo(ArquivoReferencia(__FILE__, "afd.txt")));
    EXPECT_EQ(pontos.semColaborador, 1);
    // linhaAfd stores its lines under the AFD clock, so the same period read for the other clock
    // must come out empty.
    EXPECT_TRUE(LinhasAFD(conexao(), relogio7x, periodo.inicio, periodo.fim).linhas.isEmpty());
}

TEST_F(ExportacaoPontosTest, EscolhasRestringemOsPontos)
{
    struct Caso
    {
        const char* nome;
        // Filled by position: start, end, company, department, clock, employee. A 0 or an omitted
        // value leaves that criterion open.
        FiltroPontos filtro;
        qsizetype pontos;
    };
    const QDate inicio(2024, 3, 1), fim(2024, 3, 2);
    // Of the 14 punches stored, 8 fall on 01/03 and 4 on 02/03, hence 12 for the period. Ana has 7
    // in it, one of them on the AFD clock, hence 6 on the 7X clock.
    const Caso casos[] = {
        {"período", {inicio, fim}, 12},
        {"um dia", {fim, fim}, 4},
        {"fim antes do início", {fim, inicio}, 0},
        {"empresa", {inicio, fim, empresa}, 11},
        {"departamento", {inicio, fim, 0, depto}, 11},
        {"coletor", {inicio, fim, 0, 0, relogioAfd}, 1},
        {"colaborador", {inicio, fim, 0, 0, 0, bruno}, 4},
        {"colaborador no coletor", {inicio, fim, 0, 0, relogio7x, ana}, 6},
        {"a meia-noite seguinte pertence ao outro dia", {QDate(2024, 3, 3), QDate(2024, 3, 3)}, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(Pontos(conexao(), caso.filtro, Ordem::DataHora).size(), caso.pontos);
    }
}

TEST_F(ExportacaoPontosTest, PeriodoQueComecaNoInicioDoHorarioDeVerao)
{
    // Set before any QDateTime is built, since those take the local zone. Midnight of 04/11/2018
    // falls in the skipped hour, so a start of day computed carelessly could land on the evening
    // before and let in the 23:30 punch.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    ponto(ana, QDateTime(QDate(2018, 11, 3), QTime(23, 30)), relogio7x);
    ponto(ana, QDateTime(QDate(2018, 11, 4), QTime(8, 0)), relogio7x);
    const QList<Ponto> pontos = Pontos(conexao(), {QDate(2018, 11, 4), QDate(2018, 11, 4)}, Ordem::DataHora);
    ASSERT_EQ(pontos.size(), 1);
    EXPECT_EQ(pontos.at(0).datahora, QDateTime(QDate(2018, 11, 4), QTime(8, 0)));
}

// A punch stored at a time the computer's local time skips (by a workstation of a zone
// without daylight saving) is exported at its time as stored, on its day, in every layout.
TEST_F(ExportacaoPontosTest, PontoGuardadoNaHoraQueOFusoPula)
{
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    ponto(ana, QDateTime(QDate(2018, 11, 3), QTime(23, 30)), relogio7x);
    ponto(bruno, QDateTime(QDate(2018, 11, 3), QTime(23, 40)), relogio7x);
    ponto(ana, QDateTime(QDate(2018, 11, 4), QTime(8, 0)), relogio7x);
    ponto(ana, QDateTime(QDate(2018, 11, 4), QTime(1, 10)), relogio7x);
    // A local QDateTime cannot hold 00:15 in this zone, so Bruno's punch goes in as 23:40 and its
    // stored text is changed afterwards. Ana's is at 23:30, so the condition matches his alone.
    banco().executar(QStringLiteral("update tbregistro set datahora = '2018-11-04 00:15:00' "
                                    "where datahora = '2018-11-03 23:40:00'"));
    const FiltroPontos dias{QDate(2018, 11, 3), QDate(2018, 11, 4)};

    QStringList porPonto;
    for (const Ponto& p : Pontos(conexao(), dias, Ordem::DataHora))
        porPonto.append(LinhaPorPonto(p));
    // The 01:10 punch, inserted last, guards the order: were 00:15 read as 01:15, it would come
    // after it.
    EXPECT_EQ(porPonto, QStringList({"03/11/2018 23:30 00000000012345", "04/11/2018 00:15 00000012345678",
                                     "04/11/2018 01:10 00000000012345", "04/11/2018 08:00 00000000012345"}));

    // Four punches make three lines: Ana on 03/11, Ana on 04/11 with two times, then Bruno, whose
    // matricula sorts last.
    const QStringList porDia = LinhasPorDia(Pontos(conexao(), dias, Ordem::Matricula), 15);
    ASSERT_EQ(porDia.size(), 3) << porDia.join(u'\n').toStdString();
    EXPECT_TRUE(porDia.at(2).endsWith(QStringLiteral(" 00000000000012345678 04/11/2018 00:15:00")))
        << porDia.at(2).toStdString();

    QStringList servico;
    for (const Ponto& p : Pontos(conexao(), {QDate(2018, 11, 4), QDate(2018, 11, 4)}, Ordem::DataHora))
        servico.append(LinhaServico(p).value_or(QString()));
    // The punches at 00:15, 01:10 and 08:00; the one at 23:30 belongs to the day before.
    EXPECT_EQ(servico.size(), 3);
    EXPECT_TRUE(servico.contains(QStringLiteral("000010234567-8      00:1504112018")))
        << servico.join(u'|').toStdString();
}

// A punch at a time the computer's local time skips is exported as the clock wrote it.
TEST_F(ExportacaoPontosTest, AFDComPontoNaHoraQueOFusoPula)
{
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    linhaAfd(1, QStringLiteral("0000000013031120182330") + PisBruno);
    linhaAfd(2, QStringLiteral("0000000023041120180030") + PisBruno);
    linhaAfd(3, QStringLiteral("0000000033041120180800") + PisBruno);
    // The period is 04/11 alone, so the 23:30 line is left out and the 00:30 one must not fall
    // back with it. The lines end in ddMMyy and HHmm.
    const QStringList linhas = LinhasAFD(conexao(), relogioAfd, QDate(2018, 11, 4), QDate(2018, 11, 4)).linhas;
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas.at(0).endsWith(QStringLiteral("0411180030"))) << linhas.at(0).toStdString();
    EXPECT_TRUE(linhas.at(1).endsWith(QStringLiteral("0411180800"))) << linhas.at(1).toStdString();
}

// Needs no fixture: the formatting functions work on a Ponto built by hand, without the database.
TEST(LinhasExportacaoTest, MatriculasDeOutrosTamanhos)
{
    const QDateTime quando(QDate(2024, 3, 1), QTime(8, 0));
    struct Caso
    {
        QString matricula;
        QString porPonto; // the last 14 characters
        QString cracha;   // the last 8
    };
    // The badge is a 0, the last seven characters and a hyphen before the final one:
    // ABCDEFGHIJKLMNOPQRST keeps NOPQRST and becomes 0NOPQRS-T. Shorter matriculas are filled with
    // zeros on the left, so 42 gives 0000004-2.
    const Caso casos[] = {
        {QStringLiteral("00000000000012345678"), QStringLiteral("00000012345678"), QStringLiteral("0234567-8")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("GHIJKLMNOPQRST"), QStringLiteral("0NOPQRS-T")},
        {QStringLiteral("42"), QStringLiteral("00000000000042"), QStringLiteral("0000004-2")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.matricula.toStdString());
        const Ponto p{quando, caso.matricula, {}, {}, {}};
        EXPECT_EQ(LinhaPorPonto(p), QStringLiteral("01/03/2024 08:00 ") + caso.porPonto);
        EXPECT_EQ(Cracha(caso.matricula), caso.cracha);
        // Comparing an optional with a string also requires that it holds a value.
        EXPECT_EQ(LinhaServico(p), QStringLiteral("00001") + caso.cracha + QStringLiteral("      08:0001032024"));
    }
    EXPECT_FALSE(LinhaServico(Ponto{quando, {}, {}, {}, {}}));
    // At least one time a line, whatever the quantity.
    EXPECT_EQ(LinhasPorDia({{quando, QStringLiteral("7"), {}, {}, {}}, {quando, QStringLiteral("7"), {}, {}, {}}}, 0)
                  .size(),
              2);
}

TEST_F(ExportacaoPontosTest, GravacaoFalhaComErroEAvancaPorLinha)
{
    const QString arquivo = pasta.filePath(QStringLiteral("bom.txt"));
    Grava(arquivo, {QStringLiteral("antigo")});
    EXPECT_THROW(Grava(pasta.filePath(QStringLiteral("falta/x.txt")), {}), ErroArquivo);
    EXPECT_THROW(Grava(pasta.path(), {QStringLiteral("novo")}), ErroArquivo); // a folder
    EXPECT_EQ(LeArquivo(arquivo), QByteArray("antigo\r\n"));

    // The callback runs once per line, counting from 1 up to the total, which stays 3 throughout.
    int passos = 0;
    Grava(arquivo, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, [&](int posicao, int total) {
        EXPECT_EQ(total, 3);
        EXPECT_EQ(posicao, ++passos);
    });
    EXPECT_EQ(passos, 3);
    // An empty list leaves an empty file, not the three lines written before.
    Grava(arquivo, {});
    EXPECT_EQ(LeArquivo(arquivo), QByteArray());
    // The punches carry PIS: nothing for other users.
    EXPECT_EQ(QFile(arquivo).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                              QFileDevice::WriteGroup),
              QFileDevice::Permissions());
}
