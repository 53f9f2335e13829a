#pragma once

#include <QListWidget>

namespace lorvane::ui {

// A customer list that always keeps one entry selected. A tally, a save or a settlement goes to
// the selected entry, so a stray click on the empty area, a Ctrl-click or a key must never leave
// the list with none: the user can move the selection, not remove it.
class CustomerList : public QListWidget {
    Q_OBJECT

public:
    explicit CustomerList(QWidget* parent = nullptr);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;
};

} // namespace lorvane::ui
