#include "core/inicio/TraducaoQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace {

Q_LOGGING_CATEGORY(lcTraducao, "kyv.traducao")

const QString NomeTradutor = QStringLiteral("TraducaoQt");

} // namespace

bool CarregaTraducaoQt()
{
    QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao)
        return false;
    if (aplicacao->findChild<QTranslator*>(NomeTradutor, Qt::FindDirectChildrenOnly))
        return true;
    // Dates and numbers Qt writes by itself (the file dialog's columns) in the same language.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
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
