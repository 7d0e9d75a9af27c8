/*
 * Drives the message windows of the 7x clock with clicks and keys, then compares three places: the
 * widgets, the database rows and what the simulated clock received. The standard messages go from
 * the clock to one table row and back. Specific messages are created in a modal dialog, ticked to
 * make them active, given employees in a second dialog and sent together. Modal dialogs and
 * message boxes block the click that opens them, so their handlers and expected texts are set
 * before that click.
 */
#include "core/Globais.h"
#include "core/schema/Esquema.h"
#include "drivers/henry/7x/TfmAddMsgEspecificas.h"
#include "drivers/henry/7x/TfmMSGFuncionarios.h"
#include "drivers/henry/7x/TfmMensagensPadrao.h"
#include "drivers/henry/7x/TfmMsgEspecificas.h"
#include "tests/drivers/henry/7x/Janela7xTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// A fixed time in the afternoon makes the texts that depend on it predictable: " 13:45 seg 06/05"
// for the date style, "Boa tarde" for the greeting and 06/05/2024 as the date of a new message.
const QDateTime Agora(QDate(2024, 5, 6), QTime(13, 45));

// Adds to the common fixture the tables of these windows and helpers that act through real input
// events. The widgets must already be shown, because the helpers need focus or a laid-out
// rectangle.
class MensagensJanelasTest : public Janela7xTeste
{
protected:
    void SetUp() override
    {
        prepara({QStringLiteral("tbmsgpadrao"), QStringLiteral("tbmsgespecificas"),
                 QStringLiteral("tbmsgfuncs"), QStringLiteral("tbcolaborador")});
    }
    static void clicaAcao(QWidget* janela, QAction* acao)
    {
        // The click lands on the button the toolbar made for the action, so a disabled or missing
        // button shows up in the test; triggering the action directly would skip it.
        clica(janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->widgetForAction(acao));
    }
    // Picks the item of the list by keys, as an operator does.
    static void escolhe(QComboBox* lista, int alvo)
    {
        lista->setFocus();
        // With no item chosen the index is -1, so Home first puts the list on an item from which
        // the arrows can count.
        if (lista->currentIndex() < 0)
            QTest::keyClick(lista, Qt::Key_Home);
        // One key for each step, so the window also reacts to the items passed on the way: going
        // from 0 to 4 passes 1, 2 and 3. alvo must be an item the arrows can reach, or the loop
        // does not end.
        while (lista->currentIndex() != alvo)
            QTest::keyClick(lista, lista->currentIndex() < alvo ? Qt::Key_Down : Qt::Key_Up);
    }
    static void digita(QLineEdit* campo, const QString& texto)
    {
        // Typed instead of set by code, so the field's own limits on input apply. The selection
        // and Backspace clear the old text first.
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, texto);
    }
    static void clicaItem(QTreeWidget* lista, int linha)
    {
        // The rectangle is in the coordinates of the viewport, which is also the widget that takes
        // the mouse.
        const QRect r = lista->visualItemRect(lista->topLevelItem(linha));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The tick box of a row.
    static void clicaMarca(QTreeWidget* lista, int linha)
    {
        QTreeWidgetItem* item = lista->topLevelItem(linha);
        const QRect r = lista->visualItemRect(item);
        // Ten pixels from the left edge falls on the tick box; the centre of the row would select
        // it without ticking.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
    }
};

} // namespace

TEST_F(MensagensJanelasTest, LinhaInicialEnviadaComEstilo1EDuracao99)
{
    // The schema's initial row.
    for (const QString& sql : Esquema::ScriptCriacao(TiposBanco::MySQL))
        if (sql.startsWith(QStringLiteral("insert into tbmsgpadrao")))
            banco().executar(sql);
    ASSERT_EQ(banco().linhas(QStringLiteral("select padraoestilo from tbmsgpadrao")),
              QStringList{QStringLiteral("1")});
    TfmMensagensPadrao janela(&kernel);
    janela.IndiceKernel = indice;
    janela.definePausa(0);
    janela.show();
    // The initial row's style 1 is not in the list, and an index of -1 shows this as no choice
    // instead of as the first item.
    for (const auto& p : janela.Paginas)
        EXPECT_EQ(p.cbEstilo->currentIndex(), -1);
    clica(janela.Botoes[1]);
    digita(janela.Paginas[1].edDuracao, QStringLiteral("99"));
    clicaAcao(&janela, janela.actEnviar);
    EXPECT_EQ(janela.StatusBar1->text(), QStringLiteral("Mensagem padrão enviada"));
    // The empty style box must not overwrite the stored code: 1 reaches the clock although no item
    // stands for it.
    EXPECT_EQ(relogio->msgPadrao.padrao.estilo, 1);
    EXPECT_EQ(relogio->msgPadrao.entrada.duracao, 99);
    // Sending also stores the duration typed in the page.
    EXPECT_EQ(banco().linhas(QStringLiteral("select entradaduracao from tbmsgpadrao")),
              QStringList{QStringLiteral("99")});

    // A style picked applies its lines.
    janela.defineRelogio([] { return Agora; });
    // The list has no item chosen, so this goes by Home to item 0 and by Down to item 1. The style
    // makes the first line itself and locks it, while the second stays free for the operator.
    escolhe(janela.Paginas[0].cbEstilo, 1);
    EXPECT_EQ(janela.Paginas[0].edLinha1->text(), QStringLiteral(" 13:45 seg 06/05"));
    EXPECT_TRUE(janela.Paginas[0].edLinha1->isReadOnly());
    EXPECT_FALSE(janela.Paginas[0].edLinha2->isReadOnly());
}

TEST_F(MensagensJanelasTest, ReceberComTabelaVaziaCriaALinha)
{
    relogio->msgPadrao.padrao = {169, QStringLiteral("A"), QStringLiteral("B"), 0};
    relogio->msgPadrao.entrada = {189, QString(), QStringLiteral("ENTRADA"), 12};
    relogio->msgPadrao.saida = {0, QStringLiteral("SAIDA"), QString(), 7};
    TfmMensagensPadrao janela(&kernel);
    janela.IndiceKernel = indice;
    janela.definePausa(0);
    janela.show();
    // The failure holds for one call, so the first click fails and the second reads the clock.
    relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("RecebeMsgPadrao"), 1);
    clicaAcao(&janela, janela.actReceber);
    EXPECT_EQ(janela.StatusBar1->text(), QStringLiteral("Mensagem padrão não recebida"));
    // A failed reading must not leave a row behind; the row is created by the reading that
    // succeeds.
    EXPECT_TRUE(banco().linhas(QStringLiteral("select idmsgpadrao from tbmsgpadrao")).isEmpty());
    clicaAcao(&janela, janela.actReceber);
    EXPECT_EQ(janela.StatusBar1->text(), QStringLiteral("Mensagem padrão recebida"));
    EXPECT_EQ(banco().linhas(
                  QStringLiteral("select concat(padraoestilo, '|', entradaestilo, '|', entradalinha2, '|', "
                                 "entradaduracao, '|', saidalinha1, '|', saidaduracao) from tbmsgpadrao")),
              QStringList{QStringLiteral("169|189|ENTRADA|12|SAIDA|7")});
    EXPECT_EQ(janela.Paginas[1].cbEstilo->currentText(), QStringLiteral("Matrícula"));
}

TEST_F(MensagensJanelasTest, NovaMensagemDesmarcadaEEnvioDasMarcadas)
{
    banco().executar(
        QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome) values "
                       "(1, '00000000000000000057', 'ANA'), (2, '00000000000000004410', 'BIA')"));
    TfmMsgEspecificas janela(&kernel);
    janela.IndiceKernel = indice;
    janela.defineRelogio([] { return Agora; });
    janela.show();
    MensagensRoteirizadas mensagens;

    // Nothing ticked: still the send.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Mensagem enviada"));
    clicaAcao(&janela, janela.actEnviar);
    EXPECT_EQ(chamadas(), QStringList{QStringLiteral("EnviaMsgEspecificas")});

    // A duration of 300 is refused in the dialog.
    mensagens.espera(Tipo::Aviso, QStringLiteral("A duração deve ser um número de 0 a 255 segundos."));
    // The handler is set first because the click on actNovo returns only when the dialog closes.
    // The first Save is refused and leaves the dialog open, so the handler itself must correct the
    // duration and save again.
    aoAbrirModal<TfmAddMsgEspecificas>([](TfmAddMsgEspecificas* d) {
        EXPECT_EQ(d->cbEstilo->currentText(), QStringLiteral("Personalizado"));
        EXPECT_EQ(d->edData->text(), QStringLiteral("06/05/2024"));
        escolhe(d->cbEstilo, 4);
        EXPECT_EQ(d->edLinha1->text(), QStringLiteral("Boa tarde"));
        digita(d->edLinha2, QStringLiteral("BEM VINDO"));
        digita(d->edDuracao, QStringLiteral("300"));
        clica(d->btGravar);
        EXPECT_TRUE(d->isVisible());
        digita(d->edDuracao, QStringLiteral("30"));
        clica(d->btGravar);
    });
    clicaAcao(&janela, janela.actNovo);
    ASSERT_EQ(janela.ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(janela.ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(janela.ListView1->topLevelItem(0)->text(1), QStringLiteral("06/05/2024"));
    // The new message has a null ativo, and concat gives null as soon as one part is null;
    // coalesce keeps the rest readable. The style is stored as position 4, not as a code.
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select concat(estilo, '|', duracao, '|', linha1, '|', coalesce(ativo, "
                                      "'nulo')) from tbmsgespecificas")),
        QStringList{QStringLiteral("4|30|Boa tarde|nulo")});

    // Its employees: ticking both, then unticking one keeps its row as "N".
    clicaItem(janela.ListView1, 0);
    // Each row gets three clicks, in mixed order: on, off, on. Both must end as "S" with one row
    // per employee, so a repeated tick changes the existing row instead of adding another.
    aoAbrirModal<TfmMSGFuncionarios>([](TfmMSGFuncionarios* d) {
        ASSERT_EQ(d->ListView1->topLevelItemCount(), 2);
        clicaMarca(d->ListView1, 0);
        clicaMarca(d->ListView1, 1);
        clicaMarca(d->ListView1, 1);
        clicaMarca(d->ListView1, 1);
        clicaMarca(d->ListView1, 0);
        clicaMarca(d->ListView1, 0);
        d->close();
    });
    clicaAcao(&janela, janela.actColaboradores);
    EXPECT_EQ(banco().linhas(QStringLiteral(
                  "select concat(idcolaborador, ativo) from tbmsgfuncs order by idcolaborador")),
              (QStringList{QStringLiteral("1S"), QStringLiteral("2S")}));

    // The tick is stored at once, without a save step, and it is what puts the message into the
    // next send.
    clicaMarca(janela.ListView1, 0);
    EXPECT_EQ(banco().linhas(QStringLiteral("select ativo from tbmsgespecificas")),
              QStringList{QStringLiteral("S")});
    mensagens.espera(Tipo::Informacao, QStringLiteral("Mensagem enviada"));
    clicaAcao(&janela, janela.actEnviar);
    ASSERT_EQ(relogio->msgEspecificas.size(), 1);
    const SMsgEspecifica& m = relogio->msgEspecificas.at(0);
    // Position 4 of the row has become code 179, and the two ticked employees are joined in one
    // text of 20 characters each.
    EXPECT_EQ(m.mensagem.estilo, 179);
    EXPECT_EQ(m.mensagem.duracao, 30);
    EXPECT_EQ(m.colaboradores,
              QString(18, u'0') + QStringLiteral("57") + QString(16, u'0') + QStringLiteral("4410"));

    // A stored duration of 300 stops the send before anything is queued.
    banco().executar(QStringLiteral("update tbmsgespecificas set duracao = '300'"));
    // Counted just before the click, so that earlier sends do not matter; an equal count after it
    // shows that the clock was not called.
    const qsizetype antes = chamadas().size();
    mensagens.aceitaQualquer();
    clicaAcao(&janela, janela.actEnviar);
    EXPECT_EQ(chamadas().size(), antes);
    EXPECT_EQ(mensagens.caixas().constLast().tipo, Tipo::Erro);
}

TEST_F(MensagensJanelasTest, DesmarcarColaboradorGuardaN)
{
    banco().executar(QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome) values "
                                    "(5, '00000000000000000057', 'ANA')"));
    banco().executar(
        QStringLiteral("insert into tbmsgfuncs (mensagem, idcolaborador, ativo) values (9, 5, 'S')"));
    TfmMSGFuncionarios dialogo;
    dialogo.IdMensagem = 9;
    dialogo.show();
    ASSERT_EQ(dialogo.ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(dialogo.ListView1->topLevelItem(0)->checkState(0), Qt::Checked);
    clicaMarca(dialogo.ListView1, 0);
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(mensagem, idcolaborador, ativo) from tbmsgfuncs")),
              QStringList{QStringLiteral("95N")});
}

// Two companies' employees of one matricula: ticking the second's row ticks him alone.
TEST_F(MensagensJanelasTest, MarcaOColaboradorDaLinhaEntreMatriculasIguais)
{
    banco().executar(
        QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, idempresa) values "
                       "(3, '00000000000000000002', 'ANA', 1), (4, '00000000000000000002', 'BIA', 2)"));
    TfmMSGFuncionarios dialogo;
    dialogo.IdMensagem = 9;
    dialogo.show();
    ASSERT_EQ(dialogo.ListView1->topLevelItemCount(), 2);
    // Found by name, because rows of equal matricula have no order the test could rely on.
    const QList<QTreeWidgetItem*> bia =
        dialogo.ListView1->findItems(QStringLiteral("BIA"), Qt::MatchExactly, 1);
    ASSERT_EQ(bia.size(), 1);
    clicaMarca(dialogo.ListView1, dialogo.ListView1->indexOfTopLevelItem(bia.constFirst()));
    // A single row must result. A tick stored by matricula would also have touched employee 3.
    EXPECT_EQ(banco().linhas(
                  QStringLiteral("select concat(mensagem, '/', idcolaborador, '/', ativo) from tbmsgfuncs")),
              QStringList{QStringLiteral("9/4/S")});
}
