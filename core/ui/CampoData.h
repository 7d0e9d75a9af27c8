#pragma once

class QDateEdit;
class QWidget;

// A date field named nome, showing today as dd/MM/yyyy, with the calendar pop-up; digits
// typed into a section replace it.
QDateEdit* CampoData(const char* nome, QWidget* pai);
