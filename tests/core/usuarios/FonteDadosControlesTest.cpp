/*
 * Checks how widgets bound to a dataset follow its current row and its editing state. SetUp
 * rebuilds a two-row table, gives the dataset a query that picks one row by parameter, and binds a
 * check box and two lists while it is still closed. A test then opens a row with abre, acts on the
 * widgets with simulated input or on the dataset by code, and compares what both hold.
 */
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/ui/base/FonteDados.h"
#include "tests/support/BancoTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

namespace {

// Check boxes and lists bound to a dataset's fields.
class FonteDadosControlesTest : public TesteComBanco
{
protected:
    void SetUp() override
    {
        Globais::TipoBanco = TiposBanco::MySQL;
        // Recreating the table restarts the auto_increment numbering, so the rows below can be
        // opened as ids 1 and 2.
        banco().executar(QStringLiteral("drop table if exists tbcontrole"));
        banco().executar(QStringLiteral("create table tbcontrole (id int auto_increment primary key, "
                                        "flag char(1), grupo int, tipo varchar(1))"));
        // Row 1 matches a check state and an item of each list; row 2 holds values that match
        // none.
        banco().executar(QStringLiteral("insert into tbcontrole (flag, grupo, tipo) values ('S', 2, 'U'), "
                                        "('x', 9, null)"));
        ds.setConexao(conexao().connectionName());
        ds.setSql(QStringLiteral("select * from tbcontrole where id = :pid"));
        ds.setTabela(QStringLiteral("tbcontrole"), {QStringLiteral("id")});
        grupo.addItem(QStringLiteral("Um"), 1);
        grupo.addItem(QStringLiteral("Dois"), 2);
        tipo.addItem(QStringLiteral("Administrador"), QStringLiteral("A"));
        tipo.addItem(QStringLiteral("Usuário"), QStringLiteral("U"));
        fonte.ligar(&flag, QStringLiteral("flag"));
        fonte.ligar(&grupo, QStringLiteral("grupo"));
        fonte.ligar(&tipo, QStringLiteral("tipo"));
        for (QWidget* w : std::initializer_list<QWidget*>{&flag, &grupo, &tipo})
            w->show();
    }

    void abre(int id)
    {
        ds.setParametro(QStringLiteral("pid"), id);
        ds.abrir();
    }

    QString noBanco(const char* coluna) const
    {
        QSqlQuery q(conexao());
        // A column name cannot be bound, so it goes into the text. The separate query reads the
        // stored row, not the dataset's copy.
        q.exec(QStringLiteral("select %1 from tbcontrole where id = 1").arg(QString::fromLatin1(coluna)));
        q.next();
        return q.value(0).toString();
    }

    // Declared before fonte, which is built on it and so is destroyed before it.
    Dataset ds{QStringLiteral("tbControle")};
    FonteDados fonte{ds, nullptr};
    QCheckBox flag;
    QComboBox grupo;
    QComboBox tipo;
};

TEST_F(FonteDadosControlesTest, MostramORegistroESoMudamEmEdicao)
{
    // Closed: nothing shown, nothing to change.
    EXPECT_FALSE(flag.isChecked());
    // QComboBox selects its first item by itself when a list is filled, so -1 shows that the
    // binding cleared the selection.
    EXPECT_EQ(grupo.currentIndex(), -1);
    EXPECT_FALSE(flag.isEnabled());

    abre(1);
    EXPECT_TRUE(flag.isChecked());
    EXPECT_EQ(grupo.currentText(), QStringLiteral("Dois")); // the database's integer against the item's
    EXPECT_EQ(tipo.currentText(), QStringLiteral("Usuário"));
    EXPECT_FALSE(flag.isEnabled());
    EXPECT_FALSE(grupo.isEnabled());

    ds.editar();
    ASSERT_TRUE(flag.isEnabled());
    ASSERT_TRUE(grupo.isEnabled());
    QTest::mouseClick(&flag, Qt::LeftButton);
    EXPECT_EQ(ds.texto(QStringLiteral("flag")), QStringLiteral("N"));
    grupo.setFocus();
    // Up moves from "Dois" at index 1 to "Um" at index 0, and the field receives the item's data,
    // 1, rather than its text.
    QTest::keyClick(&grupo, Qt::Key_Up); // the operator picks "Um"
    EXPECT_EQ(ds.inteiro(QStringLiteral("grupo")), 1);
    QTest::keyClick(&tipo, Qt::Key_Up);
    EXPECT_EQ(ds.texto(QStringLiteral("tipo")), QStringLiteral("A"));
    ds.gravar();
    EXPECT_EQ(noBanco("flag"), QStringLiteral("N"));
    EXPECT_EQ(noBanco("grupo"), QStringLiteral("1"));
    EXPECT_EQ(noBanco("tipo"), QStringLiteral("A"));

    ds.editar();
    ds.cancelar();
    EXPECT_FALSE(flag.isChecked());
    EXPECT_EQ(grupo.currentText(), QStringLiteral("Um"));
}

TEST_F(FonteDadosControlesTest, ValorSemItemEValoresAlteradosPeloCodigo)
{
    abre(2);
    EXPECT_FALSE(flag.isChecked()); // neither "S" nor "N"
    EXPECT_EQ(grupo.currentIndex(), -1);
    EXPECT_EQ(tipo.currentIndex(), -1); // null

    ds.editar();
    ds.setCampo(QStringLiteral("flag"), QStringLiteral("S"));
    ds.setCampo(QStringLiteral("grupo"), 1);
    EXPECT_FALSE(flag.isChecked()); // shown again only when asked
    fonte.mostrar();
    EXPECT_TRUE(flag.isChecked());
    EXPECT_EQ(grupo.currentText(), QStringLiteral("Um"));
}

TEST_F(FonteDadosControlesTest, PrimeiraTeclaNumRegistroNavegadoFica)
{
    QLineEdit texto;
    // A second widget on the field that the tipo list already shows.
    fonte.ligar(&texto, QStringLiteral("tipo"));
    fonte.setAutoEdicao(true);
    texto.show();
    abre(1);
    ASSERT_EQ(texto.text(), QStringLiteral("U"));
    texto.selectAll();
    // No editar() comes first: the key itself starts the edit. If that refilled the editor from
    // the row, the "b" would be lost and "U" would return.
    QTest::keyClick(&texto, Qt::Key_B);
    EXPECT_EQ(texto.text(), QStringLiteral("b"));
    EXPECT_EQ(ds.texto(QStringLiteral("tipo")), QStringLiteral("b"));
    grupo.setFocus();
    QTest::keyClick(&grupo, Qt::Key_Up);
    EXPECT_EQ(grupo.currentText(), QStringLiteral("Um"));
    EXPECT_EQ(ds.inteiro(QStringLiteral("grupo")), 1);
}

} // namespace
