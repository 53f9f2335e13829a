#pragma once

// What every customer book does, wherever it is kept: the embedded file beside the program
// (customers/file_book.h) or a server several computers share. Names, amounts, totals and slips
// go in and come out as the GBK bytes the program holds, never converted.
//
// Every command that changes a customer's stored amounts writes its journal entry in the same
// transaction as the row, and a save applies its change to the row as the row is at that moment,
// under the row's write lock: two windows or scripts saving the same customer both keep their
// counts.

#include "customers/draw_book.h"
#include "customers/journal.h"
#include "interaction/outcome.h"
#include "platform/clock.h"
#include "text/text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

inline constexpr int NumberCount = 49;
using AmountTexts = std::array<Text, NumberCount>; // index 0 is number 01

// One stored row as read back.
struct CustomerRecord {
    Text name;
    AmountTexts amounts;
    Text total; // heji
    Text slip; // danzineirong

    bool operator==(const CustomerRecord&) const = default;
};

// What the customer's row held when the board being saved was loaded or last saved.
struct StoredBase {
    AmountTexts amounts;
    Text slip;
};

// What a save writes. With a base, the board's change from it is what the save adds to the row; the
// board's own texts are stored when the row still holds the base. Without one, the board's values
// replace the row's.
struct SavedValues {
    AmountTexts amounts;
    Text total;
    Text slip;
    std::optional<StoredBase> base;
};

// An entry as written, with the row as the change left it.
struct JournaledChange {
    JournalEntry entry;
    CustomerRecord record;
};

// The sum of every amount column and of the total column over all rows, each stored text read as
// the board reads it (toInteger), kept in 32 bits (customers/amount_sums.h).
struct BookSums {
    std::array<std::int32_t, NumberCount> numbers{};
    std::int32_t total = 0;
};

// A journal entry as stored, with the values it replaced in their stored form, so that a copy of
// the book can undo what the original could.
struct StoredEntry {
    JournalEntry entry;
    std::string replaced;

    bool operator==(const StoredEntry& other) const;
};

// A whole book: every row in row order, every entry in the order written.
struct BookImage {
    std::vector<CustomerRecord> rows;
    std::vector<StoredEntry> journal;
    AccountsImage accounts; // the draws, their lines, the payments and the rates
};

class BookStore {
public:
    virtual ~BookStore() = default;

    // Whether commands can run; otherwise the report they fail with.
    virtual bool isOpen() const = 0;
    virtual Status usable() const = 0;
    // Where the book is, for messages and backups: a file path, or the server and database
    // (UTF-8, never a password).
    virtual const std::string& location() const = 0;
    // Whether the book is the embedded file, whose day's copies the program keeps.
    virtual bool isEmbeddedFile() const = 0;
    // Lets the book go: the file is released, the connection ended; every command then fails.
    virtual void close() = 0;

    // Every customer name in row order.
    virtual Outcome<TextList> listNames() = 0;
    // The new row holds the empty text in every column after the name. Entries left under that
    // name by a row removed behind the program's back go, so the new customer starts with no
    // history. A name the book holds already is refused (`DuplicateName`), decided under the lock.
    virtual Status insertCustomer(const Text& name) = 0;
    // These change every row whose name equals the given bytes exactly; matching no row succeeds.
    // A rename takes the customer's journal entries along; a delete removes them with the row. A
    // rename to a name the book holds already is refused (`DuplicateName`), decided under the lock.
    virtual Status renameCustomer(const Text& oldName, const Text& newName) = 0;
    virtual Status deleteCustomer(const Text& name) = 0;
    // A name another program stored in several rows becomes one customer again: the amounts and
    // totals of every row of the name (each read as the board reads it) are added into the first
    // row, the others removed, and what the first row gained journaled as an opening entry (what the
    // book held outside the journal, which no undo takes back), all in one transaction. The value is
    // how many rows were merged away: 0 when the name is held once or not at all.
    virtual Outcome<int> mergeCustomer(const Text& name, const LocalTime& time) = 0;
    // Journaled as a clear entry per customer whose row held anything.
    virtual Status clearCustomer(const Text& name, const LocalTime& time) = 0;
    virtual Status clearAll(const LocalTime& time) = 0;
    // Stores a save (see SavedValues) in the first row with that name and journals what it changed,
    // in one transaction that holds the row's write lock from the first read. The value is the
    // entry and the row as stored; nothing (and nothing written) when no row has the name. With
    // `change.countedBefore`, refused with `SlipCountedMeanwhile` when the slip's look-up under
    // the lock finds otherwise.
    virtual Outcome<std::optional<JournaledChange>> saveTally(
        const Text& name, const SavedValues& values, const BoardChange& change)
        = 0;
    // The first row in row order with that name; an empty optional when no row has it, a failure
    // when the book could not be read.
    virtual Outcome<std::optional<CustomerRecord>> loadCustomer(const Text& name) = 0;

    // The customer's latest entry that is still in effect (neither an undo nor undone), unless it
    // is an opening entry: what an undo would take back. Nothing when there is none.
    virtual Outcome<std::optional<JournalEntry>> lastUndoable(const Text& name) = 0;
    // Takes that entry back (valuesWithout) and records an undo entry for the difference. Nothing
    // when there is nothing to undo; a failure naming the customer when no row has the name. With
    // `confirmed`, the id of the entry the user agreed to take back: refused with
    // `UndoChangedMeanwhile`, storing nothing, when that is no longer the entry an undo takes.
    virtual Outcome<std::optional<JournaledChange>> undoLast(
        const Text& name, const LocalTime& time, std::optional<std::int64_t> confirmed = std::nullopt)
        = 0;
    // Whether `slip` was counted for the customer: of the tally (and opening) entries in effect
    // since the customer's last clear, the one whose slip covers most of it (slipCoverage), the
    // newest of those that cover as much; when it was counted and how much of `slip` it covers.
    virtual Outcome<std::optional<CountedSlip>> findCountedSlip(const Text& name, std::string_view slip) = 0;
    // Every entry in the order written; of one customer only when a name is given.
    virtual Outcome<std::vector<JournalEntry>> journal(const std::optional<Text>& customer) = 0;

    // All 49 sums and the total sum. A text counts as the board reads it.
    virtual Outcome<BookSums> sumAll() = 0;

    // A mark that moves whenever another connection (another window, script or computer) has
    // changed the book since the last call; cheap enough to ask every few seconds.
    virtual Outcome<std::int64_t> changeMark() = 0;

    // The whole book, read in one consistent state.
    virtual Outcome<BookImage> readImage() = 0;
    // Replaces everything the book holds with the image, entries keeping their ids, in one
    // transaction. `onlyIntoEmpty`: refused with `BookHoldsFigures`, decided in that transaction,
    // when the book holds a journal entry or a row that holds anything.
    virtual Status writeImage(const BookImage& image, bool onlyIntoEmpty = false) = 0;

    // The draw cycle (customers/draw_book.h).
    // 结账, in one transaction: the draw and a line for every customer whose row holds anything or
    // who carries a balance or payments, each at the request's rate or their own; their pending
    // payments taken into the draw; every board emptied, with a `Close` entry for each row that
    // held anything. Refused with `DrawNameUsed` when the book has a draw of that name, decided
    // under the lock, so two clerks closing one draw close it once.
    virtual Outcome<DrawRecord> closeDraw(const DrawRequest& request) = 0;
    // Takes the last draw closed back: every board it emptied gets back what it held (what was
    // stored on it since is kept), an undo entry each; the draw and its lines go, and its
    // payments are pending again. Refused with `NoSuchDraw`, or `DrawNotLast` for an earlier draw.
    virtual Outcome<DrawRecord> undoClose(const Text& name, const LocalTime& time) = 0;
    // 收款/付款: received from the customer above 0, paid out to him below 0. Refused with
    // `CustomerGoneNothingStored` when no row has the name.
    virtual Outcome<Payment> recordPayment(const Text& customer, Cents amount, const LocalTime& time) = 0;
    // Takes the customer's last payment back while no draw has taken it; `NothingToUndoPayment`
    // otherwise.
    virtual Outcome<Payment> undoPayment(const Text& customer) = 0;
    // The customer's own rebate rate; nothing: the default again.
    virtual Status setRebateRate(const Text& customer, std::optional<std::int64_t> rate) = 0;
    // Every draw in the order closed, with its totals.
    virtual Outcome<std::vector<DrawSummary>> drawHistory() = 0;
    // The lines of one draw, of one customer, or of both.
    virtual Outcome<std::vector<DrawLine>> drawLines(
        std::optional<std::int64_t> draw, const std::optional<Text>& customer)
        = 0;
    // Every customer's balance now, in row order.
    virtual Outcome<std::vector<Balance>> balances() = 0;
    virtual Outcome<std::vector<RebateRate>> rebateRates() = 0;
    virtual Outcome<std::vector<Payment>> payments(const std::optional<Text>& customer) = 0;
};

} // namespace lorvane
