#include "customers/book_steps.h"
#include "customers/book_under_test.h"
#include "customers/customer_desk.h"
#include "customers/file_book.h"
#include "customers/foreign_client.h"
#include "customers/server_address.h"
#include "customers/server_book.h"
#include "support/book_saves.h"
#include "support/fakes.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace lorvane {
namespace {

using test::FileStamp;
using test::ForeignClient;
using test::gbk;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

using test::ToolRun;
using test::words;

class BookCliTest : public testing::Test {
protected:
    void SetUp() override
    {
        ForeignClient book(m_folder.file("TolmUser.db"));
        book.createBook();
        book.insertCustomer(gbk("张三"), {{18, "100"}, {7, "1e3"}}, "1100", gbk("18=100\r\n"));
        book.insertCustomer(gbk("O'Neil 李"), {{18, "-10"}, {1, "12abc"}}, " 12", "");
        book.insertCustomer("\xFF"
                            "A",
            {}, "", ""); // bytes that are no GBK
    }

    // Runs the real tool in the folder of the book, the arguments passed as they are.
    ToolRun run(const std::vector<std::string>& args,
        test::StandardOutput output = test::StandardOutput::Collected) const
    {
        return test::runProgram(LORVANE_CLI_PATH, args, "", m_output.path(), m_folder.path(), output);
    }
    ToolRun run(const std::string& args) const { return run(words(args)); }

    TempFolder m_folder;
    TempFolder m_output;
};

std::string boardLines(const std::map<int, std::string>& sums, const std::string& total)
{
    std::string out;
    for (int n = 1; n <= 49; ++n)
        out += (n < 10 ? "0" : "") + std::to_string(n) + "=" + (sums.count(n) ? sums.at(n) : "0") + "\n";
    return out + "合计：" + total + "\n";
}

std::string settlementLines(
    const std::map<int, std::pair<std::string, std::string>>& cells, const std::string& totalLine, bool zeros)
{
    std::string out;
    for (int n = 1; n <= 49; ++n) {
        const auto found = cells.find(n);
        const std::string amount = found != cells.end() ? found->second.first : zeros ? "0" : "";
        const std::string settled = found != cells.end() ? found->second.second : "";
        out += std::string(n < 10 ? "0" : "") + std::to_string(n) + "\t" + amount + "\t" + settled + "\n";
    }
    return out + "合计\t" + totalLine + "\n";
}

TEST_F(BookCliTest, ListsTotalsAndSettlesWithoutChangingTheBook)
{
    const std::string path = m_folder.file("TolmUser.db");
    const std::string bytes = readBytes(path);
    const FileStamp stamp = FileStamp::of(path);

    const ToolRun list = run("book list");
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out,
        "张三\nO'Neil 李\n\xEF\xBF\xBD"
        "A\n");
    EXPECT_EQ(list.err, "");

    // Each text counts as the board reads it: "1e3" 1, as on 张三's own board, and "12abc" 12; the
    // total line is the board's own sum.
    const ToolRun total = run("book --db TolmUser.db total");
    EXPECT_EQ(total.exitCode, 0) << total.err;
    EXPECT_EQ(total.out, boardLines({{1, "12"}, {7, "1"}, {18, "90"}}, "103"));

    const ToolRun book = run("book settle --number １８ --odds ４０");
    EXPECT_EQ(book.exitCode, 0) << book.err;
    EXPECT_EQ(book.out,
        settlementLines({{1, {"12", ""}}, {7, {"1", ""}}, {18, {"90", "-3600"}}}, "1112\t-2488", true));

    const ToolRun customer = run(
        std::vector<std::string>{"book", "settle", "--customer", "O'Neil 李", "--number=18", "--odds=40"});
    EXPECT_EQ(customer.exitCode, 0) << customer.err;
    EXPECT_EQ(customer.out, settlementLines({{1, {"12abc", ""}}, {18, {"-10", "400"}}}, " 12\t412", false));

    const ToolRun empty = run("book settle --customer 张三 --number 1 --odds 40");
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out,
        settlementLines({{1, {"", "-0"}}, {7, {"1e3", ""}}, {18, {"100", ""}}}, "1100\t1100", false));

    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_TRUE(FileStamp::of(path) == stamp);
    EXPECT_EQ(m_folder.entryCount(), 1);
}

// What the book says must reach its reader: lost output fails the run, and the book stays as it was.
TEST_F(BookCliTest, LostOutputFailsTheRun)
{
    const std::string path = m_folder.file("TolmUser.db");
    const std::string bytes = readBytes(path);
    for (const char* args : {"book list", "book total", "book settle --number 18 --odds 40",
             "book settle --customer 张三 --number 18 --odds 40"}) {
        // Collected, the same run succeeds: only the lost output fails it.
        EXPECT_EQ(run(args).exitCode, 0) << args;
        for (const test::StandardOutput output : {test::StandardOutput::Full, test::StandardOutput::Closed}) {
            const ToolRun lost = run(words(args), output);
            EXPECT_EQ(lost.exitCode, 1) << args;
            EXPECT_EQ(lost.err.rfind("lorvane book: cannot write to standard output: ", 0), 0u)
                << args << "\n"
                << lost.err;
        }
    }
    EXPECT_EQ(readBytes(path), bytes);
}

TEST_F(BookCliTest, RefusalsAndUnreadableBooks)
{
    writeBytes(m_folder.file("ledger.txt"), "not a database, and never to be replaced by one");
    {
        ForeignClient other(m_folder.file("other.db"));
        other.execute("CREATE TABLE notes (x TEXT)");
    }
    {
        ForeignClient narrow(m_folder.file("narrow.db"));
        narrow.execute("CREATE TABLE Vokuser (yonghu TEXT, H01 TEXT)");
    }
    const std::string whole = readBytes(m_folder.file("TolmUser.db"));
    writeBytes(m_folder.file("cut.db"), whole.substr(0, whole.size() - 10));
    std::filesystem::create_directory(m_folder.file("folder.db"));
    struct Case {
        std::string args;
        int exitCode;
        std::string err; // the start of standard error
    } cases[] = {
        {"book settle --number 50 --odds 40", 1, "错误：填写开奖号码错误，请重新填写。\n"},
        {"book settle --number 0 --odds 40", 1, "错误：填写开奖号码错误，请重新填写。\n"},
        {"book settle --number 18 --odds 0", 1, "错误：填写结算赔率错误，请重新填写。\n"},
        {"book settle --number 18 --odds -40", 1, "错误：填写结算赔率错误，请重新填写。\n"},
        // Whole numbers or nothing: the notice names the box and repeats the text.
        {"book settle --number 18 --odds 0.9", 1, "错误：“结算赔率”里的“0.9”不是整数，请重新填写。\n"},
        {"book settle --number 18 --odds 40.5", 1, "错误：“结算赔率”里的“40.5”不是整数，请重新填写。\n"},
        {"book settle --number 18 --odds abc", 1, "错误：“结算赔率”里的“abc”不是整数，请重新填写。\n"},
        {"book settle --number 18 --odds 4o", 1, "错误：“结算赔率”里的“4o”不是整数，请重新填写。\n"},
        {"book settle --number 1O --odds 40", 1, "错误：“开奖号码”里的“1O”不是整数，请重新填写。\n"},
        {"book settle --number 18号 --odds 40", 1, "错误：“开奖号码”里的“18号”不是整数，请重新填写。\n"},
        {"book settle --number 50 --odds x", 1,
            "错误：填写开奖号码错误，请重新填写。\n错误：“结算赔率”里的“x”不是整数，请重新填写。\n"},
        // Checked before the book is looked at.
        {"book --db missing.db settle --number 18 --odds 4o", 1,
            "错误：“结算赔率”里的“4o”不是整数，请重新填写。\n"},
        {"book settle --number 18 --odds 40 --customer 王五", 1, "lorvane book: no customer named '王五'"},
        {"book --db missing.db list", 1, "lorvane book: no customer book at 'missing.db'"},
        // The report as the window shows it, each of its lines a line of its own.
        {"book --db ledger.txt total", 1,
            "lorvane book: 客户数据库“ledger.txt”已损坏或不是数据库文件，无法读取：file is not a database\n"
            "程序没有改动这个文件；请勿删除它，可用“备份”文件夹中的副本替换。\n"},
        {"book --db cut.db settle --number 1 --odds 40", 1,
            "lorvane book: 客户数据库“cut.db”已损坏或不是数据库文件，无法读取：文件被截断：长度 "
                + std::to_string(whole.size() - 10) + " 字节"},
        {"book --db narrow.db list", 1,
            "lorvane book: 客户数据库“narrow.db”的用户表 Vokuser 缺少数据列：H02, H03,"},
        {"book --db other.db list", 1, "lorvane book: 客户数据库“other.db”中没有用户表 Vokuser。\n"},
        {"book --db folder.db total", 1,
            "lorvane book: 客户数据库“folder.db”不是一个普通文件，而是一个文件夹，无法打开。\n"},
        {"book", 2, "lorvane book: no action given"},
        {"book count", 2, "lorvane book: unknown action 'count'"},
        {"book list total", 2, "lorvane book: more than one action"},
        {"book settle --number 18", 2, "lorvane book: settle needs --number and --odds"},
        {"book list --customer 张三", 2, "lorvane book: --customer belongs to settle, journal and merge"},
        {"book journal --number 18", 2, "lorvane book: --number and --odds belong to settle"},
        {"book journal --customer 王五", 1, "lorvane book: no customer named '王五'"},
        // Never the figures of "张?" or of anyone else.
        {"book settle --number 18 --odds 40 --customer 张😀", 1,
            "lorvane book: the customer name holds '😀' (U+1F600), which the book cannot store"},
        {"book --db", 2, "lorvane book: option '--db' needs a value"},
        {"book --frobnicate list", 2, "lorvane book: unknown option '--frobnicate'"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("missing.db")));
    EXPECT_EQ(readBytes(m_folder.file("ledger.txt")), "not a database, and never to be replaced by one");
    EXPECT_EQ(readBytes(m_folder.file("cut.db")), whole.substr(0, whole.size() - 10));

    const ToolRun help = run("book --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("lorvane book [--db FILE] settle --number N --odds K [--customer NAME]"),
        std::string::npos);
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(BookCliTest, JournalListsEveryChangeOneLineEach)
{
    const std::string path = m_folder.file("TolmUser.db");
    // A book no journaling version has opened lists nothing, and stays as it is.
    const std::string earlier = readBytes(path);
    const ToolRun none = run("book journal");
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(readBytes(path), earlier);

    {
        // The window opens it (the journal begins with what 张三 and O'Neil 李 hold), then
        // tallies, adjusts, undoes and clears.
        FileBook store;
        ASSERT_TRUE(test::succeeded(store.open(m_folder.path())));
        CustomerDesk desk(store);
        desk.fillCustomerLists();
        Board board = test::valueOf(desk.loadCustomerToBoard(1));
        board.ledger.setEntry(18, "150");
        board.ledger.setEntry(1, "5");
        board.slip = gbk("18=50 01=5\r\n谢谢");
        const auto tallied = desk.saveBoardToCustomer(
            board, BoardChange{JournalKind::Tally, board.slip, {2026, 3, 1, 20, 15, 3}});
        ASSERT_TRUE(tallied && *tallied);
        // Each save hands back the board as stored; the next change starts from it.
        board = (*tallied)->board;
        board.ledger.setEntry(1, "8");
        ASSERT_TRUE(desk.saveBoardToCustomer(
            board, BoardChange{JournalKind::Adjust, Text(), {2026, 3, 1, 20, 16, 0}}));
        ASSERT_TRUE(desk.undoLast(gbk("张三"), {2026, 3, 1, 20, 17, 0}));
        const PageCommandOutcome cleared = desk.clearCustomerData(2, {2026, 3, 1, 20, 18, 0});
        ASSERT_TRUE(cleared && cleared->page);
    }
    const std::string written = readBytes(path);
    const ToolRun all = run("book journal");
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.err, "");
    std::vector<std::string> lines = linesOf(all.out);
    ASSERT_EQ(lines.size(), 6u) << all.out;
    // The opening entries carry the time the book gained its journal.
    const std::regex stamp("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\t");
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(std::regex_search(lines[i], stamp)) << lines[i];
        lines[i] = lines[i].substr(lines[i].find('\t') + 1);
    }
    EXPECT_EQ(lines,
        (std::vector<std::string>{
            "张三\t期初\t101\t18=100",
            "O'Neil 李\t期初\t2\t",
            "2026/03/01 20:15:03\t张三\t统计\t55\t18=50 01=5",
            "2026/03/01 20:16:00\t张三\t增减\t3\t",
            "2026/03/01 20:17:00\t张三\t撤销\t-3\t",
            "2026/03/01 20:18:00\tO'Neil 李\t清除\t-2\t",
        }));

    const ToolRun one = run(std::vector<std::string>{"book", "journal", "--customer", "O'Neil 李"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    const std::vector<std::string> hers = linesOf(one.out);
    ASSERT_EQ(hers.size(), 2u) << one.out;
    EXPECT_NE(hers[0].find("\tO'Neil 李\t期初\t2\t"), std::string::npos);
    EXPECT_EQ(hers[1], "2026/03/01 20:18:00\tO'Neil 李\t清除\t-2\t");

    for (const test::StandardOutput output : {test::StandardOutput::Full, test::StandardOutput::Closed})
        EXPECT_EQ(run(words("book journal"), output).exitCode, 1);
    EXPECT_EQ(readBytes(path), written) << "the tool only reads";
}

} // namespace
} // namespace lorvane

namespace lorvane {
namespace {

BookImage imageOf(BookStore& store)
{
    Outcome<BookImage> image = store.readImage();
    EXPECT_TRUE(image.ok());
    return image.ok() ? *image : BookImage();
}

// A book with its journal copied to a server and back into a new file is the same book, byte for
// byte; a book that already holds figures is never copied over.
TEST_F(BookCliTest, CopyToAServerAndBackGivesTheSameBook)
{
    if (!test::testServer())
        GTEST_SKIP() << test::NoTestServer;
    const std::string path = m_folder.file("TolmUser.db");
    BookImage original;
    {
        FileBook book;
        ASSERT_TRUE(book.openAt(path).ok());
        AmountTexts amounts;
        amounts[17] = "150";
        amounts[2] = gbk("张");
        ASSERT_TRUE(test::saveReplacing(
            book, gbk("张三"), amounts, "150", gbk("18=50\r\n"), test::tallied(gbk("18=50")))
                        .ok());
        ASSERT_TRUE(book.undoLast(gbk("张三"), test::evening(1)).ok());
        original = imageOf(book);
    }
    ASSERT_EQ(original.rows.size(), 3u);
    ASSERT_GE(original.journal.size(), 3u) << "opening entries, the tally and its undo";

    test::TestDatabase server;
    const ToolRun to = run(std::vector<std::string>{"book", "copy", "--to", server.uri()});
    ASSERT_EQ(to.exitCode, 0) << to.err;
    EXPECT_NE(to.out.find("copied 3 customers"), std::string::npos) << to.out;
    {
        ServerBook copy;
        ASSERT_TRUE(copy.open(server.conninfo()).ok());
        EXPECT_TRUE(test::sameImage(imageOf(copy), original));
    }
    const ToolRun listed = run(std::vector<std::string>{"book", "--db", server.uri(), "list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out.substr(0, listed.out.find('\n')), "张三");

    // The server book now holds figures: neither it nor the file is copied over.
    const ToolRun again = run(std::vector<std::string>{"book", "copy", "--to", server.uri()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already holds"), std::string::npos) << again.err;
    const ToolRun over = run(std::vector<std::string>{"book", "copy", "--from", server.uri()});
    EXPECT_EQ(over.exitCode, 1);

    const ToolRun back
        = run(std::vector<std::string>{"book", "--db", "back.db", "copy", "--from", server.uri()});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    FileBook copied;
    ASSERT_TRUE(copied.openReadOnly(m_folder.file("back.db")).ok());
    EXPECT_TRUE(test::sameImage(imageOf(copied), original));

    EXPECT_EQ(run("book copy").exitCode, 2);
    EXPECT_EQ(run(std::vector<std::string>{"book", "list", "--to", server.uri()}).exitCode, 2);
}

// `book init` makes what a book needs where it is missing: a new file, the columns an earlier
// journal lacks (its entries kept), and on a server the tables its clerks then only read and write.
TEST_F(BookCliTest, InitMakesTheTablesOfANewOrAnEarlierBook)
{
    const ToolRun made = run("book --db new.db init");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find("new.db has its tables"), std::string::npos) << made.out;
    {
        ForeignClient book(m_folder.file("new.db"));
        EXPECT_EQ(book.value("SELECT count(*) FROM pragma_table_info('Vokjournal')"), "58");
        EXPECT_EQ(book.value("SELECT yonghu FROM Vokuser"), gbk("张三").bytes());
    }
    EXPECT_EQ(run("book --db new.db list").out, "张三\n");

    // An earlier journal: gains the two columns, its entries as they were.
    {
        FileBook book;
        ASSERT_TRUE(book.openAt(m_folder.file("TolmUser.db")).ok());
    }
    {
        ForeignClient book(m_folder.file("TolmUser.db"));
        book.execute("DROP INDEX Vokjournal_biaoshi");
        book.execute("ALTER TABLE Vokjournal DROP COLUMN yuandan");
        book.execute("ALTER TABLE Vokjournal DROP COLUMN biaoshi");
    }
    const std::string before = run("book journal").out;
    ASSERT_NE(before.find("期初"), std::string::npos) << before;
    ASSERT_EQ(run("book init").exitCode, 0);
    EXPECT_EQ(ForeignClient(m_folder.file("TolmUser.db")).value("SELECT count(*) FROM pragma_table_info('Vokjournal')"),
        "58");
    EXPECT_EQ(run("book journal").out, before);
    EXPECT_EQ(run("book init").exitCode, 0) << "again, nothing to make";

    if (!test::testServer())
        GTEST_SKIP() << test::NoTestServer;
    const test::TestDatabase server(test::Tables::None);
    const ToolRun refused = run(std::vector<std::string>{"book", "--db", server.uri(), "list"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("lorvane book init"), std::string::npos) << refused.err;
    const ToolRun initialised = run(std::vector<std::string>{"book", "--db", server.uri(), "init"});
    ASSERT_EQ(initialised.exitCode, 0) << initialised.err;
    EXPECT_EQ(run(std::vector<std::string>{"book", "--db", server.uri(), "list"}).out, "张三\n");
}

// A name another program stored twice is told by every command, and merged into one by
// `book merge`, through the journal; the total slip stays what it was.
TEST_F(BookCliTest, ANameHeldTwiceIsToldAndMergedIntoOne)
{
    ForeignClient(m_folder.file("TolmUser.db")).insertCustomer(gbk("张三"), {{18, "50"}, {7, "5"}}, "55", "");
    const ToolRun listed = run("book list");
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out,
        "张三\nO'Neil 李\n\xEF\xBF\xBD"
        "A\n张三\n");
    EXPECT_NE(listed.err.find("用户名称【张三】占了 2 行"), std::string::npos) << listed.err;
    const ToolRun totalBefore = run("book total");
    EXPECT_EQ(totalBefore.out, boardLines({{1, "12"}, {7, "6"}, {18, "140"}}, "158"));

    const ToolRun merged = run("book merge --customer 张三");
    EXPECT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_EQ(merged.out, "merged 2 rows of '张三' into one\n");
    EXPECT_EQ(merged.err, "");
    const ToolRun after = run("book list");
    EXPECT_EQ(after.out,
        "张三\nO'Neil 李\n\xEF\xBF\xBD"
        "A\n");
    EXPECT_EQ(after.err, "");
    EXPECT_EQ(run("book total").out, totalBefore.out);
    const ToolRun journal = run("book journal --customer 张三");
    EXPECT_NE(journal.out.find("\t张三\t期初\t55\t"), std::string::npos) << journal.out;

    const ToolRun again = run("book merge --customer 张三");
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "'张三' is held in one row; nothing merged\n");
    EXPECT_EQ(run("book merge --customer 王五").exitCode, 1);
    EXPECT_EQ(run("book merge").exitCode, 2);
}

// A script's URI that lowers the check of a server elsewhere is followed, and said on standard
// error; one that cannot be read is refused without its text.
TEST_F(BookCliTest, AnAddressThatLowersTheCheckIsSaid)
{
    const ToolRun unreadable
        = run(std::vector<std::string>{"book", "--db", "postgresql://clerk:s3cr3t%zz@db.example/book", "list"});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_EQ(unreadable.err.find("s3cr3t"), std::string::npos) << unreadable.err;
    EXPECT_NE(unreadable.err.find("十六进制"), std::string::npos) << unreadable.err;

    if (!test::testServer())
        GTEST_SKIP() << test::NoTestServer;
    test::TestDatabase server;
    const ReadAddress read = readServerAddress(*test::testServer());
    ASSERT_TRUE(read.address);
    const std::string socket = read.address->value("host").value_or("");
    const std::string port = read.address->value("port").value_or("5432");
    std::string folder;
    for (const char c : socket)
        folder += c == '/' ? std::string("%2F") : std::string(1, c);
    // Nothing listens on port 1 of the loopback: the list goes on to the socket folder.
    const std::string list = "postgresql://" + read.address->value("user").value_or("") + "@127.0.0.1:1," + folder
        + ":" + port + "/" + server.name();
    const ToolRun lowered = run(std::vector<std::string>{"book", "--db", list + "?sslmode=prefer", "list"});
    EXPECT_EQ(lowered.exitCode, 0) << lowered.err;
    EXPECT_EQ(lowered.out, "张三\n");
    EXPECT_NE(lowered.err.find("sslmode=prefer"), std::string::npos) << lowered.err;
    // Without it, the host of the list is held to verify-full and the socket is reached all the same.
    const ToolRun held = run(std::vector<std::string>{"book", "--db", list, "list"});
    EXPECT_EQ(held.exitCode, 0) << held.err;
    EXPECT_EQ(held.err, "");
}

} // namespace
} // namespace lorvane
