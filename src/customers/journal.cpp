#include "customers/journal.h"

#include "text/gbk.h"

#include <numeric>
#include <random>
#include <vector>

namespace lorvane {

namespace {

// 49 changes of 64 bits each stay far inside 128 bits (a type GCC and Clang both have).
__extension__ using Wide = __int128;
__extension__ using WideMagnitude = unsigned __int128;

Wide exactTotal(const AmountChanges& deltas)
{
    Wide total = 0;
    for (const std::int64_t delta : deltas)
        total += delta;
    return total;
}

} // namespace

std::int64_t JournalEntry::totalChange() const
{
    const Wide total = exactTotal(deltas);
    if (total > INT64_MAX)
        return INT64_MAX;
    if (total < INT64_MIN)
        return INT64_MIN;
    return static_cast<std::int64_t>(total);
}

Text JournalEntry::totalChangeText(bool signedAbove) const
{
    const Wide total = exactTotal(deltas);
    WideMagnitude magnitude = static_cast<WideMagnitude>(total);
    if (total < 0)
        magnitude = -magnitude;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (total < 0)
        digits.insert(digits.begin(), '-');
    else if (total > 0 && signedAbove)
        digits.insert(digits.begin(), '+');
    return Text(digits);
}

std::string entryToken()
{
    // The system's own source of randomness, asked afresh for each token: two windows or scripts
    // writing at the same moment never make the same one.
    std::random_device source;
    static constexpr char Digits[] = "0123456789abcdef";
    std::string token;
    token.reserve(32);
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = source();
        for (int digit = 0; digit < 8; ++digit, bits >>= 4)
            token += Digits[bits & 0xF];
    }
    return token;
}

Text journalKindWord(JournalKind kind)
{
    switch (kind) {
    case JournalKind::Tally:
        return gbkText("统计");
    case JournalKind::Adjust:
        return gbkText("增减");
    case JournalKind::Clear:
        return gbkText("清除");
    case JournalKind::Undo:
        return gbkText("撤销");
    case JournalKind::Opening:
        return gbkText("期初");
    case JournalKind::Close:
        return gbkText("结账");
    }
    // A kind written by a later version.
    return gbkText("其他");
}

std::optional<JournalKind> journalKindOfCode(std::int64_t code)
{
    switch (code) {
    case static_cast<std::int64_t>(JournalKind::Tally):
    case static_cast<std::int64_t>(JournalKind::Adjust):
    case static_cast<std::int64_t>(JournalKind::Clear):
    case static_cast<std::int64_t>(JournalKind::Undo):
    case static_cast<std::int64_t>(JournalKind::Opening):
    case static_cast<std::int64_t>(JournalKind::Close):
        return static_cast<JournalKind>(code);
    default:
        return std::nullopt;
    }
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The lines of a slip that hold anything, one at a time, whatever its line ends (CR LF, LF or CR
// alone) and whatever blanks stand at their ends. A UTF-8 byte order mark in front is no part of a
// slip. No second byte of a GBK character is a blank or a line break, so every cut is a character
// boundary.
class LineReader {
public:
    explicit LineReader(std::string_view slip)
        : m_slip(slip)
    {
        constexpr std::string_view Bom = "\xEF\xBB\xBF";
        m_at = slip.substr(0, Bom.size()) == Bom ? Bom.size() : 0;
    }

    // The next line's text and where it ends in the slip; nothing after the last.
    std::optional<std::pair<std::string_view, std::size_t>> next()
    {
        while (m_at < m_slip.size()) {
            std::size_t end = m_slip.find_first_of("\r\n", m_at);
            if (end == std::string_view::npos)
                end = m_slip.size();
            std::size_t first = m_at;
            std::size_t last = end;
            m_at = end + 1;
            while (first < last && isBlank(m_slip[first]))
                ++first;
            while (last > first && isBlank(m_slip[last - 1]))
                --last;
            if (last > first)
                return std::make_pair(m_slip.substr(first, last - first), last);
        }
        return std::nullopt;
    }

private:
    std::string_view m_slip;
    std::size_t m_at = 0;
};

} // namespace

SlipToFind::SlipToFind(std::string_view slip)
    : m_slip(slip)
{
    LineReader reader(slip);
    while (const auto line = reader.next())
        m_lines.push_back({line->first, line->second});
}

std::optional<CountedSlip> SlipToFind::coveredBy(std::string_view counted) const
{
    // The same slip sent again may differ in what nobody sees: its line ends, blank lines, blanks
    // at the ends of lines, a byte order mark. Those never make it another slip. A counted text is
    // read only as far as it matches: most differ in their first line.
    LineReader reader(counted);
    std::size_t matched = 0;
    while (const auto line = reader.next()) {
        if (matched == m_lines.size() || line->first != m_lines[matched].text)
            return std::nullopt;
        ++matched;
    }
    if (matched == 0)
        return std::nullopt;
    if (matched == m_lines.size())
        return CountedSlip{LocalTime{}, m_slip.size(), true};
    return CountedSlip{LocalTime{}, m_lines[matched - 1].end, false};
}

std::optional<CountedSlip> slipCoverage(std::string_view counted, std::string_view slip)
{
    return SlipToFind(slip).coveredBy(counted);
}

std::optional<LocalTime> parseTimestamp(std::string_view text)
{
    // "YYYY/MM/DD HH:MM:SS": six runs of digits between the separators formatTimestamp writes.
    int fields[6] = {};
    const char separators[5] = {'/', '/', ' ', ':', ':'};
    std::size_t at = 0;
    for (int f = 0; f < 6; ++f) {
        if (f > 0) {
            if (at >= text.size() || text[at] != separators[f - 1])
                return std::nullopt;
            ++at;
        }
        const std::size_t start = at;
        int value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6)
            value = value * 10 + (text[at++] - '0');
        if (at == start)
            return std::nullopt;
        fields[f] = value;
    }
    if (at != text.size())
        return std::nullopt;
    return LocalTime{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
}

Text firstLine(std::string_view slip)
{
    return Text(slip.substr(0, slip.find_first_of("\r\n")));
}

} // namespace lorvane
