#pragma once

// The steps of a tally into the book, one path for the window's 统计 and `lorvane tally`, plain or
// with --customer. Each step takes the user's answers as parameters; the caller asks between them:
//   1. lookUpCountedSlip: what of the slip was counted before; decideCount with the answer to it
//      (count again, only the new part, not at all);
//   2. tallySlip (tally/tally_slip.h): the pure tally with its doubts; the answer to the doubts is
//      to store it (accept), to drop it (refuse), or rewrittenInput and tally again (rewrite);
//   3. storeTally: the journaled store of its change for the board's owner, the look-up decided
//      again under the customer's lock.

#include "board/board.h"
#include "customers/customer_desk.h"
#include "interaction/notice.h"
#include "interaction/outcome.h"
#include "tally/tally_slip.h"
#include "text/text.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace lorvane {

// Which signs of an earlier count a look-up reads besides the customer's journal: the stamp a tally
// leaves at the end of the slip box is the window's; a script's slip is taken for what it says.
enum class ReadStamps { No, Yes };

// The start of a slip counted before: up to `length` bytes, when.
struct CountedPart {
    std::size_t length = 0;
    // Nothing but blanks and line breaks follows: the whole slip was counted.
    bool whole = false;
    // Whether the rest holds anything to count (only the new part can be counted).
    bool newPart = false;
    Text time; // GBK, "YYYY/MM/DD HH:MM:SS" as the journal and the stamp say it
    // The time of day alone, as the question names it.
    Text clockTime() const;
};

// What a look-up found.
struct CountedBefore {
    std::optional<CountedPart> part; // nothing: not counted before
    // How many bytes the customer's journal found counted (0: none) when it was read: the store
    // looks again under the customer's lock and refuses when it finds otherwise. Nothing when the
    // board is no customer's or the journal could not be read.
    std::optional<std::size_t> inJournal;
    // Why the journal could not be read. The window counts on with the stamp alone; a script
    // stops, as it cannot tell whether the slip is in the book.
    Reports unread;
};

// Whether `slip` was counted for the board's owner before: the customer's journal, and with
// `stamps` the last tally stamp in the slip; the one covering more of the slip wins.
CountedBefore lookUpCountedSlip(CustomerDesk& desk, const BoardOwner& owner, const Text& slip, ReadStamps stamps);

enum class CountAnswer { CountNewPart, CountAgain, DoNotCount };

// The question to ask about a slip counted before, with the answer of each button in order; Enter
// and Escape press the last, 取消: counting twice must be chosen, never slipped into.
struct CountQuestion {
    Report question;
    TextList buttons;
    std::vector<CountAnswer> answers;
};
std::optional<CountQuestion> countQuestion(const CountedBefore& counted);

// Where the tally starts and what the store checks again under the lock, as the answer decides;
// nothing when the slip is not to be counted. A slip not counted before ignores the answer.
struct CountDecision {
    std::size_t countFrom = 0;
    std::optional<std::size_t> countedBefore;
};
std::optional<CountDecision> decideCount(const CountedBefore& counted, CountAnswer answer);

// A tally under way: what the pure step counts, and what its store needs.
struct TallyRun {
    TallyInput input; // its slip the whole slip box, stored and stamped whole
    BoardOwner owner = BoardOwner::nobody(); // whose figures the board holds
    // What the owner's row held when the board was loaded or last saved: the store adds the
    // board's change since then to what the row holds by the time it is written.
    std::optional<StoredFigures> stored;
    std::optional<std::size_t> countedBefore; // from decideCount
    // The slip as the customer sent it, when the doubts' rewrites changed it before counting: the
    // journal keeps it beside the counted one. Empty when nothing was rewritten.
    Text originalSlip = Text();
};

// The tally's change stored for the board's owner and journaled with the whole slip, in one
// transaction; then the board as the book now holds it (with what others saved meanwhile), its
// slip the box after the tally (cleared or stamped). The reports, in the order to show: the tally's
// own, then `NotSaved` for a board no customer owns (the total slip, or a board that failed to
// load), which is counted and shown but stored nowhere. A slip that counted no bet fails with the
// tally's reports and `NothingCounted`, storing nothing; a store the book did not take fails with its
// one report (see CustomerDesk::saveBoardToCustomer), and nothing of the tally may be applied.
Outcome<Board> storeTally(CustomerDesk& desk, const TallyRun& run, Outcome<TallyResult> tallied);

} // namespace lorvane
