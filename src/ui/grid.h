#pragma once

#include <QStringList>

class QTableWidget;
class QWidget;

namespace lorvane::ui {

// A grid as designed: `designedRows` counts the fixed header row, which is the table's
// horizontal header, so designed row r is table row r - 1.
QTableWidget* makeGrid(int designedRows, const QStringList& headerCaptions, QWidget* parent);

} // namespace lorvane::ui
