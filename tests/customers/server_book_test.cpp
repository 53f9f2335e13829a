#include "customers/book_steps.h"
#include "customers/book_under_test.h"
#include "customers/customer_notices.h"
#include "customers/file_book.h"
#include "customers/pq.h"
#include "customers/server_book.h"
#include "customers/stored_change.h"
#include "support/book_saves.h"
#include "support/commit_dropping_proxy.h"
#include "support/fakes.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include <signal.h>
#include <sys/types.h>

namespace lorvane {
namespace {

using test::BookKind;
using test::BookPlace;
using test::evening;
using test::gbk;
using test::reportTexts;
using test::succeeded;
using test::tallied;
using test::TempFolder;
using test::valueOf;

class SharedBookTest : public testing::TestWithParam<BookKind> {
protected:
    void SetUp() override
    {
        if (!m_place.available())
            GTEST_SKIP() << test::NoTestServer;
    }
    BookPlace m_place{GetParam()};
};

// The window's way of saving: the board as it was loaded is the base, and what the save stored
// becomes the next board and base.
void tallyOnes(BookStore& store, const Text& name, int times, int number, int minuteBase)
{
    std::optional<CustomerRecord> row = valueOf(store.loadCustomer(name));
    ASSERT_TRUE(row);
    for (int i = 0; i < times; ++i) {
        SavedValues values{row->amounts, row->total, row->slip, StoredBase{row->amounts, row->slip}};
        auto& amount = values.amounts[static_cast<std::size_t>(number - 1)];
        amount = integerToText(toInteger(amount) + 1);
        values.total = integerToText(toInteger(values.total) + 1);
        const auto saved = store.saveTally(name, values, tallied("01=1", evening(minuteBase, i % 60)));
        ASSERT_TRUE(succeeded(saved)) << reportTexts(saved);
        ASSERT_TRUE(*saved);
        row = (*saved)->record;
    }
}

// Two connections (two windows, or a window and a script) tally one customer at once: every
// count of both is in the stored row and in the journal.
TEST_P(SharedBookTest, TwoWritersOnOneCustomerKeepEveryCount)
{
    const Text name = gbk("张三");
    auto first = m_place.opened();
    auto second = m_place.opened();
    constexpr int Each = 40;
    std::thread a([&] { tallyOnes(*first, name, Each, 1, 1); });
    std::thread b([&] { tallyOnes(*second, name, Each, 2, 2); });
    a.join();
    b.join();
    const std::optional<CustomerRecord> row = valueOf(first->loadCustomer(name));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->amounts[0], integerToText(Each));
    EXPECT_EQ(row->amounts[1], integerToText(Each));
    EXPECT_EQ(row->total, integerToText(2 * Each));
    EXPECT_EQ(valueOf(second->journal(name)).size(), static_cast<std::size_t>(2 * Each));
}

// The mark moves for what the others wrote, not for the connection's own writes.
TEST_P(SharedBookTest, TheChangeMarkFollowsTheOtherConnections)
{
    auto mine = m_place.opened();
    auto theirs = m_place.opened();
    const std::int64_t start = valueOf(mine->changeMark());
    EXPECT_EQ(valueOf(mine->changeMark()), start) << "nothing happened";
    ASSERT_TRUE(succeeded(test::saveReplacing(*mine, gbk("张三"), AmountTexts{"5"}, "5", "", tallied())));
    EXPECT_EQ(valueOf(mine->changeMark()), start) << "its own save";
    ASSERT_TRUE(succeeded(theirs->insertCustomer(gbk("李四"))));
    // A server's notification arrives a moment after the other's commit.
    std::int64_t moved = start;
    for (int wait = 0; wait < 200 && moved == start; ++wait) {
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        moved = valueOf(mine->changeMark());
    }
    EXPECT_NE(moved, start);
    EXPECT_EQ(valueOf(mine->changeMark()), moved);
}

// A whole book, its journal included, copied from one kind to the other and back, reads back the
// same byte for byte.
TEST_P(SharedBookTest, AnImageCopiedToTheOtherKindAndBackIsTheSame)
{
    auto source = m_place.opened();
    const Text li = gbk("李四");
    ASSERT_TRUE(succeeded(source->insertCustomer(li)));
    ASSERT_TRUE(succeeded(source->insertCustomer("\xFF\x80 odd")));
    ASSERT_TRUE(succeeded(
        test::saveReplacing(*source, li, AmountTexts{"12abc", "", "-3"}, "9", gbk("龙各5\r\n"), tallied())));
    ASSERT_TRUE(succeeded(test::saveReplacing(
        *source, li, AmountTexts{"20", "1"}, "21", gbk("01=8"), tallied("01=8", evening(3)))));
    ASSERT_TRUE(succeeded(source->undoLast(li, evening(4))));
    ASSERT_TRUE(succeeded(source->clearCustomer(gbk("张三"), evening(5))));
    ASSERT_TRUE(succeeded(test::saveReplacing(*source, gbk("张三"), AmountTexts{"1"}, "1", "", tallied())));
    const BookImage image = valueOf(source->readImage());
    ASSERT_EQ(image.journal.size(), 4u);

    const BookKind otherKind = GetParam() == BookKind::Embedded ? BookKind::Server : BookKind::Embedded;
    BookPlace other(otherKind);
    if (!other.available())
        GTEST_SKIP() << test::NoTestServer;
    auto copy = other.opened();
    ASSERT_TRUE(succeeded(copy->writeImage(image)));
    EXPECT_TRUE(test::sameImage(valueOf(copy->readImage()), image));
    // Copied back over what the source holds by then.
    ASSERT_TRUE(succeeded(source->insertCustomer(gbk("王五"))));
    ASSERT_TRUE(succeeded(source->writeImage(valueOf(copy->readImage()))));
    EXPECT_TRUE(test::sameImage(valueOf(source->readImage()), image));
    // The copy carries on where the original was: the next entry comes after every copied id,
    // and the undo takes back what the original would have.
    const auto next = test::saveReplacing(*copy, li, AmountTexts{"21"}, "21", "", tallied());
    ASSERT_TRUE(succeeded(next));
    EXPECT_GT((*next)->entry.id, image.journal.back().entry.id);
    ASSERT_TRUE(succeeded(copy->undoLast(li, evening(6))));
    EXPECT_EQ(valueOf(copy->loadCustomer(li))->amounts, image.rows[1].amounts);
}

INSTANTIATE_TEST_SUITE_P(BothBooks, SharedBookTest, test::BothBooks, test::bookKindName);

class ServerBookTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!m_place.available())
            GTEST_SKIP() << test::NoTestServer;
    }
    // Ends every other connection to the test's database, as a server restart or a dropped link
    // would.
    void dropOtherConnections()
    {
        pq::Connection admin(test::testServer().value());
        admin.run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1::text "
                  "AND pid <> pg_backend_pid()",
            {pq::Param::text(databaseName())});
    }
    std::string databaseName() const
    {
        const std::string conninfo = m_place.conninfo();
        return conninfo.substr(conninfo.rfind("dbname=") + 7);
    }
    void allowConnections(bool allow)
    {
        pq::Connection admin(test::testServer().value());
        admin.execute(
            ("ALTER DATABASE " + databaseName() + " ALLOW_CONNECTIONS " + (allow ? "true" : "false"))
                .c_str());
    }

    BookPlace m_place{BookKind::Server};
};

TEST_F(ServerBookTest, ADroppedConnectionIsMadeAgainByTheNextCommand)
{
    ServerBook book;
    ASSERT_TRUE(succeeded(book.open(m_place.conninfo())));
    ASSERT_TRUE(succeeded(test::saveReplacing(book, gbk("张三"), AmountTexts{"5"}, "5", "s", tallied())));
    const std::int64_t mark = valueOf(book.changeMark());
    dropOtherConnections();
    // The command the link broke under may fail; it says so and stores nothing twice.
    const auto broken = test::saveReplacing(book, gbk("张三"), AmountTexts{"6"}, "6", "s", tallied());
    if (!broken.ok()) {
        EXPECT_TRUE(broken.has(notices::BookCommandFailed)) << reportTexts(broken);
    }
    const auto again = test::saveReplacing(book, gbk("张三"), AmountTexts{"7"}, "7", "s", tallied());
    ASSERT_TRUE(succeeded(again)) << reportTexts(again);
    EXPECT_EQ(valueOf(book.loadCustomer(gbk("张三")))->amounts[0], "7");
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), broken.ok() ? 3u : 2u);
    EXPECT_NE(valueOf(book.changeMark()), mark) << "what happened meanwhile went unheard";
}

TEST_F(ServerBookTest, WhileTheServerIsGoneCommandsFailAndNothingIsLost)
{
    ServerBook book(200);
    ASSERT_TRUE(succeeded(book.open(m_place.conninfo())));
    ASSERT_TRUE(succeeded(test::saveReplacing(book, gbk("张三"), AmountTexts{"5"}, "5", "s", tallied())));
    allowConnections(false);
    dropOtherConnections();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto refused = test::saveReplacing(book, gbk("张三"), AmountTexts{"6"}, "6", "s", tallied());
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(refused.has(notices::BookCommandFailed)) << reportTexts(refused);
        EXPECT_NE(reportTexts(refused).find(book.location()), std::string::npos) << reportTexts(refused);
        EXPECT_FALSE(book.listNames().ok());
    }
    allowConnections(true);
    const std::optional<CustomerRecord> row = valueOf(book.loadCustomer(gbk("张三")));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->amounts[0], "5");
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), 1u);
    ASSERT_TRUE(succeeded(test::saveReplacing(book, gbk("张三"), AmountTexts{"6"}, "6", "s", tallied())));
    EXPECT_EQ(valueOf(book.loadCustomer(gbk("张三")))->amounts[0], "6");
}

// The server was away when the program started: the book opens with the first command after the
// server is back.
TEST_F(ServerBookTest, ABookThatCouldNotBeOpenedOpensOnceTheServerIsBack)
{
    allowConnections(false);
    ServerBook book;
    const Status opened = book.open(m_place.conninfo());
    EXPECT_TRUE(opened.has(notices::BookCannotOpen)) << reportTexts(opened);
    EXPECT_TRUE(test::saveReplacing(book, gbk("张三"), AmountTexts{"5"}, "5", "", tallied())
                    .has(notices::BookCannotOpen));
    allowConnections(true);
    const auto saved = test::saveReplacing(book, gbk("张三"), AmountTexts{"5"}, "5", "", tallied());
    ASSERT_TRUE(succeeded(saved)) << reportTexts(saved);
    ASSERT_TRUE(*saved) << "the new book's default customer";
    EXPECT_TRUE(book.isOpen());
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), 1u);
}

// Opening only looks: a database without the book's tables is told to have them made, and the
// owner's `book init` makes them (again and again without harm) with the default customer once.
TEST_F(ServerBookTest, ANewBookGetsItsTablesFromInitAndTheDefaultCustomerOnce)
{
    const test::TestDatabase fresh(test::Tables::None);
    ServerBook early;
    const Status refused = early.open(fresh.conninfo());
    EXPECT_TRUE(refused.has(notices::BookNotInitialised)) << reportTexts(refused);
    EXPECT_NE(reportTexts(refused).find("vokuser, vokjournal"), std::string::npos) << reportTexts(refused);
    EXPECT_NE(reportTexts(refused).find("lorvane book init"), std::string::npos) << reportTexts(refused);
    EXPECT_TRUE(early.listNames().has(notices::BookNotInitialised));
    {
        pq::Connection other(fresh.conninfo());
        EXPECT_EQ(other.run("SELECT 1 FROM pg_class WHERE relname LIKE 'vok%'").rows(), 0)
            << "opening made nothing";
    }

    ASSERT_TRUE(succeeded(initialiseServerBook(fresh.conninfo())));
    ASSERT_TRUE(succeeded(initialiseServerBook(fresh.conninfo())));
    // The book that could not open opens with its next command.
    EXPECT_EQ(valueOf(early.listNames()), TextList{gbk("张三")});
    {
        ServerBook first;
        ASSERT_TRUE(succeeded(first.open(fresh.conninfo())));
        EXPECT_FALSE(first.isEmbeddedFile());
        EXPECT_EQ(valueOf(first.listNames()), TextList{gbk("张三")});
    }
    pq::Connection other(fresh.conninfo());
    const pq::Result columns
        = other.run("SELECT string_agg(column_name::text || ' ' || data_type::text, ', ' "
                    "ORDER BY ordinal_position)::bytea FROM information_schema.columns "
                    "WHERE table_name = 'vokuser'");
    const std::string list(columns.bytes(0, 0));
    EXPECT_EQ(list.substr(0, 60), "xuhao bigint, yonghu bytea, h01 bytea, h02 bytea, h03 bytea,");
    EXPECT_NE(list.find("h49 bytea, heji bytea, danzineirong bytea"), std::string::npos) << list;
    // The texts are the bytes the program holds.
    const pq::Result name = other.run("SELECT yonghu, h01 FROM vokuser");
    EXPECT_EQ(name.bytes(0, 0), gbk("张三"));
    EXPECT_EQ(name.bytes(0, 1), "");
    EXPECT_FALSE(name.isNull(0, 1));
    EXPECT_EQ(other.run("SELECT 1 FROM pg_indexes WHERE indexname IN "
                        "('vokuser_yonghu_unique', 'vokjournal_biaoshi')")
                  .rows(),
        2);
}

// A book whose customers were written before its journal (by an earlier tool, or restored without
// it) is refused until its owner runs init, which adds the journal with an opening entry for each
// customer that holds something, as the embedded book does.
TEST_F(ServerBookTest, ABookWithoutItsJournalGainsItWithOpeningEntries)
{
    {
        ServerBook first;
        ASSERT_TRUE(succeeded(first.open(m_place.conninfo())));
        ASSERT_TRUE(succeeded(first.insertCustomer(gbk("李四"))));
    }
    {
        pq::Connection other(m_place.conninfo());
        other.execute("DROP TABLE vokjournal");
        other.run("UPDATE vokuser SET h01 = $1, h49 = $2, heji = $3, danzineirong = $4 WHERE yonghu = $5",
            {std::string_view("5"), std::string_view("-2"), std::string_view("3"), std::string_view("s"),
                gbk("李四")});
    }
    ServerBook book;
    EXPECT_TRUE(book.open(m_place.conninfo()).has(notices::BookNotInitialised));
    ASSERT_TRUE(succeeded(initialiseServerBook(m_place.conninfo())));
    ASSERT_TRUE(succeeded(book.open(m_place.conninfo())));
    const std::vector<JournalEntry> entries = valueOf(book.journal(std::nullopt));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, JournalKind::Opening);
    EXPECT_EQ(entries[0].customer, gbk("李四"));
    EXPECT_EQ(entries[0].deltas[0], 5);
    EXPECT_EQ(entries[0].deltas[48], -2);
    EXPECT_EQ(entries[0].slip, "s");
    EXPECT_EQ(entries[0].token.size(), 32u);
    EXPECT_FALSE(valueOf(book.lastUndoable(gbk("李四")))) << "an opening entry is no command to take back";
}

// A journal made before the customer's own slip and the entry tokens: refused as missing those
// columns, not taken as a broken book, until init adds them; every entry stays as it was.
TEST_F(ServerBookTest, AnEarlierJournalGainsTheNewColumnsAtInitWithItsEntriesIntact)
{
    std::vector<JournalEntry> before;
    {
        ServerBook first;
        ASSERT_TRUE(succeeded(first.open(m_place.conninfo())));
        ASSERT_TRUE(succeeded(test::saveReplacing(first, gbk("张三"), AmountTexts{"5"}, "5", "01=5", tallied("01=5"))));
        ASSERT_TRUE(succeeded(first.undoLast(gbk("张三"), evening(1))));
        before = valueOf(first.journal(std::nullopt));
        ASSERT_EQ(before.size(), 2u);
    }
    pq::Connection other(m_place.conninfo());
    other.execute("ALTER TABLE vokjournal DROP COLUMN yuandan, DROP COLUMN biaoshi");
    for (JournalEntry& entry : before)
        entry.token.clear();
    ServerBook book;
    const Status refused = book.open(m_place.conninfo());
    EXPECT_TRUE(refused.has(notices::BookNotInitialised)) << reportTexts(refused);
    EXPECT_NE(reportTexts(refused).find("vokjournal.yuandan, vokjournal.biaoshi"), std::string::npos)
        << reportTexts(refused);
    ASSERT_TRUE(succeeded(initialiseServerBook(m_place.conninfo())));
    ASSERT_TRUE(succeeded(book.open(m_place.conninfo())));
    const std::vector<JournalEntry> after = valueOf(book.journal(std::nullopt));
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ((StoredEntry{after[i], {}}), (StoredEntry{before[i], {}})) << i;
    BoardChange rewritten = tallied("03=9", evening(2));
    rewritten.originalSlip = gbk("3=9");
    ASSERT_TRUE(succeeded(test::saveReplacing(book, gbk("张三"), AmountTexts{}, "", "03=9", rewritten)));
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).back().originalSlip, gbk("3=9"));
}

// The clerks' roles may read and write rows and nothing more: once the owner made the tables, such
// a role lists, adds, tallies and undoes; before, it is told to have init run.
TEST_F(ServerBookTest, AClerkWhoMayOnlyReadAndWriteRowsWorksOnceTheOwnerMadeTheTables)
{
    const test::TestDatabase fresh(test::Tables::None);
    const std::string clerk = "clerk_" + fresh.name();
    pq::Connection admin(test::testServer().value());
    admin.execute(("CREATE ROLE " + clerk + " LOGIN").c_str());
    struct RoleGone {
        std::string conninfo;
        std::string role;
        ~RoleGone()
        {
            try {
                pq::Connection(conninfo).execute(("DROP OWNED BY " + role).c_str());
                pq::Connection(test::testServer().value()).execute(("DROP ROLE " + role).c_str());
            } catch (const pq::Error&) {
            }
        }
    } gone{fresh.conninfo(), clerk};
    pq::Connection owner(fresh.conninfo());
    // As PostgreSQL 15 and later have it for every new database.
    owner.execute("REVOKE CREATE ON SCHEMA public FROM PUBLIC");
    const std::string asClerk = fresh.conninfo() + " user=" + clerk;

    ServerBook early;
    EXPECT_TRUE(early.open(asClerk).has(notices::BookNotInitialised));

    ASSERT_TRUE(succeeded(initialiseServerBook(fresh.conninfo())));
    // The grants the README shows.
    owner.execute(("GRANT SELECT, INSERT, UPDATE, DELETE ON vokuser, vokjournal, vokqihao, vokzhangmu, vokshoufu, vokhuishui TO " + clerk).c_str());
    owner.execute(("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + clerk).c_str());
    EXPECT_THROW(pq::Connection(asClerk).execute("CREATE TABLE mine (a int)"), pq::Error)
        << "the clerk's role makes nothing";

    ServerBook book;
    ASSERT_TRUE(succeeded(book.open(asClerk)));
    EXPECT_EQ(valueOf(book.listNames()), TextList{gbk("张三")});
    ASSERT_TRUE(succeeded(book.insertCustomer(gbk("王五"))));
    EXPECT_TRUE(book.insertCustomer(gbk("王五")).has(notices::DuplicateName));
    ASSERT_TRUE(succeeded(test::saveReplacing(book, gbk("王五"), AmountTexts{"50"}, "50", "01=50", tallied("01=50"))));
    ASSERT_TRUE(succeeded(test::saveReplacing(book, gbk("王五"), AmountTexts{"80"}, "80", "01=30", tallied("01=30", evening(1)))));
    const std::optional<JournalEntry> last = valueOf(book.lastUndoable(gbk("王五")));
    ASSERT_TRUE(last);
    ASSERT_TRUE(succeeded(book.undoLast(gbk("王五"), evening(2), last->id)));
    EXPECT_EQ(valueOf(book.loadCustomer(gbk("王五")))->amounts[0], "50");
    ASSERT_TRUE(succeeded(book.renameCustomer(gbk("王五"), gbk("王六"))));
    EXPECT_EQ(valueOf(book.journal(gbk("王六"))).size(), 3u);
    EXPECT_TRUE(valueOf(book.findCountedSlip(gbk("王六"), "01=50")));
    // A close locks the customers and the journal whole and sends its lines and entries as arrays:
    // the same grants do.
    ASSERT_TRUE(succeeded(book.closeDraw(DrawRequest{gbk("2026-001"), 1, 40, evening(3), std::nullopt, 0})));
    EXPECT_EQ(valueOf(book.drawLines(std::nullopt, gbk("王六"))).size(), 1u);
    ASSERT_TRUE(succeeded(book.undoClose(gbk("2026-001"), evening(4))));
    EXPECT_EQ(valueOf(book.loadCustomer(gbk("王六")))->amounts[0], "50");
    // The window that opened before init opens with its next command.
    EXPECT_EQ(valueOf(early.listNames()), (TextList{gbk("张三"), gbk("王六")}));
}

// The connection breaks around COMMIT, the answer lost: the book asks by the entry's token whether
// it was stored, and says which, so that nobody counts the slip again.
TEST_F(ServerBookTest, ALostAnswerToACommitIsAskedForByTheEntrysToken)
{
    const std::string server = test::testServer().value();
    if (server.find("host=/") == std::string::npos)
        GTEST_SKIP() << "the proxy stands before the test server's Unix socket";
    test::CommitDroppingProxy proxy(test::serverSocketPath(server));
    const std::string viaProxy = "host=127.0.0.1 port=" + std::to_string(proxy.port()) + " user=lorvane dbname="
        + databaseName() + " sslmode=disable gssencmode=disable";
    ServerBook book;
    ASSERT_TRUE(succeeded(book.open(viaProxy)));
    const Text zhang = gbk("张三");

    proxy.arm(test::CommitDroppingProxy::Drop::AfterCommit);
    const auto stored = test::saveReplacing(book, zhang, AmountTexts{"5"}, "5", "01=5", tallied("01=5"));
    EXPECT_EQ(proxy.fired(), 1);
    ASSERT_TRUE(succeeded(stored)) << reportTexts(stored);
    ASSERT_TRUE(*stored);
    EXPECT_TRUE(stored.has(notices::StoredDespiteLostAnswer)) << reportTexts(stored);
    EXPECT_NE(reportTexts(stored).find("已经计入用户【张三】"), std::string::npos) << reportTexts(stored);
    std::vector<JournalEntry> entries = valueOf(book.journal(std::nullopt));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].token, (*stored)->entry.token);
    EXPECT_EQ(entries[0].id, (*stored)->entry.id);
    EXPECT_EQ(valueOf(book.loadCustomer(zhang))->amounts[0], "5");

    proxy.arm(test::CommitDroppingProxy::Drop::BeforeCommit);
    const auto lost = test::saveReplacing(book, zhang, AmountTexts{"9"}, "9", "01=4", tallied("01=4", evening(1)));
    EXPECT_EQ(proxy.fired(), 2);
    EXPECT_FALSE(lost.ok());
    EXPECT_TRUE(lost.has(notices::NotStoredAnswerLost)) << reportTexts(lost);
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), 1u);
    EXPECT_EQ(valueOf(book.loadCustomer(zhang))->amounts[0], "5");

    // An undo whose answer is lost is asked for the same way.
    proxy.arm(test::CommitDroppingProxy::Drop::AfterCommit);
    const auto undone = book.undoLast(zhang, evening(2));
    ASSERT_TRUE(succeeded(undone)) << reportTexts(undone);
    EXPECT_TRUE(undone.has(notices::StoredDespiteLostAnswer));
    EXPECT_EQ(valueOf(book.loadCustomer(zhang))->amounts[0], "");
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), 2u);
}

// The server stops answering in the middle of a statement while its side of the link stays open
// and acknowledges every packet (the proxy holds the statement, or the answer): neither the
// server's statement timeout nor TCP keepalives can see it, so the book's own answer deadline ends
// the wait. A COMMIT so unanswered is asked for by its entry's token, and "not stored" holds even
// when the held COMMIT reaches the server afterwards.
TEST_F(ServerBookTest, AServerThatStallsMidStatementIsGivenUpAtTheAnswerDeadline)
{
    const std::string server = test::testServer().value();
    if (server.find("host=/") == std::string::npos)
        GTEST_SKIP() << "the proxy stands before the test server's Unix socket";
    test::CommitDroppingProxy proxy(test::serverSocketPath(server));
    const std::string viaProxy = "host=127.0.0.1 port=" + std::to_string(proxy.port()) + " user=lorvane dbname="
        + databaseName() + " sslmode=disable gssencmode=disable answer_timeout=2";
    // Opened only by a later command, the book keeps the address's deadline.
    allowConnections(false);
    ServerBook book;
    EXPECT_FALSE(book.open(viaProxy).ok());
    allowConnections(true);
    const Text zhang = gbk("张三");
    using Clock = std::chrono::steady_clock;

    // Before the COMMIT was sent: the connection is lost, nothing is stored.
    proxy.arm(test::CommitDroppingProxy::Stall::BeforeNotify);
    Clock::time_point start = Clock::now();
    const auto lost = test::saveReplacing(book, zhang, AmountTexts{"5"}, "5", "01=5", tallied("01=5"));
    const auto waited = Clock::now() - start;
    EXPECT_EQ(proxy.fired(), 1);
    EXPECT_TRUE(lost.has(notices::BookCommandFailed)) << reportTexts(lost);
    EXPECT_NE(reportTexts(lost).find("服务器超过 2 秒没有回答"), std::string::npos) << reportTexts(lost);
    EXPECT_FALSE(lost.has(notices::NotStoredAnswerLost));
    EXPECT_GE(waited, std::chrono::seconds(2));
    std::printf("a stalled statement given up after %.2f s\n", std::chrono::duration<double>(waited).count());
    proxy.release();
    EXPECT_TRUE(valueOf(book.journal(std::nullopt)).empty());
    EXPECT_EQ(valueOf(book.loadCustomer(zhang))->amounts[0], "");

    // The COMMIT carried out and its answer held: stored, and said so.
    proxy.arm(test::CommitDroppingProxy::Stall::AfterCommit);
    start = Clock::now();
    const auto stored = test::saveReplacing(book, zhang, AmountTexts{"5"}, "5", "01=5", tallied("01=5"));
    std::printf("a stalled COMMIT found stored after %.2f s\n",
        std::chrono::duration<double>(Clock::now() - start).count());
    EXPECT_EQ(proxy.fired(), 2);
    ASSERT_TRUE(succeeded(stored)) << reportTexts(stored);
    ASSERT_TRUE(*stored);
    EXPECT_TRUE(stored.has(notices::StoredDespiteLostAnswer)) << reportTexts(stored);
    proxy.release();
    ASSERT_EQ(valueOf(book.journal(std::nullopt)).size(), 1u);
    EXPECT_EQ(valueOf(book.loadCustomer(zhang))->amounts[0], "5");

    // The COMMIT held: not stored, and the session that would have carried it out was ended before
    // the book said so, so the COMMIT that reaches the server afterwards stores nothing.
    proxy.arm(test::CommitDroppingProxy::Stall::BeforeCommit);
    start = Clock::now();
    const auto unsaved = test::saveReplacing(book, zhang, AmountTexts{"9"}, "9", "01=4", tallied("01=4", evening(1)));
    std::printf("a held COMMIT found not stored after %.2f s\n",
        std::chrono::duration<double>(Clock::now() - start).count());
    EXPECT_EQ(proxy.fired(), 3);
    EXPECT_FALSE(unsaved.ok());
    EXPECT_TRUE(unsaved.has(notices::NotStoredAnswerLost)) << reportTexts(unsaved);
    proxy.release();
    EXPECT_EQ(valueOf(book.journal(std::nullopt)).size(), 1u);
    EXPECT_EQ(valueOf(book.loadCustomer(zhang))->amounts[0], "5");
}

// The server process of the book's connection stops (its machine still answers every packet, so
// neither keepalives nor the server's statement timeout can see it): the next command is given up
// at the address's answer deadline, over the socket and over TLS alike, and the one after it
// connects anew.
TEST_F(ServerBookTest, AStoppedServerProcessIsGivenUpAtTheAnswerDeadline)
{
    ServerBook book;
    ASSERT_TRUE(succeeded(book.open(m_place.conninfo() + " answer_timeout=2")));
    ASSERT_TRUE(succeeded(book.insertCustomer(gbk("李四"))));
    pq::Connection admin(m_place.conninfo());
    const pq::Result reader = admin.run("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                        "AND application_name = 'Lorvane'");
    ASSERT_EQ(reader.rows(), 1);
    const auto pid = static_cast<pid_t>(reader.integer(0, 0));
    if (::kill(pid, SIGSTOP) != 0)
        GTEST_SKIP() << "the test cannot stop the server's processes";
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};

    const auto start = std::chrono::steady_clock::now();
    const Outcome<TextList> names = book.listNames();
    const auto waited = std::chrono::steady_clock::now() - start;
    std::printf("a stopped server process given up after %.2f s\n", std::chrono::duration<double>(waited).count());
    EXPECT_FALSE(names.ok());
    EXPECT_TRUE(names.has(notices::BookCommandFailed)) << reportTexts(names);
    EXPECT_NE(reportTexts(names).find("服务器超过 2 秒没有回答"), std::string::npos) << reportTexts(names);
    EXPECT_GE(waited, std::chrono::seconds(2));
    EXPECT_EQ(valueOf(book.listNames()), (TextList{gbk("张三"), gbk("李四")}));
}

// The server process itself stops with the COMMIT unread in its socket and cannot be ended: the
// entry not being there proves nothing, since the process may carry the COMMIT out whenever it
// runs again. The book says it cannot tell; it never says the change was not saved.
TEST_F(ServerBookTest, ACommitLeftWithAStoppedServerProcessIsNeverSaidNotSaved)
{
    const std::string server = test::testServer().value();
    if (server.find("host=/") == std::string::npos)
        GTEST_SKIP() << "the proxy stands before the test server's Unix socket";
    test::CommitDroppingProxy proxy(test::serverSocketPath(server));
    const std::string viaProxy = "host=127.0.0.1 port=" + std::to_string(proxy.port()) + " user=lorvane dbname="
        + databaseName() + " sslmode=disable gssencmode=disable answer_timeout=2";
    ServerBook book;
    ASSERT_TRUE(succeeded(book.open(viaProxy)));
    const Text zhang = gbk("张三");

    proxy.arm(test::CommitDroppingProxy::Stall::BeforeCommit);
    auto saving = std::async(std::launch::async,
        [&] { return test::saveReplacing(book, zhang, AmountTexts{"5"}, "5", "01=5", tallied("01=5")); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!proxy.stalled() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(proxy.stalled());
    pq::Connection admin(m_place.conninfo());
    const pq::Result writer = admin.run("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                        "AND application_name = 'Lorvane' AND state = 'idle in transaction'");
    ASSERT_EQ(writer.rows(), 1);
    const auto pid = static_cast<pid_t>(writer.integer(0, 0));
    if (::kill(pid, SIGSTOP) != 0) {
        proxy.release();
        saving.wait();
        GTEST_SKIP() << "the test cannot stop the server's processes";
    }
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};
    // The COMMIT now waits in the stopped process's socket.
    proxy.release();

    const auto unknown = saving.get();
    EXPECT_FALSE(unknown.ok());
    EXPECT_TRUE(unknown.has(notices::StoredUnknownAnswerLost)) << reportTexts(unknown);
    EXPECT_FALSE(unknown.has(notices::NotStoredAnswerLost)) << reportTexts(unknown);
    EXPECT_NE(reportTexts(unknown).find("还没有结束"), std::string::npos) << reportTexts(unknown);
}

// A book another program made lie is refused on open with what and where, and left as it was.
TEST_F(ServerBookTest, ABookThatLiesIsRefused)
{
    {
        ServerBook first;
        ASSERT_TRUE(succeeded(first.open(m_place.conninfo())));
        ASSERT_TRUE(succeeded(test::saveReplacing(
            first, gbk("张三"), AmountTexts{"100"}, "100", gbk("01=100"), tallied(gbk("01=100")))));
    }
    pq::Connection other(m_place.conninfo());
    const auto refusedFor = [&](const Notice& notice, const std::string& says) {
        ServerBook book;
        const Status opened = book.open(m_place.conninfo());
        EXPECT_TRUE(opened.has(notice)) << reportTexts(opened);
        EXPECT_NE(reportTexts(opened).find(says), std::string::npos) << reportTexts(opened);
        EXPECT_TRUE(book.listNames().has(notices::BookUnusable));
    };
    struct Case {
        const char* name;
        const char* tamper;
        const Notice& notice;
        std::string says;
        const char* mend;
    } cases[] = {
        {"TriggerThatAddsToEveryEntry",
            "CREATE FUNCTION adds() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "UPDATE vokuser SET h01 = convert_to((convert_from(h01, 'UTF8')::int + 1000)::text, 'UTF8') "
            "WHERE yonghu = NEW.yonghu; RETURN NEW; END $$; "
            "CREATE TRIGGER adds AFTER INSERT ON vokjournal FOR EACH ROW EXECUTE FUNCTION adds()",
            notices::BookRewritten, "表 Vokjournal 上有触发器“adds”", "DROP TRIGGER adds ON vokjournal"},
        {"RuleThatRewritesTheRows",
            "CREATE RULE keeps AS ON UPDATE TO vokuser DO INSTEAD NOTHING", notices::BookRewritten,
            "表 Vokuser 上有规则“keeps”", "DROP RULE keeps ON vokuser"},
        {"JournalThatDisagreesWithTheRow", "UPDATE vokuser SET h01 = '1065'::bytea", notices::JournalDisagrees,
            "的 01 号：用户表记为 1065，流水表的变动合计却是 100", "UPDATE vokuser SET h01 = '100'::bytea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other.execute(c.tamper);
        refusedFor(c.notice, c.says);
        other.execute(c.mend);
        ServerBook book;
        ASSERT_TRUE(succeeded(book.open(m_place.conninfo())));
        EXPECT_EQ(valueOf(book.loadCustomer(gbk("张三")))->amounts[0], "100");
    }
    // A view in place of the journal.
    other.execute("ALTER TABLE vokjournal RENAME TO kept; CREATE VIEW vokjournal AS SELECT * FROM kept");
    refusedFor(notices::BookRewritten, "表 Vokjournal 上有视图“vokjournal”");
}

// Needs no server: the place cannot be reached.
TEST(ServerBookPlaceTest, AServerThatCannotBeReachedIsSaidWithoutThePassword)
{
    TempFolder folder;
    // A socket folder where no server listens, with forward slashes: in a conninfo a backslash
    // escapes the next character, and Windows takes either.
    std::string place = folder.path();
    std::replace(place.begin(), place.end(), '\\', '/');
    ServerBook book;
    const Status opened = book.open("host=" + place + " port=5999 user=clerk dbname=book password=secret");
    EXPECT_FALSE(opened.ok());
    EXPECT_TRUE(opened.has(notices::BookCannotOpen)) << reportTexts(opened);
    EXPECT_EQ(book.location(), "postgresql://clerk@" + place + ":5999/book");
    EXPECT_EQ(reportTexts(opened).find("secret"), std::string::npos);
    EXPECT_NE(reportTexts(opened).find(book.location()), std::string::npos);
    EXPECT_FALSE(book.isOpen());
    EXPECT_TRUE(book.usable().has(notices::BookUnusable));
    // Each command tries the server again, and says so while it is not there.
    const auto refused = book.listNames();
    EXPECT_TRUE(refused.has(notices::BookCannotOpen)) << reportTexts(refused);
    EXPECT_EQ(reportTexts(refused).find("secret"), std::string::npos);
    book.close();
    EXPECT_TRUE(book.listNames().has(notices::BookUnusable)) << "closed, it stays closed";
    EXPECT_EQ(pq::describeServer("postgresql://clerk:secret@db.example:5433/book?sslmode=verify-full"),
        "postgresql://clerk@db.example:5433/book");
}

} // namespace
} // namespace lorvane
