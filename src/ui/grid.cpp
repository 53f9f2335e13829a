#include "ui/grid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace lorvane::ui {

QTableWidget* makeGrid(int designedRows, const QStringList& headerCaptions, QWidget* parent)
{
    auto* grid = new QTableWidget(designedRows - 1, static_cast<int>(headerCaptions.size()), parent);
    grid->setHorizontalHeaderLabels(headerCaptions);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(26);
    grid->horizontalHeader()->setFixedHeight(30);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

} // namespace lorvane::ui
