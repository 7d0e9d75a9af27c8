/*
 * Triggers two report menu actions and checks that each one opens its own modal filter window,
 * titled with the application's display name.
 */
#include "app/TfmMain.h"
#include "registers/relatorios/TfRelReferencia.h"
#include "registers/relatorios/TfVisualizaPontos.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QGuiApplication>

using RelatoriosJanelaTest = JanelaPrincipalTeste;

TEST_F(RelatoriosJanelaTest, ItensDeRelatoriosAbremSeusFiltros)
{
    abreJanela();
    QString titulo;
    aoAbrirModal<TfVisualizaPontos>([&titulo](TfVisualizaPontos* w) {
        titulo = w->windowTitle();
        w->close();
    });
    acao(QStringLiteral("m41"))->trigger();
    EXPECT_EQ(titulo, QGuiApplication::applicationDisplayName());
    // Emptied so that the first window's title cannot satisfy the second check if the second
    // window fails to open.
    titulo.clear();
    aoAbrirModal<TfRelReferencia>([&titulo](TfRelReferencia* w) {
        titulo = w->windowTitle();
        w->close();
    });
    acao(QStringLiteral("m42"))->trigger();
    EXPECT_EQ(titulo, QGuiApplication::applicationDisplayName());
}
