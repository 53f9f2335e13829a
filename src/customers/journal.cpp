#include "customers/journal.h"

#include "text/gbk.h"

#include <numeric>
#include <vector>

namespace lorvane {

std::int64_t JournalEntry::totalChange() const
{
    return std::accumulate(deltas.begin(), deltas.end(), std::int64_t{0});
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
