/*
 * Runs the siren window against the table tbsirene and a simulated clock. Entries are added and
 * changed through a modal dialog, deleted from the context menu, and exchanged with the clock as a
 * list of SAcionamento. Each test compares the table as text lines, so hour, duration, description
 * and the eight day flags are checked together. Receiving replaces the table as a whole or leaves
 * it alone; sending converts the rows before the clock is called.
 */
#include "drivers/henry/7x/TfmAcionamentos.h"
#include "core/data/Dataset.h"
#include "tests/drivers/henry/7x/Janelas7xTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

// Rows as stored; a char column gives its text without the trailing blanks.
const QString Todas = QStringLiteral("select hora, duracao, descricao, dom, seg, ter, qua, qui, sex, sab, fer "
                                     "from tbsirene order by hora, duracao");

// Builds an entry as the clock would hold it. The days are given as pointers to members, so
// {&SAcionamento::segunda} sets segunda to true through a.*dia; days not named keep the defaults
// of SAcionamento.
SAcionamento Entrada(QTime hora, quint8 duracao, std::initializer_list<bool SAcionamento::*> dias)
{
    SAcionamento a;
    a.hora = hora;
    a.duracao = duracao;
    for (bool SAcionamento::*dia : dias)
        a.*dia = true;
    return a;
}

// Adds opening the window and acting on its grid, menu and entry dialog with real events. An
// ASSERT inside one of these helpers leaves only the helper; the test itself goes on.
class TfmAcionamentosTest : public Janelas7xTeste
{
protected:
    void abre(TfmAcionamentos& janela)
    {
        // The index must be set before the window is shown and used, and mouse events need the
        // window exposed.
        janela.IndiceKernel = indice;
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    }

    // The rectangle of a row of the grid, in its viewport.
    static QPoint ponto(TfmAcionamentos& janela, int linha)
    {
        // The centre of the first column's cell. The row must exist, since an invalid index has no
        // rectangle.
        return janela.DBGrid1->visualRect(janela.DBGrid1->model()->index(linha, 0)).center();
    }

    // A right click at the point of the grid, then "Excluir" in the menu it opens.
    static void excluiPeloMenu(TfmAcionamentos& janela, QPoint ponto)
    {
        QWidget* area = janela.DBGrid1->viewport();
        // The event is built by hand because a simulated right click does not produce a context
        // menu event by itself on each platform. It needs the point twice, local for the grid and
        // global for the screen. sendEvent returns with the menu still open, which lets the next
        // click hit its item.
        QContextMenuEvent clique(QContextMenuEvent::Mouse, ponto, area->mapToGlobal(ponto));
        QApplication::sendEvent(area, &clique);
        ASSERT_TRUE(janela.PopupMenu1->isVisible());
        QTest::mouseClick(janela.PopupMenu1, Qt::LeftButton, {},
                          janela.PopupMenu1->actionGeometry(janela.Excluir1).center());
    }

    // Types into the entry dialog and confirms it.
    static void preenche(TfmAddAcionamentos* d, const QString& hora, const QString& duracao,
                         const std::array<bool, 8>& dias)
    {
        d->edHora->selectAll();
        QTest::keyClicks(d->edHora, hora);
        d->edDuracao->selectAll();
        QTest::keyClicks(d->edDuracao, duracao);
        // The order is Sunday first, Monday to Saturday, then holiday: {true, false, false, false,
        // false, false, false, true} gives "Dom Fer". An empty list means eight times false.
        for (int i = 0; i < 8; ++i) {
            // A click toggles, so a box already in the wanted state has to be left alone. This
            // lets the same helper fill a new entry and change an existing one.
            if (d->cbDias[i]->isChecked() != dias[i]) // a click on the box
                QTest::mouseClick(d->cbDias[i], Qt::LeftButton, {}, QPoint(6, d->cbDias[i]->height() / 2));
        }
        QTest::mouseClick(d->btOK, Qt::LeftButton);
    }
};

} // namespace

TEST_F(TfmAcionamentosTest, AdicionaEditaEExcluiPelaGrade)
{
    MensagensRoteirizadas mensagens;
    TfmAcionamentos janela(&kernel);
    abre(janela);
    EXPECT_EQ(janela.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Horário"));

    aoAbrirModal<TfmAddAcionamentos>([](TfmAddAcionamentos* d) {
        EXPECT_EQ(d->edHora->text(), QStringLiteral("00:00"));
        EXPECT_EQ(d->edDuracao->text(), QStringLiteral("5"));
        // The hour is typed without its colon, as "0630", and arrives in the table as "06:30".
        preenche(d, QStringLiteral("0630"), QStringLiteral("10"),
                 {false, true, true, true, true, true, false, false});
    });
    clica(janela.actAdicionar);
    aoAbrirModal<TfmAddAcionamentos>(
        [](TfmAddAcionamentos* d) { preenche(d, QStringLiteral("1200"), QStringLiteral("3"), {}); });
    clica(janela.actAdicionar);
    // The second entry has no day and is stored all the same; its description is the empty field
    // between the two bars after the 3. The first has its description built from the ticked days.
    EXPECT_EQ(linhas(Todas), QStringList({QStringLiteral("06:30|10|Seg Ter Qua Qui Sex|N|S|S|S|S|S|N|N"),
                                          QStringLiteral("12:00|3||N|N|N|N|N|N|N|N")}));

    // Double click on the second entry: the dialog shows it; Sunday and holiday ticked.
    aoAbrirModal<TfmAddAcionamentos>([](TfmAddAcionamentos* d) {
        // The dialog must start from the stored values, since preenche clicks just the boxes that
        // differ from what it shows.
        EXPECT_EQ(d->edHora->text(), QStringLiteral("12:00"));
        EXPECT_EQ(d->edDuracao->text(), QStringLiteral("3"));
        EXPECT_FALSE(d->cbDias[1]->isChecked());
        preenche(d, QStringLiteral("1215"), QStringLiteral("4"), {true, false, false, false, false, false, false, true});
    });
    QTest::mouseDClick(janela.DBGrid1->viewport(), Qt::LeftButton, {}, ponto(janela, 1));
    EXPECT_EQ(linhas(Todas), QStringList({QStringLiteral("06:30|10|Seg Ter Qua Qui Sex|N|S|S|S|S|S|N|N"),
                                          QStringLiteral("12:15|4|Dom Fer|S|N|N|N|N|N|N|S")}));

    // Right click on the first entry, "Excluir": No keeps it, Yes deletes it.
    for (const Mensagens::Resposta resposta : {Mensagens::Resposta::Nao, Mensagens::Resposta::Sim}) {
        // Row 0 is the 06:30 entry in both turns, because "No" leaves the grid as it was.
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja excluir este acionamento?"), resposta);
        excluiPeloMenu(janela, ponto(janela, 0));
    }
    EXPECT_EQ(linhas(Todas), QStringList({QStringLiteral("12:15|4|Dom Fer|S|N|N|N|N|N|N|S")}));
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(TfmAcionamentosTest, GradeVaziaNaoEditaNemExclui)
{
    MensagensRoteirizadas mensagens; // no box expected
    TfmAcionamentos janela(&kernel);
    abre(janela);
    // A fixed point, since an empty grid has no row to aim at. The menu still opens on it, but
    // choosing "Excluir" must neither ask nor delete.
    QTest::mouseDClick(janela.DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    excluiPeloMenu(janela, QPoint(20, 20));
    EXPECT_TRUE(mensagens.caixas().isEmpty());
    EXPECT_TRUE(linhas(Todas).isEmpty());
}

TEST_F(TfmAcionamentosTest, ReceberSubstituiATabelaPeloQueORelogioTem)
{
    banco().executar(QStringLiteral("insert into tbsirene (hora, duracao, descricao, dom, seg, ter, qua, qui, sex, "
                                    "sab, fer) values ('23:00', '9', 'Sab ', 'N', 'N', 'N', 'N', 'N', 'N', 'S', 'N')"));
    // Holds the 23:00 entry, which the clock does not have. It must survive both failed readings
    // and disappear with the first that succeeds.
    const QStringList antes = linhas(Todas);
    MensagensRoteirizadas mensagens;
    TfmAcionamentos janela(&kernel);
    abre(janela);

    // A failing read changes nothing, silently.
    relogio->acionamentos = {Entrada(QTime(6, 30), 10, {&SAcionamento::segunda})};
    // The clock does hold an entry here, so an unchanged table shows that the failed reading was
    // dropped, not that there was nothing to read.
    relogio->defineFalha(Falha7x::Recusa, QStringLiteral("RecebeAcionamentos"), 1);
    clica(janela.actReceber);
    EXPECT_EQ(linhas(Todas), antes);

    // A value from the clock that does not fit its column stops the read; nothing changes.
    relogio->acionamentos = {Entrada(QTime(6, 30), 10, {}), Entrada(QTime(7, 0), 120, {})};
    mensagens.aceitaQualquer();
    clica(janela.actReceber);
    // The first entry, 06:30 for 10 seconds, would fit; the second, with 120, does not. The first
    // must not remain either, so the replacement is undone as a whole.
    EXPECT_EQ(linhas(Todas), antes);
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_EQ(mensagens.caixas()[0].tipo, Tipo::Erro);

    relogio->acionamentos = {Entrada(QTime(6, 30), 10,
                                     {&SAcionamento::segunda, &SAcionamento::terca, &SAcionamento::quarta,
                                      &SAcionamento::quinta, &SAcionamento::sexta}),
                             Entrada(QTime(17, 45), 5, {&SAcionamento::domingo, &SAcionamento::feriado})};
    clica(janela.actReceber);
    EXPECT_EQ(linhas(Todas), QStringList({QStringLiteral("06:30|10|Seg Ter Qua Qui Sex|N|S|S|S|S|S|N|N"),
                                          QStringLiteral("17:45|5|Dom Fer|S|N|N|N|N|N|N|S")}));
    EXPECT_EQ(janela.DBGrid1->model()->rowCount(), 2);

    // An empty list is a valid reading, unlike a failed one, and it empties the table and the
    // grid.
    relogio->acionamentos.clear();
    clica(janela.actReceber);
    EXPECT_TRUE(linhas(Todas).isEmpty());
    EXPECT_EQ(janela.DBGrid1->model()->rowCount(), 0);
    // Still the one error box from above: readings that succeed show none.
    EXPECT_EQ(mensagens.caixas().size(), 1);
}

TEST_F(TfmAcionamentosTest, EnviarMandaCadaLinhaOuRecusaAntesDoRelogio)
{
    banco().executar(QStringLiteral(
        "insert into tbsirene (hora, duracao, descricao, dom, seg, ter, qua, qui, sex, sab, fer) values "
        "('06:30', '10', 'Seg ', 'N', 'S', 'N', 'N', 'N', 'N', 'N', 'N'), "
        "('18:00', '5', '', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N')"));
    MensagensRoteirizadas mensagens;
    TfmAcionamentos janela(&kernel);
    abre(janela);

    mensagens.espera(Tipo::Informacao, QStringLiteral("Lista de sirene enviada!"));
    clica(janela.actEnviar);
    // The 18:00 entry reaches the clock although it has no day set.
    ASSERT_EQ(relogio->acionamentos.size(), 2);
    EXPECT_EQ(relogio->acionamentos[0].hora, QTime(6, 30));
    EXPECT_EQ(relogio->acionamentos[0].duracao, 10);
    EXPECT_TRUE(relogio->acionamentos[0].segunda);
    EXPECT_FALSE(relogio->acionamentos[0].domingo);
    EXPECT_EQ(relogio->acionamentos[1].hora, QTime(18, 0));
    for (bool dia : {relogio->acionamentos[1].domingo, relogio->acionamentos[1].segunda,
                     relogio->acionamentos[1].sabado, relogio->acionamentos[1].feriado})
        EXPECT_FALSE(dia);

    // A refusal by the clock is told as information, while a bad row further down ends in an error
    // box.
    relogio->defineFalha(Falha7x::Recusa, QStringLiteral("EnviaAcionamentos"), 1);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Não foi possível enviar lista de sirene"));
    clica(janela.actEnviar);

    // A duration that is not a number stops before the clock is touched.
    banco().executar(QStringLiteral("update tbsirene set duracao = 'x' where hora = '18:00'"));
    QTest::mouseClick(janela.DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The update went straight to the database, so the window's dataset is opened again to take in
    // the changed duration.
    janela.tbSirene->abrir();
    // Taken after the first two sends, so the comparison sees this click alone. The 06:30 row is
    // still good; the count stays equal only if the rows are converted before the first call.
    const qsizetype chamadas = kernel.chamadas().size();
    mensagens.aceitaQualquer();
    clica(janela.actEnviar);
    EXPECT_EQ(kernel.chamadas().size(), chamadas);
    ASSERT_EQ(mensagens.caixas().size(), 3);
    EXPECT_EQ(mensagens.caixas()[2].tipo, Tipo::Erro);
    EXPECT_EQ(mensagens.caixas()[2].texto, QStringLiteral("'x' is not a valid integer value"));
}
