/*
 * Drives the clock text export window from the menu with real key and mouse events. The rows it
 * needs are written before the main window opens. Since the modal window blocks the trigger call,
 * a callback registered beforehand operates it and copies what it shows into local variables. The
 * expectations compare those copies once the window has closed.
 */
#include "core/ui/pesquisa/TfPesquisa.h"
#include "registers/exporta/TfExportaTxtREP.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/Modal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using ExportaTxtREPJanelaTest = JanelaPrincipalTeste;

QStringList Nomes(const TfExportaTxtREP* w)
{
    QStringList nomes;
    for (int i = 0; i < w->lvColaboradoresRep->topLevelItemCount(); ++i)
        nomes << w->lvColaboradoresRep->topLevelItem(i)->text(0);
    return nomes;
}

} // namespace

// "Exportar texto para relógio" opens the window over the employees; the department
// chosen in its search filters the list, the Delete key clears it.
TEST_F(ExportaTxtREPJanelaTest, AbreDoMenuEFiltraPeloDepartamento)
{
    // Employees go before departments because they refer to them through iddepto.
    for (const char* tabela : {"tbdigitais", "tbcolaborador", "tbdepto"})
        banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
    banco().executar(QStringLiteral("insert into tbdepto (iddepto, nomedepto, codigoexporta) values "
                                    "(1, 'Vendas', 'V')"));
    // MARIANA goes in first and has no department, so the rows exercise both the ordering by name
    // and the filter.
    banco().executar(QStringLiteral("insert into tbcolaborador (matricula, nome, iddepto, demitido, proximidade) "
                                    "values ('100', 'MARIANA', null, 'N', ''), ('200', 'ANA', 1, 'N', '0A1234')"));
    abreJanela();
    QString titulo;
    QString modelo;
    QStringList inicial;
    QStringList doDepto;
    QString depto;
    QStringList semDepto;
    QString proximidade;
    aoAbrirModal<TfExportaTxtREP>([&](TfExportaTxtREP* w) {
        titulo = w->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        modelo = w->cbModelo->currentText();
        inicial = Nomes(w);
        proximidade = w->lvColaboradoresRep->topLevelItem(0)->text(2);
        // Registered before the click, because the search opens inside it; Return takes the one
        // department.
        aoAbrirModal<TfPesquisa>([](TfPesquisa* f) {
            QTest::keyClick(f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental")), Qt::Key_Return);
        });
        QTest::mouseClick(w->btDepto, Qt::LeftButton);
        doDepto = Nomes(w);
        depto = w->edDepto->text();
        QTest::keyClick(w->edDepto, Qt::Key_Delete);
        semDepto = Nomes(w);
        QTest::mouseClick(w->btCancelar, Qt::LeftButton);
    });
    acao(QStringLiteral("m312"))->trigger();
    EXPECT_EQ(titulo, QStringLiteral("Exportar Arquivo Texto para Relógio"));
    EXPECT_EQ(modelo, QStringLiteral("Super Fácil"));
    EXPECT_EQ(inicial, QStringList({"ANA", "MARIANA"}));
    // ANA's 0A1234 is hexadecimal in two parts: 0A gives 10 and 1234 gives 4660, joined as 104660.
    EXPECT_EQ(proximidade, QStringLiteral("104660"));
    EXPECT_EQ(doDepto, QStringList({"ANA"}));
    EXPECT_EQ(depto, QStringLiteral("Vendas"));
    EXPECT_EQ(semDepto, inicial);
}
