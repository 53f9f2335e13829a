#pragma once

#include "tally/bet_counter.h"
#include "tally/slip_trace.h"
#include "tally/tally_audit.h"

#include <vector>

namespace lorvane {

// The audit's rows, in slip order: the bets as the counter read them and the remarks the bracket
// filter dropped, both placed in the slip through the trace, and every other stretch of the slip
// that holds more than blanks, line breaks and punctuation.
std::vector<AuditRow> auditRows(
    std::string_view slip, const SlipTrace& trace, const std::vector<BetCounter::Record>& records);

} // namespace lorvane
