#include "text/text_grid.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

TEST(TextGrid, HoldsItsCellsAndIgnoresEverythingOutside)
{
    TextGrid grid(2, 3);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.columns(), 3);
    grid.setCell(0, 0, "a");
    grid.setCell(1, 2, "z");
    EXPECT_EQ(grid.cell(0, 0), "a");
    EXPECT_EQ(grid.cell(1, 2), "z");
    EXPECT_EQ(grid.cell(0, 2), "");
    EXPECT_EQ(grid.cell(1, 0), "");

    // A place outside reads empty and takes nothing, however near the edge: row 0 column 3 would
    // be row 1 column 0 in a flat index.
    const TextGrid before = grid;
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 3}, {1, 3}, {-1, -1}};
    for (const auto& [row, column] : outside) {
        grid.setCell(row, column, "x");
        EXPECT_EQ(grid.cell(row, column), "") << row << "," << column;
    }
    EXPECT_EQ(grid, before);
}

} // namespace
} // namespace lorvane
