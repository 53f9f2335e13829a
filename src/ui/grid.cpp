#include "ui/grid.h"

#include "ui/number_ball.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace lorvane::ui {

namespace {

// Paints the ball after the style has painted the cell, so background and selection stay the
// style's and the ball grows and shrinks with the cell.
class BallDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const int number = index.data(BallNumberRole).toInt();
        if (number < 1 || number > 49)
            return;
        NumberBallPicture::paint(*painter, QRectF(option.rect).adjusted(1, 1, -1, -1), number);
    }
};

} // namespace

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

void makeBallColumn(QTableWidget* grid, int column)
{
    // The grid owns the delegate; it does not take ownership through setItemDelegateForColumn.
    grid->setItemDelegateForColumn(column, new BallDelegate(grid));
}

} // namespace lorvane::ui
