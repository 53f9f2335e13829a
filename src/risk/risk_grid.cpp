/*
 * Lays an assessment out as a text grid of two side-by-side blocks, re-splits that grid at a typed
 * keep amount, and writes the amounts to pass up as text for the clipboard. The grid itself
 * carries the data between these steps: riskGrid fills it, applyCustomKeep reads its amount cells
 * and rewrites the keep and report cells, and reportUpText reads whatever stands there last.
 * Numbers reach their cells through placeOf, while the totals are written to fixed cells.
 */
#include "risk/risk_grid.h"

#include "risk/risk_notices.h"
#include "text/gbk.h"
#include "text/typed_number.h"

namespace lorvane {

namespace {

constexpr int LeftBlockNumbers = RiskGrid::Rows;

} // namespace

RiskGrid::RiskGrid()
    : TextGrid(Rows, Columns)
{
}

// Numbers start at 1; 0 would give row -1. The left block takes numbers up to Rows, and Rows + 1
// starts the right block at row 0.
RiskGrid::Place RiskGrid::placeOf(int number)
{
    if (number <= LeftBlockNumbers)
        return {number - 1, 0};
    return {number - LeftBlockNumbers - 1, BlockColumns};
}

// The reverse of placeOf for the two number columns; 0 means the cell holds no ball number. The
// right block stops above TotalsRow, while the left one has a number there too.
int RiskGrid::ballNumber(int row, int column)
{
    if (row < 0 || row >= Rows)
        return 0;
    if (column == 0)
        return row + 1;
    if (column == BlockColumns && row < TotalsRow)
        return row + LeftBlockNumbers + 1;
    return 0;
}

const std::array<Text, RiskGrid::Columns>& RiskGrid::headerCaptions()
{
    static const std::array<Text, Columns> captions = [] {
        const Text half[BlockColumns]
            = {gbkText("号码"), gbkText("金额"), gbkText("风险"), gbkText("吃码"), gbkText("上报")};
        std::array<Text, Columns> all;
        // The modulo repeats the five captions, so column BlockColumns starts again with the
        // first.
        for (int column = 0; column < Columns; ++column)
            all[static_cast<std::size_t>(column)] = half[column % BlockColumns];
        return all;
    }();
    return captions;
}

const Text& RiskGrid::field(int number, Field f) const
{
    const Place place = placeOf(number);
    return cell(place.row, place.column + f);
}

// The field's value is its column offset within the block, so the same field works for either
// half.
void RiskGrid::setField(int number, Field f, Text text)
{
    const Place place = placeOf(number);
    setCell(place.row, place.column + f, std::move(text));
}

RiskGrid riskGrid(const RiskTable& table)
{
    RiskGrid grid;
    for (const RiskRow& row : table.rows) {
        grid.setField(row.number, RiskGrid::Amount, row.amountText);
        grid.setField(row.number, RiskGrid::Risk, integerToText(row.risk));
        // Only a number that passes some up is split; one kept whole keeps its entry as written.
        const bool split = row.reportUp > 0;
        // With 500 split into 300 kept and 200 up, the cells read 300 and 200. With nothing to
        // pass up, the report cell is empty rather than "0".
        grid.setField(row.number, RiskGrid::Keep, split ? integerToText(row.keep) : row.amountText);
        grid.setField(row.number, RiskGrid::ReportUp, split ? integerToText(row.reportUp) : Text());
    }
    static const Text totalCaption = gbkText("合计");
    grid.setCell(RiskGrid::TotalsRow, RiskGrid::TotalsCaptionColumn, totalCaption);
    grid.setCell(RiskGrid::TotalsRow, RiskGrid::KeepTotalColumn, integerToText(table.keepTotal));
    grid.setCell(RiskGrid::TotalsRow, RiskGrid::ReportTotalColumn, integerToText(table.reportTotal));
    return grid;
}

RiskLabels riskLabels(const RiskSummary& summary)
{
    // Filled by position, in the same order as riskLabelCaptions; reordering one alone would put
    // figures beside the wrong captions.
    return {integerToText(summary.total), integerToText(summary.count), integerToText(summary.profitCount),
        integerToText(summary.lossCount), integerToText(summary.worstRisk), integerToText(summary.average)};
}

const RiskLabels& riskLabelCaptions()
{
    static const RiskLabels captions = {gbkText("合计："), gbkText("个数："), gbkText("盈利："),
        gbkText("亏损："), gbkText("风险："), gbkText("平均：")};
    return captions;
}

// Both checks come before the first write, so a refused text leaves the grid untouched. Each split
// starts from the amount column, not from the earlier keep cells, so repeated calls do not build
// on one another. A largestAmount of 0 refuses every text.
Status applyCustomKeep(RiskGrid& grid, std::string_view keepText, std::int32_t largestAmount)
{
    const std::optional<std::int64_t> typed = readWholeNumber(keepText);
    if (!typed)
        return Report(notices::CustomKeepNotANumber, {Text(keepText)});
    if (*typed < 1 || *typed > largestAmount)
        return Report(notices::BadCustomKeep, {integerToText(largestAmount)});
    // Nothing is lost in narrowing, since the value is at most largestAmount, itself 32 bits.
    const auto limit = static_cast<std::int32_t>(*typed);

    // The keep cells show the text as typed, full-width digits and blanks included; the sums count
    // its number.
    std::int64_t keepSum = 0;
    // The sums are 64 bits wide because many 32-bit amounts together can exceed 32 bits.
    std::int64_t reportSum = 0;
    for (int number = 1; number <= BetLedger::Size; ++number) {
        const std::int32_t amount = toInteger(grid.field(number, RiskGrid::Amount));
        // At a limit of 300, an amount of 120 is kept whole with an empty report cell, 500 passes
        // up 200, and exactly 300 takes the other branch and shows "0" to report.
        if (amount < limit) {
            grid.setField(number, RiskGrid::Keep, integerToText(amount));
            grid.setField(number, RiskGrid::ReportUp, Text());
            keepSum += amount;
        } else {
            // limit ≥ 1 and amount ≥ limit, so the difference fits in 32 bits.
            const std::int32_t up = amount - limit;
            grid.setField(number, RiskGrid::Keep, Text(keepText));
            grid.setField(number, RiskGrid::ReportUp, integerToText(up));
            keepSum += limit;
            reportSum += up;
        }
    }
    grid.setCell(RiskGrid::TotalsRow, RiskGrid::KeepTotalColumn, integerToText(keepSum));
    grid.setCell(RiskGrid::TotalsRow, RiskGrid::ReportTotalColumn, integerToText(reportSum));
    return Done{};
}

Text reportUpList(const RiskGrid& grid)
{
    static const Text heading = gbkText("【上报数据如下】\r\n");
    static const Text totalOpen = gbkText("〖合计：");
    static const Text lineClose = gbkText("〗\r\n");
    Text text = heading;
    // Only what actually goes up: a number kept whole, or split with nothing left over, is no
    // business of the upper-level bookmaker.
    for (int number = 1; number <= BetLedger::Size; ++number) {
        const Text& up = grid.field(number, RiskGrid::ReportUp);
        // Number 7 with 200 to pass up becomes the line "07=200".
        if (toInteger(up) > 0)
            text.append(twoDigit(number)).append("=").append(up).append("\r\n");
    }
    // As the grid shows it, even "0" or negative: the chat must say what the screen says.
    text.append(totalOpen)
        .append(grid.cell(RiskGrid::TotalsRow, RiskGrid::ReportTotalColumn))
        .append(lineClose);
    return text;
}

// The time comes from the caller and is added as a last line after the total, so the list before
// it depends on the grid alone.
Text reportUpText(const RiskGrid& grid, const LocalTime& time)
{
    static const Text stampOpen = gbkText("〖");
    static const Text lineClose = gbkText("〗\r\n");
    return reportUpList(grid) + stampOpen + formatTimestamp(time) + lineClose;
}

} // namespace lorvane
