/*
 * Times a customer desk working over a file-backed book of 10,000 customers. The book is built by
 * the first benchmark that asks for it, before its timed loop starts, and the benchmarks here then
 * share it. The start-up benchmark opens a new store and desk in each iteration, while the others
 * open one pair up front and time a single desk call. None of the timed bodies asks for a save, so
 * the order in which they run should not matter.
 */
#include "customers/customer_desk.h"
#include "customers/file_book.h"
#include "text/gbk.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace lorvane {
namespace {

constexpr int Customers = 10000;

void mustRun(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// A book of 10,000 customers, each with an amount on every number, written once per run in one
// transaction and removed at exit.
class LargeBook {
public:
    LargeBook()
    {
        // mkdtemp overwrites the six X characters in place, so the string must be writable and
        // names the real folder only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "lorvane-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_dir = pattern;

        // The store creates the database and its table before the raw inserts below. A row left
        // under this name would break the Customers + 1 check in the start-up benchmark.
        FileBook store;
        if (!store.open(m_dir) || !store.deleteCustomer(gbkText("张三")))
            throw std::runtime_error("cannot create the book");
        store.close();

        sqlite3* db = nullptr;
        mustRun(db, sqlite3_open(userDatabasePath(m_dir).c_str(), &db));
        mustRun(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
        std::string sql = "INSERT INTO Vokuser VALUES (?";
        // Gives 52 placeholders: the name, 49 amounts, the total and the slip.
        for (int i = 1; i < 52; ++i)
            sql += ", ?";
        sql += ")";
        sqlite3_stmt* insert = nullptr;
        mustRun(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr));
        // The fixed seed gives the same amounts in every run, so timings stay comparable.
        std::mt19937 random(49);
        const Text customer = gbkText("客户");
        const Text slip = gbkText("龙马各88，18=99发财\r\n01=58 02=68发03=88财");
        for (int c = 1; c <= Customers; ++c) {
            const Text name = customer + integerToText(c);
            sqlite3_bind_text(
                insert, 1, name.bytes().data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            long total = 0;
            for (int n = 1; n <= 49; ++n) {
                const int amount = static_cast<int>(random() % 500) + 1;
                total += amount;
                const std::string text = std::to_string(amount);
                // Parameter 1 is the name, so number 1 binds to 2 and number 49 to 50.
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because `text` is gone before the
                // step runs.
                sqlite3_bind_text(
                    insert, n + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            const std::string totalText = std::to_string(total);
            sqlite3_bind_text(
                insert, 51, totalText.data(), static_cast<int>(totalText.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(
                insert, 52, slip.bytes().data(), static_cast<int>(slip.size()), SQLITE_TRANSIENT);
            mustRun(db, sqlite3_step(insert));
            // A stepped statement must be reset before its parameters can be bound again.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        mustRun(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        sqlite3_close(db);
    }
    ~LargeBook()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
};

const LargeBook& largeBook()
{
    static const LargeBook book;
    return book;
}

// Start-up's share: opening the book (schema check, row check) and filling both lists.
void BM_StartUpToFilledCustomerList(benchmark::State& state)
{
    const std::string& dir = largeBook().dir();
    for (auto _ : state) {
        FileBook store;
        store.open(dir);
        CustomerDesk desk(store);
        TextList entries = desk.fillCustomerLists();
        // One entry more than the customers: index 0 is the total entry.
        if (entries.size() != Customers + 1)
            state.SkipWithError("the list is not full");
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_StartUpToFilledCustomerList)->Unit(benchmark::kMillisecond);

class OpenBook {
public:
    OpenBook()
    {
        m_store.open(largeBook().dir());
        m_desk.fillCustomerLists();
    }
    CustomerDesk& desk() { return m_desk; }

private:
    FileBook m_store;
    // Built from m_store, so it must stay declared after it.
    CustomerDesk m_desk{m_store};
};

void BM_TotalSlip(benchmark::State& state)
{
    OpenBook book;
    for (auto _ : state) {
        Board fill = book.desk().showTotalSlip();
        benchmark::DoNotOptimize(fill);
    }
}
BENCHMARK(BM_TotalSlip)->Unit(benchmark::kMillisecond);

void BM_CustomerPageForTheTotalEntry(benchmark::State& state)
{
    OpenBook book;
    for (auto _ : state) {
        CustomerPageView page = book.desk().showCustomerPage(0);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_CustomerPageForTheTotalEntry)->Unit(benchmark::kMillisecond);

// For scale: the last customer's page and board (a scan to the end of the table).
void BM_LoadLastCustomerToBoard(benchmark::State& state)
{
    OpenBook book;
    for (auto _ : state) {
        // With the total at index 0, customers hold 1 to 10,000, so Customers is the last.
        Outcome<Board> fill = book.desk().loadCustomerToBoard(Customers);
        benchmark::DoNotOptimize(fill);
    }
}
BENCHMARK(BM_LoadLastCustomerToBoard)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lorvane
