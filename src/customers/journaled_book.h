#pragma once

// The book's commands, written once for every database that keeps a book. Each command is one
// transaction of the database, run over the few statements the database fills in (`BookRows`):
// read and lock a customer's row, write it, add a journal entry, walk the entries. What a command
// decides from what it read (the row after a save, the entry an undo takes back, whether a slip
// was counted) is decided here, inside that transaction, so the file book and the server book
// differ only in how they reach their tables.

#include "customers/account_rows.h"
#include "customers/book_store.h"
#include "customers/journal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lorvane {

// The columns of both books in table order, spelt as the file spells them (the server folds them
// to lower case): a customer row's 52 (the name, H01 ... H49, the total, the slip), and the
// journal's. The journal's large columns come last: a row is read from its start, so reading the
// kind or the changes never walks the pages of a long slip. The slip as the customer sent it and
// the entry's token came later: a journal made before them gains them at its end.
const std::vector<std::string>& rowColumns();
const std::vector<std::string>& journalColumns();

// Where an entry's values stand in the journal's rows and in the statements that read them.
inline constexpr int EntryId = 0;
inline constexpr int EntryTime = 1;
inline constexpr int EntryCustomer = 2;
inline constexpr int EntryKind = 3;
inline constexpr int EntryUndoes = 4;
inline constexpr int EntryFirstChange = 5; // H01; H49 at EntryFirstChange + 48
inline constexpr int EntrySlip = EntryFirstChange + NumberCount;
inline constexpr int EntryOriginal = EntrySlip + 1;
inline constexpr int EntryToken = EntrySlip + 2;
inline constexpr int EntryReplaced = EntrySlip + 3;

// The journal columns a journal made before them may lack, with how each is added to such a
// journal (its type and default; `blob` is the database's type of bytes).
struct AddedJournalColumn {
    const char* name;
    bool bytes; // a byte column whose default is empty; otherwise text defaulting to ''
};
const std::vector<AddedJournalColumn>& addedJournalColumns();

// The journal statements both books run on their journal table `table`, each parameter written as
// `mark` and its number ("?1" on the file, "$1" on the server). Every statement that reads entries
// reads the columns from the id to the token in journal order; `entry` and `image` the values they
// replaced after them. `original` and `token` are how a read names those two columns: a journal
// only read that lacks them has them read as constants.
struct JournalSql {
    std::string insert; // every column after the id, in journal order
    std::string insertWithId; // the same, and the id as the last parameter
    std::string all;
    std::string ofCustomer;
    std::string entry; // one entry by id
    std::string image; // every entry
    std::string rename; // the new name first
    std::string remove;
    std::string walk; // id, kind and the entry undone, of one customer, newest first
    std::string walkWithSlips; // and the time, and the slip of a tally or an opening entry, and
                               // the slip as the customer sent it
    std::string tokenStored; // whether an entry holds the token
};
JournalSql journalSql(std::string_view table, char mark, std::string_view original = "yuandan",
    std::string_view token = "biaoshi");

// One journal entry as a walk sees it: enough to tell what is still in effect. The time and the
// slip are filled only when the walk asked for slips, and the slip only for a tally or an opening
// entry (the only ones whose slip was counted).
struct EntryHead {
    std::int64_t id = 0;
    std::int64_t kind = 0;
    std::int64_t undoes = 0;
    Text time;
    Text slip;
    Text originalSlip; // of a slip rewritten before it was counted; empty otherwise
};

// The statements of one database, run inside the transaction the database opened for a command.
// Every call throws the database's own error; the transaction then writes nothing.
class BookRows {
public:
    virtual ~BookRows() = default;

    // Every customer name in row order.
    virtual TextList names() = 0;
    // The first row in row order with that name, locked against every other writer until the
    // transaction ends.
    virtual std::optional<CustomerRecord> lockRow(const Text& name) = 0;
    // The same row, only read.
    virtual std::optional<CustomerRecord> readRow(const Text& name) = 0;
    // Every row in row order, locked (`lock`) or only read.
    virtual std::vector<CustomerRecord> allRows(bool lock) = 0;
    // Every row in row order, only read, handed to `visit` one at a time in one record filled anew
    // for each: a pass over a large book without a copy of every row.
    virtual void eachRow(const std::function<void(const CustomerRecord&)>& visit) = 0;

    // A new row after every other, holding exactly these values.
    virtual void insertRow(const CustomerRecord& row) = 0;
    // Stores the values in every column after the name of the first row in row order with that
    // name, and of no other.
    virtual void writeRow(const Text& name, const CustomerRecord& values) = 0;
    // Every row with that name in row order, locked against every other writer.
    virtual std::vector<CustomerRecord> lockRows(const Text& name) = 0;
    // Removes every row with that name but the first in row order.
    virtual void removeLaterRows(const Text& name) = 0;
    // How many rows were renamed.
    virtual std::int64_t renameRows(const Text& oldName, const Text& newName) = 0;
    virtual void deleteRows(const Text& name) = 0;
    // The empty text in every column after the name: of the rows with the name, or of every row.
    virtual void clearRows(const std::optional<Text>& name) = 0;
    // Nobody else writes in either table until the transaction ends. A command that takes several
    // locks takes them in one order, so that no two commands each hold what the other waits for:
    // the customers (a row, or everything) first, then the journal, then the draw tables
    // (AccountRows::lock).
    virtual void lockEverything() = 0;
    // Both tables emptied.
    virtual void removeEverything() = 0;

    // Writes the entry with the values it replaced as stored: under its own id when it has one (a
    // copied book), else under the next, which it then holds.
    virtual void addEntry(JournalEntry& entry, std::string_view replaced) = 0;
    // Writes each entry as addEntry does, in order: the ids given out follow that order. A database
    // that can send many in one statement does.
    virtual void addEntries(std::vector<StoredEntry>& entries)
    {
        for (StoredEntry& stored : entries)
            addEntry(stored.entry, stored.replaced);
    }
    // The customer's entries newest first, handed to `visit` until it returns false.
    virtual void walkEntries(
        const Text& name, bool withSlips, const std::function<bool(const EntryHead&)>& visit)
        = 0;
    // One entry with the values it replaced as stored.
    virtual std::optional<StoredEntry> storedEntry(std::int64_t id) = 0;
    // Every entry in the order written; of one customer only when a name is given.
    virtual std::vector<JournalEntry> entries(const std::optional<Text>& name) = 0;
    virtual std::vector<StoredEntry> storedEntries() = 0;
    virtual void renameEntries(const Text& oldName, const Text& newName) = 0;
    virtual void removeEntries(const Text& name) = 0;
    // Once a copied journal is written: the ids given out next come after all of its.
    virtual void entriesCopied() = 0;
    // Whether an entry with this token is stored.
    virtual bool tokenStored(const std::string& token) = 0;
    // The unique index on the name gone: a copied book that holds a name twice is written as it is.
    virtual void allowNamesTwice() = 0;
    // A unique index on the name, made when the book has none and holds no name twice, so that no
    // other writer can store a name twice either. A book that cannot take it (a name stored twice
    // by another program, a role that may not make indexes) goes on as it is.
    virtual void keepNamesUnique() = 0;

    // The draw tables, in the same transaction.
    virtual AccountRows& accounts() = 0;
};

// What a book gaining its journal writes first: an opening entry for every customer whose row holds
// anything, so that a customer's entries add up to the stored amounts from the start.
void writeOpeningEntries(BookRows& rows, const LocalTime& now);

// A command's value when it succeeded, its reports when it failed.
template <class T> Outcome<T> carrying(Status status, T value)
{
    if (!status)
        return Outcome<T>::failed(std::move(status.reports()));
    return Outcome<T>(std::move(value));
}

class JournaledBook : public BookStore {
public:
    JournaledBook();
    JournaledBook(const JournaledBook&) = delete;
    JournaledBook& operator=(const JournaledBook&) = delete;

    // Fails with `BookUnusable`, naming the book and why, while the book is not open.
    Status usable() const final;

    Outcome<TextList> listNames() final;
    Status insertCustomer(const Text& name) final;
    Status renameCustomer(const Text& oldName, const Text& newName) final;
    Status deleteCustomer(const Text& name) final;
    Outcome<int> mergeCustomer(const Text& name, const LocalTime& time) final;
    Status clearCustomer(const Text& name, const LocalTime& time) final;
    Status clearAll(const LocalTime& time) final;
    Outcome<std::optional<JournaledChange>> saveTally(
        const Text& name, const SavedValues& values, const BoardChange& change) final;
    Outcome<std::optional<CustomerRecord>> loadCustomer(const Text& name) final;
    Outcome<std::optional<JournalEntry>> lastUndoable(const Text& name) final;
    Outcome<std::optional<JournaledChange>> undoLast(
        const Text& name, const LocalTime& time, std::optional<std::int64_t> confirmed = std::nullopt) final;
    Outcome<std::optional<CountedSlip>> findCountedSlip(const Text& name, std::string_view slip) final;
    Outcome<std::vector<JournalEntry>> journal(const std::optional<Text>& customer) final;
    Outcome<BookImage> readImage() final;
    Status writeImage(const BookImage& image, bool onlyIntoEmpty = false) final;
    Outcome<DrawRecord> closeDraw(const DrawRequest& request) final;
    Outcome<DrawRecord> undoClose(const Text& name, const LocalTime& time) final;
    Outcome<Payment> recordPayment(const Text& customer, Cents amount, const LocalTime& time) final;
    Outcome<Payment> undoPayment(const Text& customer) final;
    Status setRebateRate(const Text& customer, std::optional<std::int64_t> rate) final;
    Outcome<std::vector<DrawSummary>> drawHistory() final;
    Outcome<std::vector<DrawLine>> drawLines(
        std::optional<std::int64_t> draw, const std::optional<Text>& customer) final;
    Outcome<std::vector<Balance>> balances() final;
    Outcome<std::vector<RebateRate>> rebateRates() final;
    Outcome<std::vector<Payment>> payments(const std::optional<Text>& customer) final;

protected:
    // After `writing` failed: whether the database may have stored it all the same (the connection
    // broke as it committed, so the answer was lost). The file book always hears its answer.
    virtual bool commitUnanswered() const { return false; }
    // After commitUnanswered: makes sure the transaction whose answer was lost can no longer
    // commit, so that a look-up that does not find its entry may say it was not stored. A server
    // process that stopped with the COMMIT unread may carry it out whenever it runs again: until
    // its session has ended, not finding the entry proves nothing. Fails, with the reason, when
    // that cannot be made sure.
    virtual Status endUnansweredCommit() { return Done{}; }

    // One transaction of the database with `work` inside it, committed when `work` returns and
    // rolled back when it throws; the database's errors come back as the book's reports. Reading,
    // everything `work` reads is one consistent state of the book. Writing, a row read with
    // lockRow cannot change under `work` until the transaction ends.
    virtual Status reading(const std::function<void(BookRows&)>& work) = 0;
    virtual Status writing(const std::function<void(BookRows&)>& work) = 0;

    // While the book is not open: the short cause commands report (GBK).
    Text m_cause;

private:
    // A command that writes. When its answer was lost, the book is asked whether the entry with
    // `token` was stored: `stored` then says so, and the status is the stored one.
    Status writingCommand(const std::function<void(BookRows&)>& work, const std::string* token = nullptr,
        bool* stored = nullptr, const Text& customer = Text());
};

} // namespace lorvane
