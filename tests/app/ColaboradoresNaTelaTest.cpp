#include "core/data/Dataset.h"
#include "registers/colaboradores/TfmColaboradores.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"
#include "tests/support/TelaComGerenciador.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

const QString CasoColaboradoresNaTela =
    QStringLiteral("ColaboradoresNaTelaTest.MatriculaRecusadaPeloCliqueNaListaECancelarNoPrimeiroClique");

// "Colaboradores" on the screen TelaComGerenciador starts; skipped anywhere else.
class ColaboradoresNaTelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        if (!TelaComGerenciador::NaTela())
            GTEST_SKIP() << "roda na tela que ColaboradoresNaTela.CancelarAlcancadoPeloMouse inicia";
        JanelaPrincipalTeste::SetUp();
        dm->tbcolaborador->setParametro(QStringLiteral("pidcolaborador"), QVariant());
    }
    void TearDown() override
    {
        if (TelaComGerenciador::NaTela())
            JanelaPrincipalTeste::TearDown();
    }

    // The centre of the action's button in the window's tool bar, on the screen.
    static QPoint botao(QWidget* janela, const char* acao)
    {
        QWidget* b = janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"))
                         ->widgetForAction(janela->findChild<QAction*>(QLatin1String(acao)));
        return b ? b->mapToGlobal(b->rect().center()) : QPoint();
    }
};

} // namespace

// A real screen, where a list that opened takes the next click outside it: the click on
// "Cancelar" after a refused matrícula is the operator's first and only one.
TEST(ColaboradoresNaTela, CancelarAlcancadoPeloMouse)
{
    TelaComGerenciador tela;
    if (!tela.pronta())
        GTEST_SKIP() << tela.motivo().toStdString()
                     << ": o clique em \"Cancelar\" não foi verificado sob um gerenciador de janelas";
    QString saida;
    EXPECT_TRUE(tela.executa(CasoColaboradoresNaTela, saida)) << saida.toStdString();
}

// The operator types a matrícula another employee has and clicks the company list: the
// matrícula is refused, the list stays closed, the next keys replace the refused text, and
// one click on "Cancelar" cancels.
TEST_F(ColaboradoresNaTelaTest, MatriculaRecusadaPeloCliqueNaListaECancelarNoPrimeiroClique)
{
    banco().executar(QStringLiteral("delete from tbcolaborador"));
    banco().executar(QStringLiteral("insert into tbcolaborador (matricula, nome, pis, cpf, usadigital, "
                                    "verificainatividade) values ('00000000000000000007', 'BETO', "
                                    "'020000000005', '52998224725', 'S', 'S')"));
    abreJanela();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    bool listaAberta = true, cancelado = false;
    QString digitado;
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Aviso, QStringLiteral("Já existe colaborador cadastrado com essa matrícula"));
    aoAbrirModal<TfmColaboradores>([&](TfmColaboradores* w) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QTest::qWait(500); // the window manager stacks and activates the window
        ASSERT_TRUE(TelaComGerenciador::Clica(botao(w, "ActIncluir")));
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->edMatricula->hasFocus(); }, 5000));
        ASSERT_TRUE(TelaComGerenciador::Digita(QStringLiteral("7")));
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->edMatricula->text() == QStringLiteral("7"); }, 5000));
        auto* cbEmpresa = w->findChild<QComboBox*>(QStringLiteral("cbEmpresa"));
        ASSERT_TRUE(TelaComGerenciador::Clica(cbEmpresa->mapToGlobal(cbEmpresa->rect().center())));
        EXPECT_TRUE(QTest::qWaitFor([&] { return caixas.pendentes() == 0; }, 5000));
        QTest::qWait(500);
        listaAberta = cbEmpresa->view()->isVisible();
        ASSERT_TRUE(TelaComGerenciador::Digita(QStringLiteral("8")));
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->edMatricula->text() == QStringLiteral("8"); }, 3000));
        digitado = w->edMatricula->text();
        ASSERT_TRUE(TelaComGerenciador::Clica(botao(w, "ActCancelar")));
        cancelado =
            QTest::qWaitFor([w] { return w->dataset().estado() == Dataset::Estado::Navegando; }, 3000);
        cbEmpresa->hidePopup();
        w->close();
    });
    QTest::mouseClick(janela->findChild<QWidget*>(QStringLiteral("bm3")), Qt::LeftButton);
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_FALSE(listaAberta);
    EXPECT_EQ(digitado, QStringLiteral("8"));
    EXPECT_TRUE(cancelado);
}
