/*
 * Checks that the texts Qt itself supplies come out in Portuguese once CarregaTraducaoQt has run:
 * the buttons of a message box, the labels of a file dialog, and the types, sizes and dates in its
 * detail view. Every test calls CarregaTraducaoQt first, so it can run alone or after the others.
 * The helpers ask a view's delegate what it would paint and how wide it wants to be, because the
 * operator sees that text and not the raw data of the model.
 */
#include "core/inicio/TraducaoQt.h"
#include "core/ui/Mensagens.h"
#include "tests/support/Modal.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Button texts carry an ampersand before their shortcut letter. Taking it out lets "&Sim" compare
// equal to "Sim", wherever the translation puts the mark.
QString semAtalho(QString texto)
{
    return texto.remove(u'&');
}

// What a view's delegate paints in a cell.
struct TextoPintado : QStyledItemDelegate
{
    using QStyledItemDelegate::initStyleOption;
};

// The base class keeps initStyleOption protected. TextoPintado makes the name public, so the
// member pointer can be taken there and called on the view's real delegate; the call is virtual,
// so an override in a derived delegate is the one that runs.
QString TextoDaCelula(const QAbstractItemView& vista, const QModelIndex& indice)
{
    auto* delegado = qobject_cast<QStyledItemDelegate*>(vista.itemDelegateForIndex(indice));
    // A delegate of another kind gives an empty text, which then fails the caller's comparison.
    if (!delegado)
        return {};
    QStyleOptionViewItem opcao;
    (delegado->*(&TextoPintado::initStyleOption))(&opcao, indice);
    return opcao.text;
}

// The width the view's delegate asks for a cell.
int LarguraPedida(const QAbstractItemView& vista, const QModelIndex& indice)
{
    QStyleOptionViewItem opcao;
    // Gives the option the view's own font metrics, so the hint is measured for this view and not
    // for a default option.
    opcao.initFrom(&vista);
    return vista.itemDelegateForIndex(indice)->sizeHint(opcao, indice).width();
}

} // namespace

TEST(TraducaoQt, CarregaUmaVez)
{
    ASSERT_TRUE(CarregaTraducaoQt());
    ASSERT_TRUE(CarregaTraducaoQt());
    // The second call must succeed without adding another translator, so exactly one may hang
    // directly from the application.
    EXPECT_EQ(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST(TraducaoQt, PerguntaTemSimENao)
{
    ASSERT_TRUE(CarregaTraducaoQt());
    QString sim;
    QString nao;
    // Set up before the question is asked, because pergunta returns only after the box is
    // answered. The texts are copied out while the box is still open.
    aoAbrirModal<QMessageBox>([&](QMessageBox* box) {
        sim = semAtalho(box->button(QMessageBox::Yes)->text());
        nao = semAtalho(box->button(QMessageBox::No)->text());
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(Mensagens::pergunta(QStringLiteral("Deseja realmente sair?")));
    EXPECT_EQ(sim, QStringLiteral("Sim"));
    EXPECT_EQ(nao, QStringLiteral("Não"));
}

TEST(TraducaoQt, DialogoDeArquivoFalaPortugues)
{
    ASSERT_TRUE(CarregaTraducaoQt());
    QFileDialog dialogo;
    // A native dialog has no Qt children, so buttonBox and lookInLabel could not be found below.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode is what gives the title "Salvar como" and the Save button that the table reads.
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    const auto* botoes = dialogo.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(botoes, nullptr);
    const struct
    {
        QString visto;
        QString esperado;
    } casos[] = {
        {dialogo.windowTitle(), QStringLiteral("Salvar como")},
        {dialogo.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("Procurar em:")},
        {semAtalho(botoes->button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Cancelar")},
        {semAtalho(botoes->button(QDialogButtonBox::Save)->text()), QStringLiteral("Salvar")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.visto, c.esperado);
    // The dates of its columns too.
    EXPECT_EQ(QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat), QStringLiteral("05/03/2024"));
    // A QLocale built without arguments takes the application's default, so these two checks
    // depend on that default as well as on the translator.
    EXPECT_EQ(QLocale().monthName(3), QStringLiteral("março"));
}

// The detail view of a file dialog, as the operator sees it: a folder's type, a file's
// size and both dates in Portuguese, whatever the system's locale.
TEST(TraducaoQt, ColunasDoDialogoDeArquivoEmPortugues)
{
    ASSERT_TRUE(CarregaTraducaoQt());
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("coletas")));
    {
        QFile arquivo(pasta.filePath(QStringLiteral("AFD.txt")));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        // 1536 bytes are 1.5 KiB, shown as "1,50 KiB". Leaving the scope closes the file, so the
        // data is written before the date is set.
        arquivo.write(QByteArray(1536, 'x'));
    }
    {
        QFile arquivo(pasta.filePath(QStringLiteral("AFD.txt")));
        ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
        // Set after the content, since a later write would move the time to now. Day 18 cannot
        // pass for a month, and 9:05 shows whether the hour is padded to "09:05".
        ASSERT_TRUE(arquivo.setFileTime(QDateTime(QDate(2026, 12, 18), QTime(9, 5)),
                                        QFileDevice::FileModificationTime));
    }

    {
        QFile arquivo(pasta.filePath(QStringLiteral("grande.bin")));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        // 400000 / 1048576 is about 0.381, so the column must read "66,38 MiB".
        ASSERT_TRUE(arquivo.resize(qint64(66) * 1024 * 1024 + 400000)); // sparse
    }

    // Twice: the second dialog gets the column widths Qt kept from the first, which the
    // operator narrowed.
    for (const bool estreitada : {false, true}) {
        QFileDialog dialogo(nullptr, QStringLiteral("Abrir"), pasta.path());
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setViewMode(QFileDialog::Detail);
        auto* modelo = dialogo.findChild<QFileSystemModel*>();
        ASSERT_NE(modelo, nullptr);
        // Created before show, so a load that ends early is still counted and the wait below is
        // skipped.
        QSignalSpy carregada(modelo, &QFileSystemModel::directoryLoaded);
        dialogo.show();
        auto* detalhes = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(detalhes, nullptr);
        ASSERT_TRUE(carregada.count() > 0 || carregada.wait(5000));
        const QModelIndex raiz = detalhes->rootIndex();
        // Keyed by file name, so the order of the rows does not matter. Each list holds columns 1
        // to 3: position 0 is the size, 1 the type and 2 the date.
        QHash<QString, QStringList> linhas;
        // The three rows are coletas, AFD.txt and grande.bin. Polling covers a view that fills
        // after the signal.
        ASSERT_TRUE(QTest::qWaitFor([&] { return detalhes->model()->rowCount(raiz) == 3; }, 5000));
        for (int linha = 0; linha < 3; ++linha) {
            QStringList colunas;
            for (int coluna = 1; coluna <= 3; ++coluna)
                colunas << TextoDaCelula(*detalhes, detalhes->model()->index(linha, coluna, raiz));
            linhas.insert(detalhes->model()->index(linha, 0, raiz).data().toString(), colunas);
        }
        const QStringList coletas = linhas.value(QStringLiteral("coletas"));
        // A missing name gives an empty list, so the test stops here before indexing it.
        ASSERT_EQ(coletas.size(), 3);
        EXPECT_EQ(coletas[0], QString());
        EXPECT_EQ(coletas[1], QStringLiteral("Pasta"));
        // The folder was created just now, so only the shape of its date can be checked.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                        .match(coletas[2])
                        .hasMatch())
            << coletas[2].toStdString();
        EXPECT_EQ(linhas.value(QStringLiteral("AFD.txt")).value(0), QStringLiteral("1,50 KiB"));
        EXPECT_EQ(linhas.value(QStringLiteral("AFD.txt")).value(2), QStringLiteral("18/12/2026 09:05"));
        EXPECT_EQ(linhas.value(QStringLiteral("grande.bin")).value(0), QStringLiteral("66,38 MiB"));
        // Shown whole: each column as wide as its delegate asks for its texts, and every
        // column within the view.
        for (const int coluna : {1, 3})
            for (int linha = 0; linha < 3; ++linha)
                EXPECT_GE(detalhes->header()->sectionSize(coluna),
                          LarguraPedida(*detalhes, detalhes->model()->index(linha, coluna, raiz)))
                    << coluna << ": "
                    << TextoDaCelula(*detalhes, detalhes->model()->index(linha, coluna, raiz)).toStdString();
        // The header's length is the sum of its columns; within the viewport, nothing has to be
        // scrolled sideways. The printed flag tells which round failed.
        EXPECT_LE(detalhes->header()->length(), detalhes->viewport()->width()) << estreitada;
        // Too narrow for their texts. The second round passes the width checks only if the dialog
        // widens these columns again.
        detalhes->header()->resizeSection(1, 30);
        detalhes->header()->resizeSection(3, 50);
        auto* cancelar = dialogo.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                             ->button(QDialogButtonBox::Cancel);
        QTest::mouseClick(cancelar, Qt::LeftButton);
        ASSERT_FALSE(dialogo.isVisible());
    }
}
