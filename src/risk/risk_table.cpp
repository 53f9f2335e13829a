#include "risk/risk_table.h"

#include "risk/risk_notices.h"

#include <algorithm>
#include <cmath>

namespace lorvane {

namespace {

// Truncates toward zero to 64 bits and keeps the low 32. Every figure here is built from 32-bit
// operands with at most one product of two of them, so it stays well inside the 64-bit range.
std::int32_t truncated(double x)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(x)));
}

// The trade reckons the rebate on the whole intake after the payout: total − amount × O − total × R ÷ 100,
// left to right in doubles. Another grouping gives a result one unit off on some boards.
std::int32_t riskOf(double total, double amount, double odds, double rebate)
{
    const double paidOut = amount * odds;
    const double rebatePaid = (total * rebate) / 100;
    return truncated((total - paidOut) - rebatePaid);
}

} // namespace

Outcome<RiskTable> assessRisk(const BetLedger& ledger, const RiskParameters& parameters)
{
    // The total label only ever shows the integer BoardTotal, so "its number is above 1e-7" is
    // "the total is above 0": a board that sums to a loss is refused as well.
    const std::int32_t total = ledger.total();
    if (total <= 0)
        return notices::NoRiskData;
    const std::int32_t odds = toInteger(parameters.odds);
    if (odds == 0)
        return notices::BadOdds;
    const std::int32_t rebate = toInteger(parameters.rebate);

    const double t = total;
    const double o = odds;
    const double r = rebate;
    // R ÷ 100, then 1 minus that, then times the total, then divided by the odds as a whole-number
    // division. The figures the bookmaker compares with his own sheets come out of this exact order.
    const double share = 1 - r / 100;
    const double net = t * share;
    const double perNumber = std::trunc(net / o);
    const std::int32_t average = truncated(perNumber);

    RiskTable table;
    RiskSummary& summary = table.summary;
    summary.total = total;
    summary.average = average;
    std::int32_t largest = ledger.value(1);
    for (int number = 1; number <= BetLedger::Size; ++number) {
        RiskRow& row = table.rows[static_cast<std::size_t>(number - 1)];
        row.number = number;
        row.amountText = ledger.entry(number);
        row.amount = toInteger(row.amountText);
        row.risk = riskOf(t, row.amount, o, r);
        if (row.amount > average) {
            // In 64 bits: with a rebate above 100 the average is negative and the difference may
            // not fit in 32.
            const std::int64_t up = std::int64_t{row.amount} - average;
            row.keep = average;
            row.reportUp = up;
            table.keepTotal += average;
            table.reportTotal += up;
        } else {
            row.keep = row.amount;
            table.keepTotal += row.amount;
        }
        if (row.amount > 0)
            ++summary.count;
        if (row.risk >= 0)
            ++summary.profitCount;
        else
            ++summary.lossCount;
        largest = std::max(largest, row.amount);
    }
    table.largestAmount = largest;
    summary.worstRisk = riskOf(t, largest, o, r);
    return table;
}

std::int32_t riskOfAmount(std::int32_t total, std::int32_t amount, const RiskParameters& parameters)
{
    return riskOf(total, amount, toInteger(parameters.odds), toInteger(parameters.rebate));
}

} // namespace lorvane
