/*
 * Seeds one clock per model in the database, opens the main window and double-clicks each clock to
 * see which settings dialog comes up. A hook armed before each double click records the dialog's
 * class and title and rejects it, so the modal call returns. The settings tables start empty, and
 * their summed row count is the running check that each opening adds one row.
 */
#include "app/ListaEquipamentos.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/Modal.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace {

// The settings dialogs the clock list's "Configuração" opens, down to the windows.
class ConfiguracaoJanelaTest : public JanelaPrincipalTeste
{
protected:
    // The row check below counts from zero, so the tables are emptied once the base fixture has
    // the database ready.
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        for (const char* tabela : {"tbconfigprisma", "tbconfighexa", "tbconfigrepsup"})
            banco().executar(QStringLiteral("delete from ") + QLatin1String(tabela));
    }
    // A double click on the clock's item, as the operator runs "Configuração".
    void duploClique(const QString& caption) const
    {
        QAbstractItemView* vista = janela->lista()->vistaAtual();
        const QRect r = vista->visualRect(vista->model()->index(int(captions().indexOf(caption)), 0));
        // A caption not in the list gives index -1 and an empty rectangle, which stops the helper
        // before it clicks at a meaningless point.
        ASSERT_FALSE(r.isEmpty()) << caption.toStdString();
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, r.center());
    }
};

} // namespace

TEST_F(ConfiguracaoJanelaTest, ConfiguracaoAbreODialogoDoModeloDoRelogio)
{
    struct Caso
    {
        const char* descricao;
        const char* modelo;
        const char* classe;
        QString titulo;
    };
    const Caso casos[] = {
        {"PRIMME", "PRISMA", "TfmConfigPrisma", QStringLiteral("Configurações Prisma")},
        {"HEXA", "HEXA", "TfmConfigHexa", QStringLiteral("Configurações Hexa")},
        {"ADVANCE", "SFADV", "TfmConfigHexa", QStringLiteral("Configurações Hexa")},
        {"MORVENZA", "COMPAC", "TfmConfigMorvenza", QStringLiteral("Configurações Morvenza")},
        {"SUPERFACIL", "REPSUP", "TfmConfigSuperfacil", QStringLiteral("Configurações Superfacil")},
        {"PRIMME 671", "REPSUP671", "TfmConfigSuperfacil", QStringLiteral("Configurações Superfacil")},
    };
    for (const Caso& c : casos)
        insereColetor({QString::fromLatin1(c.descricao), QString::fromLatin1(c.modelo)});
    insereColetor({QStringLiteral("TOP DATA"), QStringLiteral("TOPD")});
    abreJanela();
    for (const Caso& c : casos) {
        QString classe;
        QString titulo;
        // Both strings start empty for each clock, so a dialog that never opens fails the two
        // comparisons.
        aoAbrirModal([&](QWidget* w) {
            classe = QString::fromLatin1(w->metaObject()->className());
            titulo = w->windowTitle();
            static_cast<QDialog*>(w)->reject();
        });
        duploClique(QString::fromLatin1(c.descricao));
        EXPECT_EQ(classe, QString::fromLatin1(c.classe)) << c.descricao;
        EXPECT_EQ(titulo, c.titulo) << c.descricao;
        // The position in the array gives the expected total: HEXA is element 1, so two rows must
        // exist after it.
        EXPECT_EQ(valor(QStringLiteral("select count(*) from tbconfigprisma")).toInt() +
                      valor(QStringLiteral("select count(*) from tbconfighexa")).toInt() +
                      valor(QStringLiteral("select count(*) from tbconfigrepsup")).toInt(),
                  int(&c - casos) + 1)
            << c.descricao;
    }

    bool abriu = false;
    // If a dialog did open, this timer would fire inside its modal loop and close it, so the test
    // cannot hang. The later 200 ms wait lets the timer run while `abriu` still exists.
    QTimer::singleShot(100, [&abriu] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            abriu = true;
            modal->close();
        }
    });
    duploClique(QStringLiteral("TOP DATA"));
    QTest::qWait(200);
    EXPECT_FALSE(abriu);
}
