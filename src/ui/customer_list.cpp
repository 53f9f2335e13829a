#include "ui/customer_list.h"

namespace lorvane::ui {

CustomerList::CustomerList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags CustomerList::selectionCommand(
    const QModelIndex& index, const QEvent* /*event*/) const
{
    // Nowhere to go (the empty area below the entries): keep what is selected. Anywhere else,
    // select that entry alone; a toggle or a deselect is never passed on.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

} // namespace lorvane::ui
