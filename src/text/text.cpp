#include "text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lorvane {

namespace {

std::size_t clampCount(std::string_view s, int n)
{
    return std::min(static_cast<std::size_t>(n), s.size());
}

bool isWhiteSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Walks a text character by character with the full-width forms folded to ASCII, without
// building the folded copy: the number rules only ever look at a short prefix.
class FoldedReader {
public:
    explicit FoldedReader(std::string_view s)
        : m_s(s)
    {
    }

    bool atEnd() const { return m_pos >= m_s.size(); }

    // The current character: its folded byte when it folds to one, otherwise 0 for "something
    // that is neither a digit, a sign, a point nor white space".
    unsigned char peek() const
    {
        const auto c = static_cast<unsigned char>(m_s[m_pos]);
        if (c < 0x80)
            return c;
        if (m_pos + 1 >= m_s.size())
            return 0;
        const auto d = static_cast<unsigned char>(m_s[m_pos + 1]);
        if (c == 0xA3 && d >= 0xA1 && d <= 0xFE)
            return static_cast<unsigned char>(d - 0x80);
        if (c == 0xA1) {
            if (d == 0xA1)
                return ' ';
            if (d == 0xAB)
                return '~';
            if (d == 0xEE || d == 0xEF)
                return '*';
        }
        return 0;
    }

    void advance() { m_pos += charLengthAt(m_s, m_pos); }

private:
    std::string_view m_s;
    std::size_t m_pos = 0;
};

} // namespace

int textLength(std::string_view s)
{
    return static_cast<int>(s.size());
}

Text leftBytes(std::string_view s, int n)
{
    if (n <= 0)
        return {};
    return Text(s.substr(0, clampCount(s, n)));
}

Text rightBytes(std::string_view s, int n)
{
    if (n <= 0)
        return {};
    const std::size_t count = clampCount(s, n);
    return Text(s.substr(s.size() - count));
}

Text midBytes(std::string_view s, int start, int n)
{
    if (start < 1 || static_cast<std::size_t>(start) > s.size() || n <= 0)
        return {};
    return Text(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

namespace {

// Words here are a few bytes long: a loop beats a call to memcmp.
bool sameBytes(const char* at, std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (at[i] != bytes[i])
            return false;
    return true;
}

} // namespace

std::size_t findAtCharStart(std::string_view s, std::string_view sub, std::size_t from)
{
    if (from > s.size())
        return std::string_view::npos;
    if (sub.empty())
        return from < s.size() ? from : std::string_view::npos;

    // memchr finds the candidates fast; a candidate is kept only if the rest of the bytes match
    // and it starts on a character. Every byte below 0x80 ends a character, and each byte from
    // 0x80 up starts one of two bytes, so a candidate starts a character when an even number of
    // such bytes stands right before it, counted back to the last byte below 0x80 or to a place
    // known to start one (the cursor, which a candidate found inside a character moves past it:
    // each byte is looked at once in all). memmem would do the same with a costly set-up per
    // call, and the passes make many short searches.
    const char first = sub.front();
    const std::string_view rest = sub.substr(1);
    std::size_t cursor = from;
    std::size_t searchFrom = from;
    while (searchFrom + sub.size() <= s.size()) {
        const void* hit = std::memchr(s.data() + searchFrom, first, s.size() - sub.size() + 1 - searchFrom);
        if (!hit)
            return std::string_view::npos;
        const auto candidate = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
        searchFrom = candidate + 1;
        if (!sameBytes(s.data() + candidate + 1, rest))
            continue;
        std::size_t start = candidate;
        while (start > cursor && static_cast<unsigned char>(s[start - 1]) >= 0x80)
            --start;
        if ((candidate - start) % 2 == 0)
            return candidate;
        cursor = candidate + 1;
    }
    return std::string_view::npos;
}

int findText(std::string_view s, std::string_view sub, int start)
{
    if (s.empty())
        return -1;
    if (start < 1)
        start = 1;
    if (static_cast<std::size_t>(start) > s.size())
        return -1;
    // The start position is taken as a character start, as a caller that passes a position
    // it found earlier expects.
    const std::size_t pos = findAtCharStart(s, sub, static_cast<std::size_t>(start - 1));
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos) + 1;
}

namespace {

bool equalsIgnoringAsciiCase(const char* a, std::string_view b)
{
    for (std::size_t i = 0; i < b.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

Text replaceAll(std::string_view s, std::string_view old, std::string_view replacement, bool caseSensitive)
{
    if (s.empty() || old.empty())
        return Text(s);
    Text out;
    out.reserve(s.size() + (replacement.size() > old.size() ? s.size() / 4 : 0));
    std::size_t pos = 0;
    if (caseSensitive) {
        // Scanning resumes right after each match: the emitted text is never scanned again.
        for (;;) {
            const std::size_t hit = findAtCharStart(s, old, pos);
            if (hit == std::string_view::npos)
                break;
            out.append(s.substr(pos, hit - pos));
            out.append(replacement);
            pos = hit + old.size();
        }
        out.append(s.substr(pos));
        return out;
    }
    while (pos < s.size()) {
        if (s.size() - pos >= old.size() && equalsIgnoringAsciiCase(s.data() + pos, old)) {
            out.append(replacement);
            pos += old.size();
            continue;
        }
        const std::size_t len = charLengthAt(s, pos);
        out.append(s.substr(pos, len));
        pos += len;
    }
    return out;
}

TextList splitText(std::string_view s, std::string_view sep)
{
    TextList pieces;
    if (s.empty())
        return pieces;
    if (sep.empty()) {
        pieces.emplace_back(s);
        return pieces;
    }
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = findAtCharStart(s, sep, pos);
        if (hit == std::string_view::npos)
            break;
        pieces.emplace_back(s.substr(pos, hit - pos));
        pos = hit + sep.size();
    }
    if (pos < s.size())
        pieces.emplace_back(s.substr(pos));
    return pieces;
}

Text trimSpaces(std::string_view s)
{
    auto isBlankAt = [&](std::size_t pos, std::size_t len) {
        return (len == 1 && s[pos] == ' ') || (len == 2 && s[pos] == '\xA1' && s[pos + 1] == '\xA1');
    };
    std::size_t begin = 0;
    while (begin < s.size() && isBlankAt(begin, charLengthAt(s, begin)))
        begin += charLengthAt(s, begin);
    // Trailing blanks are found walking forward, since a byte seen from the end cannot tell
    // whether it is the second half of a character.
    std::size_t end = begin;
    for (std::size_t pos = begin; pos < s.size();) {
        const std::size_t len = charLengthAt(s, pos);
        if (!isBlankAt(pos, len))
            end = pos + len;
        pos += len;
    }
    return Text(s.substr(begin, end - begin));
}

std::int32_t toInteger(std::string_view s)
{
    FoldedReader reader(s);
    while (!reader.atEnd() && isWhiteSpace(reader.peek()))
        reader.advance();
    bool negative = false;
    if (!reader.atEnd() && (reader.peek() == '+' || reader.peek() == '-')) {
        negative = reader.peek() == '-';
        reader.advance();
    }
    // Unsigned arithmetic wraps modulo 2^32, which is the rule for over-long digit strings.
    std::uint32_t value = 0;
    while (!reader.atEnd() && reader.peek() >= '0' && reader.peek() <= '9') {
        value = value * 10u + static_cast<std::uint32_t>(reader.peek() - '0');
        reader.advance();
    }
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

namespace {

// The value of a decimal number text as strtod gives it, whatever the locale: from_chars knows no
// locale and no leading "+", and leaves a value too large or too small for a double to its caller,
// where strtod gives the infinity or the zero with the number's sign.
double decimalValue(std::string_view number)
{
    const bool negative = !number.empty() && number.front() == '-';
    if (!number.empty() && (number.front() == '+' || number.front() == '-'))
        number.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Where the first significant digit stands decides: at or above the units place, the number
        // is too large; below it, too small.
        const std::size_t exponentAt = number.find_first_of("eE");
        const std::string_view mantissa = number.substr(0, exponentAt);
        long long exponent = 0;
        if (exponentAt != std::string_view::npos) {
            std::string_view digits = number.substr(exponentAt + 1);
            const bool exponentNegative = !digits.empty() && digits.front() == '-';
            if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
                digits.remove_prefix(1);
            for (const char c : digits)
                exponent = std::min(exponent * 10 + (c - '0'), 1LL << 40);
            if (exponentNegative)
                exponent = -exponent;
        }
        const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
        const std::size_t first = mantissa.find_first_of("123456789");
        const long long place = first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point);
        value = place + exponent > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

} // namespace

double toNumber(std::string_view s)
{
    FoldedReader reader(s);
    while (!reader.atEnd() && isWhiteSpace(reader.peek()))
        reader.advance();
    // Collect the longest prefix of the decimal form strtod accepts; hex, inf and nan are not
    // numbers here.
    std::string number;
    auto take = [&] {
        number.push_back(static_cast<char>(reader.peek()));
        reader.advance();
    };
    auto isDigit = [&] { return !reader.atEnd() && reader.peek() >= '0' && reader.peek() <= '9'; };
    if (!reader.atEnd() && (reader.peek() == '+' || reader.peek() == '-'))
        take();
    bool digits = false;
    while (isDigit()) {
        take();
        digits = true;
    }
    if (!reader.atEnd() && reader.peek() == '.') {
        take();
        while (isDigit()) {
            take();
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (!reader.atEnd() && (reader.peek() == 'e' || reader.peek() == 'E')) {
        const std::size_t mantissaEnd = number.size();
        take();
        if (!reader.atEnd() && (reader.peek() == '+' || reader.peek() == '-'))
            take();
        if (!isDigit())
            number.resize(mantissaEnd);
        while (isDigit())
            take();
    }
    return decimalValue(number);
}

Text integerToText(std::int64_t i)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, i);
    return Text(buffer, result.ptr);
}

Text numberToText(double x)
{
    // to_chars with general format and a precision is "%.13g" in the C locale.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 13);
    return Text(buffer, result.ptr);
}

Text twoDigit(int n)
{
    return rightBytes("0" + integerToText(n), 2);
}

} // namespace lorvane
