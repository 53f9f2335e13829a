#pragma once

#include "interaction/notice.h"
#include "platform/clock.h"
#include "board/bet_ledger.h"
#include "tally/category_table.h"
#include "tally/taught_words.h"
#include "tally/audit/tally_audit.h"
#include "text/text.h"

#include <optional>

namespace lorvane {

class SlipTrace;

// Pre-processing of a slip into the working text: padding, bracket filtering (when on), amount
// keyword normalisation with the user's "."-separated list, and the "元" mark after each amount.
// With a trace, each step also tells it where the bytes of its result came from.
Text padSlip(std::string_view slip, SlipTrace* trace = nullptr);
Text filterBrackets(std::string_view working, SlipTrace* trace = nullptr);
Text normaliseKeywords(std::string_view working, std::string_view keywordText, SlipTrace* trace = nullptr);
Text markAmounts(std::string_view working);
// As markAmounts, but one mark where markAmounts puts several in a row. A text that occurs k times
// gets k marks at each place, so the text would grow with the square of the slip; the extra marks
// only make segments that hold nothing but 元, which the each pass skips, so the tally counts on
// this text and comes out the same.
Text markAmountsOnce(std::string_view working, SlipTrace* trace = nullptr);
Text preprocessSlip(std::string_view slip, std::string_view keywordText, bool filterBracketsOn);

// Adds "NN=amount" bets on 01 to 49. Returns how many bets, on any number, carried an amount outside
// the 32-bit range (those add nothing).
int addPairBets(const TextList& pairs, BetLedger& ledger);

// The first whole number of an amount text: an optional minus and ASCII digits, as the pattern
// "-?\d+" finds it; empty when there is none.
std::string_view firstIntegerText(std::string_view text);

// Adds the each-format bets of the working text in two sweeps (01-24, then 25-49), reporting
// every segment whose amount is bad once per sweep.
Reports addEachBets(std::string_view working, BetLedger& ledger);

// The engine part of the tally command: the working text from the slip, categories expanded,
// pair bets counted and deleted, each-format bets counted. Saving, the notice and the stamp
// belong to the command around it.
class TallyEngine {
public:
    // Counts the slip with the signs and elements of the lunar year `zodiacYear`. With `audit`,
    // also tells what each part of the slip gave; the board comes out the same. Returns what the
    // user must be told, in order: one bad-amount report for the pair bets, and one per sweep for
    // every bad each-format segment.
    Reports run(std::string_view slip, std::string_view keywordText, bool filterBracketsOn, BetLedger& ledger,
        int zodiacYear = FixedZodiacYear, TallyAudit* audit = nullptr);
    // The same, with the words the user taught read beside the table's (see CategoryTable). An
    // empty list counts exactly as the run above.
    Reports run(std::string_view slip, std::string_view keywordText, bool filterBracketsOn, BetLedger& ledger,
        int zodiacYear, const TaughtWords& taughtWords, TallyAudit* audit = nullptr);
};

// The text the tally appends to an uncleared slip: "\r\n\r\n【此单已统计 2024/02/10 09:05:03】\r\n".
Text tallyStamp(const LocalTime& time);

// The last tally stamp in a slip box's text: the bytes [begin, end) it takes, from the blank line
// tallyStamp writes before it to the line break after it, and the time it names
// ("2024/02/10 09:05:03", GBK).
struct SlipStamp {
    std::size_t begin = 0;
    std::size_t end = 0;
    Text time;
};
std::optional<SlipStamp> lastTallyStamp(std::string_view slip);

// The slip box after a tally: empty with auto-clear, otherwise the slip with the stamp appended.
Text slipAfterTally(std::string_view slip, bool autoClear, const LocalTime& time);

} // namespace lorvane
