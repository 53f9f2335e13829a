#include "customers/slip_counting.h"

#include "customers/journal.h"
#include "tally/tally_engine.h"
#include "tally/tally_notices.h"
#include "text/gbk.h"

#include <string_view>

namespace lorvane {

Text CountedPart::clockTime() const
{
    return time.size() > 8 ? time.substr(time.size() - 8) : time;
}

namespace {

CountedPart partOf(std::string_view slip, std::size_t length, Text time)
{
    CountedPart part;
    part.length = length;
    part.newPart = !isBlankSlip(slip.substr(std::min(length, slip.size())));
    part.whole = !part.newPart;
    part.time = std::move(time);
    return part;
}

} // namespace

CountedBefore lookUpCountedSlip(CustomerDesk& desk, const BoardOwner& owner, const Text& slip, ReadStamps stamps)
{
    CountedBefore counted;
    // A stamp left in the box says for itself when everything before it was counted.
    if (stamps == ReadStamps::Yes) {
        if (const std::optional<SlipStamp> stamp = lastTallyStamp(slip))
            counted.part = partOf(slip, stamp->end, stamp->time);
    }
    // The customer's journal knows the slips counted for them, stamp or no stamp: the one a
    // selection put back into the box, with lines pasted below it.
    if (!owner.isCustomer())
        return counted;
    Outcome<std::optional<CountedSlip>> found = desk.findCountedSlip(owner.name(), slip);
    if (!found) {
        counted.unread = std::move(found.reports());
        return counted;
    }
    counted.inJournal = *found ? (*found)->length : 0;
    if (*found && (!counted.part || (*found)->length > counted.part->length)) {
        counted.part = partOf(slip, (*found)->length, formatTimestamp((*found)->time));
        // The journal reads its slips line by line and knows best what counts as nothing more.
        counted.part->whole = (*found)->whole;
    }
    return counted;
}

std::optional<CountQuestion> countQuestion(const CountedBefore& counted)
{
    if (!counted.part)
        return std::nullopt;
    CountQuestion asked{Report(notices::CountedBefore, {counted.part->clockTime()}), {}, {}};
    if (counted.part->newPart) {
        asked.buttons.push_back(utf8ToGbk(notices::CountOnlyTheRest));
        asked.answers.push_back(CountAnswer::CountNewPart);
    }
    asked.buttons.push_back(utf8ToGbk(notices::CountAgain));
    asked.answers.push_back(CountAnswer::CountAgain);
    asked.buttons.push_back(utf8ToGbk(notices::DoNotCount));
    asked.answers.push_back(CountAnswer::DoNotCount);
    return asked;
}

std::optional<CountDecision> decideCount(const CountedBefore& counted, CountAnswer answer)
{
    if (!counted.part)
        return CountDecision{0, counted.inJournal};
    switch (answer) {
    case CountAnswer::CountNewPart:
        return CountDecision{counted.part->length, counted.inJournal};
    case CountAnswer::CountAgain:
        // Counted whatever was counted before, also meanwhile.
        return CountDecision{0, std::nullopt};
    case CountAnswer::DoNotCount:
        break;
    }
    return std::nullopt;
}

Outcome<Board> storeTally(CustomerDesk& desk, const TallyRun& run, Outcome<TallyResult> tallied)
{
    Reports reports = std::move(tallied.reports());
    TallyResult& result = tallied.value();
    // A slip without a single bet is no tally: nothing stored, stamped or journaled.
    if (result.countedNothing) {
        reports.emplace_back(notices::NothingCounted);
        return Outcome<Board>::failed(std::move(reports));
    }
    // The journal keeps the whole box as counted, so that the slip a selection puts back, with
    // lines pasted below it, is found again whichever part of it this tally counted.
    Board board{std::move(result.ledger), run.input.slip, run.owner, run.stored};
    BoardChange change{JournalKind::Tally, run.input.slip, run.input.time};
    change.countedBefore = run.countedBefore;
    change.originalSlip = run.originalSlip;
    Outcome<std::optional<SavedBoard>> saved = desk.saveBoardToCustomer(board, change);
    if (!saved)
        return Outcome<Board>::failed(std::move(saved.reports()));
    // What the book says of a save it took (an answer lost and asked for again) is said too.
    for (Report& report : saved.reports())
        reports.push_back(std::move(report));
    if (*saved) {
        // The figures as the book now holds them, which include what another window saved meanwhile.
        board.ledger = std::move((*saved)->board.ledger);
        board.stored = std::move((*saved)->board.stored);
    } else {
        // The total slip stands for every customer at once, and a board that failed to load belongs
        // to nobody: a tally on either is counted and shown, never stored.
        reports.emplace_back(notices::NotSaved);
    }
    board.slip = std::move(result.slip);
    Outcome<Board> counted(std::move(board));
    counted.reports() = std::move(reports);
    return counted;
}

} // namespace lorvane
