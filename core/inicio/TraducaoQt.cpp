#include "core/inicio/TraducaoQt.h"
#include "core/ui/LarguraColunas.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QStyledItemDelegate>
#include <QTranslator>
#include <QTreeView>

namespace {

Q_LOGGING_CATEGORY(lcTraducao, "kyv.traducao")

const QString NomeTradutor = QStringLiteral("TraducaoQt");
const QString NomeDialogos = QStringLiteral("DialogosDeArquivoEmPortugues");

// The size, type and date columns of a file dialog's detail view. Qt writes the type of
// a folder in a context its translations lack ("Folder") and sizes and dates in the
// system's locale ("18 Dec"), whatever the program's.
class ColunasDeArquivoEmPortugues : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        const auto* modelo = qobject_cast<const QFileSystemModel*>(indice.model());
        if (!modelo)
            return;
        const QLocale local;
        switch (indice.column()) {
        case 1:
            if (!modelo->isDir(indice))
                opcao->text = local.formattedDataSize(modelo->size(indice));
            break;
        case 2:
            if (modelo->isDir(indice))
                opcao->text = QStringLiteral("Pasta");
            break;
        case 3:
            opcao->text = local.toString(modelo->lastModified(indice), QLocale::ShortFormat);
            break;
        default:
            break;
        }
    }
};

// Widens the size and date columns to the longest texts they show in Portuguese (Qt
// sizes them for its English texts and keeps the sizes of the last dialog shown:
// "18/12/2026 09:05" came out cut), then the dialog, so that they fit its detail view.
void ColunasInteiras(QFileDialog* dialogo, QTreeView* detalhes)
{
    QHeaderView* cabecalho = detalhes->header();
    const QLocale local;
    for (const qint64 tamanho : {qint64(999), qint64(1000) * 1024 - 1, qint64(1000) * 1024 * 1024 - 1})
        LarguraColunas::ParaTexto(cabecalho, 1, local.formattedDataSize(tamanho));
    LarguraColunas::ParaTexto(
        cabecalho, 3, local.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat));
    const int falta = cabecalho->length() - detalhes->viewport()->width();
    if (falta > 0)
        dialogo->resize(dialogo->width() + falta, dialogo->height());
}

// Gives every file dialog's detail view those columns before it is first shown, and
// their widths when it shows (after Qt has restored those of the last dialog).
class DialogosDeArquivoEmPortugues : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::Polish && evento->type() != QEvent::Show)
            return false;
        auto* dialogo = qobject_cast<QFileDialog*>(objeto);
        auto* detalhes = dialogo ? dialogo->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (!detalhes)
            return false;
        if (evento->type() == QEvent::Show) {
            ColunasInteiras(dialogo, detalhes);
            return false;
        }
        auto* colunas = new ColunasDeArquivoEmPortugues(detalhes);
        for (int coluna = 1; coluna <= 3; ++coluna)
            detalhes->setItemDelegateForColumn(coluna, colunas);
        return false;
    }
};

} // namespace

bool CarregaTraducaoQt()
{
    QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao)
        return false;
    if (aplicacao->findChild<QTranslator*>(NomeTradutor, Qt::FindDirectChildrenOnly))
        return true;
    // Dates and numbers Qt writes by itself in the same language.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (!aplicacao->findChild<QObject*>(NomeDialogos, Qt::FindDirectChildrenOnly)) {
        auto* dialogos = new DialogosDeArquivoEmPortugues(aplicacao);
        dialogos->setObjectName(NomeDialogos);
        aplicacao->installEventFilter(dialogos);
    }
    auto* tradutor = new QTranslator(aplicacao);
    tradutor->setObjectName(NomeTradutor);
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!tradutor->load(QStringLiteral("qtbase_pt_BR"), pasta)) {
        qCWarning(lcTraducao) << "Tradução do Qt não encontrada em" << pasta;
        delete tradutor;
        return false;
    }
    QCoreApplication::installTranslator(tradutor);
    return true;
}
