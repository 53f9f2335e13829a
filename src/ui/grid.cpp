#include "ui/grid.h"

#include "ui/gbk_bridge.h"
#include "ui/number_ball.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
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

// Room a cell leaves for its text: the style's margin on either side.
int textRoom(const QStyleOptionViewItem& option)
{
    const QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr;
    const int margin
        = style != nullptr ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, option.widget) + 1 : 3;
    return option.rect.width() - 2 * margin;
}

class FittingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only when painting is the cell's rectangle known; a size hint keeps the font as it is.
        if (option->rect.isEmpty() || option->text.isEmpty())
            return;
        option->font = fontToFit(option->font, option->text, textRoom(*option));
        option->fontMetrics = QFontMetrics(option->font);
    }
};

} // namespace

QFont fontToFit(QFont font, const QString& text, int width)
{
    if (QFontMetrics(font).horizontalAdvance(text) <= width)
        return font;
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

void makeTextsFit(QTableWidget* grid)
{
    grid->setItemDelegate(new FittingDelegate(grid));
}

void showGridTexts(QTableWidget* table, const TextGrid& texts, int firstRow)
{
    for (int row = firstRow; row < texts.rows(); ++row)
        for (int column = 0; column < texts.columns(); ++column)
            if (QTableWidgetItem* item = table->item(row - firstRow, column))
                item->setText(fromGbk(texts.cell(row, column)));
}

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

void makeBallColumn(QTableWidget* grid, int column)
{
    // The grid owns the delegate; it does not take ownership through setItemDelegateForColumn.
    grid->setItemDelegateForColumn(column, new BallDelegate(grid));
}

} // namespace lorvane::ui
