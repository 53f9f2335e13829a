#pragma once

// The embedded customer book: one SQLite file, one table `Vokuser` of 52 TEXT columns, one row per
// customer. Names, amounts, totals and slips go in and come out as the GBK bytes the program
// holds, bound with their length and never converted, so books written by earlier versions read
// back byte for byte and ours read in them.
//
// Beside it the table `Vokjournal` keeps the tally journal (customers/journal.h): every command
// that changes a customer's stored amounts writes its entry in the same transaction as the row, so
// the two never disagree and a command whose entry cannot be written changes nothing. Earlier
// versions never look at the journal table; a book gains it on its first writable open, with an
// opening entry for every customer whose row already held something, so that a customer's entries
// always add up to the amounts stored for them.

#include "customers/book_store.h"
#include "customers/journal.h"
#include "interaction/outcome.h"
#include "platform/clock.h"
#include "text/text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

namespace sqlite {
class Database;
}

class UserStore final : public BookStore {
public:
    // A lock held by another program is waited out this long before a statement gives up; opening
    // waits at most this long in all.
    static constexpr int DefaultBusyTimeoutMs = 3000;

    explicit UserStore(int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~UserStore();
    UserStore(const UserStore&) = delete;
    UserStore& operator=(const UserStore&) = delete;

    // Start-up: opens "TolmUser.db" in the program directory (a UTF-8 path), creating it when
    // absent, creates the table when missing and adds the default customer to an empty table.
    // Fails, with a report naming the file and the reason, when the book cannot be used: nothing
    // is then written to the file, and every later command fails with `BookUnusable`. A read-only
    // book opens with the warning `BookReadOnly`.
    Status open(const std::string& programDir);
    // Opens a book file for reading and writing, as `open` does the one in the program directory.
    Status openFileForWriting(const std::string& filePath) { return openFile(filePath, false); }
    // Opens an existing book file for reading only: never creates, never writes. Fails like
    // `open`, and when the file holds no table.
    Status openReadOnly(const std::string& filePath);
    void close();

    // Whether commands can run; otherwise the `BookUnusable` report they fail with.
    bool isOpen() const override { return m_db != nullptr; }
    Status usable() const override;
    const std::string& filePath() const { return m_path; }
    const std::string& location() const override { return m_path; }
    bool isEmbeddedFile() const override { return true; }

    // Every customer name in row order.
    Outcome<TextList> listNames() override;
    // The new row holds the empty text in every column after the name. Entries left under that
    // name by a row removed behind the program's back go, so the new customer starts with no
    // history.
    Status insertCustomer(const Text& name) override;
    // These change every row whose name equals the given bytes exactly; matching no row succeeds.
    // A rename takes the customer's journal entries along; a delete removes them with the row.
    Status renameCustomer(const Text& oldName, const Text& newName) override;
    Status deleteCustomer(const Text& name) override;
    // Journaled as a clear entry per customer whose row held anything.
    Status clearCustomer(const Text& name, const LocalTime& time) override;
    Status clearAll(const LocalTime& time) override;
    // A save as SavedValues describes, journaled in the same immediate transaction, which holds
    // the write lock from the first read: what the command reads to work out the row and its entry
    // is what it changes, even with another program saving the same customer into the same file.
    Outcome<std::optional<JournaledChange>> saveTally(
        const Text& name, const SavedValues& values, const BoardChange& change) override;
    using BookStore::saveTally;
    // The first row in row order with that name; an empty optional when no row has it, a failure
    // when the book could not be read.
    Outcome<std::optional<CustomerRecord>> loadCustomer(const Text& name) override;

    // The customer's latest entry that is still in effect (neither an undo nor undone), unless it
    // is an opening entry: what an undo would take back. Nothing when there is none.
    Outcome<std::optional<JournalEntry>> lastUndoable(const Text& name) override;
    // Takes that entry back: the values it changed get back the texts it replaced (when the
    // numbers it changed still hold what it left; else each of them gets its change taken off and
    // the total is summed again), and an undo entry records the difference. Nothing when there
    // is nothing to undo; a failure naming the customer when no row has the name.
    Outcome<std::optional<JournaledChange>> undoLast(const Text& name, const LocalTime& time) override;
    // Whether `slip` was counted for the customer: of the tally (and opening) entries in effect
    // since the customer's last clear, the one whose slip covers most of it (slipCoverage), the
    // newest of those that cover as much; when it was counted and how much of `slip` it covers.
    Outcome<std::optional<CountedSlip>> findCountedSlip(const Text& name, std::string_view slip) override;
    // Every entry in the order written; of one customer only when a name is given. Empty for a
    // book without the journal table (one only read, never written by this version).
    Outcome<std::vector<JournalEntry>> journal(const std::optional<Text>& customer) override;
    // Whether the book holds the journal table.
    bool hasJournal() const { return m_hasJournal; }

    // Whole-number sums over all rows as SQLite's SUM counts the stored texts. A number outside
    // 1 ... 49 sums to 0.
    Outcome<std::int32_t> sumNumber(int number);
    Outcome<std::int32_t> sumTotal();
    // All 49 sums and the total sum from one pass over the table.
    Outcome<BookSums> sumAll() override;

    // SQLite's data version: it moves whenever another connection committed to the file.
    Outcome<std::int64_t> changeMark() override;
    Outcome<BookImage> readImage() override;
    Status writeImage(const BookImage& image) override;

    // Copies the open book into a new file with SQLite's online backup. The live file is only
    // read.
    Status backupInto(const std::string& targetPath);

private:
    template <class Operation> Status attempt(Operation&& operation);
    // A command that writes: one immediate transaction, the journal table made first when the book
    // has none yet.
    template <class Operation> Status attemptWrite(Operation&& operation);
    Status openFile(const std::string& path, bool readOnly);
    // Leaves the store without a connection, commands failing for `cause` (UTF-8), and reports
    // `notice` with the path and `detail` (UTF-8).
    Status refuse(const Notice& notice, std::string_view cause, std::string_view detail);
    Text pathText() const;

    int m_busyTimeoutMs;
    std::string m_path;
    // While there is no connection: the short cause commands report (GBK).
    Text m_cause;
    std::unique_ptr<sqlite::Database> m_db;
    bool m_hasJournal = false;
};

// The program directory joined with "TolmUser.db".
std::string userDatabasePath(const std::string& programDir);

} // namespace lorvane
