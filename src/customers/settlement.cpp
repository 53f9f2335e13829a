#include "customers/settlement.h"

#include "customers/customer_notices.h"
#include "settings/settings_store.h"
#include "text/gbk.h"
#include "text/typed_number.h"

#include <cmath>
#include <limits>

namespace lorvane {

namespace {

CustomerPageView emptyPage(bool customerButtonsEnabled)
{
    CustomerPageView view;
    view.customerButtonsEnabled = customerButtonsEnabled;
    return view;
}

} // namespace

SettlementGrid::SettlementGrid()
    : TextGrid(Rows, Columns)
{
    static const Text headers[Columns] = {gbkText("号码"), gbkText("金额"), gbkText("结算")};
    for (int column = 0; column < Columns; ++column)
        setCell(HeaderRow, column, headers[column]);
}

std::optional<CustomerPageView> customerPage(BookStore& store, const Text& name)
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

std::optional<CustomerPageView> totalPage(BookStore& store)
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

Outcome<std::int32_t> readWinningNumber(std::string_view text)
{
    const std::optional<std::int64_t> number = readWholeNumber(text);
    if (!number)
        return Report(notices::WinningNumberNotANumber, {Text(text)});
    if (*number < 1 || *number > NumberCount)
        return notices::BadWinningNumber;
    return static_cast<std::int32_t>(*number);
}

Outcome<std::int32_t> readSettlementOdds(std::string_view text)
{
    const std::optional<std::int64_t> odds = readWholeNumber(text);
    if (!odds)
        return Report(notices::SettlementOddsNotANumber, {Text(text)});
    // The odds are stored as typed and read back with the board's 32-bit rule at the next start:
    // larger odds would come back as some other number.
    if (*odds < 1 || *odds > std::numeric_limits<std::int32_t>::max())
        return notices::BadSettlementOdds;
    return static_cast<std::int32_t>(*odds);
}

Outcome<Settlement> settle(
    const SettlementGrid& shown, std::string_view winningNumberText, std::string_view oddsText)
{
    // Row 1 is the total row and rows past 50 are not there: settling such a number would write
    // a payout over the total or nowhere at all. Odds of 0 would show every customer as owed
    // nothing. Both boxes are told about at once, so one click shows everything to mend.
    const Outcome<std::int32_t> number = readWinningNumber(winningNumberText);
    const Outcome<std::int32_t> odds = readSettlementOdds(oddsText);
    if (!number || !odds) {
        Reports reasons = number.reports();
        reasons.insert(reasons.end(), odds.reports().begin(), odds.reports().end());
        return Outcome<Settlement>::failed(std::move(reasons));
    }
    const int row = SettlementGrid::rowOfNumber(*number);
    const double stake = toInteger(shown.cell(row, SettlementGrid::AmountColumn));
    const double stakes = toInteger(shown.cell(SettlementGrid::TotalRow, SettlementGrid::AmountColumn));

    const StakeSettlement settled = settleStakes(stake, stakes, *odds);
    return Settlement{row, settled.payout, settled.balance};
}

StakeSettlement settleStakes(double stake, double stakes, std::int32_t odds)
{
    // Two 32-bit factors always fit 64 bits: a payout kept in 32 bits would turn a large payout
    // into a small receipt.
    const auto payout = static_cast<std::int64_t>(std::trunc(stake * static_cast<double>(odds)));
    return StakeSettlement{payout, stakes - static_cast<double>(payout)};
}

void applySettlement(SettlementGrid& grid, const Settlement& settlement)
{
    for (int row = SettlementGrid::TotalRow; row < SettlementGrid::Rows; ++row)
        grid.setCell(row, SettlementGrid::SettlementColumn, Text());
    // The cell shows what the bookmaker pays, marked with a minus. A negative payout is money the
    // bookmaker receives, shown as that plain amount rather than behind two minus signs.
    const std::int64_t payout = settlement.payout;
    grid.setCell(settlement.row, SettlementGrid::SettlementColumn,
        payout >= 0 ? "-" + integerToText(payout) : integerToText(-payout));
    grid.setCell(
        SettlementGrid::TotalRow, SettlementGrid::SettlementColumn, numberToText(settlement.balance));
}

Status checkWinningNumber(std::string_view text)
{
    const Outcome<std::int32_t> number = readWinningNumber(text);
    if (!number)
        return Status::failed(number.reports());
    return Done{};
}

Status checkSettlementOdds(std::string_view text, SettingsStore& settings)
{
    const Outcome<std::int32_t> odds = readSettlementOdds(text);
    if (!odds)
        return Status::failed(odds.reports());
    // Valid odds settle from now on even when the file cannot take them; the file's own notice
    // says they were not saved, so the user knows they will be gone at the next start.
    Status checked = Done{};
    if (Status written = settings.writeSetting(gbkText("用户中心"), gbkText("结算赔率"), text); !written)
        for (Report& reason : written.reports())
            checked.report(std::move(reason));
    return checked;
}

} // namespace lorvane
