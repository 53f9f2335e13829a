#include "customers/book_checks.h"
#include "customers/customer_desk.h"
#include "customers/file_book.h"
#include "customers/journal.h"
#include "customers/server_book.h"
#include "customers/sqlite.h"
#include "support/book_saves.h"
#include "support/test_server.h"
#include "text/gbk.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace lorvane {
namespace {

constexpr int Customers = 1000;
constexpr int Entries = 100000;

void mustRun(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

Text customerName(int c)
{
    return gbkText("客户") + integerToText(c);
}

const Text& evenSlip()
{
    static const Text slip = gbkText("龙马各88，18=99发财\r\n01=58 02=68发03=88财");
    return slip;
}

// A book of 1,000 customers with an amount on every number and a journal of `entries` entries,
// as many for each customer. The entries are copies of ones the store wrote itself (three tallies
// and an adjustment), spread over the customers in one transaction, so that they have the size and
// shape of real ones. Written once per run, removed at exit.
class JournalBook {
public:
    explicit JournalBook(int entries, int customers = Customers)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lorvane-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_dir = pattern;

        {
            FileBook store;
            if (!store.open(m_dir))
                throw std::runtime_error("cannot create the book");
            // The model entries, written by the store as the window writes them: three tallies
            // and an adjustment on a customer who holds an amount on every number already.
            const Text model = gbkText("张三");
            AmountTexts amounts;
            for (int n = 1; n <= 49; ++n)
                amounts[static_cast<std::size_t>(n - 1)] = integerToText(100 + n);
            LocalTime time{2026, 3, 1, 20, 15, 3};
            test::saveReplacing(store, 
                model, amounts, "5341", evenSlip(), BoardChange{JournalKind::Tally, evenSlip(), time});
            const char* const slips[]
                = {"龙马各88，18=99发财", "01=58 02=68发03=88财\r\n鼠牛各号30\r\n谢谢", "虎兔各20 12=50"};
            for (int round = 0; round < 4; ++round) {
                for (int k = 0; k < 10; ++k) {
                    Text& amount = amounts[static_cast<std::size_t>((round * 13 + k * 4) % 49)];
                    amount = integerToText(toInteger(amount) + 88);
                }
                ++time.minute;
                const Text slip = round == 3 ? Text() : gbkText(slips[round]);
                test::saveReplacing(store, model, amounts, "6221", slip,
                    BoardChange{round == 3 ? JournalKind::Adjust : JournalKind::Tally, slip, time});
            }
        }

        sqlite3* db = nullptr;
        mustRun(db, sqlite3_open(userDatabasePath(m_dir).c_str(), &db));
        mustRun(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
        // Every customer has an amount on every number, as in the customer benchmarks.
        std::string values = "VALUES (?1";
        for (int n = 1; n <= 49; ++n)
            values += ", '" + std::to_string(100 + n) + "'";
        values += ", '5341', ?2)";
        sqlite3_stmt* customer = nullptr;
        mustRun(
            db, sqlite3_prepare_v2(db, ("INSERT INTO Vokuser " + values).c_str(), -1, &customer, nullptr));
        mustRun(db, sqlite3_exec(db, "DELETE FROM Vokuser", nullptr, nullptr, nullptr));
        for (int c = 1; c <= customers; ++c) {
            const Text name = customerName(c);
            sqlite3_bind_text(
                customer, 1, name.bytes().data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(customer, 2, evenSlip().bytes().data(), static_cast<int>(evenSlip().size()),
                SQLITE_TRANSIENT);
            mustRun(db, sqlite3_step(customer));
            sqlite3_reset(customer);
        }
        sqlite3_finalize(customer);
        mustRun(db,
            sqlite3_exec(db,
                "CREATE TEMP TABLE model AS SELECT * FROM Vokjournal WHERE id > 1 ORDER BY id; DELETE FROM "
                "Vokjournal",
                nullptr, nullptr, nullptr));
        std::string columns = "shijian, leixing, chexiao";
        for (int n = 1; n <= 49; ++n)
            columns += std::string(", H") + (n < 10 ? "0" : "") + std::to_string(n);
        columns += ", danzineirong, yuanzhi";
        const std::string copy = "INSERT INTO Vokjournal (yonghu, " + columns + ") SELECT ?1, " + columns
            + " FROM model WHERE rowid = ?2";
        sqlite3_stmt* insert = nullptr;
        mustRun(db, sqlite3_prepare_v2(db, copy.c_str(), -1, &insert, nullptr));
        sqlite3_stmt* models = nullptr;
        mustRun(db, sqlite3_prepare_v2(db, "SELECT count(*) FROM model", -1, &models, nullptr));
        mustRun(db, sqlite3_step(models));
        const int modelCount = sqlite3_column_int(models, 0);
        sqlite3_finalize(models);
        if (modelCount == 0)
            throw std::runtime_error("the store wrote no entries");
        for (int e = 0; e < entries; ++e) {
            const Text name = customerName(e % customers + 1);
            sqlite3_bind_blob(
                insert, 1, name.bytes().data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, e / customers % modelCount + 1);
            mustRun(db, sqlite3_step(insert));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // Each customer's amounts are what the entries add up to, as in a book the program kept: a
        // book whose journal disagrees with its rows is refused on open.
        std::string sums;
        for (int n = 1; n <= 49; ++n) {
            const std::string column = std::string("H") + (n < 10 ? "0" : "") + std::to_string(n);
            sums += (n > 1 ? ", " : "") + column + " = (SELECT COALESCE(SUM(" + column
                + "), 0) FROM Vokjournal j WHERE j.yonghu = CAST(Vokuser.yonghu AS BLOB))";
        }
        mustRun(db, sqlite3_exec(db, ("UPDATE Vokuser SET " + sums).c_str(), nullptr, nullptr, nullptr));
        mustRun(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        sqlite3_close(db);
    }
    ~JournalBook()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    const std::string& dir() const { return m_dir; }
    std::string file() const { return userDatabasePath(m_dir); }

private:
    std::string m_dir;
};

const JournalBook& journalBook()
{
    static const JournalBook book(Entries);
    return book;
}

// The same customers with an empty journal: what the save costs without the entries.
const JournalBook& bookWithoutEntries()
{
    static const JournalBook book(0);
    return book;
}

// 统计 for one customer: the board's values replace the stored ones and the entry is written, in
// one transaction committed to the disk. Most of it is the disk's own flushes, which the same save
// beside an empty journal shows.
void saveTallies(benchmark::State& state, const JournalBook& book)
{
    FileBook store;
    store.open(book.dir());
    CustomerDesk desk(store);
    desk.fillCustomerLists();
    Board board;
    board.owner = BoardOwner::customer(customerName(Customers / 2));
    board.slip = evenSlip();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int n = 1; n <= 49; n += 5)
            board.ledger.setEntry(n, integerToText(100 + n + round));
        auto saved = desk.saveBoardToCustomer(
            board, BoardChange{JournalKind::Tally, evenSlip(), LocalTime{2026, 3, 1, 21, 0, 0}});
        if (!saved || !*saved)
            state.SkipWithError("the save failed");
        benchmark::DoNotOptimize(saved);
    }
}

void BM_SaveTallyBesideA100kJournal(benchmark::State& state)
{
    saveTallies(state, journalBook());
}
BENCHMARK(BM_SaveTallyBesideA100kJournal)->Unit(benchmark::kMillisecond);

void BM_SaveTallyBesideAnEmptyJournal(benchmark::State& state)
{
    saveTallies(state, bookWithoutEntries());
}
BENCHMARK(BM_SaveTallyBesideAnEmptyJournal)->Unit(benchmark::kMillisecond);

// The question of 撤销上次统计 and the counted-slip look-up, each a walk back through one
// customer's 100 entries.
void BM_UndoQuestion(benchmark::State& state)
{
    FileBook store;
    store.open(journalBook().dir());
    CustomerDesk desk(store);
    for (auto _ : state) {
        std::optional<Report> question = desk.undoQuestion(customerName(Customers / 3));
        benchmark::DoNotOptimize(question);
    }
}
BENCHMARK(BM_UndoQuestion)->Unit(benchmark::kMillisecond);

void BM_CountedSlipLookUp(benchmark::State& state)
{
    FileBook store;
    store.open(journalBook().dir());
    CustomerDesk desk(store);
    const Text slip = gbkText("没有统计过的单子\r\n01=5");
    for (auto _ : state) {
        auto found = desk.findCountedSlip(customerName(Customers / 3), slip);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_CountedSlipLookUp)->Unit(benchmark::kMillisecond);

// Runs the tool with these arguments, its output to /dev/null, and waits for it; false when it did
// not succeed.
bool runTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string program = LORVANE_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `lorvane book journal --customer NAME` as a script runs it: a process of its own that opens the
// book read-only and prints the customer's 100 lines. The tool's own start, for comparison.
void BM_BookJournalCommandForOneCustomer(benchmark::State& state)
{
    const std::vector<std::string> args{"book", "--db", journalBook().file(), "journal", "--customer",
        gbkToUtf8(customerName(Customers / 3))};
    for (auto _ : state) {
        if (!runTool(args))
            state.SkipWithError("the command failed");
    }
}
BENCHMARK(BM_BookJournalCommandForOneCustomer)->Unit(benchmark::kMillisecond);

void BM_ToolStartAlone(benchmark::State& state)
{
    for (auto _ : state) {
        if (!runTool({"--help"}))
            state.SkipWithError("the command failed");
    }
}
BENCHMARK(BM_ToolStartAlone)->Unit(benchmark::kMillisecond);

// Four scripts counting slips into one customer at once (`lorvane tally --customer`, a process
// per slip), each slip a different bet: slips per second through the whole path a chat bot takes,
// the doubts, the counted-slip look-up, and the save under the row's lock. `db` is the book as the
// scripts name it; the slips are written into `dir`.
void fourScriptsTally(benchmark::State& state, const std::string& db, const std::string& dir)
{
    constexpr int Scripts = 4;
    constexpr int SlipsEach = 25;
    std::vector<std::string> slipFiles;
    for (int k = 0; k < Scripts * SlipsEach; ++k) {
        const std::string path = dir + "/slip" + std::to_string(k) + ".txt";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            throw std::runtime_error("cannot write a slip");
        std::fprintf(file, "%02d=%d\n虎兔各20\n", k % 49 + 1, k + 1);
        std::fclose(file);
        slipFiles.push_back(path);
    }
    const std::string customer = gbkToUtf8(customerName(Customers / 4));
    for (auto _ : state) {
        std::vector<std::thread> scripts;
        std::atomic<int> failed{0};
        for (int w = 0; w < Scripts; ++w) {
            scripts.emplace_back([&, w] {
                for (int i = 0; i < SlipsEach; ++i) {
                    if (!runTool({"tally", "--db", db, "--customer", customer, "--count-again",
                            slipFiles[static_cast<std::size_t>(w * SlipsEach + i)]}))
                        ++failed;
                }
            });
        }
        for (std::thread& script : scripts)
            script.join();
        if (failed != 0)
            state.SkipWithError("a tally failed");
    }
    state.SetItemsProcessed(state.iterations() * Scripts * SlipsEach);
}

void BM_FourScriptsTallyIntoOneCustomer(benchmark::State& state)
{
    const JournalBook& book = bookWithoutEntries();
    fourScriptsTally(state, book.file(), book.dir());
}
BENCHMARK(BM_FourScriptsTallyIntoOneCustomer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same into a server book: the test server that LORVANE_TEST_PG names, a database of its own
// holding the same customers.
void BM_FourScriptsTallyIntoOneServerCustomer(benchmark::State& state)
{
    if (!test::testServer()) {
        state.SkipWithError(test::NoTestServer);
        return;
    }
    const test::TestDatabase database;
    {
        ServerBook server;
        FileBook file;
        if (!server.open(database.conninfo()) || !file.openReadOnly(bookWithoutEntries().file()))
            throw std::runtime_error("cannot open the books");
        Outcome<BookImage> image = file.readImage();
        if (!image || !server.writeImage(*image))
            throw std::runtime_error("cannot copy the book to the server");
    }
    fourScriptsTally(state, database.uri(), bookWithoutEntries().dir());
}
BENCHMARK(BM_FourScriptsTallyIntoOneServerCustomer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its parts: opening the book read-only, and reading one customer's entries. And the window's
// opening of the book, whose structure check reads every page, the journal's too.
void BM_OpenBookWithA100kJournal(benchmark::State& state)
{
    journalBook();
    for (auto _ : state) {
        FileBook store;
        if (!store.openReadOnly(journalBook().file()))
            state.SkipWithError("cannot open");
    }
}
BENCHMARK(BM_OpenBookWithA100kJournal)->Unit(benchmark::kMillisecond);

void BM_WindowOpensBookWithA100kJournal(benchmark::State& state)
{
    journalBook();
    for (auto _ : state) {
        FileBook store;
        if (!store.open(journalBook().dir()))
            state.SkipWithError("cannot open");
    }
    state.counters["book_MB"] = static_cast<double>(std::filesystem::file_size(journalBook().file())) / 1e6;
}
BENCHMARK(BM_WindowOpensBookWithA100kJournal)->Unit(benchmark::kMillisecond);

// Opening checks that the journal adds up to the rows, in one pass over each: a book of ten
// thousand customers and a hundred thousand entries, read-only (the tool) and as the window opens it.
const JournalBook& largeBook()
{
    static const JournalBook book(Entries, 10 * Customers);
    return book;
}

void BM_OpenTenThousandCustomersWithA100kJournal(benchmark::State& state)
{
    const bool readOnly = state.range(0) == 1;
    largeBook();
    for (auto _ : state) {
        FileBook store;
        const Status opened = readOnly ? store.openReadOnly(largeBook().file()) : store.open(largeBook().dir());
        if (!opened)
            state.SkipWithError("cannot open");
    }
}
BENCHMARK(BM_OpenTenThousandCustomersWithA100kJournal)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The journal's pass alone: every entry read once and added up per customer, then each row's 49
// amounts compared.
void BM_JournalCheckOfTenThousandCustomers(benchmark::State& state)
{
    sqlite::Database db(largeBook().file(), sqlite::OpenMode::ReadOnly);
    for (auto _ : state) {
        sqlite::Transaction read(db);
        std::optional<Report> fault = checkFileBookJournal(db, Text("book"), "Vokuser", "Vokjournal");
        if (fault)
            state.SkipWithError("the bench book disagrees with its journal");
        benchmark::DoNotOptimize(fault);
    }
}
BENCHMARK(BM_JournalCheckOfTenThousandCustomers)->Unit(benchmark::kMillisecond);

void BM_JournalOfOneCustomer(benchmark::State& state)
{
    FileBook store;
    store.openReadOnly(journalBook().file());
    for (auto _ : state) {
        auto entries = store.journal(customerName(Customers / 3));
        if (!entries || entries->size() != Entries / Customers)
            state.SkipWithError("not the customer's entries");
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_JournalOfOneCustomer)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lorvane
