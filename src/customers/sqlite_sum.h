#pragma once

// SUM over stored amount texts, counted as SQLite counts them, for every book: the embedded one
// sums in SQLite itself, a server book adds the plain texts itself and hands SQLite the rest.

#include "customers/sqlite.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lorvane {

// The whole part of a SUM result, as the text-to-integer rule reads its decimal digits: the
// fraction dropped toward zero and the value kept in 32 bits the way that rule wraps it. No row
// gives NULL, which counts 0.
std::int32_t wholeSum(const sqlite::Statement& statement, int column);

// What a text adds to a SUM when SQLite's reading of it is plain: the empty text 0, an optional
// "-" and one to nine digits their number. Nothing for any other text (blanks, "+", exponents,
// fractions, trailing letters, longer runs of digits), whose reading and rounding only SQLite
// itself gets exactly right. Sums of plain texts alone, over fewer than nine million rows, stay
// exact whichever way SQLite adds them, and wrap into 32 bits as wholeSum does.
std::optional<std::int64_t> plainAmount(std::string_view text);

// SQLite's SUM over the texts in this order (an empty optional is NULL) as a TEXT column holds
// them, made whole by wholeSum, worked out in `memory` (an in-memory database). Throws
// sqlite::Error where SUM fails (an integer overflow).
std::int32_t sqliteSum(sqlite::Database& memory, const std::vector<std::optional<std::string_view>>& texts);

} // namespace lorvane
