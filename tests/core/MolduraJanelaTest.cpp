/*
 * Checks that a toolbar built from a list of actions shows separators just between visible
 * neighbours, and that this still holds when actions are hidden or shown later. Leitura turns the
 * bar into a short text for comparison.
 */
#include "core/ui/MolduraJanela.h"

#include <QAction>
#include <QStringList>
#include <QToolBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The toolbar as the operator reads it: the visible actions' texts and "|" for each visible
// separator.
QString Leitura(const QToolBar* barra)
{
    QStringList partes;
    for (const QAction* item : barra->actions()) {
        if (item->isVisible())
            partes.append(item->isSeparator() ? QStringLiteral("|") : item->text());
    }
    return partes.join(QLatin1Char(' '));
}

TEST(MolduraJanelaTest, SeparadoresSoEntreAcoesVisiveisTambemQuandoAVisibilidadeMuda)
{
    QWidget janela;
    auto* enviar = new QAction(QStringLiteral("Enviar"), &janela);
    auto* receber = new QAction(QStringLiteral("Receber"), &janela);
    auto* fechar = new QAction(QStringLiteral("Fechar"), &janela);
    // Hidden before the bar is built, so the first reading covers the initial state and not a
    // change.
    receber->setVisible(false);
    const QToolBar* barra = BarraAcoes({enviar, receber, fechar}, &janela);
    EXPECT_EQ(Leitura(barra), QStringLiteral("Enviar | Fechar"));

    receber->setVisible(true);
    EXPECT_EQ(Leitura(barra), QStringLiteral("Enviar | Receber | Fechar"));
    // Hiding the first or the last action must also take away the separator that would be left at
    // that end of the bar.
    enviar->setVisible(false);
    EXPECT_EQ(Leitura(barra), QStringLiteral("Receber | Fechar"));
    fechar->setVisible(false);
    EXPECT_EQ(Leitura(barra), QStringLiteral("Receber"));
    receber->setVisible(false);
    EXPECT_EQ(Leitura(barra), QString());
    fechar->setVisible(true);
    EXPECT_EQ(Leitura(barra), QStringLiteral("Fechar"));
}

} // namespace
