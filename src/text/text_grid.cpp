/*
 * Keeps a fixed-size table of texts in one flat vector, row after row; a read or write tests its
 * position before an index is computed.
 */
#include "text/text_grid.h"

namespace lorvane {

TextGrid::TextGrid(int rows, int columns)
    : m_rows(rows)
    , m_columns(columns)
    , m_cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns))
{
}

bool TextGrid::inside(int row, int column) const
{
    return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
}

// Checked against the bounds by the callers, so the product never leaves the vector.
std::size_t TextGrid::indexOf(int row, int column) const
{
    // With 5 columns, row 2, column 3 is element 2 * 5 + 3 = 13.
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column);
}

const Text& TextGrid::cell(int row, int column) const
{
    // Static, because the reference returned has to outlive the call.
    static const Text outside;
    if (!inside(row, column))
        return outside;
    return m_cells[indexOf(row, column)];
}

void TextGrid::setCell(int row, int column, Text text)
{
    if (inside(row, column))
        m_cells[indexOf(row, column)] = std::move(text);
}

} // namespace lorvane
