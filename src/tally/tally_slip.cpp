#include "tally/tally_slip.h"

#include "tally/tally_engine.h"
#include "tally/tally_notices.h"

#include <algorithm>

namespace lorvane {

// Blanks, line breaks and the full-width space (GBK A1 A1) that chat programs pad with.
bool isBlankSlip(std::string_view slip)
{
    for (std::size_t i = 0; i < slip.size();) {
        const char c = slip[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (static_cast<unsigned char>(c) == 0xA1 && i + 1 < slip.size()
            && static_cast<unsigned char>(slip[i + 1]) == 0xA1) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

namespace {

std::string_view countedPart(const TallyInput& input)
{
    return std::string_view(input.slip).substr(std::min(input.countFrom, input.slip.size()));
}

} // namespace

Outcome<TallyResult> tallySlip(const TallyInput& input)
{
    const std::string_view part = countedPart(input);
    if (isBlankSlip(part))
        return notices::EmptySlip;

    TallyResult result;
    result.ledger = input.ledger;
    const bool audit = input.audit || input.doubts;
    Reports reports = TallyEngine().run(part, input.keywordText, input.filterBrackets, result.ledger,
        input.zodiacYear, input.taughtWords, audit ? &result.audit : nullptr);
    if (input.doubts)
        result.doubts = findDoubts(result.audit, tableWords(input.zodiacYear, input.keywordText, input.taughtWords));
    // The audit knows every bet; without it a slip whose bets added nothing to any entry ("01各0")
    // is taken for one without bets, which it is to the board.
    if (audit)
        result.countedNothing = std::none_of(
            result.audit.rows.begin(), result.audit.rows.end(), [](const AuditRow& row) { return row.counted(); });
    else
        result.countedNothing = result.ledger.entries() == input.ledger.entries();

    result.slip = slipAfterTally(input.slip, input.autoClear, input.time);
    Outcome<TallyResult> outcome(std::move(result));
    outcome.reports() = std::move(reports);
    return outcome;
}

TallyInput rewrittenInput(const TallyInput& input, const std::vector<Doubt>& doubts)
{
    TallyInput rewritten = input;
    const std::size_t from = std::min(input.countFrom, input.slip.size());
    rewritten.slip = Text(std::string_view(input.slip).substr(0, from)) + rewrittenSlip(countedPart(input), doubts);
    return rewritten;
}

} // namespace lorvane
