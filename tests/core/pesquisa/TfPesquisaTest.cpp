/*
 * Drives the search dialog against real MySQL tables, from the caller's arguments to the row
 * handed back. Tests queue an action that runs while the dialog is open and then call
 * Rotinas::AbrePesquisa, which returns once the dialog is closed. Typing only starts a timer and
 * the query runs when it ends, so the actions wait for it before they read the grid. The row limit
 * and the chosen order are kept by table in an ini file, and the fixture starts with a new one for
 * each test.
 */
#include "core/ui/pesquisa/TfPesquisa.h"
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/settings/ChavesIni.h"
#include "core/settings/IniFile.h"
#include "core/util/Erros.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Fixture with a table of six rows, default arguments for searching it, and an ini file in a
// temporary folder.
class TfPesquisaTest : public TesteComBanco
{
protected:
    void SetUp() override
    {
        Globais::TipoBanco = TiposBanco::MySQL;
        // Creating the table anew restarts its numbering, so the ids are 1 to 6 in the order of
        // the insert below and tests can rely on them.
        banco().executar(QStringLiteral("drop table if exists tbpesq"));
        banco().executar(QStringLiteral("create table tbpesq (idpesq int auto_increment primary key, "
                                        "codigo varchar(20), nome varchar(60))"));
        // The doubled quote is SQL for a single one, so B02 is stored as O'BRIEN & FILHOS. "100%"
        // beside "1000" tells a literal percent sign from a wildcard.
        banco().executar(QStringLiteral(
            "insert into tbpesq (codigo, nome) values ('A01', 'ACME LTDA'), ('B02', 'O''BRIEN & FILHOS'), "
            "('C03', 'OBRIEN COMERCIO'), ('D04', '100% ALGODAO'), ('E05', '1000 METROS'), "
            "('F06', 'JOAO OBRIEN')"));
    }

    // The table name is in upper case here, while the table is created and its settings are looked
    // up as tbpesq, so the search has to work across that difference.
    ArgumentosPesquisa argumentos(const QString& tabela = QStringLiteral("TBPESQ")) const
    {
        ArgumentosPesquisa a;
        a.Rotulos = {QStringLiteral("Código"), QStringLiteral("Nome"), QString()};
        // The blank third entry, like the blank third caption, is skipped: the grid shows two
        // columns and idpesq comes back in the third position of the result.
        a.Campos = {QStringLiteral("codigo"), QStringLiteral("nome"), QString(), QStringLiteral("idpesq")};
        a.Tabela = tabela;
        a.Titulo = QStringLiteral("Pesquisa de Testes");
        a.Limite = QStringLiteral("200");
        a.Conexao = conexao().connectionName();
        return a;
    }

    ResultadoPesquisa pesquisar(const ArgumentosPesquisa& a, std::function<void(TfPesquisa*)> acao)
    {
        // Has to come first, since AbrePesquisa does not return until the action has closed the
        // dialog.
        aoAbrirModal<TfPesquisa>(std::move(acao));
        return Rotinas::AbrePesquisa(a, ini);
    }

    QString guardado(const char* secao, const QString& tabela = QStringLiteral("tbpesq")) const
    {
        // The default tells a key that was never written from one stored empty, which stands for
        // no limit.
        return ini.lerTexto(QString::fromUtf8(secao), tabela, QStringLiteral("<nada>"));
    }

    // Declared before ini, which is built from its path and so must also be destroyed first.
    QTemporaryDir pasta;
    IniFile ini{pasta.filePath(QStringLiteral("sistema.ini"))};
};

// Throws with the name when the child is missing, so callers can use the result without checking
// for null.
template <class W> W* filho(QWidget* janela, const char* nome)
{
    W* w = janela->findChild<W*>(QString::fromUtf8(nome));
    if (!w)
        throw std::runtime_error(std::string("no child ") + nome);
    return w;
}

QLineEdit* busca(TfPesquisa* f)
{
    return filho<QLineEdit>(f, "EdtIncremental");
}

QTableView* grade(TfPesquisa* f)
{
    return filho<QTableView>(f, "DBGrid1");
}

// Lets the search timer run out (shortened so the test does not wait 200 ms).
void esperaTimer(TfPesquisa* f)
{
    QTimer* timer = filho<QTimer>(f, "Timer1");
    // Changing the interval of a running timer starts it again with the new value. The change that
    // starts the timer has to come before this call; with an idle timer the wait below ends at
    // once.
    timer->setInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([timer]() { return !timer->isActive(); }));
}

// The texts come in the order of the grid's rows, so comparing the list also checks the sorting.
QStringList coluna(TfPesquisa* f, int c)
{
    QStringList valores;
    const QAbstractItemModel* m = grade(f)->model();
    for (int i = 0; i < m->rowCount(); ++i)
        valores << m->index(i, c).data().toString();
    return valores;
}

TEST_F(TfPesquisaTest, DigitarFiltraAGradeEEnterDevolveALinha)
{
    const ResultadoPesquisa r = pesquisar(argumentos(), [](TfPesquisa* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("kyv"));
        // The caller's title goes to this label, not to the title of the window.
        EXPECT_EQ(filho<QLabel>(f, "Label1")->text(), QStringLiteral("Pesquisa de Testes"));
        EXPECT_TRUE(filho<QCheckBox>(f, "ckIncremental")->isChecked());
        EXPECT_EQ(f->focusWidget(), busca(f));
        EXPECT_EQ(grade(f)->model()->columnCount(), 2);
        EXPECT_EQ(grade(f)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        EXPECT_EQ(coluna(f, 0).size(), 6);

        // The field turns the letters into capitals and keeps the quote, which is dropped only
        // from the text that is searched.
        QTest::keyClicks(busca(f), QStringLiteral("o'brien"));
        EXPECT_EQ(busca(f)->text(), QStringLiteral("O'BRIEN"));
        EXPECT_TRUE(filho<QTimer>(f, "Timer1")->isActive());
        EXPECT_EQ(coluna(f, 0).size(), 6); // nothing runs before the timer
        esperaTimer(f);
        // Sorted by code, C03 and then F06. B02 is not found, because its name still has the quote
        // that the search text lost.
        EXPECT_EQ(coluna(f, 1),
                  QStringList({QStringLiteral("OBRIEN COMERCIO"), QStringLiteral("JOAO OBRIEN")}));

        // The arrows are sent to the search field but move the row of the grid, so the operator
        // can choose without leaving the text.
        QTest::keyClick(busca(f), Qt::Key_Down);
        QTest::keyClick(busca(f), Qt::Key_Right); // past the last row stays there
        EXPECT_EQ(grade(f)->currentIndex().row(), 1);
        // Up and then Down ends on row 1 again, F06, which Return hands back.
        QTest::keyClick(busca(f), Qt::Key_Up);
        QTest::keyClick(busca(f), Qt::Key_Down);
        QTest::keyClick(busca(f), Qt::Key_Return);
    });
    EXPECT_EQ(r[0].toString(), QStringLiteral("F06"));
    EXPECT_EQ(r[1].toString(), QStringLiteral("JOAO OBRIEN"));
    // Not a column of the grid, yet returned to the caller. F06 was the sixth row inserted, so its
    // id is 6.
    EXPECT_EQ(r[2].toInt(), 6);
    // Positions without a field hold invalid values.
    for (int i = 3; i < 6; ++i)
        EXPECT_FALSE(r[i].isValid()) << i;
}

// The company search: every document shows whole in its column, the first one
// listed (a CPF, one row) and the wider one a later search brings.
TEST_F(TfPesquisaTest, ColunasMostramOTextoInteiro)
{
    banco().executar(QStringLiteral("drop table if exists tbpesqempresa"));
    banco().executar(QStringLiteral("create table tbpesqempresa (idempresa int auto_increment primary key, "
                                    "cpfcnpj varchar(20), razaosocial varchar(100))"));
    banco().executar(
        QStringLiteral("insert into tbpesqempresa (cpfcnpj, razaosocial) values "
                       "('023.456.789-09', 'ANA MARIA'), ('11.222.333/0001-81', 'COMERCIO BETA')"));
    // With a stored limit of 1, the first search lists only the CPF, which sorts first because it
    // begins with 0. The longer CNPJ appears only in the second search.
    ini.gravarTexto(QString::fromUtf8(Chaves::SecaoPesqLimit), QStringLiteral("tbpesqempresa"),
                    QStringLiteral("1"));
    ArgumentosPesquisa a = argumentos(QStringLiteral("tbpesqempresa"));
    a.Rotulos = {QStringLiteral("CPF/CNPJ"), QStringLiteral("Nome da Empresa")};
    a.Campos = {QStringLiteral("cpfcnpj"), QStringLiteral("razaosocial"), QStringLiteral("idempresa")};
    a.Titulo = QStringLiteral("Pesquisa de Empresas");
    const auto inteiros = [](TfPesquisa* f) {
        QTableView* g = grade(f);
        // What a cell needs besides its text: the style's focus margin plus one pixel on each
        // side, and one more for the grid line when it is drawn.
        const int margens = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) +
                            (g->showGrid() ? 1 : 0);
        // The title is measured with the header's font, which can differ from the one in the
        // cells.
        const QFontMetrics titulo(g->horizontalHeader()->font());
        EXPECT_GE(g->columnWidth(0), titulo.horizontalAdvance(QStringLiteral("CPF/CNPJ")) + margens);
        for (const QString& documento : coluna(f, 0))
            EXPECT_GE(g->columnWidth(0), g->fontMetrics().horizontalAdvance(documento) + margens)
                << documento.toStdString();
        // The last column must end exactly at the edge of the viewport, with no gap and nothing to
        // scroll.
        EXPECT_EQ(g->columnViewportPosition(1) + g->columnWidth(1), g->viewport()->width()); // fills the rest
    };
    pesquisar(a, [&](TfPesquisa* f) {
        inteiros(f);
        EXPECT_EQ(coluna(f, 0), QStringList{QStringLiteral("023.456.789-09")});
        QTest::keyClicks(busca(f), QStringLiteral("beta"));
        esperaTimer(f);
        EXPECT_EQ(coluna(f, 0), QStringList{QStringLiteral("11.222.333/0001-81")});
        // Measured again, because a width that fitted the shorter CPF need not fit the CNPJ.
        inteiros(f);
        f->reject();
    });
}

TEST_F(TfPesquisaTest, TextoComCuringasEhProcuradoLiteralmente)
{
    ArgumentosPesquisa a = argumentos();
    // Taken as a wildcard, the percent sign would leave just the 0, which all six codes contain.
    // Taken literally, only "100% ALGODAO" has a 0 followed by a percent sign.
    a.TextoInicial = QStringLiteral("0%");
    pesquisar(a, [](TfPesquisa* f) {
        EXPECT_TRUE(filho<QTimer>(f, "Timer1")->isActive()); // the initial text restarts the timer
        esperaTimer(f);
        EXPECT_EQ(coluna(f, 1), QStringList({QStringLiteral("100% ALGODAO")}));
        // As a wildcard, the underscore would match any text that is not empty. No row contains a
        // real one, so the grid must be empty.
        busca(f)->setText(QStringLiteral("_"));
        esperaTimer(f);
        EXPECT_TRUE(coluna(f, 1).isEmpty());
        f->reject();
    });
}

TEST_F(TfPesquisaTest, SemPesquisaIncrementalProcuraOInicio)
{
    pesquisar(argumentos(), [](TfPesquisa* f) {
        QTest::keyClicks(busca(f), QStringLiteral("obrien"));
        esperaTimer(f);
        EXPECT_EQ(coluna(f, 1).size(), 2);
        // The pattern changes from "%OBRIEN%" to "OBRIEN%", so JOAO OBRIEN drops out.
        filho<QCheckBox>(f, "ckIncremental")->click(); // searches at once
        EXPECT_FALSE(filho<QTimer>(f, "Timer1")->isActive());
        EXPECT_EQ(coluna(f, 1), QStringList({QStringLiteral("OBRIEN COMERCIO")}));
        f->reject();
    });
}

TEST_F(TfPesquisaTest, LimiteGuardadoPorTabela)
{
    banco().executar(QStringLiteral("drop table if exists tbmuitos"));
    banco().executar(QStringLiteral("create table tbmuitos (id int primary key, nome varchar(10))"));
    QStringList linhas;
    // Five rows more than the first limit of 100, so a limited list and a full one have different
    // sizes.
    for (int i = 1; i <= 105; ++i)
        linhas << QStringLiteral("(%1, 'N%1')").arg(i);
    banco().executar(QStringLiteral("insert into tbmuitos values ") + linhas.join(u','));
    ArgumentosPesquisa a = argumentos(QStringLiteral("tbmuitos"));
    a.Rotulos = {QStringLiteral("Nome")};
    a.Campos = {QStringLiteral("nome"), QStringLiteral("id")};

    const ResultadoPesquisa r = pesquisar(a, [this](TfPesquisa* f) {
        EXPECT_EQ(coluna(f, 0).size(), 100); // first search of the table: 100, not the caller's 200
        EXPECT_EQ(guardado(Chaves::SecaoPesqLimit, QStringLiteral("tbmuitos")), QStringLiteral("100"));
        auto* limite = filho<QLineEdit>(f, "edLimite");
        EXPECT_EQ(limite->maxLength(), 4);
        // An empty limit lists all the rows and is stored as empty text, so guardado returns that
        // and not its default.
        limite->setText(QString());
        esperaTimer(f);
        EXPECT_EQ(coluna(f, 0).size(), 105);
        EXPECT_EQ(guardado(Chaves::SecaoPesqLimit, QStringLiteral("tbmuitos")), QString());
        limite->setText(QStringLiteral("3"));
        esperaTimer(f);
        EXPECT_EQ(coluna(f, 0).size(), 3);
        filho<QPushButton>(f, "BtnFechar")->click();
    });
    // Leaving through BtnFechar hands back no row, so every position is invalid.
    for (const QVariant& v : r)
        EXPECT_FALSE(v.isValid());

    ini.gravarTexto(QString::fromUtf8(Chaves::SecaoPesqLimit), QStringLiteral("tbmuitos"),
                    QStringLiteral("0"));
    a.Limite = QStringLiteral("7");
    pesquisar(a, [](TfPesquisa* f) {
        EXPECT_EQ(coluna(f, 0).size(), 7); // a stored 0 lets the caller's limit apply
        f->reject();
    });

    ini.gravarTexto(QString::fromUtf8(Chaves::SecaoPesqLimit), QStringLiteral("tbmuitos"),
                    QStringLiteral("x9"));
    pesquisar(a, [](TfPesquisa* f) {
        // The stored text is shown as it stands, even though it cannot serve as a limit.
        EXPECT_EQ(filho<QLineEdit>(f, "edLimite")->text(), QStringLiteral("x9"));
        EXPECT_EQ(coluna(f, 0).size(), 105); // not a number: no limit
        f->reject();
    });
}

TEST_F(TfPesquisaTest, OrdemEscolhidaEGuardada)
{
    // Only two orders are offered, so a stored 5 is out of range and the dialog starts with the
    // first.
    ini.gravarTexto(QString::fromUtf8(Chaves::SecaoPesquisa), QStringLiteral("tbpesq"), QStringLiteral("5"));
    pesquisar(argumentos(), [this](TfPesquisa* f) {
        auto* ordem = filho<QComboBox>(f, "ComboBox1");
        EXPECT_EQ(ordem->count(), 2); // fields beyond the captions are not offered
        EXPECT_EQ(ordem->currentIndex(), 0);
        EXPECT_EQ(coluna(f, 0).first(), QStringLiteral("A01"));

        ordem->setCurrentIndex(1);
        // Setting the index in code does not emit activated, which Qt keeps for a choice made by
        // the user, so the test emits it.
        Q_EMIT ordem->activated(1);
        EXPECT_EQ(guardado(Chaves::SecaoPesquisa), QStringLiteral("1"));
        // By name, "100% ALGODAO" comes before "1000 METROS", since the percent sign sorts before
        // the 0.
        EXPECT_EQ(coluna(f, 1).first(), QStringLiteral("100% ALGODAO"));

        Q_EMIT grade(f)->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(ordem->currentIndex(), 0);
        EXPECT_EQ(coluna(f, 0).first(), QStringLiteral("A01"));
        EXPECT_EQ(guardado(Chaves::SecaoPesquisa), QStringLiteral("1")); // a title click is not kept
        f->reject();
    });
}

TEST_F(TfPesquisaTest, OkSemLinhasDevolveNulos)
{
    const ResultadoPesquisa r = pesquisar(argumentos(), [](TfPesquisa* f) {
        QTest::keyClicks(busca(f), QStringLiteral("zzz"));
        esperaTimer(f);
        QTest::keyClick(busca(f), Qt::Key_Enter);
    });
    // Confirming an empty grid gives valid values that are null for the three fields, while a
    // cancelled search gives invalid ones. The caller can therefore tell the two apart.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(r[i].isValid() && r[i].isNull()) << i;
    EXPECT_FALSE(r[3].isValid());
}

TEST_F(TfPesquisaTest, DuploCliqueEEsc)
{
    ResultadoPesquisa r = pesquisar(argumentos(), [](TfPesquisa* f) {
        QTest::keyClick(busca(f), Qt::Key_Down);
        // Without a position, QTest clicks the middle of the viewport. The row expected is B02,
        // the second one, made current by the Down key.
        QTest::mouseDClick(grade(f)->viewport(), Qt::LeftButton);
    });
    EXPECT_EQ(r[0].toString(), QStringLiteral("B02"));

    r = pesquisar(argumentos(), [](TfPesquisa* f) {
        QTest::keyClicks(busca(f), QStringLiteral("zzz"));
        esperaTimer(f);
        // With no rows, a double click gives invalid values, unlike Enter, which gives nulls.
        QTest::mouseDClick(grade(f)->viewport(), Qt::LeftButton);
    });
    EXPECT_FALSE(r[0].isValid());

    r = pesquisar(argumentos(), [](TfPesquisa* f) { QTest::keyClick(busca(f), Qt::Key_Escape); });
    EXPECT_FALSE(r[0].isValid());
}

TEST_F(TfPesquisaTest, ErroNaPrimeiraPesquisaChegaAoChamador)
{
    // No box is scripted, because an error in the first search has to reach the caller as an
    // exception.
    MensagensRoteirizadas caixas;
    ArgumentosPesquisa a = argumentos();
    // The filter goes into the SQL as given, so it is the database that refuses the unknown column
    // and the result is ErroBanco.
    a.Filtro = QStringLiteral("colunainexistente = 1");
    EXPECT_THROW(Rotinas::AbrePesquisa(a, ini), ErroBanco);
    // This name is not an identifier. It is refused by validation, which throws ErroSistema,
    // before any query is sent.
    a = argumentos(QStringLiteral("tbpesq where 1=1 --"));
    EXPECT_THROW(Rotinas::AbrePesquisa(a, ini), ErroSistema);
}

TEST_F(TfPesquisaTest, ErroComODialogoAbertoEhMostrado)
{
    // The table has to exist when the dialog opens, so that the first search succeeds. The action
    // drops it afterwards to make the next one fail.
    banco().executar(QStringLiteral("create table if not exists tbsome (nome varchar(10))"));
    MensagensRoteirizadas caixas;
    caixas.aceitaQualquer();
    ArgumentosPesquisa a = argumentos(QStringLiteral("tbsome"));
    a.Rotulos = {QStringLiteral("Nome")};
    a.Campos = {QStringLiteral("nome")};
    pesquisar(a, [&caixas](TfPesquisa* f) {
        banco().executar(QStringLiteral("drop table tbsome"));
        QTest::keyClicks(busca(f), QStringLiteral("x"));
        esperaTimer(f);
        // This search runs from the timer, with no caller to catch an exception, so the error is
        // shown in a box. The dialog stays open with an empty grid.
        EXPECT_EQ(caixas.caixas().size(), 1);
        // The list is checked for being empty because the EXPECT above records a failure without
        // stopping the action.
        EXPECT_TRUE(!caixas.caixas().isEmpty() && caixas.caixas()[0].tipo == Mensagens::Tipo::Erro);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(grade(f)->model()->rowCount(), 0);
        f->reject();
    });
}

} // namespace
