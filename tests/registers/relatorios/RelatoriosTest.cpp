/*
 * Tests the punch report and the proximity card report from query to printed page. Rows go in
 * through small insert helpers, Consulta selects them, Monta lays them out as a Relatorio, and the
 * text lines of the resulting PDF are compared with the expected ones. Two tests work through the
 * windows instead, choosing filters with keys and clicks and printing from the preview dialog.
 * Handlers for modal dialogs are registered before the click that opens them, as that click
 * returns only when the dialog has closed.
 */
#include "registers/relatorios/RelatorioPontos.h"
#include "registers/relatorios/RelatorioReferencia.h"

#include "registers/relatorios/CampoPesquisa.h"
#include "registers/relatorios/TfRelReferencia.h"
#include "registers/relatorios/TfVisualizaPontos.h"

#include "core/Globais.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "tests/registers/relatorios/TextoPdf.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/FusoHorario.h"
#include "tests/support/Modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// A fixed issue time makes the header predictable: it prints as 05/03/2024 14:30:15.
const QDateTime Emissao(QDate(2024, 3, 5), QTime(14, 30, 15));
// Put before a two-digit number, it gives a matrícula of twenty digits, which the reports must
// print with its leading zeros.
const QString Zeros18 = QStringLiteral("000000000000000000");

// Lines of `linhas` from the first that equals `esperadas[0]`, in order; the others may
// come between them.
testing::AssertionResult EmOrdem(const QStringList& linhas, const QStringList& esperadas)
{
    // Each search starts after the previous hit, so a line expected twice, such as the column
    // heads of two groups, needs two occurrences on the page.
    qsizetype de = 0;
    for (const QString& esperada : esperadas) {
        const qsizetype achada = linhas.indexOf(esperada, de);
        if (achada < 0)
            return testing::AssertionFailure()
                   << "missing after line " << de << ": " << esperada.toStdString()
                   << "\n in: " << linhas.join(u'\n').toStdString();
        // Steps past the line just found; without the + 1 a repeated expectation would match the
        // same line again.
        de = achada + 1;
    }
    return testing::AssertionSuccess();
}

// Moves a date field to `data` with the arrow keys, section by section, as an operator does.
void MudaData(QDateEdit* campo, const QDate& data)
{
    campo->setFocus();
    // Presses one arrow key per unit of difference: from day 17 to day 1 means sixteen times Down.
    // A difference of zero presses nothing.
    const auto ajusta = [campo](int diferenca) {
        for (int i = 0; i < std::abs(diferenca); ++i)
            QTest::keyClick(campo, diferenca > 0 ? Qt::Key_Up : Qt::Key_Down);
    };
    // Home goes to the first section and End to the last, so this relies on a day, month, year
    // display. The day is set first: the tests use day 1 or 2, which exists in each month, so the
    // later year and month steps cannot be clipped to a shorter month.
    QTest::keyClick(campo, Qt::Key_Home);
    ajusta(data.day() - campo->date().day());
    QTest::keyClick(campo, Qt::Key_End);
    ajusta(data.year() - campo->date().year());
    // The month lies between the other two and is reached with Left from the year. The limit of
    // ten keeps the loop finite if that section is never reached.
    for (int i = 0; i < 10 && campo->currentSection() != QDateTimeEdit::MonthSection; ++i)
        QTest::keyClick(campo, Qt::Key_Left);
    ajusta(data.month() - campo->date().month());
}

// Picks the first row the search dialog lists for `texto`.
void EscolheNaPesquisa(const QString& texto)
{
    // Only registers the handler; the dialog is opened by a later click. The text is captured by
    // value because the handler runs after this function has returned.
    aoAbrirModal<TfPesquisa>([texto](TfPesquisa* f) {
        auto* campo = f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
        QTest::keyClicks(campo, texto);
        // the search runs after a pause in the typing
        EXPECT_TRUE(QTest::qWaitFor([f] {
            const auto* grade = f->findChild<QTableView*>();
            return grade && grade->model() && grade->model()->rowCount() == 1;
        }));
        QTest::keyClick(campo, Qt::Key_Return);
    });
}

// Where the click opens a modal dialog, this does not return before the dialog is closed, so
// callers can check the outcome on the next line.
void Clica(QWidget* controle)
{
    QTest::mouseClick(controle, Qt::LeftButton, {}, controle->rect().center());
}

class RelatoriosTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        // The previous values are kept because these globals are shared by the whole test process;
        // TearDown puts them back.
        pastaAnterior_ = Globais::PastaSistema;
        empresaAnterior_ = Globais::IdEmpresaAtual;
        acessoAnterior_ = Globais::AcessoTodasEmpresas;
        // path() comes without a trailing separator, so it is added here.
        Globais::PastaSistema = pasta_.path() + QLatin1Char('/');
        Globais::AcessoTodasEmpresas = true;
        // Rows that refer to others go first: punches and cards before employees and clocks, and
        // those before units and companies.
        for (const char* tabela :
             {"tbregistro", "tbreferencia", "tbcolaborador", "tbcoletor", "tbunidade", "tbempresa"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        ASSERT_TRUE(pasta_.isValid());
    }

    void TearDown() override
    {
        Globais::PastaSistema = pastaAnterior_;
        Globais::IdEmpresaAtual = empresaAnterior_;
        Globais::AcessoTodasEmpresas = acessoAnterior_;
    }

    // Clicks `imprimir` and, in the preview it opens, prints the report to a PDF; the PDF's
    // pages, or none when no preview came.
    QList<QStringList> previa(QPushButton* imprimir, const char* nome)
    {
        // Give each call in a test its own file name. If a second preview failed to open, a PDF
        // left by the first would be read in its place.
        const QString arquivo = pasta_.filePath(QString::fromLatin1(nome));
        aoAbrirModal<QPrintPreviewDialog>([arquivo](QPrintPreviewDialog* d) {
            // The output is redirected before print(), so nothing reaches a real printer.
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(arquivo);
            d->findChild<QPrintPreviewWidget*>()->print();
            // Closing the preview is what lets the Clica call below return.
            d->close();
        });
        Clica(imprimir);
        return PaginasPdf(arquivo);
    }

    // The statement is run as given, with values already in its text, so the names used in these
    // tests must not contain an apostrophe.
    int insere(const QString& sql) const
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.lastInsertId().toInt();
    }

    int empresa(const QString& razaosocial) const
    {
        return insere(
            QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj) values ('%1', 'J', "
                           "'12345678000190')")
                .arg(razaosocial));
    }

    // The number is padded to two digits behind Zeros18, so 3 is stored as eighteen zeros and 03.
    // An idempresa of 0 is written as SQL null, which makes an employee without a company.
    int colaborador(const QString& nome, int matricula, int idempresa = 0) const
    {
        return insere(QStringLiteral("insert into tbcolaborador (nome, matricula, pis, idempresa) values "
                                     "('%1', '%2', '012345678901', %3)")
                          .arg(nome, Zeros18 + QStringLiteral("%1").arg(matricula, 2, 10, QLatin1Char('0')),
                               idempresa ? QString::number(idempresa) : QStringLiteral("null")));
    }

    // An idunidade of 0 is stored as null; such a clock drops out of the punch report.
    int coletor(const QString& descricao, const QString& ativo, int idunidade) const
    {
        return insere(
            QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ativo, idunidade) values "
                           "('%1', 'PRISMA', '%2', %3)")
                .arg(descricao, ativo, idunidade ? QString::number(idunidade) : QStringLiteral("null")));
    }

    // datahora is stored as written, in the form yyyy-MM-dd HH:mm:ss, with no time zone conversion
    // on the way in.
    void ponto(int idcolaborador, int idcoletor, const QString& datahora) const
    {
        insere(QStringLiteral(
                   "insert into tbregistro (idcolaborador, idcoletor, datahora) values (%1, %2, '%3')")
                   .arg(idcolaborador)
                   .arg(idcoletor)
                   .arg(datahora));
    }

    // ANA and BRUNO punch on three clocks around 01/03/2024 to 02/03/2024.
    void pontos()
    {
        // Rows are inserted out of order, BRUNO before ANA and 12:00 before 00:00, so a sorted
        // result has to come from the query. Of the seven punches, three qualify for the default
        // report: ANA at 00:00 and 12:00 on the first day and BRUNO at 23:59 on the second. These
        // two times are the edges of the period and must both be included.
        const int matriz = insere(QStringLiteral("insert into tbunidade (descricao) values ('Matriz')"));
        portaria_ = coletor(QStringLiteral("Portaria"), QStringLiteral("S"), matriz);
        garagem_ = coletor(QStringLiteral("Garagem"), QStringLiteral("S"), 0);
        const int antigo = coletor(QStringLiteral("Antigo"), QStringLiteral("N"), matriz);
        const int ana = colaborador(QStringLiteral("ANA"), 1);
        bruno_ = colaborador(QStringLiteral("BRUNO"), 2);
        ponto(bruno_, portaria_, QStringLiteral("2024-02-29 23:59:00"));
        ponto(bruno_, portaria_, QStringLiteral("2024-03-02 23:59:00"));
        ponto(bruno_, portaria_, QStringLiteral("2024-03-03 00:00:00")); // the midnight after the period
        ponto(ana, garagem_, QStringLiteral("2024-03-02 07:30:00"));
        ponto(ana, portaria_, QStringLiteral("2024-03-01 12:00:00"));
        ponto(ana, portaria_, QStringLiteral("2024-03-01 00:00:00"));
        ponto(ana, antigo, QStringLiteral("2024-03-02 09:00:00"));
    }

    QString pdf(const Relatorio& relatorio, const char* nome) const
    {
        const QString arquivo = pasta_.filePath(QString::fromLatin1(nome));
        GravaRelatorioPdf(relatorio, arquivo);
        return arquivo;
    }

    // Values found in Globais at SetUp, for TearDown to restore.
    QString pastaAnterior_;
    int empresaAnterior_ = 0;
    bool acessoAnterior_ = false;
    // Keys filled in by pontos(); they are 0 before that call, and 0 means no filter in a Filtro.
    int portaria_ = 0;
    int garagem_ = 0;
    int bruno_ = 0;
    // Holds the PDFs and is removed from disk together with the fixture.
    QTemporaryDir pasta_;
};

// Both days belong to the period. The fields not given keep their defaults, which select active
// clocks and do not limit employee or clock.
RelatorioPontos::Filtro Periodo()
{
    return {QDate(2024, 3, 1), QDate(2024, 3, 2)};
}

} // namespace

TEST_F(RelatoriosTest, PontosDoPeriodoPorColaboradorNoPdf)
{
    pontos();
    const int empresaAtual = empresa(QStringLiteral("EMPRESA TESTE LTDA"));
    // The period is passed twice, to Consulta to select the rows and to Monta to print it in the
    // header.
    const Relatorio relatorio =
        RelatorioPontos::Monta(RelatorioPontos::Consulta(conexao(), Periodo()), Periodo(), Emissao,
                               RelatorioPontos::RazaoSocial(conexao(), empresaAtual));
    const QList<QStringList> paginas = PaginasPdf(pdf(relatorio, "pontos.pdf"));
    ASSERT_EQ(paginas.size(), 1);
    // Fields of one printed row come back from the PDF joined by single blanks, hence captions
    // such as this one as a single line.
    const QString ana = QStringLiteral("Colaborador: ANA Matrícula: ") + Zeros18 + QStringLiteral("01");
    const QString bruno = QStringLiteral("Colaborador: BRUNO Matrícula: ") + Zeros18 + QStringLiteral("02");
    const QString cabecas = QStringLiteral("Data Horário Coletor Unidade");
    // The column heads are expected once under each employee, and the two groups come in name
    // order.
    EXPECT_TRUE(EmOrdem(paginas[0], {QStringLiteral("Registros de pontos por coletor/colaborador"),
                                     QStringLiteral("Emissão: 05/03/2024 14:30:15"),
                                     QStringLiteral("Período: 01/03/2024 a 02/03/2024"), ana, cabecas,
                                     QStringLiteral("01/03/2024 00:00 Portaria Matriz"),
                                     QStringLiteral("01/03/2024 12:00 Portaria Matriz"), bruno, cabecas,
                                     QStringLiteral("02/03/2024 23:59 Portaria Matriz"),
                                     QStringLiteral("Página 1 EMPRESA TESTE LTDA")}));
    // Outside the period, on an inactive clock, or on a clock without a unit.
    for (const QString& fora : {QStringLiteral("29/02/2024"), QStringLiteral("03/03/2024"),
                                QStringLiteral("09:00"), QStringLiteral("Garagem")})
        EXPECT_FALSE(paginas[0].join(u'\n').contains(fora)) << fora.toStdString();
}

TEST_F(RelatoriosTest, FiltrosDeColetoresColaboradorEColetor)
{
    // Must come before the table of cases, which copies bruno_ and garagem_ when it is built.
    pontos();
    using C = RelatorioPontos::Coletores;
    struct Caso
    {
        const char* nome;
        C coletores;
        int idColaborador;
        int idColetor;
        QStringList linhas;
    };
    const Caso casos[] = {
        {"ativos",
         C::Ativos,
         0,
         0,
         {"ANA 01/03/2024 00:00 Portaria Matriz", "ANA 01/03/2024 12:00 Portaria Matriz",
          "BRUNO 02/03/2024 23:59 Portaria Matriz"}},
        {"todos",
         C::Todos,
         0,
         0,
         {"ANA 01/03/2024 00:00 Portaria Matriz", "ANA 01/03/2024 12:00 Portaria Matriz",
          "ANA 02/03/2024 09:00 Antigo Matriz", "BRUNO 02/03/2024 23:59 Portaria Matriz"}},
        {"inativos", C::Inativos, 0, 0, {"ANA 02/03/2024 09:00 Antigo Matriz"}},
        {"colaborador", C::Ativos, bruno_, 0, {"BRUNO 02/03/2024 23:59 Portaria Matriz"}},
        {"coletor sem unidade", C::Todos, 0, garagem_, {}},
        {"colaborador e coletor", C::Todos, bruno_, garagem_, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RelatorioPontos::Filtro filtro = Periodo();
        filtro.coletores = c.coletores;
        filtro.idColaborador = c.idColaborador;
        filtro.idColetor = c.idColetor;
        QStringList linhas;
        // Joins the fields with blanks so that a whole row, and the order of rows, can be compared
        // as text.
        for (const RelatorioPontos::Linha& l : RelatorioPontos::Consulta(conexao(), filtro))
            linhas << QStringList({l.nome, l.dia, l.hora, l.descricao, l.nomeunidade}).join(u' ');
        EXPECT_EQ(linhas, c.linhas);
    }
}

TEST_F(RelatoriosTest, PeriodoQueComecaNoInicioDoHorarioDeVerao)
{
    // Set before the query so that dates are handled in this zone, where the clocks skip the first
    // moments of 04/11/2018.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    pontos();
    // The period starts at a midnight that does not exist in local time. If the lower limit
    // slipped back an hour to 23:00, this punch of the day before would be listed.
    ponto(bruno_, portaria_, QStringLiteral("2018-11-03 23:30:00"));
    ponto(bruno_, portaria_, QStringLiteral("2018-11-04 08:00:00"));
    QStringList linhas;
    for (const RelatorioPontos::Linha& l :
         RelatorioPontos::Consulta(conexao(), {QDate(2018, 11, 4), QDate(2018, 11, 4)}))
        linhas << l.dia + u' ' + l.hora;
    EXPECT_EQ(linhas, QStringList{QStringLiteral("04/11/2018 08:00")});
}

// A punch stored at a time the local time skips is listed at its time as stored.
TEST_F(RelatoriosTest, PontoGuardadoNaHoraQueOFusoPula)
{
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    pontos();
    ponto(bruno_, portaria_, QStringLiteral("2018-11-03 23:30:00"));
    // 00:15 does not exist in this zone. Converting it to a valid local time would change the
    // printed hour, and moving the lower limit forward to the first valid hour would lose the
    // punch.
    ponto(bruno_, portaria_, QStringLiteral("2018-11-04 00:15:00"));
    ponto(bruno_, portaria_, QStringLiteral("2018-11-04 08:00:00"));
    QStringList linhas;
    for (const RelatorioPontos::Linha& l :
         RelatorioPontos::Consulta(conexao(), {QDate(2018, 11, 4), QDate(2018, 11, 4)}))
        linhas << l.dia + u' ' + l.hora;
    EXPECT_EQ(linhas, QStringList({QStringLiteral("04/11/2018 00:15"), QStringLiteral("04/11/2018 08:00")}));
}

TEST_F(RelatoriosTest, GrupoLongoContinuaNaPaginaSeguinte)
{
    // Built by hand, so this test needs no rows in the database and looks at the layout alone. The
    // same employee key in each line keeps them in one group.
    QList<RelatorioPontos::Linha> linhas;
    // The times count up by minutes: i = 0 gives 08:00, and i = 89 gives hour 8 + 1 and minute 29,
    // so 09:29. The empty last field is the unit, which is why the printed lines end with the
    // clock.
    for (int i = 0; i < 90; ++i)
        linhas.append({7, QStringLiteral("CARLA"), QStringLiteral("07"), QStringLiteral("01/03/2024"),
                       QStringLiteral("%1:%2")
                           .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                           .arg(i % 60, 2, 10, QLatin1Char('0')),
                       QStringLiteral("Portaria"), QString()});
    const Relatorio relatorio = RelatorioPontos::Monta(linhas, Periodo(), Emissao, QStringLiteral("EMPRESA"));
    const QList<QStringList> paginas = PaginasPdf(pdf(relatorio, "longo.pdf"));
    // The exact number of pages depends on the layout, so the test asks just for a break inside
    // the group.
    ASSERT_GE(paginas.size(), 2);
    QStringList detalhes;
    for (int p = 0; p < paginas.size(); ++p) {
        SCOPED_TRACE(p + 1);
        // Every page has its header, the group's caption and heads, and its number.
        EXPECT_TRUE(EmOrdem(paginas[p], {QStringLiteral("Registros de pontos por coletor/colaborador"),
                                         QStringLiteral("Período: 01/03/2024 a 02/03/2024"),
                                         QStringLiteral("Colaborador: CARLA Matrícula: 07"),
                                         QStringLiteral("Data Horário Coletor Unidade"),
                                         QStringLiteral("Página %1 EMPRESA").arg(p + 1)}));
        // Detail lines are recognised by the date at their start; the period in the header has its
        // caption first and is not counted.
        for (const QString& linha : paginas[p])
            if (linha.startsWith(QStringLiteral("01/03/2024 ")))
                detalhes << linha;
    }
    // Ninety lines over all pages, with the right first and last, show that the page break neither
    // drops nor repeats a line.
    ASSERT_EQ(detalhes.size(), 90);
    EXPECT_EQ(detalhes.first(), QStringLiteral("01/03/2024 08:00 Portaria"));
    EXPECT_EQ(detalhes.last(), QStringLiteral("01/03/2024 09:29 Portaria"));
}

TEST_F(RelatoriosTest, CartoesPorEmpresaComContagens)
{
    const int alfa = empresa(QStringLiteral("ALFA LTDA"));
    const int beta = empresa(QStringLiteral("BETA SA"));
    const int carlos = colaborador(QStringLiteral("CARLOS"), 3, alfa);
    const int daniel = colaborador(QStringLiteral("DANIEL"), 4, beta);
    const int eduardo = colaborador(QStringLiteral("EDUARDO"), 5);
    colaborador(QStringLiteral("FABIO"), 6, alfa); // no card: not listed
    // The cards of CARLOS are inserted between those of others, so his group of three depends on
    // the order the query gives.
    const std::pair<int, const char*> cartoes[] = {
        {carlos, "111"}, {daniel, "444"}, {carlos, "222"}, {eduardo, "555"}, {carlos, "333"}};
    for (const auto& [id, codigo] : cartoes)
        insere(QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (%1, '%2')")
                   .arg(id)
                   .arg(QLatin1String(codigo)));

    const QString m = Zeros18;
    // A company key of 0 selects cards of all companies, including those of employees without one.
    const QList<QStringList> paginas = PaginasPdf(
        pdf(RelatorioReferencia::Monta(RelatorioReferencia::Consulta(conexao(), 0), Emissao), "todos.pdf"));
    ASSERT_EQ(paginas.size(), 1);
    const QString cabecas = QStringLiteral("Matrícula PIS Nome Cartão proximidade");
    // Groups follow the company name, with the unnamed one first. Each has its own count, and the
    // grand total is 1 + 3 + 1 = 5.
    EXPECT_TRUE(EmOrdem(
        paginas[0],
        {QStringLiteral("Colaboradores com cartão proximidade"),
         QStringLiteral("Emissão: 05/03/2024 14:30:15"),
         // the employee without a company, in a group without a name
         cabecas, m + QStringLiteral("05 012345678901 EDUARDO 555"), QStringLiteral("Registros: 1"),
         QStringLiteral("ALFA LTDA"), cabecas, m + QStringLiteral("03 012345678901 CARLOS 111"),
         m + QStringLiteral("03 012345678901 CARLOS 222"), m + QStringLiteral("03 012345678901 CARLOS 333"),
         QStringLiteral("Registros: 3"), QStringLiteral("BETA SA"), cabecas,
         m + QStringLiteral("04 012345678901 DANIEL 444"), QStringLiteral("Registros: 1"),
         QStringLiteral("Total geral: 5"), QStringLiteral("Página 1")}));
    // From the first heads, the next lines are EDUARDO, his count and then ALFA LTDA, so exactly 3
    // further. A blank line printed for the unnamed group would change this distance.
    EXPECT_EQ(paginas[0].indexOf(QStringLiteral("ALFA LTDA")), paginas[0].indexOf(cabecas) + 3);
    EXPECT_FALSE(paginas[0].join(u'\n').contains(QStringLiteral("FABIO")));

    const QList<QStringList> soAlfa = PaginasPdf(
        pdf(RelatorioReferencia::Monta(RelatorioReferencia::Consulta(conexao(), alfa), Emissao), "alfa.pdf"));
    ASSERT_EQ(soAlfa.size(), 1);
    const QString texto = soAlfa[0].join(u'\n');
    // The blanks around the name make this count detail rows. The grand total must follow the
    // selection and fall to 3.
    EXPECT_EQ(texto.count(QStringLiteral(" CARLOS ")), 3);
    EXPECT_TRUE(texto.contains(QStringLiteral("Registros: 3")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total geral: 3")));
    EXPECT_FALSE(texto.contains(QStringLiteral("DANIEL")) || texto.contains(QStringLiteral("EDUARDO")));
}

TEST_F(RelatoriosTest, SelecaoVaziaSaiSemLinhas)
{
    const QList<QStringList> paginas = PaginasPdf(
        pdf(RelatorioReferencia::Monta(RelatorioReferencia::Consulta(conexao(), 0), Emissao), "vazio.pdf"));
    ASSERT_EQ(paginas.size(), 1);
    // The whole page is compared, which shows that without rows there are no column heads and no
    // group count, but still a total of 0 and a page number.
    EXPECT_EQ(paginas[0], QStringList({QStringLiteral("Colaboradores com cartão proximidade"),
                                       QStringLiteral("Emissão: 05/03/2024 14:30:15"),
                                       QStringLiteral("Total geral: 0"), QStringLiteral("Página 1")}));
}

TEST_F(RelatoriosTest, JanelaDePontosImprimeOPeriodoEOColaboradorEscolhidos)
{
    pontos();
    // The report footer shows the name of this company, so it is set before printing.
    Globais::IdEmpresaAtual = empresa(QStringLiteral("EMPRESA TESTE LTDA"));
    TfVisualizaPontos janela(conexao());
    janela.show();
    // The simulated keys and clicks below need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_EQ(janela.edInicio->date(), QDate::currentDate());
    EXPECT_EQ(janela.cbColetores->currentText(), QStringLiteral("Ativos"));
    MudaData(janela.edInicio, QDate(2024, 3, 1));
    MudaData(janela.edFim, QDate(2024, 3, 2));
    // Checks the typed dates before going on, so a failure in the key handling is not mistaken for
    // a wrong report.
    ASSERT_EQ(janela.edInicio->date(), QDate(2024, 3, 1));
    ASSERT_EQ(janela.edFim->date(), QDate(2024, 3, 2));

    // Registers the answer first; the click on the next line opens the search, and the chosen name
    // is in the field when it returns.
    EscolheNaPesquisa(QStringLiteral("BRUNO"));
    Clica(janela.edColaborador->botao());
    EXPECT_EQ(janela.edColaborador->text(), QStringLiteral("BRUNO"));
    QList<QStringList> paginas = previa(janela.btImprimir, "bruno.pdf");
    ASSERT_EQ(paginas.size(), 1);
    QString texto = paginas[0].join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("Período: 01/03/2024 a 02/03/2024")));
    EXPECT_TRUE(texto.contains(QStringLiteral("02/03/2024 23:59 Portaria Matriz")));
    // With the employee chosen, the other group must be missing altogether, caption included.
    EXPECT_FALSE(texto.contains(QStringLiteral("ANA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 1 EMPRESA TESTE LTDA")));

    // Delete clears the employee: everyone's punches again.
    janela.edColaborador->setFocus();
    // Must clear the stored key along with the visible text; if the key remained, the second
    // report would still show BRUNO alone.
    QTest::keyClick(janela.edColaborador, Qt::Key_Delete);
    EXPECT_TRUE(janela.edColaborador->text().isEmpty());
    paginas = previa(janela.btImprimir, "todos.pdf");
    ASSERT_EQ(paginas.size(), 1);
    texto = paginas[0].join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("Colaborador: ANA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Colaborador: BRUNO")));
}

TEST_F(RelatoriosTest, JanelaDeCartoesPorEmpresaEscolhida)
{
    const int alfa = empresa(QStringLiteral("ALFA LTDA"));
    // A second company, so that the search for ALFA has something to filter out.
    empresa(QStringLiteral("BETA SA"));
    const int carlos = colaborador(QStringLiteral("CARLOS"), 3, alfa);
    const int eduardo = colaborador(QStringLiteral("EDUARDO"), 5);
    // arg replaces both occurrences of %1, so CARLOS gets cards 111 and 222 and EDUARDO, who has
    // no company, gets 555.
    insere(
        QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (%1, '111'), (%1, '222'), "
                       "(%2, '555')")
            .arg(carlos)
            .arg(eduardo));
    TfRelReferencia janela(conexao());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));

    EscolheNaPesquisa(QStringLiteral("ALFA"));
    Clica(janela.edEmpresa->botao());
    EXPECT_EQ(janela.edEmpresa->text(), QStringLiteral("ALFA LTDA"));
    QList<QStringList> paginas = previa(janela.btImprimir, "alfa.pdf");
    ASSERT_EQ(paginas.size(), 1);
    // On the list of lines, contains compares a complete line; the joined text on the next line is
    // searched for a fragment instead.
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Total geral: 2")));
    EXPECT_FALSE(paginas[0].join(u'\n').contains(QStringLiteral("EDUARDO")));

    // A double click removes the company filter, so the total grows from 2 to 3 with the card of
    // the employee without a company.
    QTest::mouseDClick(janela.edEmpresa, Qt::LeftButton);
    EXPECT_TRUE(janela.edEmpresa->text().isEmpty());
    paginas = previa(janela.btImprimir, "todas.pdf");
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Total geral: 3")));
}
