/*
 * Drives the window that associates marked employees with clocks, opened from the main window by
 * the action m39. Each test arms a handler with aoAbrirModal and then triggers the action, which
 * returns once the handler has closed the window; the handler copies what it sees into local
 * variables, and most checks follow afterwards. Marks are kept in tbselecaocolaborador by login
 * and employee id, and associating a group writes one row in tbcolabcoletor for each pair of
 * employee and clock. The message boxes are scripted beforehand through MensagensRoteirizadas.
 */
#include "core/Globais.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "registers/associacao/TfAssociaGrupoRelogio.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

// Employees of company e1: ANA MARIA and JOAO in "Vendas", MARIANA in "Caixa"; the
// group "Filiais" holds clocks 10 and 11.
class AssociaGrupoRelogioJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // Marks and associations left from before would change the labels and the rows compared at
        // the end of the tests.
        for (const char* tabela :
             {"tbselecaocolaborador", "tbcolabcoletor", "tbgruporelogiocoletor", "tbgruporelogio", "tbdepto"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        banco().executar(QStringLiteral("insert into tbdepto (iddepto, nomedepto, codigoexporta) values "
                                        "(1, 'Vendas', 'V'), (2, 'Caixa', 'C')"));
        banco().executar(QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, iddepto, "
                                        "idempresa, demitido) values (1, '100', 'ANA MARIA', 1, %1, 'N'), "
                                        "(2, '200', 'MARIANA', 2, %1, 'N'), (3, '300', 'JOAO', 1, %1, 'N')")
                             .arg(e1));
        banco().executar(QStringLiteral("insert into tbgruporelogio (idgruporelogio, descricao) values (1, "
                                        "'Filiais')"));
        banco().executar(
            QStringLiteral("insert into tbgruporelogiocoletor (idgruporelogio, idcoletor) values "
                           "(1, 10), (1, 11)"));
        // The login under which the marks are stored; the test that inserts marks directly uses
        // the same one, or the window would not find them.
        Globais::LoginUsuario = QStringLiteral("OPERADOR");
    }
    // The first row of the search dialog is chosen.
    static void escolhePrimeira()
    {
        // Only arms the handler, so it must come before the click that opens the dialog: that
        // click does not return until the dialog closes.
        aoAbrirModal<TfPesquisa>([](TfPesquisa* f) {
            QTest::keyClick(f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental")), Qt::Key_Return);
        });
    }
    // The names, from column 1, in the order shown.
    static QStringList grade(const TfAssociaGrupoRelogio* w)
    {
        QStringList nomes;
        for (int i = 0; i < w->DBGrid1->rowCount(); ++i)
            nomes << w->DBGrid1->item(i, 1)->text();
        return nomes;
    }
    // Marks the first row with this name. Where two rows share a name it cannot choose between
    // them, and the row has to be found by another column.
    static void marca(TfAssociaGrupoRelogio* w, const QString& nome)
    {
        for (int i = 0; i < w->DBGrid1->rowCount(); ++i) {
            if (w->DBGrid1->item(i, 1)->text() == nome) {
                // The rectangle is in viewport coordinates, so the clicks go to the viewport; sent
                // to the table itself they would be off by its headers.
                const QPoint centro = w->DBGrid1->visualItemRect(w->DBGrid1->item(i, 1)).center();
                QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, centro);
                QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, centro);
                return;
            }
        }
        // Reached when no row matched. It records a failure but does not end the test, so the
        // steps after it still run.
        ADD_FAILURE() << "no row " << nome.toStdString();
    }
    static void clica(QCheckBox* caixa)
    {
        // Eight pixels from the left edge lies on the indicator; the middle of a wide check box
        // may lie beyond its text.
        QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(8, caixa->height() / 2));
    }
};

} // namespace

TEST_F(AssociaGrupoRelogioJanelaTest, MarcaFiltraEAssociaOGrupo)
{
    abreJanela();
    MensagensRoteirizadas caixas;
    // In the order of the clicks below: associating a clock with none chosen, associating a group
    // with none chosen, then the same group associated twice.
    caixas.espera(Tipo::Aviso, QStringLiteral("Selecione um coletor!"))
        .espera(Tipo::Aviso, QStringLiteral("Selecione um grupo de relógios!"))
        .espera(Tipo::Informacao, QStringLiteral("Processo finalizado"))
        .espera(Tipo::Informacao, QStringLiteral("Processo finalizado"));
    QStringList inicial, somenteSemMarcas, somenteComUma, doDepto, pesquisaAna, marcados;
    QString rotuloSemMarcas, rotuloUma, rotuloTodos;
    bool marcadaEmAzul = false;
    aoAbrirModal<TfAssociaGrupoRelogio>([&](TfAssociaGrupoRelogio* w) {
        // A 20-digit matrícula shows whole.
        EXPECT_GT(w->DBGrid1->columnWidth(0), w->DBGrid1->fontMetrics().horizontalAdvance(QString(20, u'0')));
        inicial = grade(w);
        // With nothing marked yet the filter must empty the grid; the second click on it brings
        // all rows back for the next step.
        clica(w->ckSomenteSelecionados);
        somenteSemMarcas = grade(w);
        rotuloSemMarcas = w->lbSelecionados->text();
        clica(w->ckSomenteSelecionados);

        marca(w, QStringLiteral("MARIANA"));
        rotuloUma = w->lbSelecionados->text();
        clica(w->ckSomenteSelecionados);
        somenteComUma = grade(w);
        // Row 0 is MARIANA here, because the filter leaves just the marked row.
        marcadaEmAzul = w->DBGrid1->item(0, 0)->background().color() == QColor(Qt::darkBlue);
        clica(w->ckSomenteSelecionados);

        escolhePrimeira(); // departments by description: Caixa first, so choose "Vendas" below
        QTest::mouseClick(w->btDepto, Qt::LeftButton);
        QTest::mouseDClick(w->edDepto, Qt::LeftButton); // cleared
        aoAbrirModal<TfPesquisa>([](TfPesquisa* f) {
            auto* texto = f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
            // The search lists Caixa and then Vendas, so one Down moves from the first to the
            // second.
            QTest::keyClick(texto, Qt::Key_Down);
            QTest::keyClick(texto, Qt::Key_Return);
        });
        QTest::mouseClick(w->btDepto, Qt::LeftButton);
        doDepto = grade(w);
        // Marks the two employees of Vendas. MARIANA, marked earlier and now outside the
        // department filter, no longer counts: the label expected is 2, not 3, and she gets no
        // association in the end.
        QTest::mouseClick(w->btSelecionarTodos, Qt::LeftButton);
        rotuloTodos = w->lbSelecionados->text();

        QTest::keyClick(w->edDepto, Qt::Key_Delete);
        QTest::keyClicks(w->edPesquisar, QStringLiteral("ANA"));
        // The grid follows the typing through the event loop, so the row count is awaited. MARIANA
        // also contains "ANA" but must not be listed: the search goes by the start of the name.
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->DBGrid1->rowCount() == 1; }));
        pesquisaAna = grade(w);

        QTest::mouseClick(w->btAssociarRelogio, Qt::LeftButton);
        QTest::mouseClick(w->btAssociarGrupo, Qt::LeftButton);
        escolhePrimeira();
        QTest::mouseClick(w->btGrupo, Qt::LeftButton);
        // JOAO is dismissed after he was marked: no longer listed, counted nor associated.
        banco().executar(QStringLiteral("update tbcolaborador set demitido = 'S' where idcolaborador = 3"));
        QTest::mouseClick(w->btAssociarGrupo, Qt::LeftButton);
        // The second run meets rows that already exist; the final query shows that they are
        // neither doubled nor refused.
        QTest::mouseClick(w->btAssociarGrupo, Qt::LeftButton);
        EXPECT_FALSE(w->ProgressBar1->isVisible());
        clica(w->ckSomenteSelecionados);
        marcados = grade(w);
        w->close();
    });
    // Blocks until the handler closes the window, so the variables are filled when the checks
    // begin.
    acao(QStringLiteral("m39"))->trigger();
    EXPECT_EQ(inicial, QStringList({"ANA MARIA", "JOAO", "MARIANA"}));
    EXPECT_TRUE(somenteSemMarcas.isEmpty());
    EXPECT_EQ(rotuloSemMarcas, QStringLiteral("Nenhum colaborador selecionado"));
    EXPECT_EQ(rotuloUma, QStringLiteral("Selecionados: 1 colaborador"));
    EXPECT_EQ(somenteComUma, QStringList({"MARIANA"}));
    EXPECT_TRUE(marcadaEmAzul);
    EXPECT_EQ(doDepto, QStringList({"ANA MARIA", "JOAO"}));
    EXPECT_EQ(rotuloTodos, QStringLiteral("Selecionados: 2 colaboradores"));
    EXPECT_EQ(pesquisaAna, QStringList({"ANA MARIA"}));
    EXPECT_EQ(marcados, QStringList({"ANA MARIA"}));
    EXPECT_EQ(caixas.pendentes(), 0);
    // Each line is employee and clock: "1-10" is ANA MARIA on clock 10. Any 2- or 3- line would
    // mean that MARIANA or JOAO was associated as well.
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select concat(idcolaborador, '-', idcoletor) from tbcolabcoletor "
                                      "order by idcolaborador, idcoletor")),
        QStringList({"1-10", "1-11"}));
}

// Another employee has ANA MARIA's matricula 100: of the other company and listed too,
// or dismissed and of a company the operator may not see. A double click on ANA MARIA
// marks her alone; the label counts her alone, and she alone is associated.
TEST_F(AssociaGrupoRelogioJanelaTest, MarcaPeloColaboradorNaoPelaMatricula)
{
    const struct
    {
        const char* caso;
        // Whether the operator sees all companies. With true the second ANA is a row of the grid;
        // with false she exists in the table alone.
        bool todasEmpresas;
        const char* demitido;
        QStringList listados;
    } casos[] = {
        {"outra empresa", true, "N", {"ANA MARIA", "ANA PAULA", "JOAO", "MARIANA"}},
        {"demitida de empresa vedada", false, "S", {"ANA MARIA", "JOAO", "MARIANA"}},
    };
    // The main window is opened once and serves both cases; the association window is opened anew
    // in each.
    abreJanela();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const char* tabela : {"tbselecaocolaborador", "tbcolabcoletor"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        // Employee 4 is inserted again in each case with the same id, so the former one must go
        // first.
        banco().executar(QStringLiteral("delete from tbcolaborador where idcolaborador = 4"));
        banco().executar(QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, iddepto, "
                                        "idempresa, demitido) values (4, '100', 'ANA PAULA', 1, %1, '%2')")
                             .arg(e2)
                             .arg(QLatin1String(c.demitido)));
        // Set before the action is triggered, since the list is read from the window as soon as it
        // opens.
        Globais::AcessoTodasEmpresas = c.todasEmpresas;
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Informacao, QStringLiteral("Processo finalizado"));
        QStringList listados, marcados;
        QString rotulo;
        aoAbrirModal<TfAssociaGrupoRelogio>([&](TfAssociaGrupoRelogio* w) {
            listados = grade(w);
            marca(w, QStringLiteral("ANA MARIA"));
            rotulo = w->lbSelecionados->text();
            // The dark blue background shows which rows are marked. Marks kept by matricula would
            // colour ANA PAULA too in the first case.
            for (int i = 0; i < w->DBGrid1->rowCount(); ++i)
                if (w->DBGrid1->item(i, 0)->background().color() == QColor(Qt::darkBlue))
                    marcados << w->DBGrid1->item(i, 1)->text();
            escolhePrimeira();
            QTest::mouseClick(w->btGrupo, Qt::LeftButton);
            QTest::mouseClick(w->btAssociarGrupo, Qt::LeftButton);
            w->close();
        });
        acao(QStringLiteral("m39"))->trigger();
        EXPECT_EQ(listados, c.listados);
        EXPECT_EQ(marcados, QStringList({"ANA MARIA"}));
        EXPECT_EQ(rotulo, QStringLiteral("Selecionados: 1 colaborador"));
        EXPECT_EQ(caixas.pendentes(), 0);
        // The second case is decided by the label and by this query: ANA PAULA is not in the grid,
        // and a mark reaching her would show as 4-10 and 4-11.
        EXPECT_EQ(
            banco().linhas(QStringLiteral("select concat(idcolaborador, '-', idcoletor) from tbcolabcoletor "
                                          "order by idcolaborador, idcoletor")),
            QStringList({"1-10", "1-11"}));
    }
}

TEST_F(AssociaGrupoRelogioJanelaTest, ErroParaNoColaboradorSemDizerFinalizado)
{
    // Marks all three directly in the table, so the window opens with them already marked.
    banco().executar(QStringLiteral("insert into tbselecaocolaborador (login, idcolaborador) values "
                                    "('OPERADOR', 1), ('OPERADOR', 2), ('OPERADOR', 3)"));
    // The server refuses any association of employee 2 and accepts the others, which makes the run
    // fail halfway.
    banco().executar(
        QStringLiteral("create trigger recusa_mariana before insert on tbcolabcoletor for each row "
                       "begin if new.idcolaborador = 2 then signal sqlstate '45000' set "
                       "message_text = 'recusado'; end if; end"));
    abreJanela();
    MensagensRoteirizadas caixas;
    // The text of the error comes partly from elsewhere, so any box is accepted here and the boxes
    // are judged by type further down.
    caixas.aceitaQualquer();
    bool barraEscondida = false;
    bool botaoAtivo = false;
    aoAbrirModal<TfAssociaGrupoRelogio>([&](TfAssociaGrupoRelogio* w) {
        escolhePrimeira();
        QTest::mouseClick(w->btGrupo, Qt::LeftButton);
        QTest::mouseClick(w->btAssociarGrupo, Qt::LeftButton);
        // Read before the window closes: a closed window hides its children, and the check would
        // then pass whatever the bar did.
        barraEscondida = !w->ProgressBar1->isVisible();
        botaoAtivo = w->btAssociarGrupo->isEnabled();
        w->close();
    });
    acao(QStringLiteral("m39"))->trigger();
    // The trigger belongs to the table and would outlast the deletion of its rows, so it is
    // dropped by name.
    banco().executar(QStringLiteral("drop trigger recusa_mariana"));
    QStringList tipos;
    // An error box becomes "erro" and any other keeps its text, so a "Processo finalizado" after
    // the error would appear in the list and fail the comparison.
    for (const auto& caixa : caixas.caixas())
        tipos << (caixa.tipo == Tipo::Erro ? QStringLiteral("erro") : caixa.texto);
    EXPECT_EQ(tipos, QStringList({"erro"}));
    EXPECT_TRUE(barraEscondida);
    EXPECT_TRUE(botaoAtivo);
    // Employee 2 fails after 1 is done and 3 is never reached. JOAO, who is 3, precedes MARIANA in
    // the grid, so the run goes by id and not by the order shown.
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select concat(idcolaborador, '-', idcoletor) from tbcolabcoletor "
                                      "order by idcolaborador, idcoletor")),
        QStringList({"1-10", "1-11"})); // the rows already written stay
}

// One person in two companies, each with matrícula 100: the grid tells the rows apart by
// the company, and the row marked by the mouse is the one of that company.
TEST_F(AssociaGrupoRelogioJanelaTest, MesmaMatriculaEmDuasEmpresasMostraAEmpresa)
{
    // Same matricula and same name as employee 1; the company is what differs.
    banco().executar(QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, iddepto, idempresa, "
                                    "demitido) values (4, '100', 'ANA MARIA', 1, %1, 'N')")
                         .arg(e2));
    abreJanela();
    QStringList linhas;
    QString cabecalho;
    QStringList marcados;
    aoAbrirModal<TfAssociaGrupoRelogio>([&](TfAssociaGrupoRelogio* w) {
        cabecalho = w->DBGrid1->horizontalHeaderItem(2)->text();
        for (int i = 0; i < w->DBGrid1->rowCount(); ++i)
            if (w->DBGrid1->item(i, 1)->text() == QLatin1String("ANA MARIA"))
                linhas << w->DBGrid1->item(i, 0)->text() + u'|' + w->DBGrid1->item(i, 2)->text();
        // marca() would stop at the first ANA MARIA, so the row is looked for by its company in
        // column 2.
        for (int i = 0; i < w->DBGrid1->rowCount(); ++i) {
            if (w->DBGrid1->item(i, 2)->text() == QLatin1String("EMPRESA DOIS")) {
                const QPoint centro = w->DBGrid1->visualItemRect(w->DBGrid1->item(i, 2)).center();
                QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, centro);
                QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, centro);
                break;
            }
        }
        for (int i = 0; i < w->DBGrid1->rowCount(); ++i)
            if (w->DBGrid1->item(i, 0)->background().color() == QColor(Qt::darkBlue))
                marcados << w->DBGrid1->item(i, 1)->text() + u'|' + w->DBGrid1->item(i, 2)->text();
        w->close();
    });
    acao(QStringLiteral("m39"))->trigger();
    EXPECT_EQ(cabecalho, QStringLiteral("Empresa"));
    // The two rows tie on name and matricula, and their order in the grid is not what is being
    // checked.
    linhas.sort();
    EXPECT_EQ(linhas, QStringList({"100|EMPRESA DOIS", "100|EMPRESA UM"}));
    EXPECT_EQ(marcados, QStringList({"ANA MARIA|EMPRESA DOIS"}));
    // The stored mark carries the employee's id: 4 is the one of the second company, 1 would be
    // her namesake.
    EXPECT_EQ(banco().linhas(QStringLiteral("select idcolaborador from tbselecaocolaborador")), QStringList({"4"}));
}
