#pragma once

#include <QString>

class QDateEdit;
class QDateTimeEdit;
class QTimeEdit;
class QWidget;

// Date and time fields named nome in which digits typed into a section replace it, as in
// the forms of old.

// A date, today at start, shown as dd/MM/yyyy, with the calendar pop-up.
QDateEdit* CampoData(const char* nome, QWidget* pai);
// A date and time shown as `formato`, with the calendar pop-up.
QDateTimeEdit* CampoDataHora(const char* nome, const QString& formato, QWidget* pai);
// A time shown as HH:mm.
QTimeEdit* CampoHora(const char* nome, QWidget* pai);
