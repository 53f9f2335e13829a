#include "ui/grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace lorvane::ui {

namespace {

// The item view would put a cell's icon at its left edge beside an empty text; a number picture
// belongs in the middle of its cell, at the size it was drawn for.
class CentredPictureDelegate : public QStyledItemDelegate {
public:
    CentredPictureDelegate(QSize pictureSize, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_pictureSize(pictureSize)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QIcon picture = cell.icon;
        cell.icon = QIcon();
        cell.text.clear();
        cell.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* view = cell.widget;
        QStyle* style = view != nullptr ? view->style() : nullptr;
        if (style != nullptr)
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        if (!picture.isNull())
            picture.paint(
                painter, QStyle::alignedRect(cell.direction, Qt::AlignCenter, m_pictureSize, option.rect));
    }

private:
    QSize m_pictureSize;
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

void makePictureColumn(QTableWidget* grid, int column, QSize pictureSize)
{
    grid->setItemDelegateForColumn(column, new CentredPictureDelegate(pictureSize, grid));
}

} // namespace lorvane::ui
