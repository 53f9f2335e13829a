#pragma once

// The tally as the 统计 button runs it, on plain inputs: the engine over the board, the notice
// when the tally belongs to no customer, and the slip box afterwards.

#include "interaction/notice.h"
#include "platform/clock.h"
#include "tally/bet_ledger.h"
#include "tally/category_table.h"
#include "tally/tally_audit.h"
#include "text/text.h"

#include <vector>

namespace lorvane {

struct TallyInput {
    Text slip; // GBK with CR LF, as the slip box holds it
    Text keywordText; // the keyword box as typed, saved or not
    bool autoClear = true;
    bool filterBrackets = true; // the saved setting
    int customerRow = 0; // the selected entry of the customer list: 0 the total entry, -1 none
    LocalTime time;
    BetLedger ledger; // the board before the tally
    int zodiacYear = FixedZodiacYear; // the lunar year whose signs and elements count
    bool audit = false; // also tell what each part of the slip gave
};

struct TallyOutcome {
    BetLedger ledger;
    Text slip; // what the slip box shows afterwards
    Reports reports; // to show, in order
    bool save = false; // the board belongs to the selected customer and is to be stored
    TallyAudit audit; // when asked for: the slip as tallied and what each part of it gave
};

TallyOutcome tallySlip(const TallyInput& input);

} // namespace lorvane
