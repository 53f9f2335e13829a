#pragma once

// The pure step of a tally, as the 统计 button and `lorvane tally` run it on plain inputs: the
// engine over the board, the doubts and the slip box afterwards. Whether and what of the slip was
// counted before, and storing the change for the board's owner, are the steps before and after it
// (customers/slip_counting.h).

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
    Text slip; // GBK with CR LF, as the slip box holds it: stored and stamped whole
    // Where the part to count starts: after the part counted before when only the new part is
    // counted, 0 for the whole slip.
    std::size_t countFrom = 0;
    Text keywordText; // the keywords in force
    bool autoClear = true;
    bool filterBrackets = true;
    LocalTime time;
    BetLedger ledger; // the board before the tally
    int zodiacYear = FixedZodiacYear; // the lunar year whose signs and elements count
    bool audit = false; // also tell what each part of the slip gave
    bool doubts = false; // also find what may have been read wrongly (implies the audit)
    TaughtWords taughtWords = {}; // the words the user taught, read beside the table's
};

struct TallyResult {
    BetLedger ledger;
    Text slip; // what the slip box shows afterwards: cleared, or the whole slip stamped
    TallyAudit audit; // when asked for: the part counted as tallied and what each part of it gave
    // When asked for: the places a careful reader would read twice, placed in the part counted.
    std::vector<Doubt> doubts;
    // No bet was found in the slip: the caller stores, stamps and journals nothing and says so.
    bool countedNothing = false;
};

// Nothing but blanks, line breaks and full-width spaces: nothing to count.
bool isBlankSlip(std::string_view slip);

// The tally, with its reports in the order they are to be shown. A part to count with nothing but
// blanks is refused: nothing to count, nothing to stamp, nothing to save.
Outcome<TallyResult> tallySlip(const TallyInput& input);

// The answer 按建议改写 (and the tool's --rewrite) to a tally's doubts: the same tally with the part
// counted rewritten as `doubts` suggest (each rewrite placed in that part), the part counted before
// left as it was. Counted again by the same rules, it gives the board the rewritten slip says.
TallyInput rewrittenInput(const TallyInput& input, const std::vector<Doubt>& doubts);

} // namespace lorvane
