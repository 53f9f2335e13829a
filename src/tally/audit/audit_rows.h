#pragma once

#include "tally/bet_counter.h"
#include "tally/audit/slip_trace.h"
#include "tally/audit/tally_audit.h"

#include <vector>

namespace lorvane {

// Whether the slip character of `len` bytes at `pos` says nothing by itself: a blank, a line break
// or punctuation, half-width or full-width (the symbol row of GBK and the full-width forms other
// than digits and letters).
bool isFiller(std::string_view slip, std::size_t pos, std::size_t len);

// Builds the audit's rows while the counter reads the bets: each bet is placed in the slip through
// the trace as it is heard of. At the end come the remarks the bracket filter dropped, and every
// other stretch of the slip that holds more than blanks, line breaks and punctuation.
class AuditCollector : public BetCounter::Listener {
public:
    // The trace must be complete: the counter reads the text it ends with.
    AuditCollector(std::string_view slip, const SlipTrace& trace);

    void read(const BetCounter::Record& record) override;

    // All rows in slip order, with their lines, and the notes on them.
    struct Result {
        std::vector<AuditRow> rows;
        std::vector<AuditNote> notes;
    };
    Result finish();

private:
    void place(const AuditRow& row);
    void cover(const AuditRow& row);
    void passOver(std::size_t to);

    std::string_view m_slip;
    const SlipTrace& m_trace;
    std::vector<AuditRow> m_remarks;
    std::size_t m_nextRemark = 0;
    // The rows in slip order as long as the bets come in that order, with the remarks and the
    // passed-over text between them; otherwise the bets as they came.
    std::vector<AuditRow> m_rows;
    std::vector<AuditNote> m_notes; // each with the index its row has in m_rows
    bool m_inOrder = true;
    std::size_t m_covered = 0; // the end of the slip text the rows placed so far reach
};

} // namespace lorvane
