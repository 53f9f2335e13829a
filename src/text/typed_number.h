#pragma once

// Numbers as the user types them into a box or gives them to the tool. What is already stored
// (the board's entries, the settings file, the book) keeps being read by toInteger and toNumber,
// which take the leading digits of anything; a number typed now is read whole or not at all, so
// that "1OO" is refused instead of settling at 1.
//
// Both readings take, in ASCII or in the full-width forms of a Chinese keyboard, freely mixed:
// blanks (spaces and full-width spaces) before and after, then an optional minus ("-" or "－")
// right before the first digit, then digits. Nothing else: no plus sign, no thousands separator,
// no exponent, no unit. Whether a value is in range is the caller's to judge, so that "-5" or
// "50" gets the box's own range notice and not a claim that it is no number.
//
// Every text these accept reads to the same value by toInteger (whole numbers within 32 bits)
// and toNumber, so a typed text may be stored as typed and read back later by the lenient rules.

#include <cstdint>
#include <optional>
#include <string_view>

namespace lorvane {

// A whole number: the forms above and nothing more, so "40.5" is refused. A value beyond the 64-bit
// range reads as the nearest 64-bit bound, outside every range the program has.
std::optional<std::int64_t> readWholeNumber(std::string_view typed);

// A decimal number: the forms above, optionally followed by a point ("." or "．") and at least one
// more digit ("40.5", "0.5"; not ".5" or "40."). A value too large for a double reads as infinity.
std::optional<double> readDecimalNumber(std::string_view typed);

} // namespace lorvane
