#include "customers/journal.h"

#include "text/gbk.h"

#include <numeric>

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

bool isBlankOrBreak(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::optional<CountedSlip> slipCoverage(std::string_view counted, std::string_view slip)
{
    // The box may have gained or lost a line break at the end since the text was counted; that is
    // still the same slip. No second byte of a GBK character is a blank or a line break, so the
    // cut is a character boundary.
    std::size_t end = counted.size();
    while (end > 0 && isBlankOrBreak(counted[end - 1]))
        --end;
    if (end == 0 || slip.size() < end || slip.compare(0, end, counted.substr(0, end)) != 0)
        return std::nullopt;
    const std::string_view rest = slip.substr(end);
    const std::size_t next = rest.find_first_not_of(" \t\r\n");
    if (next == std::string_view::npos)
        return CountedSlip{LocalTime{}, slip.size(), true};
    const std::size_t lineEnd = rest.find_first_not_of(" \t");
    if (rest[lineEnd] != '\r' && rest[lineEnd] != '\n')
        return std::nullopt;
    return CountedSlip{LocalTime{}, end, false};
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
