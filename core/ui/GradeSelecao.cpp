/*
 * Creates the table view for lists where one row is picked; the caller still has to give it a
 * model.
 */
#include "core/ui/GradeSelecao.h"

#include <QHeaderView>
#include <QTableView>

QTableView* CriaGradeSelecao(QWidget* pai)
{
    auto* grade = new QTableView(pai);
    grade->setObjectName(QStringLiteral("DBGrid1"));
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    // Clicks on a title only raise the header's signal; no sorting is set up here.
    grade->horizontalHeader()->setSectionsClickable(true);
    grade->horizontalHeader()->setStretchLastSection(true);
    return grade;
}
