#pragma once

// The kinds of the rows the audit tells a slip by. The bet counter reads bets by the same kinds, so
// they stand below both, and the counter needs nothing else of the audit.

#include <cstdint>

namespace lorvane {

enum class AuditKind : std::uint8_t {
    Pair, // 对: a pair bet NN=amount on 01 to 49, added
    Each, // 各: an each-format segment with a valid amount and at least one number, added
    NoNumber, // 无号: a valid amount with no number to go on, nothing added
    BadAmount, // 错: an amount of 0, without digits or beyond 32 bits; the 下注金额有错 message
    Bracket, // 括号: a remark in brackets that the filter removed
    Ignored, // 忽略: slip text in no row above that holds more than blanks and punctuation
};

} // namespace lorvane
