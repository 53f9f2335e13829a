#include "tally/audit_rows.h"

#include <algorithm>
#include <cctype>

namespace lorvane {

namespace {

// Characters that say nothing by themselves: blanks, line breaks and punctuation, half-width or
// full-width (the symbol row of GBK and the full-width forms other than digits and letters).
bool isFiller(std::string_view slip, std::size_t pos, std::size_t len)
{
    const auto lead = static_cast<unsigned char>(slip[pos]);
    if (len == 1)
        return lead <= ' ' || lead == 0x7F || (lead < 0x80 && !std::isalnum(lead));
    const auto trail = static_cast<unsigned char>(slip[pos + 1]);
    if (lead == 0xA1)
        return true;
    if (lead == 0xA3) {
        const bool digit = trail >= 0xB0 && trail <= 0xB9;
        const bool letter = (trail >= 0xC1 && trail <= 0xDA) || (trail >= 0xE1 && trail <= 0xFA);
        return !digit && !letter;
    }
    return false;
}

class SlipLines {
public:
    explicit SlipLines(std::string_view slip)
    {
        for (std::size_t pos = slip.find('\n'); pos != std::string_view::npos; pos = slip.find('\n', pos + 1))
            m_breaks.push_back(pos);
    }

    // The 1-based line of the character at `pos`; a line break belongs to the line it ends.
    int lineOf(std::size_t pos) const
    {
        return 1 + static_cast<int>(std::lower_bound(m_breaks.begin(), m_breaks.end(), pos) - m_breaks.begin());
    }

private:
    std::vector<std::size_t> m_breaks;
};

AuditRow rowOver(std::string_view slip, AuditKind kind, std::size_t first, std::size_t last)
{
    AuditRow row;
    row.kind = kind;
    row.begin = first;
    row.end = last + charLengthAt(slip, last);
    return row;
}

} // namespace

std::vector<AuditRow> auditRows(
    std::string_view slip, const SlipTrace& trace, const std::vector<BetCounter::Record>& records)
{
    std::vector<AuditRow> rows;
    if (slip.empty())
        return rows;
    const std::vector<std::uint32_t>& origins = trace.origins();
    rows.reserve(records.size() + trace.dropped().size());
    for (const BetCounter::Record& record : records) {
        AuditRow row = rowOver(slip, record.kind, origins[record.first], origins[record.last]);
        row.hasAmount = record.hasAmount;
        row.amount = record.amount;
        row.count = record.count;
        row.sum = static_cast<std::int64_t>(record.amount) * record.count;
        rows.push_back(row);
    }

    // A remark can be dropped in pieces, one kind of bracket after another, and a later one can
    // hold an earlier one: what overlaps is one remark.
    std::vector<SlipTrace::Span> dropped = trace.dropped();
    std::sort(dropped.begin(), dropped.end(),
        [](const SlipTrace::Span& a, const SlipTrace::Span& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < dropped.size();) {
        std::uint32_t last = dropped[i].last;
        std::size_t j = i + 1;
        for (; j < dropped.size() && dropped[j].first <= last; ++j)
            last = std::max(last, dropped[j].last);
        rows.push_back(rowOver(slip, AuditKind::Bracket, dropped[i].first, last));
        i = j;
    }

    auto inSlipOrder = [](const AuditRow& a, const AuditRow& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
    };
    std::stable_sort(rows.begin(), rows.end(), inSlipOrder);

    // What lies in no row, trimmed of fillers at both ends, is what the tally passed over.
    std::vector<AuditRow> ignored;
    auto passOver = [&](std::size_t from, std::size_t to) {
        std::size_t first = to, last = to;
        for (std::size_t pos = from; pos < to;) {
            const std::size_t len = charLengthAt(slip, pos);
            if (!isFiller(slip, pos, len)) {
                if (first == to)
                    first = pos;
                last = pos;
            }
            pos += len;
        }
        if (first != to)
            ignored.push_back(rowOver(slip, AuditKind::Ignored, first, last));
    };
    std::size_t covered = 0;
    for (const AuditRow& row : rows) {
        if (row.begin > covered)
            passOver(covered, row.begin);
        covered = std::max(covered, row.end);
    }
    passOver(covered, slip.size());
    if (!ignored.empty()) {
        const auto middle = static_cast<std::ptrdiff_t>(rows.size());
        rows.insert(rows.end(), ignored.begin(), ignored.end());
        std::inplace_merge(rows.begin(), rows.begin() + middle, rows.end(), inSlipOrder);
    }

    const SlipLines lines(slip);
    for (AuditRow& row : rows) {
        row.firstLine = lines.lineOf(row.begin);
        row.lastLine = lines.lineOf(row.end - 1);
    }
    return rows;
}

} // namespace lorvane
