#pragma once

// The customer commands of both pages. Each takes the selected position of a customer list and
// returns what the page must show; the page gathers the position, calls one of these and applies
// the outcome in the order its fields are listed. Names are looked up by position in the
// known-name list, so they keep their exact stored bytes whatever a list widget makes of them.

#include "board/bet_ledger.h"
#include "board/board.h"
#include "customers/book_store.h"
#include "customers/customer_notices.h"
#include "customers/journal.h"
#include "customers/settlement.h"
#include "interaction/outcome.h"
#include "platform/clock.h"
#include "text/text.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace lorvane {

// Entry 0 of both customer lists: "★总单★", all customers together.
const Text& totalEntryText();

// What a customer-page command changed, applied in this order; the outcome's reports come last.
struct PageChange {
    // Both lists (`A列表框_用户`, `C列表框_用户`) get these entries and select entry 0; the
    // board and the grid are left as they are.
    std::optional<TextList> lists;
    // Then this entry of `C列表框_用户` is selected, as the program selects: triggering nothing.
    std::optional<int> select;
    // Then the customer page shows this.
    std::optional<CustomerPageView> page;
    // What is stored for this customer changed (the empty name: for every customer), so whatever
    // shows their figures reloads them.
    std::optional<Text> stored;
};
// A command that did not happen has no change: with the reason as its report, or with no report at
// all when there was nothing to do (a cancelled or empty name, no customer at the position).
using PageCommandOutcome = Outcome<PageChange>;

// A board saved: its journal entry, and the board as the book now holds it for the owner.
struct SavedBoard {
    JournalEntry entry;
    Board board;
};

// What the input dialog asks before adding or renaming a customer (GBK).
struct NameQuestion {
    Text title;
    Text prompt;
    Text initial;
};

class CustomerDesk {
public:
    explicit CustomerDesk(BookStore& store);

    // The entries of both lists, total entry first, then every name in row order; rebuilds the
    // known-name list. Both lists select entry 0 afterwards.
    TextList fillCustomerLists();
    const TextList& knownNames() const { return m_names; }
    // The customer at a list position (1 ... N); nothing for the total entry, no selection (-1)
    // or a position past the end.
    std::optional<Text> nameAt(int position) const;

    // 删除用户 and 修改名称 are usable only while a customer is selected.
    static bool customerButtonsEnabled(int position) { return position > 0; }

    // The four buttons of the customer page, for the selected position of `C列表框_用户`. The
    // window asks first (the name for add and rename, OK or Cancel for delete and clear) and runs a
    // command only with its answer; a question that is nothing means there is nothing to ask about.
    NameQuestion addCustomerQuestion() const;
    std::optional<NameQuestion> renameQuestion(int position) const;
    std::optional<Report> deleteQuestion(int position) const;
    std::optional<Report> clearQuestion(int position) const;
    // A name that is nothing (cancelled) or empty does nothing.
    PageCommandOutcome addCustomer(const std::optional<Text>& name);
    PageCommandOutcome renameCustomer(int position, const std::optional<Text>& newName);
    // Confirmed already. A delete takes the customer's journal with the row; a clear is journaled
    // at `time`, one entry per customer whose row held anything.
    PageCommandOutcome deleteCustomer(int position);
    PageCommandOutcome clearCustomerData(int position, const LocalTime& time);

    // The page for an entry of `C列表框_用户`. A customer without a row (changed behind the
    // program's back) shows empty cells; a book that cannot be read shows zeros for the total.
    CustomerPageView showCustomerPage(int position);

    // Stores the board for its owner and journals what that changed, as `change` says, in the same
    // transaction: the board's change since it was loaded or last saved is added to what the row
    // holds by then, so a save from another window meanwhile is kept. The value is the entry written
    // and the board as now stored (its slip the row's). The total slip and a board that belongs to nobody
    // take no save: the outcome then succeeds holding no entry, and says nothing. A failure stored nothing at
    // all, and its one report says so: the slip was not counted (`TallyNotStored`), the change not stored
    // (`AdjustNotStored`), each with the book's reason, or the customer is no longer in the book
    // (`CustomerGoneNothingStored`), or the slip was counted meanwhile (`SlipCountedMeanwhile`,
    // for a change that gives `countedBefore`).
    Outcome<std::optional<SavedBoard>> saveBoardToCustomer(const Board& board, const BoardChange& change);
    // The board for the entry selected by a click: the total slip for entry 0, the customer's
    // stored amounts and slip otherwise, owned by them. A customer that cannot be read is a
    // failure: the caller keeps the board it has, and with it the owner it has.
    Outcome<Board> loadCustomerToBoard(int position);
    // Every number's sum over the book, "0" included; zeros when the book cannot be read. The
    // board belongs to the total entry and its slip is empty.
    Board showTotalSlip();

    // 撤销上次统计: the question naming the customer's latest change that can be undone (its kind,
    // time and total change; warning icon, to be asked with OK and Cancel), or nothing when there
    // is nothing to undo or the book cannot be read. Asked again after an undo, it names the change
    // before, and so on back.
    std::optional<Report> undoQuestion(const Text& name);
    // Confirmed: records the inverse of that change as an undo entry and applies it to the stored
    // row in one transaction. The value is the board as now stored, owned by the customer. Fails
    // with `NothingToUndo` when nothing is left to undo, `UndoFailed` (with the book's reason)
    // when nothing could be stored, `CustomerGoneNothingStored` without a row. After the question
    // about this customer, it takes back the change the question named and no other: when another
    // entry came since, it fails with `UndoChangedMeanwhile` and stores nothing.
    Outcome<Board> undoLast(const Text& name, const LocalTime& time);
    // Whether `slip` was counted for the customer already: a tally in effect since the customer's
    // last clear whose slip is `slip`, or its start followed by more lines (the one covering most,
    // the newest of those), with when it was counted and how many bytes of `slip` it covers.
    Outcome<std::optional<CountedSlip>> findCountedSlip(const Text& name, std::string_view slip);
    // The journal in the order written, of one customer or of the whole book.
    Outcome<std::vector<JournalEntry>> journal(const std::optional<Text>& customer);

private:
    bool isKnownName(const Text& name) const;

    BookStore& m_store;
    TextList m_names;
    // The entry the last undo question named, and whose it is: the one the confirmed undo takes.
    std::optional<std::pair<Text, std::int64_t>> m_askedUndo;
};

} // namespace lorvane
