/*
 * Runs the SQLite customer book against real files in temporary folders, while a second connection
 * writes and reads the same file the way another program would. The usual path is that the other
 * client prepares or inspects the raw table and the store works on it. The results are then
 * compared both through the store's own calls and as bytes, types and whole rows in the file. The
 * tests go from opening a book, through operations by name and awkward bytes, to the column sums,
 * and end with files that cannot be read or are locked. Both connections share only the file, so
 * the order of closing, committing and joining matters in several tests.
 */
#include "customers/foreign_client.h"
#include "customers/user_store.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace lorvane {
namespace {

using test::FileStamp;
using test::ForeignClient;
using test::gbk;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// Turns pairs of a number and its text into the full set of amounts, with the numbers left out
// staying empty texts. Numbers count from 1 and the array from 0, so {49, "-30"} lands at index
// 48. Nothing here checks the range, so pass only 1 to 49. If a number is given twice, the later
// text wins.
AmountTexts amounts(std::initializer_list<std::pair<int, Text>> set)
{
    AmountTexts texts;
    for (const auto& [number, text] : set)
        texts[static_cast<std::size_t>(number - 1)] = text;
    return texts;
}

TEST(UserStoreTest, StartUpWithoutFileCreatesTheBookAsEarlierVersionsDid)
{
    TempFolder folder;
    UserStore store;
    ASSERT_TRUE(store.open(folder.path()));
    EXPECT_EQ(store.filePath(), folder.file("TolmUser.db"));
    // The name is spelled as its GBK bytes, so this check does not depend on the gbk() helper
    // being right.
    ASSERT_EQ(store.listNames(), TextList{"\xD5\xC5\xC8\xFD"}); // 张三

    // The store is still open here, so the other client can see only what was really committed to
    // the file. SQLite keeps the text of a CREATE TABLE statement, so the comparison below covers
    // spelling and spacing as well as the columns.
    ForeignClient other(folder.file("TolmUser.db"));
    EXPECT_EQ(other.value("SELECT sql FROM sqlite_master WHERE name = 'Vokuser'"),
        ForeignClient::createStatement());
    // The names are GBK bytes even though the book declares UTF-8. SQLite does not validate text,
    // so the bytes pass through unchanged. In a UTF-16 book they would be converted and come back
    // different.
    EXPECT_EQ(other.value("PRAGMA encoding"), "UTF-8");
    // The default customer: every column after the name a zero-length text, never NULL.
    const auto row = other.rows("SELECT * FROM Vokuser");
    ASSERT_EQ(row.size(), 1u);
    // 52 columns are the name, the 49 numbers H01 to H49, the total heji and the slip
    // danzineirong.
    ASSERT_EQ(row[0].size(), 52u);
    for (std::size_t c = 1; c < 52; ++c)
        EXPECT_EQ(row[0][c], "") << "column " << c;
    // typeof gives 'null' for a NULL, so this settles what a comparison with an empty string might
    // hide.
    EXPECT_EQ(
        other.value("SELECT count(*) FROM Vokuser WHERE typeof(heji) = 'text' AND typeof(H49) = 'text'"),
        "1");
}

// Works on its own copy and changes the first "Vokuser", whose length is the 7 below. The name
// must be present: otherwise find gives npos and replace throws.
std::string upperTableName(std::string create)
{
    const std::size_t at = create.find("Vokuser");
    return create.replace(at, 7, "VOKUSER");
}

TEST(UserStoreTest, StartUpOnAnExistingBook)
{
    struct Case {
        const char* name;
        std::string create; // run by the other client first
        int rowsBefore;
        TextList namesAfter;
    } cases[] = {
        {"EmptyTableGetsTheDefaultCustomerAgain", ForeignClient::createStatement(), 0, {gbk("张三")}},
        {"RowsAreKeptAndNothingAdded", ForeignClient::createStatement(), 2, {gbk("客户1"), gbk("客户2")}},
        // Table names compare without regard to ASCII case, so this is the table, not a reason for
        // a second one.
        {"TableNameInOtherCase", upperTableName(ForeignClient::createStatement()), 1, {gbk("客户1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        {
            // The inner block ends this client before the store opens, so the store finds a
            // finished file with no other connection on it.
            ForeignClient other(folder.file("TolmUser.db"));
            other.execute(c.create);
            for (int i = 1; i <= c.rowsBefore; ++i)
                other.insertCustomer(gbk("客户" + std::to_string(i)));
        }
        UserStore store;
        ASSERT_TRUE(store.open(folder.path()));
        EXPECT_EQ(store.listNames(), c.namesAfter);
        store.close();
        ForeignClient other(folder.file("TolmUser.db"));
        // A store that compared table names by exact case would have added a second table beside
        // VOKUSER, and the count would be 2.
        EXPECT_EQ(other.value("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "1");
    }
}

TEST(UserStoreTest, ProgramDirectoryWithNonAsciiCharacters)
{
    TempFolder folder;
    // Characters SQLite could read as a URI or a format, and Chinese, in the folder's name.
    // Windows allows no "?" in a name.
    const std::string dir = folder.file(PathSeparator == '/' ? "程序 目录's %d ?x=1#" : "程序 目录's %d x=1#");
    std::filesystem::create_directory(test::fsPath(dir));
    UserStore store;
    ASSERT_TRUE(store.open(dir));
    ASSERT_TRUE(store.saveTally(gbk("张三"), amounts({{1, "5"}}), "5", ""));
    store.close();
    // The file is looked for at the literal path. If part of the name had been taken as a URI
    // query or a format, the book would lie elsewhere, and the entry count below would also notice
    // a stray file next to the folder.
    ForeignClient other(dir + "/TolmUser.db");
    EXPECT_EQ(other.value("SELECT H01 FROM Vokuser"), "5");
    EXPECT_EQ(folder.entryCount(), 1);
}

TEST(UserStoreTest, RelativePathsAreFilesNeverUris)
{
    // This SQLite reads "file:book/TolmUser.db" as a URI naming "book/TolmUser.db". Windows allows
    // no ":" in a name, so there the folder cannot exist and the book cannot open, but the URI
    // must not be read either.
    const bool colonInNames = PathSeparator == '/';
    TempFolder folder;
    if (colonInNames)
        std::filesystem::create_directory(folder.file("file:book"));
    // This folder is the trap: were the name read as a URI, the book could be created here without
    // an error, and the last check would find it.
    std::filesystem::create_directory(folder.file("book"));
    const auto previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back before any check is
    // made. No ASSERT may stand between the change and the restoring, because its early return
    // would leave later tests in a folder that is about to be removed.
    std::filesystem::current_path(folder.path());
    UserStore store;
    const bool opened = store.open("file:book");
    store.close();
    std::filesystem::current_path(previous);
    EXPECT_EQ(opened, colonInNames);
    if (colonInNames) {
        EXPECT_TRUE(std::filesystem::exists(folder.file("file:book/TolmUser.db")));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("book/TolmUser.db")));
}

// A book whose empty table was made by the other client. Opening it adds the default customer 张三,
// which the tests below count on as the first row.
class StoreFixture : public testing::Test {
protected:
    void SetUp() override
    {
        {
            ForeignClient other(path());
            other.createBook();
        }
        ASSERT_TRUE(m_store.open(m_folder.path()));
    }
    std::string path() const { return m_folder.file("TolmUser.db"); }

    // The folder is declared before the store so that it is destroyed after it. The other way
    // round, the folder would be removed while the book is still open, which Windows refuses.
    TempFolder m_folder;
    UserStore m_store;
};

TEST_F(StoreFixture, EveryOperationOnTheRowsItNames)
{
    const Text a = gbk("张三");
    const Text b = gbk("李四");
    ASSERT_TRUE(m_store.insertCustomer(b));
    // The names come in row order, not in byte order: 李四 begins with byte C0 and would sort before
    // 张三, which begins with D5.
    ASSERT_EQ(m_store.listNames(), (TextList{a, b}));

    const Text slip = gbk("龙马各88，18=99发财\r\n'引号' \"双\"");
    // The total is stored as the caller gives it, not worked out from the amounts. SQLite would
    // add these as 100 - 30 + 12 = 82, yet "70" must come back, and "12abc" must keep its letters.
    ASSERT_TRUE(m_store.saveTally(b, amounts({{1, "100"}, {49, "-30"}, {7, "12abc"}}), "70", slip));
    std::optional<CustomerRecord> loaded = m_store.loadCustomer(b);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, b);
    EXPECT_EQ(loaded->amounts, amounts({{1, "100"}, {49, "-30"}, {7, "12abc"}}));
    EXPECT_EQ(loaded->total, "70");
    EXPECT_EQ(loaded->slip, slip);
    // Saving replaces everything, nothing is added to what was stored.
    ASSERT_TRUE(m_store.saveTally(b, amounts({{2, "1"}}), "1", "x"));
    EXPECT_EQ(m_store.loadCustomer(b)->amounts, amounts({{2, "1"}}));
    EXPECT_EQ(m_store.loadCustomer(a)->amounts, AmountTexts());

    ASSERT_TRUE(m_store.clearCustomer(b));
    loaded = m_store.loadCustomer(b);
    EXPECT_EQ(loaded->amounts, AmountTexts());
    EXPECT_EQ(loaded->total, "");
    EXPECT_EQ(loaded->slip, "");
    // Clearing empties the fields but keeps the row, so the customer is still listed.
    EXPECT_EQ(m_store.listNames(), (TextList{a, b}));

    const Text c = gbk("王五");
    ASSERT_TRUE(m_store.renameCustomer(b, c));
    EXPECT_EQ(m_store.listNames(), (TextList{a, c}));
    EXPECT_FALSE(m_store.loadCustomer(b));
    // An empty result from loadCustomer has two meanings, and lastError tells them apart: it is
    // empty for an unknown name and filled when the book could not be read.
    EXPECT_EQ(m_store.lastError(), "") << "a name nobody has is no failure";

    ASSERT_TRUE(m_store.saveTally(a, amounts({{3, "3"}}), "3", "s"));
    ASSERT_TRUE(m_store.saveTally(c, amounts({{4, "4"}}), "4", "t"));
    ASSERT_TRUE(m_store.clearAll());
    for (const Text& name : {a, c}) {
        EXPECT_EQ(m_store.loadCustomer(name)->amounts, AmountTexts());
        EXPECT_EQ(m_store.loadCustomer(name)->slip, "");
    }

    ASSERT_TRUE(m_store.deleteCustomer(a));
    EXPECT_EQ(m_store.listNames(), TextList{c});
}

TEST_F(StoreFixture, NamesNobodyHasSucceedWithoutChange)
{
    ASSERT_TRUE(m_store.saveTally(gbk("张三"), amounts({{5, "5"}}), "5", "slip"));
    // The whole table is taken as a snapshot, so a change to any column of the existing row shows,
    // and so does an added row. In particular, saveTally must not insert a row for a name it does
    // not find.
    const auto before = ForeignClient(path()).rows("SELECT * FROM Vokuser");
    const Text nobody = gbk("无名");
    EXPECT_TRUE(m_store.saveTally(nobody, amounts({{1, "1"}}), "1", ""));
    EXPECT_TRUE(m_store.renameCustomer(nobody, gbk("新")));
    EXPECT_TRUE(m_store.clearCustomer(nobody));
    EXPECT_TRUE(m_store.deleteCustomer(nobody));
    EXPECT_EQ(ForeignClient(path()).rows("SELECT * FROM Vokuser"), before);
}

TEST_F(StoreFixture, DuplicateRowsWrittenElsewhere)
{
    // The table enforces nothing: another program may have stored one name twice.
    ForeignClient other(path());
    other.insertCustomer(gbk("张三"), {{1, "second"}});
    // The save reaches both rows of the name: "second" in H01 gives way to an empty text, and H02
    // becomes "both" in each. Deleting by name below likewise removes both, leaving no
    // half-deleted customer.
    ASSERT_TRUE(m_store.saveTally(gbk("张三"), amounts({{2, "both"}}), "", ""));
    EXPECT_EQ(m_store.loadCustomer(gbk("张三"))->amounts, amounts({{2, "both"}})) << "first row in row order";
    EXPECT_EQ(other.value("SELECT count(*) FROM Vokuser WHERE H02 = 'both'"), "2");
    ASSERT_TRUE(m_store.deleteCustomer(gbk("张三")));
    EXPECT_EQ(m_store.listNames(), TextList{});
}

// Names that break SQL built from text, or a comparison that folds or trims, or a reader that
// stops at a line end.
struct AwkwardName {
    const char* text; // UTF-8, unless raw
    bool raw = false; // the bytes as they are
};

// Each entry aims at one kind of mistake: quotes and a statement end for SQL put together from
// text, % and _ for LIKE patterns, line ends and tabs for readers, and outer blanks for trimming.
// The raw entries skip the conversion from UTF-8, because their bytes are already what should be
// stored.
const AwkwardName AwkwardNames[] = {
    {"O'Brien"}, {"''"}, {"say \"hi\""}, {"100%"}, {"a_b%c"}, {"C:\\path\\"}, {"第一行\r\n第二行"},
    {"tab\there"}, {"'; DROP TABLE Vokuser; --"}, {"x' OR '1'='1"}, {"张三 "}, {" 张三"}, {"ZHANG"},
    {"zhang"}, {"\x81\x5C\x82\x5C", true}, // GBK characters whose second byte is a backslash
    {"\xFF\x80\xFE", true}, // bytes that are no GBK text at all
};

// Each round adds a two-byte character and one letter. The last round has i = 99, and 99 % 26 = 21
// gives 'v', so a name cut short would no longer equal the full one.
Text longName()
{
    Text name;
    for (int i = 0; i < 100; ++i)
        name += gbk("张") + static_cast<char>('a' + i % 26);
    return name; // 200 characters, 300 bytes
}

TEST_F(StoreFixture, AwkwardNamesAreStoredAndMatchedExactly)
{
    std::vector<Text> names;
    for (const AwkwardName& name : AwkwardNames)
        names.push_back(name.raw ? Text(name.text) : gbk(name.text));
    names.push_back(longName());

    // This customer stays in the book throughout. "张三 " and " 张三" differ from it only by a blank,
    // so a comparison that trims would hit this row, and the checks after the loop would find it
    // changed.
    const Text neighbour = gbk("张三");
    ASSERT_TRUE(m_store.saveTally(neighbour, amounts({{9, "9"}}), "9", "n"));
    for (const Text& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(m_store.insertCustomer(name));
        ASSERT_EQ(m_store.listNames(), (TextList{neighbour, name}));
        ASSERT_TRUE(m_store.saveTally(name, amounts({{1, name}}), "1", name));
        ASSERT_EQ(m_store.loadCustomer(name)->slip, name);
        // The suffix holds a quote, so the new name in a rename is tested as well as the old one,
        // even where the name itself is plain.
        const Text renamed = name + "'2";
        ASSERT_TRUE(m_store.renameCustomer(name, renamed));
        ASSERT_EQ(m_store.listNames(), (TextList{neighbour, renamed}));
        ASSERT_EQ(m_store.loadCustomer(renamed)->amounts[0], name);
        ASSERT_TRUE(m_store.clearCustomer(renamed));
        ASSERT_EQ(m_store.loadCustomer(renamed)->slip, "");
        // Deleting brings the book back to one row, which the exact list checks of the next round
        // need.
        ASSERT_TRUE(m_store.deleteCustomer(renamed));
        ASSERT_EQ(m_store.listNames(), TextList{neighbour});
    }
    EXPECT_EQ(m_store.loadCustomer(neighbour)->amounts, amounts({{9, "9"}}));
    EXPECT_EQ(m_store.loadCustomer(neighbour)->slip, "n");
}

TEST(UserStoreTest, BookWrittenByAnotherClientWithGbkBytes)
{
    TempFolder folder;
    const Text chinese = "\xD6\xD0\xCE\xC4"; // 中文
    const Text broken = "\xB5\xA5\xFF"; // a character, then a lone lead byte
    {
        ForeignClient other(folder.file("TolmUser.db"));
        other.createBook();
        other.insertCustomer(chinese, {{18, "100"}}, "100", gbk("龙各10"));
        other.insertCustomer(broken, {{18, broken}}, "", "");
        // Columns left out of this INSERT are NULL, which the store itself does not write for a
        // new customer. Reading them must give empty texts, as the check of the total below shows.
        other.execute("INSERT INTO Vokuser (yonghu, H01) VALUES ('nulls', '7')"); // the rest NULL
    }
    UserStore store;
    ASSERT_TRUE(store.open(folder.path()));
    EXPECT_EQ(store.listNames(), (TextList{chinese, broken, "nulls"}));
    // Index 17 is number 18, the column the other client filled.
    EXPECT_EQ(store.loadCustomer(broken)->amounts[17], broken);
    const std::optional<CustomerRecord> nulls = store.loadCustomer("nulls");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->amounts[0], "7");
    EXPECT_EQ(nulls->total, "");

    // What we write, the other program reads back byte for byte, as text.
    const Text slip = gbk("鼠各5元\r\n") + broken;
    ASSERT_TRUE(store.saveTally(chinese, amounts({{18, "150"}, {2, chinese}}), "150", slip));
    ASSERT_TRUE(store.renameCustomer(broken, broken + chinese));
    store.close();
    ForeignClient other(folder.file("TolmUser.db"));
    // Row 1 counted from 0 is the renamed one: B5A5FF is the old name and D6D0CEC4 the part added.
    // The type matters as much as the bytes, since in SQLite a blob never equals a text, and
    // another program's look-up by name would miss a name stored as a blob.
    EXPECT_EQ(other.rows("SELECT yonghu, hex(yonghu), typeof(yonghu) FROM Vokuser")[1],
        (std::vector<std::string>{broken + chinese, "B5A5FFD6D0CEC4", "text"}));
    EXPECT_EQ(
        other.value("SELECT hex(danzineirong) FROM Vokuser WHERE rowid = 1"), "CAF3B8F735D4AA0D0AB5A5FF");
    EXPECT_EQ(other.value("SELECT typeof(danzineirong) FROM Vokuser WHERE rowid = 1"), "text");
    EXPECT_EQ(other.value("SELECT H02 FROM Vokuser WHERE rowid = 1"), chinese);
}

// SUM as SQLite counts stored texts: a leading number in any form SQLite reads, blanks around an
// exact number allowed, a fraction kept until the whole part is taken at the end.
TEST_F(StoreFixture, SumsCountAsSqliteCounts)
{
    // Each value goes into H18 and into the total, so one expected sum serves both. 2.5 + 2.5
    // gives 5, where cutting each value first would give 4, and 2.5 + 2.4 = 4.9 is cut to 4.
    // Beyond 32 bits the low bits remain: 2147483647 + 1 becomes -2147483648, and 4294967296 + 5
    // becomes 5. With no rows at all SUM is NULL, which must count as 0.
    struct Case {
        std::vector<Text> values;
        std::int32_t sum;
    } cases[] = {
        {{}, 0},
        {{"", "", ""}, 0},
        {{"100", "", "-30"}, 70},
        {{"1e3"}, 1000},
        {{" 12"}, 12},
        {{"12 "}, 12},
        {{"12abc"}, 12},
        {{"1e3", " 12", "12abc"}, 1024},
        {{"2.5", "2.5"}, 5},
        {{"2.5", "2.4"}, 4},
        {{"-30.7"}, -30},
        {{"abc", "0x10", "+7"}, 7},
        {{"\xA3\xB1\xA3\xB2"}, 0}, // full-width "１２": SQLite has no folding, unlike the board's rule
        {{"2147483647", "1"}, -2147483647 - 1}, // kept in 32 bits like a long run of digits
        {{"4294967296", "5"}, 5},
    };
    ForeignClient other(path());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        // Written in one transaction by the other client: a commit per row costs a disk flush.
        other.execute("BEGIN; DELETE FROM Vokuser");
        for (std::size_t i = 0; i < c.values.size(); ++i)
            other.insertCustomer("c" + std::to_string(i), {{18, c.values[i]}}, c.values[i]);
        // The commit must come before the store reads, because until then its connection would
        // still see the rows of the previous case.
        other.execute("COMMIT");
        EXPECT_EQ(m_store.sumNumber(18), c.sum);
        EXPECT_EQ(m_store.sumTotal(), c.sum);
        const std::optional<BookSums> all = m_store.sumAll();
        ASSERT_TRUE(all);
        EXPECT_EQ(all->numbers[17], c.sum);
        EXPECT_EQ(all->total, c.sum);
        // H17 was given no values, so a sum taken from the neighbouring column would show here.
        EXPECT_EQ(all->numbers[16], 0);
    }
}

// The one-pass sums against the literal rule: one statement per column, its result read as
// SQLite's decimal text and converted with the text-to-integer rule.
TEST_F(StoreFixture, OnePassSumsMatchOneStatementPerColumn)
{
    // The seed is fixed and the draws use a plain remainder. The standard fixes this generator's
    // output, so a failure comes back with the same rows on every platform, which a library
    // distribution would not promise.
    std::mt19937 random(20240210);
    // The mix holds whole numbers, fractions, exponents, trailing letters and texts that are no
    // number. Two of the -2147483648 in one column already add up to -4294967296, so both ways of
    // summing must also agree on what remains in 32 bits.
    const char* const pieces[] = {"", "0", "7", "-3", "100", "1e2", " 12", "12abc", "2.5", "-0.5", "x", "+4",
        "\xD5\xC5", "99999", "-2147483648"};
    ForeignClient other(path());
    other.execute("BEGIN");
    for (int row = 0; row < 60; ++row) {
        std::map<int, std::string> values;
        for (int n = 1; n <= 49; ++n)
            values[n] = pieces[random() % std::size(pieces)];
        other.insertCustomer("r" + std::to_string(row), values, pieces[random() % std::size(pieces)]);
    }
    other.execute("COMMIT");
    const std::optional<BookSums> all = m_store.sumAll();
    ASSERT_TRUE(all);
    for (int n = 1; n <= 49; ++n) {
        // Column names have two digits: 7 gives H07 and 12 gives H12.
        const std::string column = std::string("H") + (n < 10 ? "0" : "") + std::to_string(n);
        const std::int32_t literal = toInteger(other.value("SELECT SUM(" + column + ") FROM Vokuser"));
        EXPECT_EQ(all->numbers[static_cast<std::size_t>(n - 1)], literal) << column;
        EXPECT_EQ(m_store.sumNumber(n), literal) << column;
    }
    EXPECT_EQ(all->total, toInteger(other.value("SELECT SUM(heji) FROM Vokuser")));
    // Numbers outside 1 to 49 name no column, and their sum is 0.
    EXPECT_EQ(m_store.sumNumber(0), 0);
    EXPECT_EQ(m_store.sumNumber(50), 0);
}

// Every operation of a store that cannot read its book fails, says why, and leaves the file be.
void expectEveryOperationFails(UserStore& store)
{
    const Text name = gbk("张三");
    EXPECT_FALSE(store.listNames());
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_FALSE(store.insertCustomer(name));
    EXPECT_FALSE(store.renameCustomer(name, "x"));
    EXPECT_FALSE(store.deleteCustomer(name));
    EXPECT_FALSE(store.clearCustomer(name));
    EXPECT_FALSE(store.clearAll());
    EXPECT_FALSE(store.saveTally(name, AmountTexts(), "", ""));
    EXPECT_FALSE(store.loadCustomer(name));
    // Asked again after the last name look-up, because an empty result alone would look like a
    // name nobody has.
    EXPECT_FALSE(store.lastError().empty());
    // A single sum cannot report failure, as 0 is also the sum of an empty book. A caller who must
    // know the difference needs sumAll, whose result is then empty.
    EXPECT_EQ(store.sumNumber(1), 0);
    EXPECT_EQ(store.sumTotal(), 0);
    EXPECT_FALSE(store.sumAll());
}

TEST(UserStoreFaultTest, FileThatIsNotADatabaseIsNeverReplaced)
{
    // The second content starts like a real SQLite header, but its sixteenth byte is an x where
    // the format has a zero byte. Checking only the readable words would take it for a database.
    for (const std::string& content : {std::string("this is the bookmaker's ledger, not a database\n"),
             std::string("SQLite format 3") + std::string(200, 'x')}) {
        TempFolder folder;
        const std::string path = folder.file("TolmUser.db");
        writeBytes(path, content);
        const FileStamp stamp = FileStamp::of(path);

        UserStore store;
        EXPECT_FALSE(store.open(folder.path()));
        expectEveryOperationFails(store);
        store.close();
        EXPECT_EQ(readBytes(path), content);
        EXPECT_TRUE(FileStamp::of(path) == stamp);
        EXPECT_EQ(folder.entryCount(), 1) << "no journal, no second file";
    }
}

TEST(UserStoreFaultTest, FolderThatCannotHoldTheBook)
{
    TempFolder folder;
    UserStore store;
    // The missing folder is not created on the way; the open fails, and the store must then behave
    // like one that was never opened.
    EXPECT_FALSE(store.open(folder.file("missing")));
    EXPECT_FALSE(store.isOpen());
    expectEveryOperationFails(store);

    // A folder where the file should be.
    std::filesystem::create_directory(folder.file("TolmUser.db"));
    // The same store object is used again without a close in between, so a failed open must leave
    // it fit for another attempt, and that one must fail as cleanly.
    EXPECT_FALSE(store.open(folder.path()));
    expectEveryOperationFails(store);
}

TEST(UserStoreFaultTest, ClosedStoreFails)
{
    TempFolder folder;
    UserStore store;
    ASSERT_TRUE(store.open(folder.path()));
    store.close();
    expectEveryOperationFails(store);
    EXPECT_EQ(store.lastError(), "the customer book is not open");
}

TEST(UserStoreFaultTest, LockHeldByAnotherProgram)
{
    TempFolder folder;
    UserStore store(50);
    ASSERT_TRUE(store.open(folder.path()));
    ASSERT_TRUE(store.saveTally(gbk("张三"), amounts({{1, "1"}}), "1", "mine"));

    ForeignClient other(folder.file("TolmUser.db"));
    // Everything here runs on one thread, so the lock is released only after the store's calls
    // have returned. The store therefore has to give up by itself; waiting without end would hang
    // the test.
    other.execute("BEGIN EXCLUSIVE");
    other.execute("UPDATE Vokuser SET danzineirong = 'theirs'");
    EXPECT_FALSE(store.saveTally(gbk("张三"), amounts({{1, "2"}}), "2", "lost?"));
    EXPECT_NE(store.lastError().find("locked"), std::string::npos) << store.lastError();
    // An exclusive transaction keeps readers out too when SQLite uses its rollback journal, so
    // even listing the names fails instead of showing a half-made change.
    EXPECT_FALSE(store.listNames());
    other.execute("COMMIT");

    // Nothing of either side was lost: their change stands, and ours can be made again.
    EXPECT_EQ(store.loadCustomer(gbk("张三"))->slip, "theirs");
    // The refused save wanted "2" here. Finding "1" beside their slip shows that it left no part
    // of itself behind.
    EXPECT_EQ(store.loadCustomer(gbk("张三"))->amounts[0], "1");
    ASSERT_TRUE(store.saveTally(gbk("张三"), amounts({{1, "2"}}), "2", "mine again"));
    EXPECT_EQ(other.value("SELECT danzineirong FROM Vokuser"), "mine again");
}

TEST(UserStoreFaultTest, ShortLockIsWaitedOut)
{
    TempFolder folder;
    // Built without the 50 of the test before, this store must by default outlast a lock held for
    // about 200 milliseconds.
    UserStore store;
    ASSERT_TRUE(store.open(folder.path()));
    ForeignClient other(folder.file("TolmUser.db"));
    other.execute("BEGIN EXCLUSIVE");
    // From here until the join the other client belongs to this thread, and the main thread must
    // not touch it.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.execute("COMMIT");
    });
    // The result is kept and checked only after the join. Leaving the test while the thread is
    // still joinable would end the whole process, and the client must outlive the COMMIT.
    const bool saved = store.saveTally(gbk("张三"), amounts({{1, "1"}}), "1", "");
    release.join();
    EXPECT_TRUE(saved) << store.lastError();
}

} // namespace
} // namespace lorvane
