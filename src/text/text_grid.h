#pragma once

// A table of texts as a page shows it, the one shape every result grid is shown in: the figures
// stay numbers in the result, and are written into a grid only to be shown.

#include "text/text.h"

#include <vector>

namespace lorvane {

class TextGrid {
public:
    TextGrid(int rows, int columns);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }

    // Outside the grid a read gives the empty text and a write does nothing, as on a page.
    const Text& cell(int row, int column) const;
    void setCell(int row, int column, Text text);

    bool operator==(const TextGrid&) const = default;

private:
    bool inside(int row, int column) const;
    std::size_t indexOf(int row, int column) const;

    int m_rows;
    int m_columns;
    std::vector<Text> m_cells;
};

} // namespace lorvane
