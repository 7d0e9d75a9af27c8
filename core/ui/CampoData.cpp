#include "core/ui/CampoData.h"

#include <QDate>
#include <QDateEdit>

QDateEdit* CampoData(const char* nome, QWidget* pai)
{
    auto* campo = new QDateEdit(QDate::currentDate(), pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo->setCalendarPopup(true);
    return campo;
}
