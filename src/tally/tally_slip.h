#pragma once

// The tally as the 统计 button runs it, on plain inputs: the engine over the board, the notice
// when the tally belongs to no customer, and the slip box afterwards.

#include "board/board_owner.h"
#include "interaction/outcome.h"
#include "platform/clock.h"
#include "board/bet_ledger.h"
#include "tally/category_table.h"
#include "tally/audit/doubts.h"
#include "tally/taught_words.h"
#include "tally/audit/tally_audit.h"
#include "text/text.h"

namespace lorvane {

struct TallyInput {
    Text slip; // GBK with CR LF, as the slip box holds it
    Text keywordText; // the keywords in force
    bool autoClear = true;
    bool filterBrackets = true;
    BoardOwner owner = BoardOwner::nobody(); // whose figures the board holds
    LocalTime time;
    BetLedger ledger; // the board before the tally
    int zodiacYear = FixedZodiacYear; // the lunar year whose signs and elements count
    bool audit = false; // also tell what each part of the slip gave
    bool doubts = false; // also find what may have been read wrongly (implies the audit)
    TaughtWords taughtWords = {}; // the words the user taught, read beside the table's
};

struct TallyResult {
    BetLedger ledger;
    Text slip; // what the slip box shows afterwards
    bool save = false; // the board belongs to a customer and is to be stored for them
    TallyAudit audit; // when asked for: the slip as tallied and what each part of it gave
    std::vector<Doubt> doubts; // when asked for: the places a careful reader would read twice
    // No bet was found in the slip: the caller stores, stamps and journals nothing and says so.
    bool countedNothing = false;
};

// Nothing but blanks, line breaks and full-width spaces: nothing to count.
bool isBlankSlip(std::string_view slip);

// The tally, with its reports in the order they are to be shown. A slip with nothing but blanks
// is refused: nothing to count, nothing to stamp, nothing to save.
Outcome<TallyResult> tallySlip(const TallyInput& input);

} // namespace lorvane
