/*
 * Drives the registration windows for cost centres, units, departments, companies, holidays and
 * schedules through the main window, as an operator would, and then checks the screen and the
 * database. A test puts in its rows and settings, calls abreJanela, queues a handler with
 * aoAbrirModal and triggers the menu action or button that opens the window. The handler has to be
 * queued first, because it does its work while the modal window is open and must close it for the
 * test to go on. It fills local variables captured by reference, which are compared after the
 * window has closed. Message boxes are scripted in the order they will appear, and pendentes()
 * being 0 shows that none was left unused.
 */
#include "core/Globais.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "registers/cadastros/TfEscala.h"
#include "registers/cadastros/TfFeriados.h"
#include "registers/cadastros/TfmCCustos.h"
#include "registers/cadastros/TfmDeptos.h"
#include "registers/cadastros/TfmEmpresa.h"
#include "registers/cadastros/QuadroColetores.h"
#include "registers/cadastros/TfmUnidades.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// Adds to the main window fixture a clean set of registration tables and the gestures the tests
// share. The helpers are static because they work on the window or list they are given and keep
// nothing between calls.
class CadastrosJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // Tests count or select whole tables, so rows left behind would change the results: the
        // holiday totals, for one, start from zero. Tables that point to others go first,
        // tbunidade before the tbescala its idescala refers to, and tbdeptocoletor before tbdepto.
        // The base SetUp runs before banco() is used.
        for (const char* tabela :
             {"tbccusto", "tbunidade", "tbescala", "tbdeptocoletor", "tbdepto", "tbferiados"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
    }
    // Triggers the action directly, without depending on where a button is drawn. The name must be
    // the object name of a QAction inside the window, since the result of findChild is used
    // unchecked.
    static void aciona(QWidget* janela, const char* acao)
    {
        janela->findChild<QAction*>(QLatin1String(acao))->trigger();
    }
    // The rows the search dialog lists, then the first one is chosen.
    static void escolhePrimeira(QStringList& listadas)
    {
        // This only queues the handler, so call it before the step that opens the search. The list
        // is captured by reference and must outlive the search window.
        aoAbrirModal<TfPesquisa>([&listadas](TfPesquisa* f) {
            const QAbstractItemModel* m = f->findChild<QTableView*>(QStringLiteral("DBGrid1"))->model();
            // The label goes in first, so an expected list reads as the title followed by the
            // rows, such as "Pesquisa de Unidades", "Loja 1".
            listadas << f->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            for (int i = 0; i < m->rowCount(); ++i)
                listadas << m->index(i, 0).data().toString();
            // Return with nothing typed leaves the search unfiltered and accepts the first row, so
            // the order of the rows decides which record is chosen.
            QTest::keyClick(f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental")), Qt::Key_Return);
        });
    }
    // Clicked where an operator clicks a check box or an option: on its indicator.
    static void clicaOpcao(QAbstractButton* opcao)
    {
        // A click at the centre, the default of mouseClick, may land beyond the text of a wide
        // option and be ignored. Eight pixels from the left at half height, (8, 10) on an option
        // 20 pixels high, falls on the indicator.
        QTest::mouseClick(opcao, Qt::LeftButton, {}, QPoint(8, opcao->height() / 2));
    }
};

} // namespace

TEST_F(CadastrosJanelaTest, CentrosDeCustoDaEmpresaAtual)
{
    Globais::IdEmpresaAtual = e1;
    // One row for the current company and one for another: the search must list "Vendas" and leave
    // "Outra empresa" out.
    banco().executar(QStringLiteral("insert into tbccusto (nomeccusto, idempresa) values ('Vendas', %1), "
                                    "('Outra empresa', %2)")
                         .arg(e1)
                         .arg(e2));
    abreJanela();
    QStringList listadas;
    QString encontrado;
    int largura = 0;
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Aviso, QStringLiteral("O campo \"Nome do Centro de Custo\" precisa ser preenchido!"));
    aoAbrirModal<TfmCCustos>([&](TfmCCustos* w) {
        largura = w->edDescricao->maxLength();
        // Queued before ActLocalizar, which opens the search. The chosen record must then fill the
        // description field.
        escolhePrimeira(listadas);
        aciona(w, "ActLocalizar");
        encontrado = w->edDescricao->text();

        aciona(w, "ActIncluir");
        aciona(w, "ActGravar"); // refused: no description
        // The refused save leaves the new record open, so the description is typed into it without
        // a second ActIncluir.
        QTest::keyClicks(w->edDescricao, QStringLiteral("Producao"));
        aciona(w, "ActGravar");
        w->close();
    });
    acao(QStringLiteral("m13"))->trigger();
    EXPECT_EQ(largura, 100);
    EXPECT_EQ(listadas, QStringList({"Pesquisa de Centro de custo", "Vendas"}));
    EXPECT_EQ(encontrado, QStringLiteral("Vendas"));
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(nomeccusto, '|', idempresa) from tbccusto where "
                                            "nomeccusto = 'Producao'")),
              QStringList({QStringLiteral("Producao|%1").arg(e1)}));
}

TEST_F(CadastrosJanelaTest, UnidadeComSuaEscala)
{
    // Inserted out of alphabetical order on purpose: the combo box is expected to show "Centro"
    // before "Shopping", which insertion order would not give.
    banco().executar(QStringLiteral("insert into tbescala (descricao) values ('Shopping'), ('Centro')"));
    // The database assigns the id, so it is read back to compare with what the unit stores.
    const QString shopping =
        valor(QStringLiteral("select idescala from tbescala where descricao = 'Shopping'"));
    abreJanela();
    QStringList escalas;
    QStringList listadas;
    QString encontrada;
    int largura = 0;
    aoAbrirModal<TfmUnidades>([&](TfmUnidades* w) {
        largura = w->edDescricao->maxLength();
        for (int i = 0; i < w->cbEscala->count(); ++i)
            escalas << w->cbEscala->itemText(i);
        aciona(w, "ActIncluir");
        QTest::keyClicks(w->edDescricao, QStringLiteral("Loja 1"));
        // A key typed on the closed combo box selects the first item starting with that letter,
        // here "Shopping".
        QTest::keyClicks(w->cbEscala, QStringLiteral("S"));
        aciona(w, "ActGravar");

        // The unit just saved had a schedule selected. A new record must start with none, index
        // -1, or the last choice would carry over unnoticed. Cancelling keeps tbunidade at one
        // row.
        aciona(w, "ActIncluir");
        EXPECT_EQ(w->cbEscala->currentIndex(), -1);
        aciona(w, "ActCancelar");
        // The search is reached from the edPesquisa field this time, so the handler is queued
        // before anything is typed there. Choosing the unit must also bring back its schedule in
        // the combo box.
        escolhePrimeira(listadas);
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("edPesquisa")), QStringLiteral("Loja"));
        QTest::keyClick(w->findChild<QLineEdit*>(QStringLiteral("edPesquisa")), Qt::Key_Return);
        encontrada = w->cbEscala->currentText();
        w->close();
    });
    acao(QStringLiteral("m17"))->trigger();
    EXPECT_EQ(largura, 100);
    EXPECT_EQ(escalas, QStringList({"Centro", "Shopping"}));
    EXPECT_EQ(listadas, QStringList({"Pesquisa de Unidades", "Loja 1"}));
    EXPECT_EQ(encontrada, QStringLiteral("Shopping"));
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(descricao, '|', idescala) from tbunidade")),
              QStringList({QStringLiteral("Loja 1|") + shopping}));
}

TEST_F(CadastrosJanelaTest, DepartamentoESeusColetores)
{
    Globais::IdEmpresaAtual = e1;
    // Inserted with Portaria first, while the search is expected to list Almoxarifado first. The
    // third collector, inserted with "N", must show up neither in the search nor after adding all.
    insereColetor({QStringLiteral("Portaria"), QStringLiteral("PRISMA")});
    insereColetor({QStringLiteral("Almoxarifado"), QStringLiteral("PRISMA")});
    insereColetor({QStringLiteral("Antigo"), QStringLiteral("PRISMA"), QStringLiteral("N")});
    abreJanela();
    // Reads the collectors from the list on screen, so each step is judged by what the operator
    // sees. The database is checked at the end.
    const auto lista = [](const TfmDeptos* w) {
        QStringList itens;
        for (int i = 0; i < w->lbColetores->count(); ++i)
            itens << w->lbColetores->item(i)->text();
        return itens;
    };
    QStringList listadas;
    QStringList antesDeGravar;
    QStringList depoisDeAdicionar;
    QStringList depoisDeTodos;
    QStringList depoisDeRemover;
    int largura = 0;
    MensagensRoteirizadas caixas;
    // Adding all asks once and removing all asks twice, answered no and then yes. A question at
    // the click made before saving would use up the first entry and leave the later ones out of
    // step.
    caixas
        .espera(Tipo::Pergunta,
                QStringLiteral("Deseja realmente adicionar todos os coletores ao departamento?"),
                Resposta::Sim)
        .espera(Tipo::Pergunta,
                QStringLiteral("Deseja realmente remover todos os coletores do departamento?"), Resposta::Nao)
        .espera(Tipo::Pergunta,
                QStringLiteral("Deseja realmente remover todos os coletores do departamento?"),
                Resposta::Sim);
    aoAbrirModal<TfmDeptos>([&](TfmDeptos* w) {
        largura = w->edCodigo->maxLength();
        aciona(w, "ActIncluir");
        QTest::keyClicks(w->edDescricao, QStringLiteral("Expedicao"));
        QTest::keyClicks(w->edCodigo, QStringLiteral("EXP"));
        QTest::mouseClick(w->btAdicionarTodos, Qt::LeftButton); // unsaved: nothing, no question
        antesDeGravar = lista(w);
        // Until it is saved the buttons wait, and the window says why.
        EXPECT_FALSE(w->btAdicionar->isEnabled());
        EXPECT_TRUE(w->quadroColetores->lbAviso->isVisible());
        aciona(w, "ActGravar");
        EXPECT_TRUE(w->btAdicionar->isEnabled());
        EXPECT_FALSE(w->quadroColetores->lbAviso->isVisible());

        escolhePrimeira(listadas); // by description: Almoxarifado
        QTest::mouseClick(w->btAdicionar, Qt::LeftButton);
        depoisDeAdicionar = lista(w);
        // Almoxarifado is already in the department, so adding all must bring in Portaria alone
        // and not repeat the other: two items, not three.
        QTest::mouseClick(w->btAdicionarTodos, Qt::LeftButton);
        depoisDeTodos = lista(w);
        // Item 1 is Portaria, so removing it leaves Almoxarifado. visualItemRect gives viewport
        // coordinates, which is why the click goes to the viewport and not to the list widget.
        const QRect item = w->lbColetores->visualItemRect(w->lbColetores->item(1));
        QTest::mouseClick(w->lbColetores->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseClick(w->btRemover, Qt::LeftButton);
        depoisDeRemover = lista(w);
        QTest::mouseClick(w->btRemoverTodos, Qt::LeftButton); // answered no
        QTest::mouseClick(w->btRemoverTodos, Qt::LeftButton);
        EXPECT_TRUE(lista(w).isEmpty());
        w->close();
    });
    acao(QStringLiteral("m12"))->trigger();
    EXPECT_EQ(largura, 20);
    EXPECT_TRUE(antesDeGravar.isEmpty());
    EXPECT_EQ(listadas, QStringList({"Pesquisa de Coletores", "Almoxarifado", "Portaria"}));
    EXPECT_EQ(depoisDeAdicionar, QStringList({"Almoxarifado"}));
    EXPECT_EQ(depoisDeTodos, QStringList({"Almoxarifado", "Portaria"}));
    EXPECT_EQ(depoisDeRemover, QStringList({"Almoxarifado"}));
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select concat(nomedepto, '|', codigoexporta, '|', idempresa) from "
                                      "tbdepto")),
        QStringList({QStringLiteral("Expedicao|EXP|%1").arg(e1)}));
    // The list emptied on screen must be empty in the database too, with no link between
    // department and collector left.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbdeptocoletor")), QStringLiteral("0"));
}

TEST_F(CadastrosJanelaTest, EmpresaComCnpjPontuadoUnicaEVistaSoPeloSeuOperador)
{
    Globais::AcessoTodasEmpresas = false; // the operator may work with e1 only
    // The company search shows the document and not the name, so the expected row is read from the
    // database.
    const QString documentoE1 =
        valor(QStringLiteral("select cpfcnpj from tbempresa where idempresa = %1").arg(e1));
    abreJanela();
    QStringList listadas;
    QString encontrada;
    int larguraRazao = 0;
    int larguraDocumento = 0;
    MensagensRoteirizadas caixas;
    // The first box answers the save with no person type, the second the save that repeats a
    // document.
    caixas.espera(Tipo::Informacao, QStringLiteral("Informe se a empresa é pessoa Física ou Jurídica!"))
        .espera(Tipo::Informacao, QStringLiteral("Já existe a empresa com o CPF/CNPJ informado"));
    const auto preenche = [](TfmEmpresa* w, const QString& cnpj) {
        QTest::keyClicks(w->edRazaoSocial, QStringLiteral("ACME LTDA"));
        QTest::keyClicks(w->edCpfCnpj, cnpj);
        QTest::keyClicks(w->edLocalTrabalho, QStringLiteral("Matriz"));
    };
    aoAbrirModal<TfmEmpresa>([&](TfmEmpresa* w) {
        larguraRazao = w->edRazaoSocial->maxLength();
        larguraDocumento = w->edCpfCnpj->maxLength();
        aciona(w, "ActIncluir");
        // Focus starts on the first option without checking it, which is why the save that follows
        // is still refused for lack of a type.
        EXPECT_EQ(w->focusWidget(), w->rbFisica);
        preenche(w, QStringLiteral("11.222.333/0001-81"));
        aciona(w, "ActGravar"); // refused: no type
        clicaOpcao(w->rbJuridica);
        EXPECT_TRUE(w->rbJuridica->isChecked());
        EXPECT_FALSE(w->rbFisica->isChecked());
        aciona(w, "ActGravar");

        aciona(w, "ActIncluir");
        clicaOpcao(w->rbJuridica);
        // The same document without punctuation. The first was typed as 11.222.333/0001-81 and
        // stored as 11222333000181, so the two must be seen as equal.
        preenche(w, QStringLiteral("11222333000181"));
        aciona(w, "ActGravar"); // refused: the same digits
        aciona(w, "ActCancelar");

        // ACME LTDA is in the database by now, yet the list must hold just the document of e1, the
        // company this operator may work with.
        escolhePrimeira(listadas);
        aciona(w, "ActLocalizar");
        encontrada = w->edRazaoSocial->text();
        w->close();
    });
    QTest::mouseClick(janela->findChild<QToolButton*>(QStringLiteral("bm1")), Qt::LeftButton);
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(larguraRazao, 150);
    EXPECT_GE(larguraDocumento, 18); // the document is typed with its punctuation
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select concat(tipopessoafj, '|', cpfcnpj, '|', localtrabalho) from "
                                      "tbempresa where razaosocial = 'ACME LTDA'")),
        QStringList({"J|11222333000181|Matriz"}));
    EXPECT_EQ(listadas, QStringList({"Pesquisa de Empresas", documentoE1}));
    EXPECT_EQ(encontrada, QStringLiteral("EMPRESA UM"));

    // The window was opened by the toolbar button above. The menu action must open it as well, and
    // the handler closes it at once so that trigger() can return.
    bool aberta = false;
    aoAbrirModal<TfmEmpresa>([&](TfmEmpresa* w) {
        aberta = true;
        w->close();
    });
    acao(QStringLiteral("m11"))->trigger();
    EXPECT_TRUE(aberta);
}

TEST_F(CadastrosJanelaTest, FeriadosNacionaisDoAnoEDatasDigitadas)
{
    abreJanela();
    const auto total = [this] { return valor(QStringLiteral("select count(*) from tbferiados")).toInt(); };
    // Queues the answer for the next year prompt and returns at once, so it is called before each
    // click on btGerar. The year is captured as a pointer, which is fine for the string literals
    // passed here.
    const auto responde = [](const char* ano) {
        aoAbrirModal<QInputDialog>([ano](QInputDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Gerar feriados"));
            EXPECT_EQ(d->labelText(), QStringLiteral("Digite o ano a gerar"));
            auto* texto = d->findChild<QLineEdit*>();
            QTest::keyClicks(texto, QString::fromLatin1(ano));
            QTest::keyClick(texto, Qt::Key_Return);
        });
    };
    QList<int> totais;
    int larguraDescricao = 0;
    MensagensRoteirizadas caixas;
    // In order: the year "20", the year "20a6", the date 31/02/2027 and the date already
    // registered. The second "2026" has no entry, since generating a year again raises no message.
    caixas.espera(Tipo::Informacao, QStringLiteral("Informe o ano com 4 dígitos! Exemplo: 2010"))
        .espera(Tipo::Informacao,
                QStringLiteral("Valor inválido para o campo ano. Informe o ano com 4 dígitos! Exemplo: 2010"))
        .espera(Tipo::Aviso,
                QStringLiteral("\"31/02/2027\" não é uma data válida. Informe a data no formato dd/mm/aaaa"))
        .espera(Tipo::Informacao, QStringLiteral("Erro de Chave Primária. Registro já Existe !!!"));
    aoAbrirModal<TfFeriados>([&](TfFeriados* w) {
        larguraDescricao = w->edDescricao->maxLength();
        // The first 2026 creates 8 holidays. The repeated year and the two refused ones must add
        // nothing, so the total stays at 8 all four times.
        for (const char* ano : {"2026", "2026", "20", "20a6"}) {
            responde(ano);
            QTest::mouseClick(w->btGerar, Qt::LeftButton);
            totais << total();
        }
        // What was made shows at once: the year's first holiday.
        EXPECT_EQ(w->edDia->text(), QStringLiteral("01/01/2026"));
        EXPECT_EQ(w->edDescricao->text().trimmed(), QStringLiteral("Dia Mundial da Paz"));
        // A holiday typed by hand on a date that generating 2027 would also fill. It must keep its
        // own description, and generation adds the other 7: 8 + 1 + 7 = 16.
        aciona(w, "ActIncluir");
        QTest::keyClicks(w->edDia, QStringLiteral("21/04/2027"));
        QTest::keyClicks(w->edDescricao, QStringLiteral("Feriado local"));
        aciona(w, "ActGravar");
        responde("2027");
        QTest::mouseClick(w->btGerar, Qt::LeftButton);
        totais << total();

        aciona(w, "ActIncluir");
        QTest::keyClicks(w->edDia, QStringLiteral("31/02/2027"));
        QTest::keyClicks(w->edDescricao, QStringLiteral("Outro"));
        aciona(w, "ActGravar"); // refused: no such day
        // The refused record is still open with its date in the field. Selecting it all makes the
        // new date replace the old one instead of being added to it.
        w->edDia->selectAll();
        QTest::keyClicks(w->edDia, QStringLiteral("25/12/2027"));
        aciona(w, "ActGravar"); // refused: the day is there already
        // After the duplicate is refused the window must still be editing, with the cancel action
        // available, so the operator can correct the record or give it up.
        EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("ActCancelar"))->isEnabled());
        aciona(w, "ActCancelar");
        w->close();
    });
    acao(QStringLiteral("m18"))->trigger();
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(larguraDescricao, 20);
    EXPECT_EQ(totais, QList<int>({8, 8, 8, 8, 16}));
    // In date order the local holiday of 21/04 falls between 01/01 and 01/05. "Natal" in last
    // place shows that the refused "Outro" did not overwrite it.
    EXPECT_EQ(banco().linhas(QStringLiteral(
                  "select trim(descricao) from tbferiados where year(dia) = 2027 order by dia")),
              QStringList({"Dia Mundial da Paz", "Feriado local", "Dia do Trabalho", "Independência",
                           "C. N. S. Aparecida", "Finados", "Proc. República", "Natal"}));
}

TEST_F(CadastrosJanelaTest, EscalaDigitadaEProjetadaNosDiasMarcados)
{
    abreJanela();
    int larguraDescricao = 0;
    QStringList marcados;
    QString digitada;
    bool foiAoFim = false;
    QString aposDoisPontos;
    aoAbrirModal<TfEscala>([&](TfEscala* w) {
        larguraDescricao = w->edDescricao->maxLength();
        aciona(w, "ActIncluir");
        // A new schedule must start with the seven days and the holiday entry ticked. The order of
        // the texts also fixes the indexes used below: 0 is Domingo, 1 Segunda and 6 Sábado.
        for (const TfEscala::Dia& d : w->dias)
            if (d.aberto->isChecked())
                marcados << d.aberto->text();
        EXPECT_EQ(w->focusWidget(), w->edDescricao);
        QTest::keyClicks(w->edDescricao, QStringLiteral("Shopping"));

        const TfEscala::Dia& segunda = w->dias[1];
        // Four digits complete a time: "0830" must become "08:30" and the focus must move on to
        // the end field by itself.
        QTest::keyClicks(segunda.inicio, QStringLiteral("0830"));
        digitada = segunda.inicio->text();
        foiAoFim = w->focusWidget() == segunda.fim;
        // A colon typed after a single digit must be dropped, leaving "8". This unfinished value
        // is later replaced by the projection.
        QTest::keyClicks(segunda.fim, QStringLiteral("8:"));
        aposDoisPontos = segunda.fim->text();

        // Saturday gets its own hours and is then unticked, while Sunday is unticked with no
        // hours. Together they show what the projection does to unmarked days, filled in or empty.
        const TfEscala::Dia& sabado = w->dias[6];
        QTest::keyClicks(sabado.inicio, QStringLiteral("1000"));
        QTest::keyClicks(sabado.fim, QStringLiteral("1400"));
        clicaOpcao(sabado.aberto);
        clicaOpcao(w->dias[0].aberto);
        QTest::keyClicks(w->edInicio, QStringLiteral("0900"));
        QTest::keyClicks(w->edFim, QStringLiteral("1800"));
        // Copies 09:00 to 18:00 to the ticked days. Monday loses the times typed above, Saturday
        // keeps 10:00 to 14:00 and Sunday stays empty.
        QTest::mouseClick(w->btProjetar, Qt::LeftButton);
        aciona(w, "ActGravar");
        w->close();
    });
    acao(QStringLiteral("m110"))->trigger();
    EXPECT_EQ(larguraDescricao, 50);
    EXPECT_EQ(marcados,
              QStringList({"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado", "Feriado"}));
    EXPECT_EQ(digitada, QStringLiteral("08:30"));
    EXPECT_TRUE(foiAoFim);
    EXPECT_EQ(aposDoisPontos, QStringLiteral("8"));
    // concat_ws skips nulls, so coalesce puts "-" where Sunday has no start time and keeps that
    // column visible. The row then reads Sunday N with no time, Monday S 09:00 to 18:00, Saturday
    // N 10:00 to 14:00, the holiday entry S 09:00 to 18:00, and last the hours used for
    // projecting.
    EXPECT_EQ(
        banco().linhas(QStringLiteral(
            "select concat_ws('|', descricao, dom, coalesce(domini, '-'), seg, segini, segfim, sab, sabini, "
            "sabfim, fer, ferini, ferfim, inicio, fim) from tbescala")),
        QStringList({"Shopping|N|-|S|09:00|18:00|N|10:00|14:00|S|09:00|18:00|09:00|18:00"}));
}
