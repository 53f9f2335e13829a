#pragma once

// The customer book: one SQLite file, one table `Vokuser` of 52 TEXT columns, one row per
// customer. Names, amounts, totals and slips go in and come out as the GBK bytes the program
// holds, bound with their length and never converted, so books written by earlier versions read
// back byte for byte and ours read in them.

#include "interaction/outcome.h"
#include "text/text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
    // Opens an existing book file for reading only: never creates, never writes. Fails like
    // `open`, and when the file holds no table.
    Status openReadOnly(const std::string& filePath);
    void close();

    // Whether commands can run; otherwise the `BookUnusable` report they fail with.
    bool isOpen() const { return m_db != nullptr; }
    Status usable() const;
    const std::string& filePath() const { return m_path; }

    // Every customer name in row order.
    Outcome<TextList> listNames();
    // The new row holds the empty text in every column after the name.
    Status insertCustomer(const Text& name);
    // These change every row whose name equals the given bytes exactly; matching no row succeeds.
    Status renameCustomer(const Text& oldName, const Text& newName);
    Status deleteCustomer(const Text& name);
    Status clearCustomer(const Text& name);
    Status clearAll();
    Status saveTally(const Text& name, const AmountTexts& amounts, const Text& total, const Text& slip);
    // The first row in row order with that name; an empty optional when no row has it, a failure
    // when the book could not be read.
    Outcome<std::optional<CustomerRecord>> loadCustomer(const Text& name);

    // Whole-number sums over all rows as SQLite's SUM counts the stored texts. A number outside
    // 1 ... 49 sums to 0.
    Outcome<std::int32_t> sumNumber(int number);
    Outcome<std::int32_t> sumTotal();
    // All 49 sums and the total sum from one pass over the table.
    Outcome<BookSums> sumAll();

    // Copies the open book into a new file with SQLite's online backup. The live file is only
    // read.
    Status backupInto(const std::string& targetPath);

private:
    template <class Operation> Status attempt(Operation&& operation);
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
};

// The program directory joined with "TolmUser.db".
std::string userDatabasePath(const std::string& programDir);

} // namespace lorvane
