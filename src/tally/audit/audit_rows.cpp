#include "tally/audit/audit_rows.h"

#include "platform/memory.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>

namespace lorvane {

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

namespace {

AuditRow rowOver(std::string_view slip, AuditKind kind, std::size_t first, std::size_t last)
{
    AuditRow row;
    row.kind = kind;
    row.begin = static_cast<std::uint32_t>(first);
    row.end = static_cast<std::uint32_t>(last + charLengthAt(slip, last));
    return row;
}

bool inSlipOrder(const AuditRow& a, const AuditRow& b)
{
    return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
}

// A remark can be dropped in pieces, one kind of bracket after another, and a later one can hold
// an earlier one: what overlaps is one remark.
std::vector<AuditRow> remarkRows(std::string_view slip, std::vector<SlipTrace::Span> dropped)
{
    std::sort(dropped.begin(), dropped.end(),
        [](const SlipTrace::Span& a, const SlipTrace::Span& b) { return a.first < b.first; });
    std::vector<AuditRow> rows;
    rows.reserve(dropped.size());
    adviseLargeBuffer(rows.data(), rows.capacity() * sizeof(AuditRow));
    for (std::size_t i = 0; i < dropped.size();) {
        std::uint32_t last = dropped[i].last;
        std::size_t j = i + 1;
        for (; j < dropped.size() && dropped[j].first <= last; ++j)
            last = std::max(last, dropped[j].last);
        rows.push_back(rowOver(slip, AuditKind::Bracket, dropped[i].first, last));
        i = j;
    }
    return rows;
}

// The rows' lines, from one walk over the line breaks: the rows start in slip order, and a row's
// last line is found onwards from its first.
void numberLines(std::string_view slip, std::vector<AuditRow>& rows)
{
    std::size_t breakAt = slip.find('\n');
    int line = 1;
    for (AuditRow& row : rows) {
        while (breakAt < row.begin) {
            ++line;
            breakAt = slip.find('\n', breakAt + 1);
        }
        row.firstLine = line;
        int last = line;
        for (std::size_t at = breakAt; at < row.end - 1; at = slip.find('\n', at + 1))
            ++last;
        row.lastLine = last;
    }
}

} // namespace

AuditCollector::AuditCollector(std::string_view slip, const SlipTrace& trace)
    : m_slip(slip)
    , m_trace(trace)
    , m_remarks(remarkRows(slip, trace.dropped()))
{
    // Room for the rows of a dense slip, so that a long one is not copied as it grows; what is
    // never used is never touched.
    constexpr std::size_t MostReserved = (64u << 20) / sizeof(AuditRow);
    m_rows.reserve(std::min(MostReserved, slip.size() / 3 + 2 * m_remarks.size() + 8));
    adviseLargeBuffer(m_rows.data(), m_rows.capacity() * sizeof(AuditRow));
}

void AuditCollector::read(const BetCounter::Record& record)
{
    if (m_slip.empty())
        return;
    AuditRow row
        = rowOver(m_slip, record.kind, m_trace.originOf(record.first), m_trace.originOf(record.last));
    row.hasAmount = record.hasAmount;
    row.amount = record.amount;
    row.count = record.count;
    row.numbers = record.numbers;
    // The parts of a bet that stand apart are what a doubt about it names; a bet written the usual
    // way costs nothing more.
    const bool riding = record.kind == AuditKind::Each && record.numbersAbove;
    const bool amountAway = (record.kind == AuditKind::Each || record.kind == AuditKind::NoNumber)
        && record.amountFound && (record.amountApart || record.amountFromWord);
    std::optional<AuditNote> note;
    if (riding || amountAway) {
        note.emplace();
        note->each = m_trace.originOf(record.eachAt);
        note->numbersAbove = riding;
        if (record.amountFound) {
            note->amountBegin = m_trace.originOf(record.amountFirst);
            const std::uint32_t last = m_trace.originOf(record.amountLast);
            note->amountEnd = static_cast<std::uint32_t>(last + charLengthAt(m_slip, last));
            note->amountApart = record.amountApart;
            note->amountFromWord = record.amountFromWord;
        }
    }
    // The counter tells of a bet when it ends; only a pair bet inside an each bet ends before the
    // bet that holds it. Then the rows are put in order at the end.
    if (m_inOrder && !m_rows.empty() && inSlipOrder(row, m_rows.back()))
        m_inOrder = false;
    if (m_inOrder)
        place(row);
    else
        m_rows.push_back(row);
    if (note) {
        note->row = static_cast<std::uint32_t>(m_rows.size() - 1);
        m_notes.push_back(*note);
    }
}

// A row in slip order, after the remarks before it and what was passed over up to it.
void AuditCollector::place(const AuditRow& row)
{
    while (m_nextRemark < m_remarks.size() && inSlipOrder(m_remarks[m_nextRemark], row))
        cover(m_remarks[m_nextRemark++]);
    cover(row);
}

void AuditCollector::cover(const AuditRow& row)
{
    if (row.begin > m_covered)
        passOver(row.begin);
    m_covered = std::max<std::size_t>(m_covered, row.end);
    m_rows.push_back(row);
}

// What lies in no row up to `to`, trimmed of fillers at both ends, is what the tally passed over.
void AuditCollector::passOver(std::size_t to)
{
    std::size_t first = to, last = to;
    for (std::size_t pos = m_covered; pos < to;) {
        const std::size_t len = charLengthAt(m_slip, pos);
        if (!isFiller(m_slip, pos, len)) {
            if (first == to)
                first = pos;
            last = pos;
        }
        pos += len;
    }
    if (first != to)
        m_rows.push_back(rowOver(m_slip, AuditKind::Ignored, first, last));
}

AuditCollector::Result AuditCollector::finish()
{
    if (!m_inOrder) {
        // Placed again from the start, in order; the notes follow their rows.
        constexpr std::uint32_t NoNote = static_cast<std::uint32_t>(-1);
        std::vector<std::uint32_t> noteOf(m_rows.size(), NoNote);
        for (std::size_t i = 0; i < m_notes.size(); ++i)
            noteOf[m_notes[i].row] = static_cast<std::uint32_t>(i);
        std::vector<std::uint32_t> bets;
        bets.reserve(m_rows.size());
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].kind != AuditKind::Bracket && m_rows[i].kind != AuditKind::Ignored)
                bets.push_back(static_cast<std::uint32_t>(i));
        }
        std::stable_sort(bets.begin(), bets.end(),
            [this](std::uint32_t a, std::uint32_t b) { return inSlipOrder(m_rows[a], m_rows[b]); });
        const std::vector<AuditRow> placed = std::move(m_rows);
        m_rows.clear();
        m_rows.reserve(placed.size());
        m_nextRemark = 0;
        m_covered = 0;
        for (std::uint32_t i : bets) {
            place(placed[i]);
            if (noteOf[i] != NoNote)
                m_notes[noteOf[i]].row = static_cast<std::uint32_t>(m_rows.size() - 1);
        }
        std::sort(m_notes.begin(), m_notes.end(),
            [](const AuditNote& a, const AuditNote& b) { return a.row < b.row; });
        m_inOrder = true;
    }
    while (m_nextRemark < m_remarks.size())
        cover(m_remarks[m_nextRemark++]);
    if (!m_slip.empty())
        passOver(m_slip.size());
    numberLines(m_slip, m_rows);
    return {std::move(m_rows), std::move(m_notes)};
}

} // namespace lorvane
