#include "tally/tally_command.h"

#include "tally/tally_engine.h"
#include "tally/tally_notices.h"

namespace lorvane {

TallyOutcome tallySlip(const TallyInput& input)
{
    TallyOutcome outcome;
    outcome.ledger = input.ledger;
    outcome.reports = TallyEngine().run(input.slip, input.keywordText, input.filterBrackets, outcome.ledger,
        input.zodiacYear, input.audit ? &outcome.audit : nullptr);

    // The total entry stands for every customer at once, so a tally there belongs to nobody.
    if (input.customerRow == 0)
        outcome.reports.emplace_back(notices::NotSaved);
    outcome.save = input.customerRow > 0;
    outcome.slip = slipAfterTally(input.slip, input.autoClear, input.time);
    return outcome;
}

} // namespace lorvane
