// The server book against a PostgreSQL server named in LORVANE_TEST_PG (./scripts/pg-test-server.sh
// start DIR prints one): the total slip of 10,000 customers, and one save. Without a server the
// benchmarks say so and are skipped.

#include "customers/pq.h"
#include "customers/server_book.h"
#include "support/book_image.h"
#include "customers/file_book.h"
#include "text/gbk.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace lorvane {
namespace {

constexpr int Customers = 10000;

std::string serverConninfo()
{
    const char* conninfo = std::getenv("LORVANE_TEST_PG");
    return conninfo ? conninfo : "";
}

// A database of its own with 10,000 customers, each with an amount on every number, made once per
// run and dropped at exit.
class LargeServerBook {
public:
    LargeServerBook()
        : m_server(serverConninfo())
        , m_name("lorvane_bench" + std::to_string(::getpid()))
    {
        pq::Connection admin(m_server);
        admin.execute(("CREATE DATABASE " + m_name).c_str());
        ServerBook book;
        if (!initialiseServerBook(conninfo()) || !book.open(conninfo()))
            throw std::runtime_error("cannot open the bench book");
        BookImage image = bench::customersWithFigures(Customers, 49);
        if (!book.writeImage(image))
            throw std::runtime_error("cannot write the bench book");
    }
    ~LargeServerBook()
    {
        try {
            pq::Connection admin(m_server);
            admin.execute(("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)").c_str());
        } catch (const pq::Error&) {
        }
    }
    std::string conninfo() const { return m_server + " dbname=" + m_name; }

private:
    std::string m_server;
    std::string m_name;
};

const LargeServerBook* largeBook(benchmark::State& state)
{
    if (serverConninfo().empty()) {
        state.SkipWithError("LORVANE_TEST_PG names no server");
        return nullptr;
    }
    static const auto book = std::make_unique<LargeServerBook>();
    return book.get();
}

// The total slip: every row read from the server and summed as SQLite sums it.
void BM_ServerBookSumAll10000(benchmark::State& state)
{
    const LargeServerBook* large = largeBook(state);
    if (!large)
        return;
    ServerBook book;
    if (!book.open(large->conninfo())) {
        state.SkipWithError("cannot open");
        return;
    }
    for (auto _ : state) {
        const Outcome<BookSums> sums = book.sumAll();
        if (!sums)
            state.SkipWithError("sum failed");
        benchmark::DoNotOptimize(sums->total);
    }
}
BENCHMARK(BM_ServerBookSumAll10000)->Unit(benchmark::kMillisecond);

// One save as the window makes it: the customer's row locked, the change applied, the row and the
// journal entry written and committed, in a book of 10,000 customers.
void BM_ServerBookSave(benchmark::State& state)
{
    const LargeServerBook* large = largeBook(state);
    if (!large)
        return;
    ServerBook book;
    if (!book.open(large->conninfo())) {
        state.SkipWithError("cannot open");
        return;
    }
    const Text name = gbkText("客户5000");
    std::optional<CustomerRecord> row = *book.loadCustomer(name);
    int step = 0;
    for (auto _ : state) {
        SavedValues values{row->amounts, row->total, row->slip, StoredBase{row->amounts, row->slip}};
        values.amounts[17] = integerToText(toInteger(values.amounts[17]) + 1);
        const auto saved = book.saveTally(name, values,
            BoardChange{JournalKind::Tally, "18=1", LocalTime{2024, 2, 10, 20, 0, ++step % 60}});
        if (!saved || !*saved) {
            state.SkipWithError("save failed");
            return;
        }
        row = (*saved)->record;
    }
}
BENCHMARK(BM_ServerBookSave)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lorvane
