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

#include "customers/journal.h"
#include "customers/journaled_book.h"
#include "interaction/outcome.h"
#include "platform/clock.h"
#include "text/text.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::sqlite {
class Database;
}

namespace lorvane {

class FileBook final : public JournaledBook {
public:
    // A lock held by another program is waited out this long before a statement gives up; opening
    // waits at most this long in all.
    static constexpr int DefaultBusyTimeoutMs = 3000;

    explicit FileBook(int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~FileBook();

    // Whether commands can run; otherwise the `BookUnusable` report they fail with.
    bool isOpen() const override { return m_db != nullptr; }
    const std::string& filePath() const { return m_path; }
    const std::string& location() const override { return m_path; }
    bool isEmbeddedFile() const override { return true; }

    // Start-up: opens "TolmUser.db" in the program directory (a UTF-8 path), creating it when
    // absent, creates the table when missing and adds the default customer to an empty table.
    // Fails, with a report naming the file and the reason, when the book cannot be used: nothing
    // is then written to the file, and every later command fails with `BookUnusable`. A read-only
    // book opens with the warning `BookReadOnly`.
    Status open(const std::string& programDir);
    // Opens an existing book file for reading only: never creates, never writes. Fails like
    // `open`, and when the file holds no table.
    Status openReadOnly(const std::string& filePath);
    // Opens the book file at that path (UTF-8) as `open` opens the program's: created when absent.
    Status openAt(const std::string& filePath);
    void close() override;
    // Makes what the book needs before this version writes in it (the journal, the columns an
    // earlier journal lacks, the unique indexes) where it is missing, as the first write would:
    // `lorvane book init` on a file.
    Status prepare();

    // The commands of every book (customers/journaled_book.h), each in one transaction of the file;
    // one that writes is immediate and so holds the file's write lock from its first read: what
    // the command reads to work out the row and its entry is what it changes, even with another
    // program saving the same customer into the same file. A book without the journal table (one
    // only read, never written by this version) has an empty journal.

    // Whether the book holds the journal table.
    bool hasJournal() const { return m_hasJournal; }

    // Whole-number sums over all rows, each stored text read as the board reads it
    // (customers/amount_sums.h). A number outside 1 ... 49 sums to 0.
    Outcome<std::int32_t> sumNumber(int number);
    Outcome<std::int32_t> sumTotal();
    // All 49 sums and the total sum from one pass over the table.
    Outcome<BookSums> sumAll() override;

    // SQLite's data version: it moves whenever another connection committed to the file.
    Outcome<std::int64_t> changeMark() override;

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
    Status reading(const std::function<void(BookRows&)>& work) override;
    Status writing(const std::function<void(BookRows&)>& work) override;

    int m_busyTimeoutMs;
    std::string m_path;
    std::unique_ptr<sqlite::Database> m_db;
    bool m_hasJournal = false;
    // The journal has every column this version reads (an earlier one, only read, may not).
    bool m_journalComplete = false;
    // The journal, its columns and the indexes are all there: a write need not look.
    bool m_schemaReady = false;
    // The draw tables were made (when missing) by a write since the book was opened.
    bool m_hasAccounts = false;
};

// The program directory joined with "TolmUser.db".
std::string userDatabasePath(const std::string& programDir);

} // namespace lorvane
