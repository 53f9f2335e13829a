#pragma once

// The doubts about how a bet is written. The doubts of doubts.h follow the tally's own reading
// (a word riding on a bet, an amount taken from elsewhere); these look at every run of the slip
// that looks like part of a bet, a group of digits, a category word or an amount marker, and ask
// of each whether a counted bet took it as the customer wrote it. Customers write bets in many
// ways the rules do not read ("18 = 50", "5 15 25各10", "01-05各10", "蛇 10元"): each such run is
// named, with what the tally made of it and, where one reading is plain, the slip text that the
// unchanged rules count as the customer meant.

#include "tally/audit/doubts.h"

#include <vector>

namespace lorvane {

// A doubt with the slip byte it is about, the order the doubts are shown in within a line.
struct PlacedDoubt {
    std::size_t at = 0;
    Doubt doubt;
};

// Appends the doubts about the way bets are written. A place that `found` already holds a doubt
// about is not doubted again. One walk over the slip's lines: linear in the slip.
void findShapeDoubts(const TallyAudit& audit, const DoubtWords& words, std::vector<PlacedDoubt>& found);

// The half-width form of full-width digits, =, ., and ,; other bytes as they are.
Text halfWidth(std::string_view gbk);

// An amount in Chinese numerals ("五十", "一百二十", "壹佰", "两千") as digits, or empty when it is
// not one plain reading ("一百五" may be 150 or 105 to a reader, and is left alone).
Text numeralDigits(std::string_view gbk);

} // namespace lorvane
