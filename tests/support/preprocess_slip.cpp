/*
 * Takes a slip through padding, optional bracket filtering, keyword normalisation and amount
 * marking, each step working on the text the one before it returned.
 */
#include "support/preprocess_slip.h"

#include "tally/tally_engine.h"

namespace lorvane {

Text markAmounts(std::string_view working)
{
    return markAmountsWith(working, AmountMarks::AsTheRuleRepeats);
}

Text preprocessSlip(std::string_view slip, std::string_view keywordText, bool filterBracketsOn)
{
    Text working = padSlip(slip);
    if (filterBracketsOn)
        working = filterBrackets(working);
    working = normaliseKeywords(working, keywordText);
    return markAmounts(working);
}

} // namespace lorvane
