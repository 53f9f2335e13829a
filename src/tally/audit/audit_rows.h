#pragma once

#include "tally/bet_counter.h"
#include "tally/audit/slip_trace.h"
#include "tally/audit/tally_audit.h"

#include <vector>

namespace lorvane {

// Builds the audit's rows while the counter reads the bets: each bet is placed in the slip through
// the trace as it is heard of. At the end come the remarks the bracket filter dropped, and every
// other stretch of the slip that holds more than blanks, line breaks and punctuation.
class AuditCollector : public BetCounter::Listener {
public:
    // The trace must be complete: the counter reads the text it ends with.
    AuditCollector(std::string_view slip, const SlipTrace& trace);

    void read(const BetCounter::Record& record) override;

    // All rows in slip order, with their lines.
    std::vector<AuditRow> finish();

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
    bool m_inOrder = true;
    std::size_t m_covered = 0; // the end of the slip text the rows placed so far reach
};

} // namespace lorvane
