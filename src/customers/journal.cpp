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
        return static_cast<JournalKind>(code);
    default:
        return std::nullopt;
    }
}

namespace {

// One line of a slip as the comparison reads it: without the blanks at its ends, and where its
// text ends in the slip.
struct SlipLine {
    std::string_view text;
    std::size_t end;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The lines of a slip that hold anything, whatever its line ends (CR LF, LF or CR alone) and
// whatever blanks stand at their ends. A UTF-8 byte order mark in front is no part of a slip. No
// second byte of a GBK character is a blank or a line break, so every cut is a character boundary.
std::vector<SlipLine> slipLines(std::string_view slip)
{
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    std::size_t at = slip.substr(0, Bom.size()) == Bom ? Bom.size() : 0;
    std::vector<SlipLine> lines;
    while (at < slip.size()) {
        std::size_t end = slip.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = slip.size();
        std::size_t first = at;
        std::size_t last = end;
        while (first < last && isBlank(slip[first]))
            ++first;
        while (last > first && isBlank(slip[last - 1]))
            --last;
        if (last > first)
            lines.push_back({slip.substr(first, last - first), last});
        at = end + 1;
    }
    return lines;
}

} // namespace

std::optional<CountedSlip> slipCoverage(std::string_view counted, std::string_view slip)
{
    // The same slip sent again may differ in what nobody sees: its line ends, blank lines, blanks
    // at the ends of lines, a byte order mark. Those never make it another slip.
    const std::vector<SlipLine> was = slipLines(counted);
    const std::vector<SlipLine> now = slipLines(slip);
    if (was.empty() || now.size() < was.size())
        return std::nullopt;
    for (std::size_t i = 0; i < was.size(); ++i) {
        if (was[i].text != now[i].text)
            return std::nullopt;
    }
    if (now.size() == was.size())
        return CountedSlip{LocalTime{}, slip.size(), true};
    return CountedSlip{LocalTime{}, was.empty() ? 0 : now[was.size() - 1].end, false};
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
