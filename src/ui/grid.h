#pragma once

#include "text/text_grid.h"

#include <QSize>
#include <QColor>
#include <QFont>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace lorvane::ui {

// A grid as designed: `designedRows` counts the fixed header row, which is the table's
// horizontal header, so designed row r is table row r - 1.
QTableWidget* makeGrid(int designedRows, const QStringList& headerCaptions, QWidget* parent);

// Shows a result's texts, as the core wrote them out, in the items the table holds: text row r
// from `firstRow` on in table row r - firstRow. The rows above `firstRow` are the table's header.
void showGridTexts(QTableWidget* table, const TextGrid& texts, int firstRow);

// Makes `column` a picture column: each cell's icon is drawn centred at `pictureSize`, however
// wide the column is, and the cell shows no text.
void makePictureColumn(QTableWidget* grid, int column, QSize pictureSize);

// The item data that names the number (1..49) whose ball picture fills a cell of a picture column.
inline constexpr int BallNumberRole = Qt::UserRole + 1;

// Makes `column` a picture column: a cell whose item holds a number under BallNumberRole shows that
// number's ball stretched to the cell, over the item's own background.
void makeBallColumn(QTableWidget* grid, int column);

// Makes every text cell of the grid show its whole text: a figure wider than its cell is drawn in a
// smaller font rather than cut to "…", which would show a different number.
void makeTextsFit(QTableWidget* grid);

// `font`, made smaller if need be, so that `text` is no wider than `width` pixels.
QFont fontToFit(QFont font, const QString& text, int width);

} // namespace lorvane::ui
