#pragma once

// What a tally read from a slip, bet by bet, with the slip text each figure came from. A tally
// rewrites the slip thoroughly (remarks dropped, keywords cut, amounts marked, category words
// written out as numbers, pair bets cut out), so the bookmaker cannot tell from the board alone
// which text gave which amount; the audit tells him.

#include "tally/audit_kind.h"
#include "text/text.h"

#include <cstdint>
#include <vector>

namespace lorvane {

// The kind as the audit names it: 对 各 无号 错 括号 忽略 (GBK).
const Text& auditKindName(AuditKind kind);

// 40 bytes: a day's slip can hold hundreds of thousands of rows. A slip is under 4 GiB.
struct AuditRow {
    // The row's slip text: the bytes [begin, end) of the slip, from the first slip character any
    // byte of the row came from to the end of the last one.
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    // The 1-based slip lines of the first and the last character; lines end at LF (or CR LF).
    std::int32_t firstLine = 1;
    std::int32_t lastLine = 1;
    // For 对, 各 and 无号 rows, and 错 rows whose amount reads as a number: the amount.
    std::int32_t amount = 0;
    AuditKind kind = AuditKind::Ignored;
    bool hasAmount = false;
    // Additions made: numbers with their multiplicity, both sweeps of the each pass together.
    std::int64_t count = 0;
    // For 对 and 各 rows: the numbers added to, bit n - 1 for number n.
    std::uint64_t numbers = 0;

    // What the row added to the board total.
    std::int64_t sum() const { return std::int64_t{amount} * count; }
    bool counted() const { return kind == AuditKind::Pair || kind == AuditKind::Each; }
};

// What a row cannot hold of an each bet whose parts stand apart: its numbers begin on a line above
// its 各, or its amount does not follow the 各 as written (it stands further on, on another line,
// or is the first number of a category word). Such bets are few, so these are kept beside the rows
// rather than in every row.
struct AuditNote {
    std::uint32_t row = 0; // index into TallyAudit::rows
    std::uint32_t each = 0; // slip byte of the bet's 各
    // The slip bytes the amount was read from: its digits, or the category word.
    std::uint32_t amountBegin = 0;
    std::uint32_t amountEnd = 0;
    bool numbersAbove = false;
    bool amountApart = false;
    bool amountFromWord = false;
};

struct TallyAudit {
    Text slip; // as it was tallied
    std::vector<AuditRow> rows; // in slip order
    std::vector<AuditNote> notes; // in row order

    std::string_view sourceOf(const AuditRow& row) const
    {
        return std::string_view(slip).substr(row.begin, row.end - row.begin);
    }
};

struct AuditSummary {
    std::int64_t bets = 0; // additions of the 对 and 各 rows
    std::int64_t sum = 0; // what they added together
    std::size_t bad = 0; // 错 rows
    std::size_t uncounted = 0; // 无号 and 忽略 rows
};

AuditSummary summarise(const TallyAudit& audit);

// "共 N 注，合计 X；错 M 处；未计入 K 处" (GBK).
Text summaryText(const AuditSummary& summary);

} // namespace lorvane
