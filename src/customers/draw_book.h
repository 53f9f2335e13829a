#pragma once

// The draw cycle: a draw closed into the book (期号, when, the winning number, the odds), one line
// per customer with what the draw made of their figures, the payments (收款/付款) between draws,
// and each customer's balance carried from draw to draw. Every figure follows the settlement's
// sign: positive when the customer owes the bookmaker.
//
// Money is kept as whole 分 (hundredths): stakes and payouts are whole amounts, but a rebate of a
// rate such as 2.5% of an odd stake is not, and a balance must add up exactly however many draws
// it carries.

#include "interaction/outcome.h"
#include "platform/clock.h"
#include "text/text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

struct CustomerRecord;

using Cents = std::int64_t;

// A closed draw.
struct DrawRecord {
    std::int64_t id = 0; // ascending in the order the draws were closed; never reused
    Text name; // 期号 (GBK)
    LocalTime time; // when it was closed
    std::int32_t number = 0; // 开奖号码
    std::int32_t odds = 0; // 结算赔率
    // The rebate rate every customer was closed at, in hundredths of a percent; nothing when each
    // customer's own rate was used.
    std::optional<std::int64_t> rebateRate;

    bool operator==(const DrawRecord&) const = default;
};

// What a draw made of one customer's figures.
struct DrawLine {
    std::int64_t draw = 0; // the draw's id
    std::int64_t position = 0; // the row order of the book at the close
    Text customer;
    std::int64_t totalBet = 0; // 下注合计: the stored total, as the settlement reads it
    std::int64_t winningStake = 0; // the amount on the winning number
    std::int64_t payout = 0; // 中奖: winningStake × odds, as the settlement computes it
    std::int64_t rebateRate = 0; // hundredths of a percent
    Cents rebate = 0; // 回水: of the total bet, at that rate, to the nearest 分
    Cents previous = 0; // 上期结余
    Cents payments = 0; // 收付款 since the last draw: received from the customer above 0
    Cents balance = 0; // 本期结余
    std::int64_t entry = 0; // the journal entry that emptied the customer's board; 0 when empty

    // 本期输赢 before the rebate: the stakes minus the payout, as the settlement shows it.
    std::int64_t result() const { return totalBet - payout; }
    // 本期输赢 after the rebate.
    Cents net() const { return result() * 100 - rebate; }

    bool operator==(const DrawLine&) const = default;
};

// A payment between the customer and the bookmaker: received from the customer above 0, paid out
// to him below 0. A payment belongs to the next draw closed after it (0 until then).
struct Payment {
    std::int64_t id = 0;
    LocalTime time;
    Text customer;
    Cents amount = 0;
    std::int64_t draw = 0;

    bool operator==(const Payment&) const = default;
};

// A customer's own rebate rate, in hundredths of a percent.
struct RebateRate {
    Text customer;
    std::int64_t rate = 0;

    bool operator==(const RebateRate&) const = default;
};

// Everything the draw tables hold, for a copy of the book.
struct AccountsImage {
    std::vector<DrawRecord> draws;
    std::vector<DrawLine> lines;
    std::vector<Payment> payments;
    std::vector<RebateRate> rates;

    bool operator==(const AccountsImage&) const = default;
    bool empty() const { return draws.empty() && lines.empty() && payments.empty() && rates.empty(); }
};

// A draw as the clerk asks for it.
struct DrawRequest {
    Text name;
    std::int32_t number = 0;
    std::int32_t odds = 0;
    LocalTime time;
    // Every customer at this rate; otherwise each customer's own rate, and `defaultRate` for one
    // that has none.
    std::optional<std::int64_t> rebateRate;
    std::int64_t defaultRate = 0;
};

// A customer's balance now: their last line's 本期结余 less what they paid since.
struct Balance {
    Text customer;
    Cents balance = 0;
};

// A draw with its totals over every line, for the history.
struct DrawSummary {
    DrawRecord draw;
    std::int64_t totalBet = 0;
    // The bookmaker's result after rebates: the sum of the lines' net results.
    Cents result = 0;
};

// The line a draw makes of a customer's stored figures: the stake on the winning number, the
// payout and the result exactly as the settlement computes them at the draw's odds, the rebate at
// `rate` and the balance carried from `previous` less `payments`.
DrawLine drawLineFor(const CustomerRecord& row, std::int32_t number, std::int32_t odds, std::int64_t rate,
    Cents previous, Cents payments);

// A rebate rate as typed, in percent ("10", "2.5"), to hundredths of a percent; nothing when it is
// not a number from 0 to 100 with at most two decimals.
std::optional<std::int64_t> readRebateRate(std::string_view typed);
// A rate to text: 1000 -> "10", 250 -> "2.5".
Text rateText(std::int64_t rate);
// An amount of 分 as the program shows amounts: "1234", "-12.5", "3.05".
Text centsText(Cents cents);
// An amount as typed ("200", "-50.5"), to 分; nothing when it is not a number with at most two
// decimals.
std::optional<Cents> readCents(std::string_view typed);

// The name proposed for the next draw: the last name with its trailing number counted on, its
// width kept ("2026-145" -> "2026-146", "099" -> "100"); for the first draw, "<year>-001".
Text nextDrawName(const std::optional<Text>& lastName, int year);

// The statement of one line, CR LF, as the other copied texts are laid out: a title naming the
// customer, the figures, the time of copying.
Text statementText(const DrawRecord& draw, const DrawLine& line, const LocalTime& copied);

// The draw list: one line per draw, TAB-separated: 期号, date, number, odds, total bet, the
// bookmaker's result (UTF-8, LF). With `csv`, comma-separated with a header line.
std::string drawListText(const std::vector<DrawSummary>& draws, bool csv);

// A draw's lines as the 账目 window's table shows them (UTF-8, LF): a head line, then one line per
// customer, TAB-separated: name, 下注合计, 中奖 (the payout), 回水, 本期输赢, 上期结余, 收付款, 本期结余.
std::string drawLinesText(const DrawRecord& draw, const std::vector<DrawLine>& lines);

} // namespace lorvane
