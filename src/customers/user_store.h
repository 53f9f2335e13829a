#pragma once

// The customer book: one SQLite file, one table `Vokuser` of 52 TEXT columns, one row per
// customer. Names, amounts, totals and slips go in and come out as the GBK bytes the program
// holds, bound with their length and never converted, so books written by earlier versions read
// back byte for byte and ours read in them.

#include "text/text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lorvane {

namespace sqlite {
class Database;
}

inline constexpr int NumberCount = 49;
using AmountTexts = std::array<Text, NumberCount>; // index 0 is number 01

// One stored row as read back.
struct CustomerRecord {
    Text name;
    AmountTexts amounts;
    Text total; // heji
    Text slip; // danzineirong
};

// SQLite's own SUM of every amount column and of the total column, each as a whole number.
struct BookSums {
    std::array<std::int32_t, NumberCount> numbers{};
    std::int32_t total = 0;
};

class UserStore {
public:
    // A lock held by another program is waited out this long before a statement gives up.
    static constexpr int DefaultBusyTimeoutMs = 3000;

    explicit UserStore(int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~UserStore();
    UserStore(const UserStore&) = delete;
    UserStore& operator=(const UserStore&) = delete;

    // Start-up: opens "TolmUser.db" in the program directory (a UTF-8 path), creating it when
    // absent, creates the table when missing and adds the default customer to an empty table.
    // True when the book could be read afterwards; the program goes on either way, and a file
    // that is not a database is left exactly as it is.
    bool open(const std::string& programDir);
    // Opens an existing book file for reading only: never creates, never writes. True when the
    // file is a database holding the table.
    bool openReadOnly(const std::string& filePath);
    void close();

    bool isOpen() const { return m_db != nullptr; }
    const std::string& filePath() const { return m_path; }
    // Why the last operation failed (UTF-8, from SQLite), empty after a success.
    const std::string& lastError() const { return m_lastError; }

    // Every customer name in row order; nothing when the query cannot run.
    std::optional<TextList> listNames();
    // The new row holds the empty text in every column after the name.
    bool insertCustomer(const Text& name);
    // These change every row whose name equals the given bytes exactly; matching no row succeeds.
    bool renameCustomer(const Text& oldName, const Text& newName);
    bool deleteCustomer(const Text& name);
    bool clearCustomer(const Text& name);
    bool clearAll();
    bool saveTally(const Text& name, const AmountTexts& amounts, const Text& total, const Text& slip);
    // The first row in row order with that name; nothing when there is none or the query fails
    // (lastError tells the two apart).
    std::optional<CustomerRecord> loadCustomer(const Text& name);

    // Whole-number sums over all rows as SQLite's SUM counts the stored texts (0 when the
    // statement cannot run).
    std::int32_t sumNumber(int number);
    std::int32_t sumTotal();
    // All 49 sums and the total sum from one pass over the table; nothing when it cannot run.
    std::optional<BookSums> sumAll();

    // Copies the open book into a new file with SQLite's online backup. The live file is only
    // read.
    bool backupInto(const std::string& targetPath);

private:
    template <class Operation> bool attempt(Operation&& operation);
    bool openFile(const std::string& path, bool readOnly);

    int m_busyTimeoutMs;
    std::string m_path;
    std::string m_lastError;
    std::unique_ptr<sqlite::Database> m_db;
};

// The program directory joined with "TolmUser.db".
std::string userDatabasePath(const std::string& programDir);

} // namespace lorvane
