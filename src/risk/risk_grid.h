#pragma once

// The risk grid B高级表格 and the six summary labels as plain texts, so that the page only copies
// them into its widgets; and the two commands that work on the grid after an assessment: a keep
// amount of the user's own, and the report-up list for the chat with the upper-level bookmaker.

#include "platform/clock.h"
#include "risk/risk_table.h"
#include "text/text_grid.h"

#include <array>
#include <optional>
#include <string_view>

namespace lorvane {

// The grid's cells below its fixed header row: designed row r is table row r − 1. Two blocks of
// five columns (number, amount, risk, keep, report-up): numbers 01–25 on the left, 26–49 on the
// right, and the totals in the last row of the right block.
class RiskGrid : public TextGrid {
public:
    static constexpr int Rows = 25;
    static constexpr int Columns = 10;
    static constexpr int BlockColumns = 5;
    static constexpr int TotalsRow = 24;
    static constexpr int TotalsCaptionColumn = 7;
    static constexpr int KeepTotalColumn = 8;
    static constexpr int ReportTotalColumn = 9;

    // Where a number's five cells are: its row and the column of its ball.
    struct Place {
        int row;
        int column;
    };
    enum Field { Ball = 0, Amount = 1, Risk = 2, Keep = 3, ReportUp = 4 };

    static Place placeOf(int number);
    // The number whose ball picture fills the cell, or 0 for a cell of text.
    static int ballNumber(int row, int column);
    // The captions of the fixed header row, left to right.
    static const std::array<Text, Columns>& headerCaptions();

    // Every cell empty, as before the first assessment.
    RiskGrid();

    const Text& field(int number, Field f) const;
    void setField(int number, Field f, Text text);

    bool operator==(const RiskGrid&) const = default;
};

// The grid an assessment shows, its figures written out here and nowhere else: every number's
// amount as it stands, its risk, keep and report-up, and the totals row "合计", keep total,
// report-up total. A number kept whole shows its entry as written in the keep cell.
RiskGrid riskGrid(const RiskTable& table);

// The value texts of B标签_合计, B标签_个数, B标签_盈利, B标签_亏损, B标签_总风险, B标签_平均.
using RiskLabels = std::array<Text, 6>;
RiskLabels riskLabels(const RiskSummary& summary);
// The captions beside them: "合计：" … "平均：".
const RiskLabels& riskLabelCaptions();

// Splits every number's amount cell at the keep amount the user typed: at most that much is kept,
// the rest goes up. Refused, with the grid untouched, unless the text is a whole number from 1 to
// `largestAmount`.
Status applyCustomKeep(RiskGrid& grid, std::string_view keepText, std::int32_t largestAmount);

// The report-up list for the chat: the heading, "NN=amount" for every number with something to
// pass up, and the total line; CR LF line ends.
Text reportUpList(const RiskGrid& grid);
// The list with the moment of copying as its last line.
Text reportUpText(const RiskGrid& grid, const LocalTime& time);

} // namespace lorvane
