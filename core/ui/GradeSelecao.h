#pragma once

class QTableView;
class QWidget;

// The read-only grid `DBGrid1` of the lists that pick one row: whole rows, one at a
// time, clickable column titles, the last column stretched.
QTableView* CriaGradeSelecao(QWidget* pai);
