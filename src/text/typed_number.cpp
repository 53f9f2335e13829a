#include "text/typed_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace lorvane {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The typed text in ASCII with the blanks around it cut off, or nothing when it holds a two-byte
// character other than the few a number is written with. Only the full-width digits, minus,
// point and space fold here, not every form toInteger folds: "～" or "★" are never part of a
// number anyone typed.
std::optional<std::string> numberCharacters(std::string_view typed)
{
    std::string folded;
    folded.reserve(typed.size());
    for (std::size_t pos = 0; pos < typed.size();) {
        const auto c = static_cast<unsigned char>(typed[pos]);
        if (c < 0x80) {
            folded.push_back(static_cast<char>(c));
            ++pos;
            continue;
        }
        if (pos + 1 >= typed.size())
            return std::nullopt;
        const auto d = static_cast<unsigned char>(typed[pos + 1]);
        if (c == 0xA3 && ((d >= 0xB0 && d <= 0xB9) || d == 0xAD || d == 0xAE))
            folded.push_back(static_cast<char>(d - 0x80));
        else if (c == 0xA1 && d == 0xA1)
            folded.push_back(' ');
        else
            return std::nullopt;
        pos += 2;
    }
    const std::size_t first = folded.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return folded.substr(first, folded.find_last_not_of(' ') + 1 - first);
}

// Where the digits of `s` that start at `from` end.
std::size_t digitsEnd(const std::string& s, std::size_t from)
{
    while (from < s.size() && isDigit(s[from]))
        ++from;
    return from;
}

} // namespace

std::optional<std::int64_t> readWholeNumber(std::string_view typed)
{
    const std::optional<std::string> s = numberCharacters(typed);
    if (!s)
        return std::nullopt;
    const bool negative = !s->empty() && s->front() == '-';
    const std::size_t begin = negative ? 1 : 0;
    if (begin == s->size() || digitsEnd(*s, begin) != s->size())
        return std::nullopt;
    // The magnitude saturates at the bound of its sign; the 64-bit minimum has one more than the
    // maximum, which is why the bound is chosen before the sign is applied.
    const std::uint64_t bound = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    for (std::size_t i = begin; i < s->size(); ++i) {
        const auto digit = static_cast<std::uint64_t>((*s)[i] - '0');
        magnitude = magnitude > (bound - digit) / 10 ? bound : magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<std::int64_t>(magnitude);
    return magnitude == bound ? std::numeric_limits<std::int64_t>::min()
                              : -static_cast<std::int64_t>(magnitude);
}

std::optional<double> readDecimalNumber(std::string_view typed)
{
    const std::optional<std::string> s = numberCharacters(typed);
    if (!s)
        return std::nullopt;
    const bool negative = !s->empty() && s->front() == '-';
    const std::size_t begin = negative ? 1 : 0;
    const std::size_t wholeEnd = digitsEnd(*s, begin);
    if (wholeEnd == begin)
        return std::nullopt;
    if (wholeEnd != s->size()) {
        if ((*s)[wholeEnd] != '.' || wholeEnd + 1 == s->size() || digitsEnd(*s, wholeEnd + 1) != s->size())
            return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error]
        = std::from_chars(s->data(), s->data() + s->size(), value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Without an exponent only a long run of digits leaves the double's range: upward when a
        // digit before the point is not 0, as toNumber reads it too.
        const std::string_view whole(s->data() + begin, wholeEnd - begin);
        value = whole.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
        if (negative)
            value = -value;
    }
    return value;
}

} // namespace lorvane
