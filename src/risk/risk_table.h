#pragma once

// What the bookmaker wins or loses on each number if it is drawn, at the saved odds and rebate,
// and how much of each number he keeps at the average.

#include "board/bet_ledger.h"
#include "interaction/notice.h"
#include "interaction/outcome.h"
#include "text/text.h"

#include <array>
#include <cstdint>
#include <optional>

namespace lorvane {

// The odds and rebate an assessment works with: the texts as last saved, not as typed in the boxes.
struct RiskParameters {
    Text odds; // 风险参数/赔率
    Text rebate; // 风险参数/回水, a percentage
};

struct RiskRow {
    int number = 0;
    Text amountText; // the entry as it stands, possibly empty
    std::int32_t amount = 0;
    std::int32_t risk = 0; // the result if this number is drawn; below 0 is a loss
    std::int32_t keep = 0; // 吃码: the amount, or the average where the amount is above it
    std::int64_t reportUp = 0; // 上报: what is above the average, 0 when nothing goes up
};

struct RiskSummary {
    std::int32_t total = 0;
    std::int32_t count = 0; // numbers with an amount above 0
    std::int32_t profitCount = 0; // risk 0 or more
    std::int32_t lossCount = 0;
    std::int32_t worstRisk = 0; // the risk of the largest amount
    std::int32_t average = 0; // the most one number may carry without paying out more than comes in
};

struct RiskTable {
    std::array<RiskRow, BetLedger::Size> rows;
    RiskSummary summary;
    std::int32_t largestAmount = 0;
    std::int64_t keepTotal = 0;
    std::int64_t reportTotal = 0;
};

// Assesses the board. Refused when its total is not above 0, and when the odds have no whole part
// to divide by.
Outcome<RiskTable> assessRisk(const BetLedger& ledger, const RiskParameters& parameters);

// The risk of one number that carries `amount` on a board whose total is `total`, reckoned exactly
// as the table reckons every row.
std::int32_t riskOfAmount(std::int32_t total, std::int32_t amount, const RiskParameters& parameters);

} // namespace lorvane
