/*
 * Drives the memory-formatting wizard with clicks and key presses against a fake clock, and checks
 * the layout it computes, the page it reaches and the messages it shows. The fixture's helpers
 * open the window and act on its buttons and fields. A test walks from page 0 through the chart of
 * the current layout, the resource choice and the quantity pages to the summary on page 9, where
 * one more click sends the layout. The layout stored in relogio then shows whether the send took
 * effect. Message boxes are scripted before the click that raises them.
 */
#include "drivers/henry/7x/TfmFormatacao.h"
#include "tests/drivers/henry/7x/Janelas7xTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using Mensagens::Tipo;
using Recurso = Formatacao7x::Pedido::Recurso;

namespace {

// Success and refusal both arrive as Tipo::Informacao, so the wording is what tells the two
// outcomes apart.
const QString Enviada =
    QStringLiteral("Formatação enviada! Aguarde alguns instantes para a auto-formatação do equipamento");
const QString NaoEnviada = QStringLiteral("Formatação não foi enviada! Verifique as conexões do equipamento. Se "
                                          "houver registros no equipamento, a formatação também não pode ser "
                                          "enviada!");

class TfmFormatacaoTest : public Janelas7xTeste
{
protected:
    // The wizard shown, the clock's layout read at once.
    void abre(TfmFormatacao& janela, int digitos = 6)
    {
        // Index and digit count go in before show(), so they are in place when the timer's read
        // runs.
        janela.IndiceKernel = indice;
        janela.Digitos = digitos;
        janela.show();
        // A failed ASSERT in this helper returns from the helper alone; the test body that called
        // it goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
        // With an interval of 0 the timer fires on the next pass of the event loop, which qWait()
        // runs, so the layout is read before the first click of a test.
        janela.Timer1->start(0);
        QTest::qWait(1);
        QCoreApplication::processEvents();
    }

    static void avanca(TfmFormatacao& janela) { QTest::mouseClick(janela.btAvancar, Qt::LeftButton); }
    static int pagina(const TfmFormatacao& janela) { return janela.Notebook1->currentIndex(); }
    static void digita(QLineEdit* campo, const QString& texto)
    {
        // Selecting and deleting first means an empty text leaves the field blank. The text goes
        // in as key presses because setText() would bypass the window's key filter.
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, texto);
    }
    // Pastes the clipboard over the field's text through the field's own menu.
    static void colaPeloMenu(QLineEdit* campo)
    {
        // With the whole text selected, the paste replaces it instead of being inserted at the
        // cursor.
        campo->selectAll();
        const QPoint ponto = campo->rect().center();
        QContextMenuEvent evento(QContextMenuEvent::Mouse, ponto, campo->mapToGlobal(ponto));
        // QLineEdit opens its menu with popup(), not exec(), so sendEvent() returns while the menu
        // is still open and can be searched.
        QApplication::sendEvent(campo, &evento);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* colar = nullptr; // named in the language of the translation loaded, known by its keys
        for (QAction* acao : menu->actions()) {
            if (acao->text().endsWith(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)))
                colar = acao;
        }
        ASSERT_NE(colar, nullptr);
        // Qt disables the paste action when the clipboard has no text, so a test must fill the
        // clipboard before calling this.
        ASSERT_TRUE(colar->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(colar).center());
    }
    // Gives the slice names in chart order, without the last word of each label: "Registros 40%"
    // would become "Registros". A label with no space would become an empty name. The cast relies
    // on the chart holding nothing but pie series.
    static QStringList fatias(QChartView* grafico)
    {
        QStringList nomes;
        for (QAbstractSeries* s : grafico->chart()->series()) {
            for (QPieSlice* f : static_cast<QPieSeries*>(s)->slices())
                nomes << f->label().section(QLatin1Char(' '), 0, -2);
        }
        return nomes;
    }

    void SetUp() override
    {
        Janelas7xTeste::SetUp();
        // A clock already in use: a zero marks an area without a start. The final 900 is the start
        // of the records, which a later test reads again to prove that a refused send changed
        // nothing.
        relogio->formatacao.posicoes = {512, 0, 600, 0, 700, 800, 0, 900};
    }
};

} // namespace

TEST_F(TfmFormatacaoTest, SoFeriadosComDezEnviaOLayoutEFecha)
{
    MensagensRoteirizadas mensagens;
    TfmFormatacao janela(&kernel);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Formatação de memória"));
    abre(janela);
    EXPECT_EQ(pagina(janela), 0);
    EXPECT_FALSE(janela.btAnterior->isVisible());
    avanca(janela);
    // Five of the eight starts are non-zero but four slices are expected, so the chart is not
    // simply one slice for each start. The areas at zero, such as Feriados, have no slice.
    EXPECT_EQ(fatias(janela.Chart1),
              QStringList({QStringLiteral("Funções"), QStringLiteral("Acionamentos"), QStringLiteral("Horários"),
                           QStringLiteral("Registros")}));
    EXPECT_FALSE(janela.Memo1->isVisible());
    avanca(janela);
    EXPECT_EQ(pagina(janela), 2);
    // With Feriados as the sole choice, the wizard skips the functions page and goes from 2
    // straight to 4.
    QTest::mouseClick(janela.sbRecursos[Recurso::Feriados], Qt::LeftButton);
    avanca(janela);
    EXPECT_EQ(pagina(janela), 4);
    EXPECT_EQ(janela.edFeriados->text(), QStringLiteral("1"));
    digita(janela.edFeriados, QStringLiteral("1a0-"));
    EXPECT_EQ(janela.edFeriados->text(), QStringLiteral("10")); // only digits pass
    avanca(janela);
    EXPECT_EQ(pagina(janela), 9);
    EXPECT_EQ(janela.btAvancar->text(), QStringLiteral("Concluir"));
    // The first area starts at 512. Ten holidays take 20, so the records start at 532, and areas
    // that were not chosen stay at 0.
    EXPECT_EQ(janela.formatacao().posicoes, (std::array<quint16, 8>{0, 512, 0, 0, 0, 0, 0, 532}));
    EXPECT_EQ(fatias(janela.Chart2), QStringList({QStringLiteral("Feriados"), QStringLiteral("Registros")}));

    mensagens.espera(Tipo::Informacao, Enviada);
    // On the last page the same button sends. An accepted send closes the dialog with Accepted and
    // leaves the computed layout in the clock.
    avanca(janela);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_EQ(relogio->formatacao.posicoes, (std::array<quint16, 8>{0, 512, 0, 0, 0, 0, 0, 532}));
}

TEST_F(TfmFormatacaoTest, EnvioRecusadoFicaNaUltimaPagina)
{
    MensagensRoteirizadas mensagens;
    TfmFormatacao janela(&kernel);
    abre(janela, 7);
    avanca(janela);
    avanca(janela);
    QTest::mouseClick(janela.sbRecursos[Recurso::Funcoes], Qt::LeftButton);
    avanca(janela);
    digita(janela.edFuncoes, QStringLiteral("5"));
    avanca(janela);
    ASSERT_EQ(pagina(janela), 9);
    // Five functions take 65, or 13 each with the 7 digits given to abre().
    EXPECT_EQ(janela.formatacao().posicoes[SFormatacao::Registros], 512 + 65);

    // The last argument limits the failure to one call, which lets the second click below succeed
    // with the same window and the same data.
    relogio->defineFalha(Falha7x::Recusa, QStringLiteral("EnviaFormatacao"), 1);
    mensagens.espera(Tipo::Informacao, NaoEnviada);
    avanca(janela);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(pagina(janela), 9);
    // The clock still has the records at 900, its start from SetUp(), so the refused layout was
    // not stored.
    EXPECT_EQ(relogio->formatacao.posicoes[SFormatacao::Registros], 900);
    mensagens.espera(Tipo::Informacao, Enviada);
    avanca(janela);
    EXPECT_EQ(relogio->formatacao.posicoes[SFormatacao::Registros], 577);
}

TEST_F(TfmFormatacaoTest, CampoVazioOuLayoutGrandeDemaisNaoChegaAoRelogio)
{
    MensagensRoteirizadas mensagens;
    TfmFormatacao janela(&kernel);
    abre(janela);
    avanca(janela);
    avanca(janela);
    QTest::mouseClick(janela.sbRecursos[Recurso::Mensagens], Qt::LeftButton);
    avanca(janela);
    ASSERT_EQ(pagina(janela), 8);
    digita(janela.edUsuarios, QString());
    // Any box is accepted here, since two different warnings follow; their types and texts are
    // checked afterwards from caixas().
    mensagens.aceitaQualquer();
    avanca(janela);
    EXPECT_EQ(pagina(janela), 8);
    digita(janela.edMensagens, QStringLiteral("200"));
    digita(janela.edUsuarios, QStringLiteral("40"));
    avanca(janela); // 200 × 40 + 200 × 40 × 10 passes 65535
    EXPECT_EQ(pagina(janela), 8);
    // One box for each refused click: first the blank field, then the total of 88000.
    ASSERT_EQ(mensagens.caixas().size(), 2);
    EXPECT_EQ(mensagens.caixas()[0].tipo, Tipo::Aviso);
    EXPECT_TRUE(mensagens.caixas()[0].texto.contains(QStringLiteral("usuários por mensagem")));
    EXPECT_TRUE(mensagens.caixas()[1].texto.contains(QStringLiteral("65535")));

    // "Anterior" from page 8 returns to page 1; the toggles keep their state.
    QTest::mouseClick(janela.btAnterior, Qt::LeftButton);
    EXPECT_EQ(pagina(janela), 1);
    EXPECT_FALSE(janela.btAnterior->isVisible());
    avanca(janela);
    EXPECT_TRUE(janela.sbRecursos[Recurso::Mensagens]->isChecked());
    // The kernel's call log proves that no send was tried, which the unchanged page alone would
    // not show.
    EXPECT_EQ(std::count(kernel.chamadas().cbegin(), kernel.chamadas().cend(),
                         QStringLiteral("EnviaFormatacao(%1)").arg(indice)),
              0);
}

TEST_F(TfmFormatacaoTest, LeituraQueFalhaMostraOTextoEAindaDeixaFormatar)
{
    MensagensRoteirizadas mensagens;
    // Set before the window opens, because abre() already triggers the read that has to fail.
    relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("RecebeFormatacao"), 1);
    TfmFormatacao janela(&kernel);
    abre(janela);
    avanca(janela);
    EXPECT_EQ(janela.Memo1->toPlainText(), QStringLiteral("Não foi possível verificar a existência de registros"));
    EXPECT_TRUE(janela.Memo1->isVisible());
    EXPECT_FALSE(janela.Chart1->isVisible());
    avanca(janela);
    avanca(janela); // nothing toggled: the last page
    EXPECT_EQ(pagina(janela), 9);
    // With no resource chosen, the records take the whole space from 512 on.
    EXPECT_EQ(janela.formatacao().posicoes, (std::array<quint16, 8>{0, 0, 0, 0, 0, 0, 0, 512}));
    mensagens.espera(Tipo::Informacao, Enviada);
    avanca(janela);
    EXPECT_EQ(relogio->formatacao.posicoes[SFormatacao::Registros], 512);
}

TEST_F(TfmFormatacaoTest, QuantidadeNegativaColadaNaoChegaAoRelogio)
{
    MensagensRoteirizadas mensagens;
    TfmFormatacao janela(&kernel);
    abre(janela);
    avanca(janela);
    avanca(janela);
    QTest::mouseClick(janela.sbRecursos[Recurso::Funcoes], Qt::LeftButton);
    avanca(janela);
    ASSERT_EQ(pagina(janela), 3);
    // The key filter never sees a paste.
    QApplication::clipboard()->setText(QStringLiteral("-50"));
    // The paste does put "-50" in the field, so the check made on advancing is what has to stop
    // it.
    colaPeloMenu(janela.edFuncoes);
    ASSERT_EQ(janela.edFuncoes->text(), QStringLiteral("-50"));
    mensagens.espera(Tipo::Aviso,
                     QStringLiteral("O valor -50 de \"Quantas funções você precisa:\" está fora do "
                                    "intervalo de 0 a 65535."));
    avanca(janela);
    // Nothing pending means the scripted warning really appeared; the page staying at 3 would not
    // prove that.
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(pagina(janela), 3);
    EXPECT_EQ(std::count(kernel.chamadas().cbegin(), kernel.chamadas().cend(),
                         QStringLiteral("EnviaFormatacao(%1)").arg(indice)),
              0);
}
