/*
 * Opens the 7X windows through the main window's actions and checks that they receive the selected
 * clock's data and report back to the main window. SetUp leaves one clock selected with a single
 * marking waiting in the simulated component, and the tests follow that marking from the record
 * count to its collection. Each test registers a callback with aoAbrirModal before it triggers the
 * action, since the callback has to run while the modal window is open.
 */
#include "app/ListaEquipamentos.h"
#include "drivers/henry/7x/TfmAcionamentos.h"
#include "drivers/henry/7x/TfmConfig.h"
#include "drivers/henry/7x/TfmFormatacao.h"
#include "operations/coleta/TfmColeta.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>

namespace {

class Janelas7xJanelaTest : public JanelaPrincipalTeste
{
protected:
    // The main window on a 7X clock with 14 card digits and expanded memory, selected.
    void SetUp() override
    {
        // The order matters: the row must be complete before the window loads it, and kernel is
        // set by abreJanela, so the marking can be added only after that. indice comes from the
        // selected entry of Relogios(), not from the list position.
        JanelaPrincipalTeste::SetUp();
        idColetor = insereColetor({QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")});
        banco().executar(
            QStringLiteral("update tbcoletor set digitos = '14', expansao = 'S' where idcoletor = %1")
                .arg(idColetor));
        abreJanela();
        janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("RELOGIO 7X"))));
        indice = janela->Relogios().at(janela->lista()->selecionado()).IndiceKernel;
        kernel->relogio(indice)->marca(QStringLiteral("5"), QDateTime::currentDateTime());
    }

    int idColetor = 0;
    int indice = -1;
};

} // namespace

TEST_F(Janelas7xJanelaTest, PopupAbreAsTresJanelasDo7XComOsCampos)
{
    MensagensRoteirizadas mensagens;
    bool configuracao = false;
    aoAbrirModal<TfmConfig>([&](TfmConfig* d) {
        EXPECT_EQ(d->IndiceKernel, indice);
        EXPECT_EQ(janela->BarraProgresso(), d->ProgressBar1);
        // With no delay between ticks, the loop pumps events until the window stops its own timer,
        // so its timed work is over before it is closed.
        d->Timer1->setInterval(0);
        while (d->Timer1->isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        configuracao = true;
        d->close();
    });
    acao(QStringLiteral("Configurao1"))->trigger();
    EXPECT_TRUE(configuracao);
    // The single marking added in SetUp, padded to six digits.
    EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("000001 registros"));
    EXPECT_EQ(janela->BarraProgresso()->window(), janela.get()); // taken back on closing

    bool formatacao = false;
    aoAbrirModal<TfmFormatacao>([&](TfmFormatacao* d) {
        EXPECT_EQ(d->IndiceKernel, indice);
        // Both values come from the digitos = '14' and expansao = 'S' that SetUp wrote to the
        // clock's row.
        EXPECT_EQ(d->Digitos, 14);
        EXPECT_TRUE(d->MemoriaExpandida);
        formatacao = true;
        d->reject();
    });
    acao(QStringLiteral("Formatao1"))->trigger();
    EXPECT_TRUE(formatacao);

    bool acionamentos = false;
    aoAbrirModal<TfmAcionamentos>([&](TfmAcionamentos* d) {
        EXPECT_EQ(d->IndiceKernel, indice);
        acionamentos = true;
        d->close();
    });
    acao(QStringLiteral("Acionamentos1"))->trigger();
    EXPECT_TRUE(acionamentos);
}

TEST_F(Janelas7xJanelaTest, ColetarRegistrosDo7XColetaOsPacotesEPreencheOHistorico)
{
    MensagensRoteirizadas mensagens;
    // insereColetor leaves the clock without a company, so the link is added before collecting.
    ligaEmpresa(insereEmpresa(QStringLiteral("EMPRESA 7X"), QStringLiteral("12345678000199")), idColetor);
    bool coleta = false;
    aoAbrirModal<TfmColeta>([&](TfmColeta* d) {
        EXPECT_EQ(d->IndiceKernel, indice);
        // The callback only removes the delays and does not close the window: trigger returns
        // below once the collection has run and the window has closed by itself.
        d->esperaFechamento = 0;
        d->Timer1->setInterval(0);
        coleta = true;
    });
    acao(QStringLiteral("Coletarregistros1"))->trigger();
    EXPECT_TRUE(coleta);
    EXPECT_TRUE(kernel->relogio(indice)->pendentes.isEmpty());
    EXPECT_EQ(janela->findChild<QTextEdit*>(QStringLiteral("reStatus"))->toPlainText(),
              QStringLiteral("Coleta realizada com sucesso.\nForam coletados 1 registros"));
    // The count falls from the one marking of SetUp to zero, in step with the empty pendentes.
    EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("Label4"))->text(),
              QStringLiteral("000000 registros"));
}
