#include "customers/settlement.h"

#include "customers/customer_notices.h"
#include "settings/settings_store.h"
#include "text/gbk.h"

#include <cmath>

namespace lorvane {

namespace {

bool inGrid(int row, int column)
{
    return row >= 0 && row < SettlementGrid::Rows && column >= 0 && column < SettlementGrid::Columns;
}

CustomerPageView emptyPage(bool customerButtonsEnabled)
{
    CustomerPageView view;
    view.customerButtonsEnabled = customerButtonsEnabled;
    return view;
}

} // namespace

SettlementGrid::SettlementGrid()
{
    static const Text headers[Columns] = {gbkText("号码"), gbkText("金额"), gbkText("结算")};
    for (int column = 0; column < Columns; ++column)
        m_cells[HeaderRow][static_cast<std::size_t>(column)] = headers[column];
}

const Text& SettlementGrid::cell(int row, int column) const
{
    static const Text outside;
    if (!inGrid(row, column))
        return outside;
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void SettlementGrid::setCell(int row, int column, Text text)
{
    if (inGrid(row, column))
        m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
}

std::optional<CustomerPageView> customerPage(UserStore& store, const Text& name)
{
    Outcome<std::optional<CustomerRecord>> loaded = store.loadCustomer(name);
    std::optional<CustomerRecord> record = loaded ? std::move(*loaded) : std::nullopt;
    if (!record)
        return std::nullopt;
    CustomerPageView view = emptyPage(true);
    // The stored texts as they are: an amount the customer never had stays an empty cell.
    for (int n = 1; n <= NumberCount; ++n)
        view.grid.setCell(SettlementGrid::rowOfNumber(n), SettlementGrid::AmountColumn,
            std::move(record->amounts[static_cast<std::size_t>(n - 1)]));
    view.grid.setCell(SettlementGrid::TotalRow, SettlementGrid::AmountColumn, std::move(record->total));
    view.slip = std::move(record->slip);
    return view;
}

std::optional<CustomerPageView> totalPage(UserStore& store)
{
    const Outcome<BookSums> sums = store.sumAll();
    if (!sums)
        return std::nullopt;
    CustomerPageView view = emptyPage(false);
    for (int n = 1; n <= NumberCount; ++n)
        view.grid.setCell(SettlementGrid::rowOfNumber(n), SettlementGrid::AmountColumn,
            integerToText(sums->numbers[static_cast<std::size_t>(n - 1)]));
    view.grid.setCell(SettlementGrid::TotalRow, SettlementGrid::AmountColumn, integerToText(sums->total));
    return view;
}

bool isValidWinningNumber(std::string_view text)
{
    const std::int32_t number = toInteger(text);
    return number >= 1 && number <= NumberCount;
}

bool isValidSettlementOdds(std::string_view text)
{
    return toInteger(text) > 0;
}

SettleOutcome settle(
    const SettlementGrid& shown, std::string_view winningNumberText, std::string_view oddsText)
{
    SettleOutcome outcome;
    // Row 1 is the total row and rows past 50 are not there: settling such a number would write
    // a payout over the total or nowhere at all.
    if (!isValidWinningNumber(winningNumberText)) {
        outcome.refusal = notices::BadWinningNumber;
        return outcome;
    }
    const int row = SettlementGrid::rowOfNumber(toInteger(winningNumberText));
    const double odds = toInteger(oddsText);
    const double stake = toInteger(shown.cell(row, SettlementGrid::AmountColumn));
    const double stakes = toInteger(shown.cell(SettlementGrid::TotalRow, SettlementGrid::AmountColumn));

    // Two 32-bit factors always fit 64 bits: a payout kept in 32 bits would turn a large payout
    // into a small receipt.
    const auto payout = static_cast<std::int64_t>(std::trunc(stake * odds));
    // The cell shows what the bookmaker pays, marked with a minus. A negative payout is money the
    // bookmaker receives, shown as that plain amount rather than behind two minus signs.
    outcome.settlement[static_cast<std::size_t>(row)]
        = payout >= 0 ? "-" + integerToText(payout) : integerToText(-payout);
    outcome.settlement[SettlementGrid::TotalRow] = numberToText(stakes - static_cast<double>(payout));
    return outcome;
}

void applySettlement(SettlementGrid& grid, const SettleOutcome& outcome)
{
    if (outcome.refusal)
        return;
    for (int row = SettlementGrid::TotalRow; row < SettlementGrid::Rows; ++row)
        grid.setCell(
            row, SettlementGrid::SettlementColumn, outcome.settlement[static_cast<std::size_t>(row)]);
}

std::optional<Notice> checkWinningNumber(std::string_view text)
{
    if (isValidWinningNumber(text))
        return std::nullopt;
    return notices::BadWinningNumber;
}

std::optional<Notice> checkSettlementOdds(std::string_view text, SettingsStore& settings)
{
    if (!isValidSettlementOdds(text))
        return notices::BadSettlementOdds;
    // The settings file has no message of its own for a failed write: the odds then come back
    // as they were at the next start.
    (void)settings.writeSetting(gbkText("用户中心"), gbkText("结算赔率"), text);
    return std::nullopt;
}

} // namespace lorvane
