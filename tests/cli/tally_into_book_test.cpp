#include "customers/book_store.h"
#include "customers/file_book.h"
#include "customers/foreign_client.h"
#include "customers/server_book.h"
#include "support/commit_dropping_proxy.h"
#include "support/fakes.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

namespace lorvane {
namespace {

using test::gbk;
using test::readBytes;
using test::TempFolder;
using test::ToolRun;
using test::valueOf;

// Scripts counting slips into the book: `lorvane tally --customer NAME`.
class TallyIntoBookTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::ForeignClient book(bookPath());
        book.createBook();
        book.insertCustomer(gbk("张三"), {{18, "100"}}, "100", gbk("18=100\r\n"));
        book.insertCustomer(gbk("李四"), {}, "", "");
    }

    std::string bookPath() const { return m_folder.file("TolmUser.db"); }

    ToolRun tally(const std::string& slip, std::vector<std::string> args, const TempFolder& scratch) const
    {
        args.insert(args.begin(), "tally");
        return test::runProgram(LORVANE_CLI_PATH, args, slip, scratch.path(), m_folder.path());
    }
    ToolRun tally(const std::string& slip, std::vector<std::string> args) const
    {
        return tally(slip, std::move(args), m_output);
    }

    CustomerRecord stored(const char* name)
    {
        FileBook store;
        EXPECT_TRUE(test::succeeded(store.openReadOnly(bookPath())));
        const std::optional<CustomerRecord> row = valueOf(store.loadCustomer(gbk(name)));
        EXPECT_TRUE(row);
        return row.value_or(CustomerRecord());
    }

    TempFolder m_folder;
    TempFolder m_output;
};

TEST_F(TallyIntoBookTest, CountsIntoTheStoredBoardWithItsJournalEntry)
{
    const ToolRun counted = tally("龙马各88，18=99发财\n", {"--customer", "张三", "--zodiac-year", "2024"});
    EXPECT_EQ(counted.exitCode, 0) << counted.err;
    EXPECT_EQ(counted.err, "");
    // The board as now stored: what the book held plus the slip.
    EXPECT_NE(counted.out.find("\n18=199\n"), std::string::npos) << counted.out;
    EXPECT_NE(counted.out.find("合计：991\n"), std::string::npos) << counted.out;
    const CustomerRecord row = stored("张三");
    EXPECT_EQ(row.amounts[17], "199");
    EXPECT_EQ(row.total, "991");
    // Stored with the window's line ends, so that either finds the other's slips counted.
    EXPECT_EQ(row.slip, gbk("龙马各88，18=99发财\r\n"));
    FileBook store;
    ASSERT_TRUE(test::succeeded(store.openReadOnly(bookPath())));
    const std::vector<JournalEntry> entries = valueOf(store.journal(gbk("张三")));
    ASSERT_EQ(entries.size(), 2u); // the opening entry, then the tally
    EXPECT_EQ(entries[1].kind, JournalKind::Tally);
    EXPECT_EQ(entries[1].totalChange(), 891);
}

// Whatever refuses stores nothing: the book is byte for byte as it was.
TEST_F(TallyIntoBookTest, RefusalsStoreNothing)
{
    ASSERT_EQ(tally("01=10\n", {"--customer", "李四"}).exitCode, 0);
    struct Case {
        const char* what;
        std::string slip;
        std::vector<std::string> args;
        int exitCode;
        const char* said; // in standard error
    };
    const std::vector<Case> cases{
        {"counted before", "01=10\n", {"--customer", "李四"}, 4, "--count-again"},
        {"counted before, lines added", "01=10\n02=20\n", {"--customer", "李四"}, 4,
            "the start of this slip"},
        {"doubts", "03=10\n02=五十\n", {"--customer", "李四"}, 3, "--accept-doubts"},
        {"empty", " \n\n", {"--customer", "李四"}, 1, "单子是空的，没有统计。"},
        {"unknown customer", "01=10\n", {"--customer", "王五"}, 1, "no customer named '王五'"},
        // A name the book cannot hold exactly never becomes "李?" or any other customer.
        {"a name with an emoji", "01=10\n", {"--customer", "李😀"}, 1, "'😀' (U+1F600)"},
        {"a name that is not UTF-8", "01=10\n", {"--customer", "李\xFF"}, 1, "byte 4, 0xFF"},
        {"no book", "03=10\n", {"--customer", "李四", "--db", "missing.db"}, 1, "no customer book"},
        {"a board given", "03=10\n", {"--customer", "李四", "--board", "x"}, 2, "exclude each other"},
        {"--db without a customer", "03=10\n", {"--db", "TolmUser.db2"}, 2, "belong to --customer"},
    };
    const std::string before = readBytes(bookPath());
    for (const Case& c : cases) {
        const ToolRun run = tally(c.slip, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
        EXPECT_TRUE(readBytes(bookPath()) == before) << c.what << ": the book changed";
    }
    // The doubts are printed for the script to read, line by line as --audit prints them.
    const ToolRun doubted = tally("03=10\n02=五十\n", {"--customer", "李四"});
    EXPECT_EQ(doubted.out.rfind("疑问\t2-2\t", 0), 0u) << doubted.out;

    // Told to, both count.
    EXPECT_EQ(tally("01=10\n", {"--customer", "李四", "--count-again"}).exitCode, 0);
    const ToolRun accepted = tally("03=10\n02=五十\n", {"--customer", "李四", "--accept-doubts"});
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_EQ(stored("李四").amounts[0], "20");
    EXPECT_EQ(stored("李四").amounts[2], "10");
}

// A slip sent again is the same slip whatever nobody sees in it; of a slip that grew, --count-new
// counts only the lines after the counted ones, as 只统计新增部分 does in the window.
TEST_F(TallyIntoBookTest, TheSameSlipIsFoundCountedAndOnlyItsNewLinesAreCounted)
{
    ASSERT_EQ(tally("01=10\n02=20\n", {"--customer", "李四"}).exitCode, 0);
    const std::string before = readBytes(bookPath());
    const char* const again[] = {
        "\xEF\xBB\xBF"
        "01=10\n02=20\n", // a byte order mark in front
        "\n01=10\n02=20\n", // a blank line in front
        " 01=10\n02=20\n", // a blank at the start of a line
        "01=10 \n02=20\n", // a blank at the end of a line
        "01=10\r02=20\r", // CR alone
        "01=10\r\n\r\n02=20", // a blank line between
    };
    for (const char* slip : again) {
        const ToolRun run = tally(slip, {"--customer", "李四"});
        EXPECT_EQ(run.exitCode, 4) << slip << ": " << run.err;
        EXPECT_TRUE(readBytes(bookPath()) == before) << slip << ": the book changed";
    }

    const ToolRun grown = tally("01=10\n02=20\n03=30\n", {"--customer", "李四", "--count-new"});
    ASSERT_EQ(grown.exitCode, 0) << grown.err;
    const CustomerRecord row = stored("李四");
    EXPECT_EQ(row.amounts[0], "10") << "the counted lines are not counted again";
    EXPECT_EQ(row.amounts[1], "20");
    EXPECT_EQ(row.amounts[2], "30");
    FileBook store;
    ASSERT_TRUE(test::succeeded(store.openReadOnly(bookPath())));
    const std::vector<JournalEntry> entries = valueOf(store.journal(gbk("李四")));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].totalChange(), 30);
    // The entry covers the whole slip, so that it is found counted whole from now on.
    EXPECT_EQ(entries[1].slip, gbk("01=10\r\n02=20\r\n03=30\r\n"));
    EXPECT_EQ(tally("01=10\n02=20\n03=30", {"--customer", "李四", "--count-new"}).exitCode, 4);
    // A slip nothing of which was counted is counted whole.
    EXPECT_EQ(tally("04=40\n", {"--customer", "李四", "--count-new"}).exitCode, 0);
    EXPECT_EQ(stored("李四").amounts[3], "40");

    const ToolRun both = tally("05=5\n", {"--customer", "李四", "--count-new", "--count-again"});
    EXPECT_EQ(both.exitCode, 2) << both.err;
    const ToolRun alone = tally("05=5\n", {"--count-new"});
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_NE(alone.err.find("belong to --customer"), std::string::npos) << alone.err;
}

// Four scripts count 250 slips each into 张三 of the book at `db` at once, each slip a different
// bet: every slip ends on the stored board and in the journal, none written over by another's save.
void fourScriptsLoseNothing(const std::string& db, const std::string& workingDir, BookStore& book)
{
    constexpr int Workers = 4;
    constexpr int SlipsEach = 250;
    const Text name = gbk("张三");
    const CustomerRecord before = valueOf(book.loadCustomer(name)).value_or(CustomerRecord());
    const std::size_t entriesBefore = valueOf(book.journal(name)).size();
    std::array<std::int64_t, NumberCount> expected{};
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = toInteger(before.amounts[i]);
    for (int k = 0; k < Workers * SlipsEach; ++k)
        expected[static_cast<std::size_t>(k % NumberCount)] += k + 1;

    std::array<int, Workers> failures{};
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w) {
        workers.emplace_back([&, w] {
            const TempFolder scratch;
            for (int i = 0; i < SlipsEach; ++i) {
                const int k = w * SlipsEach + i;
                const std::string slip = (k % NumberCount < 9 ? "0" : "")
                    + std::to_string(k % NumberCount + 1) + "=" + std::to_string(k + 1) + "\n";
                const ToolRun run = test::runProgram(LORVANE_CLI_PATH,
                    {"tally", "--db", db, "--customer", "张三"}, slip, scratch.path(), workingDir);
                if (run.exitCode != 0) {
                    ++failures[static_cast<std::size_t>(w)];
                    ADD_FAILURE() << "slip " << k << ": exit " << run.exitCode << ", " << run.err;
                }
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(failures, (std::array<int, Workers>{}));

    const std::optional<CustomerRecord> row = valueOf(book.loadCustomer(name));
    ASSERT_TRUE(row);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(toInteger(row->amounts[i]), expected[i]) << "number " << i + 1;
        total += expected[i];
    }
    EXPECT_EQ(toInteger(row->total), total);
    const std::vector<JournalEntry> entries = valueOf(book.journal(name));
    ASSERT_EQ(entries.size(), entriesBefore + Workers * SlipsEach);
    std::int64_t journaled = 0;
    for (const JournalEntry& entry : entries)
        journaled += entry.totalChange();
    EXPECT_EQ(journaled, total);
}

// Two scripts send the same slip at once, round after round: the slip is counted once, one run
// exits 0 and the other 4, because the second finds it counted under the customer's lock.
void oneSlipTwiceAtOnceCountsOnce(const std::string& db, const std::string& workingDir, BookStore& book)
{
    constexpr int Rounds = 12;
    const Text name = gbk("李四");
    for (int round = 0; round < Rounds; ++round) {
        const std::string slip
            = "0" + std::to_string(round % 9 + 1) + "=" + std::to_string(round + 1) + "0\n";
        const std::size_t entriesBefore = valueOf(book.journal(name)).size();
        std::array<ToolRun, 2> runs;
        std::vector<std::thread> scripts;
        for (std::size_t s = 0; s < runs.size(); ++s) {
            scripts.emplace_back([&, s] {
                const TempFolder scratch;
                runs[s] = test::runProgram(LORVANE_CLI_PATH, {"tally", "--db", db, "--customer", "李四"},
                    slip, scratch.path(), workingDir);
            });
        }
        for (std::thread& script : scripts)
            script.join();
        std::array<int, 2> codes{runs[0].exitCode, runs[1].exitCode};
        std::sort(codes.begin(), codes.end());
        EXPECT_EQ(codes, (std::array<int, 2>{0, 4}))
            << "round " << round << ": " << runs[0].err << " / " << runs[1].err;
        EXPECT_EQ(valueOf(book.journal(name)).size(), entriesBefore + 1) << "round " << round;
    }
}

TEST_F(TallyIntoBookTest, OneSlipSentTwiceAtOnceCountsOnce)
{
    FileBook store;
    ASSERT_TRUE(test::succeeded(store.openAt(bookPath())));
    oneSlipTwiceAtOnceCountsOnce("TolmUser.db", m_folder.path(), store);
}

// --rewrite counts the slip as the doubts suggest it; the journal keeps what the customer sent
// beside it, and `book journal` shows both. A slip counted as sent shows as before.
TEST_F(TallyIntoBookTest, ARewrittenSlipIsJournaledWithTheCustomersOwnText)
{
    const ToolRun rewritten
        = tally("18 = 50 鼠各10\n07=5\n", {"--db", "TolmUser.db", "--customer", "李四", "--rewrite", "--zodiac-year", "2024"});
    ASSERT_EQ(rewritten.exitCode, 0) << rewritten.err;
    // Sent again as the customer wrote it, with or without --rewrite, it is the slip counted.
    EXPECT_EQ(tally("18 = 50 鼠各10\n07=5\n", {"--db", "TolmUser.db", "--customer", "李四", "--zodiac-year", "2024"})
                  .exitCode,
        4);
    EXPECT_EQ(tally("18 = 50 鼠各10\n07=5\n",
                  {"--db", "TolmUser.db", "--customer", "李四", "--rewrite", "--zodiac-year", "2024"})
                  .exitCode,
        4);
    const ToolRun plain = tally("09=3\n", {"--db", "TolmUser.db", "--customer", "李四"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    {
        FileBook store;
        ASSERT_TRUE(test::succeeded(store.openReadOnly(bookPath())));
        const std::vector<JournalEntry> entries = valueOf(store.journal(gbk("李四")));
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].slip, gbk("18=50 鼠各10\r\n07=5\r\n"));
        EXPECT_EQ(entries[0].originalSlip, gbk("18 = 50 鼠各10\r\n07=5\r\n"));
        EXPECT_EQ(entries[1].originalSlip, "");
    }
    EXPECT_EQ(stored("李四").amounts[17], "50") << "the pair counted as meant";
    EXPECT_EQ(stored("李四").amounts[4], "10") << "鼠 of 2024";
    const ToolRun journal = test::runProgram(LORVANE_CLI_PATH, {"book", "journal", "--customer", "李四"}, "",
        m_output.path(), m_folder.path());
    ASSERT_EQ(journal.exitCode, 0) << journal.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < journal.out.size();) {
        const std::size_t end = journal.out.find('\n', at);
        lines.push_back(journal.out.substr(at, end - at));
        at = end == std::string::npos ? journal.out.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), 2u) << journal.out;
    EXPECT_NE(lines[0].find("\t李四\t统计\t95\t"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("\t95\t18=50 鼠各10⏎07=5\t18 = 50 鼠各10⏎07=5")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("\t3\t09=3")) << lines[1];
}

TEST(TallyIntoServerBookTest, OneSlipSentTwiceAtOnceCountsOnce)
{
    if (!test::testServer())
        GTEST_SKIP() << test::NoTestServer;
    const test::TestDatabase database;
    ServerBook book;
    ASSERT_TRUE(test::succeeded(book.open(database.conninfo())));
    ASSERT_TRUE(test::succeeded(book.insertCustomer(gbk("李四"))));
    const TempFolder working;
    oneSlipTwiceAtOnceCountsOnce(database.uri(), working.path(), book);
}

TEST_F(TallyIntoBookTest, FourScriptsAtOnceLoseNothing)
{
    FileBook store;
    ASSERT_TRUE(test::succeeded(store.openAt(bookPath())));
    fourScriptsLoseNothing("TolmUser.db", m_folder.path(), store);
}

TEST(TallyIntoServerBookTest, FourScriptsAtOnceLoseNothing)
{
    if (!test::testServer())
        GTEST_SKIP() << test::NoTestServer;
    const test::TestDatabase database;
    ServerBook book;
    ASSERT_TRUE(test::succeeded(book.open(database.conninfo())));
    const TempFolder working;
    fourScriptsLoseNothing(database.uri(), working.path(), book);
}

// Why a test of the tool through the commit-dropping proxy cannot run here, or nullptr: the proxy
// stands before the test server's Unix socket.
const char* whyNoProxy()
{
    if (!test::testServer())
        return test::NoTestServer;
    if (test::testServer()->find("host=/") == std::string::npos)
        return "the proxy stands before the test server's Unix socket";
    return nullptr;
}

// The tool's address of `database` through `proxy`, in plain text (the proxy reads the statements),
// with `options` appended.
std::string proxiedUri(const test::CommitDroppingProxy& proxy, const test::TestDatabase& database,
    std::string_view options = "")
{
    return "postgresql://lorvane@127.0.0.1:" + std::to_string(proxy.port()) + "/" + database.name()
        + "?sslmode=disable&gssencmode=disable" + std::string(options);
}

// The connection breaks as the tally is committed: the tool asks the book by the entry's token and
// says which it was, exit 0 when it is stored (nobody is led to count it again), 1 when it is not.
TEST(TallyIntoServerBookTest, ALostAnswerToTheCommitIsAskedForAndSaid)
{
    if (const char* why = whyNoProxy())
        GTEST_SKIP() << why;
    const test::TestDatabase database;
    test::CommitDroppingProxy proxy(test::serverSocketPath(*test::testServer()));
    const std::string uri = proxiedUri(proxy, database);
    const TempFolder working;
    const auto tally = [&](const std::string& slip) {
        return test::runProgram(
            LORVANE_CLI_PATH, {"tally", "--db", uri, "--customer", "张三"}, slip, working.path(), working.path());
    };
    ServerBook book;
    ASSERT_TRUE(test::succeeded(book.open(database.conninfo())));

    proxy.arm(test::CommitDroppingProxy::Drop::AfterCommit);
    const ToolRun stored = tally("01=5\n");
    EXPECT_EQ(proxy.fired(), 1);
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_NE(stored.err.find("查询后确认：这次改动已经计入用户【张三】"), std::string::npos) << stored.err;
    EXPECT_NE(stored.out.find("01=5\n"), std::string::npos) << stored.out;
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), 1u);
    // Sent again, it is known as counted.
    EXPECT_EQ(tally("01=5\n").exitCode, 4);

    proxy.arm(test::CommitDroppingProxy::Drop::BeforeCommit);
    const ToolRun lost = tally("02=7\n");
    EXPECT_EQ(proxy.fired(), 2);
    EXPECT_EQ(lost.exitCode, 1) << lost.err;
    EXPECT_NE(lost.err.find("没有计入用户【张三】"), std::string::npos) << lost.err;
    EXPECT_NE(lost.err.find("查询后确认：这次改动没有保存"), std::string::npos) << lost.err;
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), 1u);
    EXPECT_EQ(tally("02=7\n").exitCode, 0) << "not stored, it is counted when sent again";
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), 2u);
}

// The server stops answering in the middle of the tally while its side of the link stays open and
// acknowledges every packet: the tool gives up at the address's answer deadline (here 2 s) with the
// lost-connection message and a nonzero exit, and a COMMIT so unanswered is asked for and said as
// it was: stored, or not stored and never stored afterwards.
TEST(TallyIntoServerBookTest, AServerThatStallsEndsTheToolAtTheAnswerDeadline)
{
    if (const char* why = whyNoProxy())
        GTEST_SKIP() << why;
    const test::TestDatabase database;
    test::CommitDroppingProxy proxy(test::serverSocketPath(*test::testServer()));
    const std::string uri = proxiedUri(proxy, database, "&answer_timeout=2");
    const TempFolder working;
    using Clock = std::chrono::steady_clock;
    const auto tally = [&](const std::string& slip) {
        const Clock::time_point start = Clock::now();
        auto running = std::async(std::launch::async, [&] {
            return test::runProgram(
                LORVANE_CLI_PATH, {"tally", "--db", uri, "--customer", "张三"}, slip, working.path(), working.path());
        });
        // A tool that waits for ever is let go by the proxy, so that the test ends and says so.
        if (running.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "the tool still waits for the stalled server";
            proxy.release();
        }
        const ToolRun run = running.get();
        std::printf("the tool ended after %.2f s (exit %d)\n",
            std::chrono::duration<double>(Clock::now() - start).count(), run.exitCode);
        return run;
    };
    ServerBook book;
    ASSERT_TRUE(test::succeeded(book.open(database.conninfo())));

    proxy.arm(test::CommitDroppingProxy::Stall::BeforeNotify);
    const ToolRun lost = tally("01=5\n");
    EXPECT_EQ(proxy.fired(), 1);
    EXPECT_EQ(lost.exitCode, 1) << lost.err;
    EXPECT_NE(lost.err.find("服务器超过 2 秒没有回答"), std::string::npos) << lost.err;
    EXPECT_NE(lost.err.find("没有计入用户【张三】"), std::string::npos) << lost.err;
    proxy.release();
    EXPECT_TRUE(valueOf(book.journal(std::nullopt)).empty());

    proxy.arm(test::CommitDroppingProxy::Stall::AfterCommit);
    const ToolRun stored = tally("01=5\n");
    EXPECT_EQ(proxy.fired(), 2);
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_NE(stored.err.find("查询后确认：这次改动已经计入用户【张三】"), std::string::npos) << stored.err;
    proxy.release();
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), 1u);

    proxy.arm(test::CommitDroppingProxy::Stall::BeforeCommit);
    const ToolRun unsaved = tally("02=7\n");
    EXPECT_EQ(proxy.fired(), 3);
    EXPECT_EQ(unsaved.exitCode, 1) << unsaved.err;
    EXPECT_NE(unsaved.err.find("查询后确认：这次改动没有保存"), std::string::npos) << unsaved.err;
    // The held COMMIT reaches the server now, and finds the session it belonged to ended.
    proxy.release();
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), 1u);
    EXPECT_EQ(valueOf(book.loadCustomer(gbk("张三")))->amounts[1], "");
}

} // namespace
} // namespace lorvane
