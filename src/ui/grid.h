#pragma once

#include <QSize>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace lorvane::ui {

// A grid as designed: `designedRows` counts the fixed header row, which is the table's
// horizontal header, so designed row r is table row r - 1.
QTableWidget* makeGrid(int designedRows, const QStringList& headerCaptions, QWidget* parent);

// Makes `column` a picture column: each cell's icon is drawn centred at `pictureSize`, however
// wide the column is, and the cell shows no text.
void makePictureColumn(QTableWidget* grid, int column, QSize pictureSize);

} // namespace lorvane::ui
