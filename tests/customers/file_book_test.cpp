#include "customers/book_steps.h"
#include "customers/book_under_test.h"
#include "customers/customer_notices.h"
#include "customers/file_book.h"
#include "customers/foreign_client.h"
#include "customers/stored_change.h"
#include "support/book_saves.h"
#include "support/fakes.h"
#include "support/outcomes.h"
#include "support/system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace lorvane {
namespace {

using test::BookKind;
using test::BookPlace;
using test::evening;
using test::FileStamp;
using test::ForeignClient;
using test::gbk;
using test::readBytes;
using test::reportTexts;
using test::succeeded;
using test::tallied;
using test::TempFolder;
using test::valueOf;
using test::writeBytes;

AmountTexts amounts(std::initializer_list<std::pair<int, Text>> set)
{
    AmountTexts texts;
    for (const auto& [number, text] : set)
        texts[static_cast<std::size_t>(number - 1)] = text;
    return texts;
}

TEST(FileBookTest, StartUpWithoutFileCreatesTheBookAsEarlierVersionsDid)
{
    TempFolder folder;
    FileBook store;
    const Status opened = store.open(folder.path());
    ASSERT_TRUE(succeeded(opened));
    EXPECT_EQ(reportTexts(opened), "") << "nothing to tell about a new book";
    EXPECT_EQ(store.filePath(), folder.file("TolmUser.db"));
    ASSERT_EQ(valueOf(store.listNames()), TextList{"\xD5\xC5\xC8\xFD"}); // 张三

    ForeignClient other(folder.file("TolmUser.db"));
    EXPECT_EQ(other.value("SELECT sql FROM sqlite_master WHERE name = 'Vokuser'"),
        ForeignClient::createStatement());
    EXPECT_EQ(other.value("PRAGMA encoding"), "UTF-8");
    // The default customer: every column after the name a zero-length text, never NULL.
    const auto row = other.rows("SELECT * FROM Vokuser");
    ASSERT_EQ(row.size(), 1u);
    ASSERT_EQ(row[0].size(), 52u);
    for (std::size_t c = 1; c < 52; ++c)
        EXPECT_EQ(row[0][c], "") << "column " << c;
    EXPECT_EQ(
        other.value("SELECT count(*) FROM Vokuser WHERE typeof(heji) = 'text' AND typeof(H49) = 'text'"),
        "1");
}

std::string upperTableName(std::string create)
{
    const std::size_t at = create.find("Vokuser");
    return create.replace(at, 7, "VOKUSER");
}

std::string reversedColumnsAndOneMore()
{
    std::string columns = "extra TEXT, DANZINEIRONG TEXT, Heji TEXT";
    for (int n = 49; n >= 1; --n)
        columns += std::string(", h") + (n < 10 ? "0" : "") + std::to_string(n) + " TEXT";
    return "CREATE TABLE Vokuser (" + columns + ", YongHu TEXT)";
}

TEST(FileBookTest, StartUpOnAnExistingBook)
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
        // The statements name every column, so neither order nor letter case nor one more matters.
        {"ColumnsInAnyOrderAndCaseAndOneMore", reversedColumnsAndOneMore(), 0, {gbk("张三")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        {
            ForeignClient other(folder.file("TolmUser.db"));
            other.execute(c.create);
            for (int i = 1; i <= c.rowsBefore; ++i)
                other.insertCustomer(gbk("客户" + std::to_string(i)));
        }
        FileBook store;
        ASSERT_TRUE(succeeded(store.open(folder.path())));
        EXPECT_EQ(valueOf(store.listNames()), c.namesAfter);
        // Every value lands in its own column, wherever the table keeps it.
        ASSERT_TRUE(succeeded(
            test::saveReplacing(store, c.namesAfter[0], amounts({{18, "18"}}), "36", "s", tallied())));
        EXPECT_EQ(valueOf(store.loadCustomer(c.namesAfter[0]))->amounts, amounts({{18, "18"}}));
        store.close();
        ForeignClient other(folder.file("TolmUser.db"));
        EXPECT_EQ(other.value(
                      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = 'vokuser'"),
            "1");
        EXPECT_EQ(other.value("SELECT H17 || '|' || H18 || '|' || heji || '|' || danzineirong FROM Vokuser "
                              "WHERE rowid = 1"),
            "|18|36|s");
    }
}

TEST(FileBookTest, ProgramDirectoryWithNonAsciiCharacters)
{
    TempFolder folder;
    // Characters SQLite could read as a URI or a format, and Chinese, in the folder's name.
    // Windows allows no "?" in a name.
    const std::string dir
        = folder.file(PathSeparator == '/' ? "程序 目录's %d ?x=1#" : "程序 目录's %d x=1#");
    std::filesystem::create_directory(test::fsPath(dir));
    FileBook store;
    ASSERT_TRUE(succeeded(store.open(dir)));
    ASSERT_TRUE(succeeded(test::saveReplacing(store, gbk("张三"), amounts({{1, "5"}}), "5", "", tallied())));
    store.close();
    ForeignClient other(dir + "/TolmUser.db");
    EXPECT_EQ(other.value("SELECT H01 FROM Vokuser"), "5");
    EXPECT_EQ(folder.entryCount(), 1);
}

TEST(FileBookTest, RelativePathsAreFilesNeverUris)
{
    // This SQLite reads "file:book/TolmUser.db" as a URI naming "book/TolmUser.db". Windows allows
    // no ":" in a name, so there the folder cannot exist and the book cannot open, but the URI
    // must not be read either.
    const bool colonInNames = PathSeparator == '/';
    TempFolder folder;
    if (colonInNames)
        std::filesystem::create_directory(folder.file("file:book"));
    std::filesystem::create_directory(folder.file("book"));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    FileBook store;
    const bool opened = store.open("file:book").ok();
    store.close();
    std::filesystem::current_path(previous);
    EXPECT_EQ(opened, colonInNames);
    if (colonInNames) {
        EXPECT_TRUE(std::filesystem::exists(folder.file("file:book/TolmUser.db")));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("book/TolmUser.db")));
}

// The store tests run on both books (customers/book_under_test.h).
class StoreFixture : public testing::TestWithParam<BookKind> {
protected:
    void SetUp() override
    {
        if (!m_place.available())
            GTEST_SKIP() << test::NoTestServer;
        if (GetParam() == BookKind::Embedded) {
            ForeignClient other(path());
            other.createBook();
        }
        m_owned = m_place.make();
        ASSERT_TRUE(succeeded(m_place.open(*m_owned)));
    }
    std::string path() const { return m_place.path(); }
    BookStore& store() { return *m_owned; }
    // The embedded book's own sums of one column, which only it has.
    FileBook* embedded() { return dynamic_cast<FileBook*>(m_owned.get()); }
    // Rows written by another program, replacing what the book held.
    // The rows, with the opening entries a book gains for them, so that the journal adds up to
    // them as a book the program kept does (a book whose journal does not is refused on open).
    void writeRows(const std::vector<CustomerRecord>& rows)
    {
        BookImage image;
        image.rows = rows;
        std::set<Text> seen;
        const CustomerRecord nothing;
        for (const CustomerRecord& row : rows) {
            if (!seen.insert(row.name).second || holdsNothing(row))
                continue;
            image.journal.push_back(StoredEntry{
                entryFor(JournalKind::Opening, evening(), nothing, row, row.slip), encodeReplaced(nothing, row)});
        }
        m_place.replace(image);
    }

    BookPlace m_place{GetParam()};
    std::unique_ptr<BookStore> m_owned;
};

CustomerRecord customerRow(const Text& name, std::initializer_list<std::pair<int, Text>> set = {},
    const Text& total = {}, const Text& slip = {})
{
    return CustomerRecord{name, amounts(set), total, slip};
}

TEST_P(StoreFixture, EveryOperationOnTheRowsItNames)
{
    const Text a = gbk("张三");
    const Text b = gbk("李四");
    ASSERT_TRUE(succeeded(store().insertCustomer(b)));
    ASSERT_EQ(valueOf(store().listNames()), (TextList{a, b}));

    const Text slip = gbk("龙马各88，18=99发财\r\n'引号' \"双\"");
    ASSERT_TRUE(succeeded(test::saveReplacing(
        store(), b, amounts({{1, "100"}, {49, "-30"}, {7, "12abc"}}), "70", slip, tallied())));
    std::optional<CustomerRecord> loaded = valueOf(store().loadCustomer(b));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, b);
    EXPECT_EQ(loaded->amounts, amounts({{1, "100"}, {49, "-30"}, {7, "12abc"}}));
    EXPECT_EQ(loaded->total, "70");
    EXPECT_EQ(loaded->slip, slip);
    // Saving replaces everything, nothing is added to what was stored.
    ASSERT_TRUE(succeeded(test::saveReplacing(store(), b, amounts({{2, "1"}}), "1", "x", tallied())));
    EXPECT_EQ(valueOf(store().loadCustomer(b))->amounts, amounts({{2, "1"}}));
    EXPECT_EQ(valueOf(store().loadCustomer(a))->amounts, AmountTexts());

    ASSERT_TRUE(succeeded(store().clearCustomer(b, evening())));
    loaded = valueOf(store().loadCustomer(b));
    EXPECT_EQ(loaded->amounts, AmountTexts());
    EXPECT_EQ(loaded->total, "");
    EXPECT_EQ(loaded->slip, "");
    EXPECT_EQ(valueOf(store().listNames()), (TextList{a, b}));

    const Text c = gbk("王五");
    ASSERT_TRUE(succeeded(store().renameCustomer(b, c)));
    EXPECT_EQ(valueOf(store().listNames()), (TextList{a, c}));
    const Outcome<std::optional<CustomerRecord>> gone = store().loadCustomer(b);
    ASSERT_TRUE(succeeded(gone)) << "a name nobody has is no failure";
    EXPECT_FALSE(*gone);

    ASSERT_TRUE(succeeded(test::saveReplacing(store(), a, amounts({{3, "3"}}), "3", "s", tallied())));
    ASSERT_TRUE(succeeded(test::saveReplacing(store(), c, amounts({{4, "4"}}), "4", "t", tallied())));
    ASSERT_TRUE(succeeded(store().clearAll(evening())));
    for (const Text& name : {a, c}) {
        EXPECT_EQ(valueOf(store().loadCustomer(name))->amounts, AmountTexts());
        EXPECT_EQ(valueOf(store().loadCustomer(name))->slip, "");
    }

    ASSERT_TRUE(succeeded(store().deleteCustomer(a)));
    EXPECT_EQ(valueOf(store().listNames()), TextList{c});
}

TEST_P(StoreFixture, NamesNobodyHasSucceedWithoutChange)
{
    ASSERT_TRUE(
        succeeded(test::saveReplacing(store(), gbk("张三"), amounts({{5, "5"}}), "5", "slip", tallied())));
    const BookImage before = m_place.image();
    const Text nobody = gbk("无名");
    EXPECT_TRUE(succeeded(test::saveReplacing(store(), nobody, amounts({{1, "1"}}), "1", "", tallied())));
    EXPECT_TRUE(succeeded(store().renameCustomer(nobody, gbk("新"))));
    EXPECT_TRUE(succeeded(store().clearCustomer(nobody, evening())));
    EXPECT_TRUE(succeeded(store().deleteCustomer(nobody)));
    const BookImage after = m_place.image();
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.journal, before.journal);
}

TEST_P(StoreFixture, DuplicateRowsWrittenElsewhere)
{
    // Another program may have stored one name twice, in a book that had no unique index yet.
    m_place.allowNamesTwice();
    writeRows({customerRow(gbk("张三")), customerRow(gbk("张三"), {{1, "second"}})});
    ASSERT_TRUE(
        succeeded(test::saveReplacing(store(), gbk("张三"), amounts({{2, "both"}}), "", "", tallied())));
    EXPECT_EQ(valueOf(store().loadCustomer(gbk("张三")))->amounts, amounts({{2, "both"}}))
        << "first row in row order";
    // The save goes to that row alone: the one customer the board loaded and the journal follows.
    const BookImage image = m_place.image();
    ASSERT_EQ(image.rows.size(), 2u);
    EXPECT_EQ(image.rows[0].amounts[1], "both");
    EXPECT_EQ(image.rows[1].amounts, amounts({{1, "second"}}));
    ASSERT_TRUE(succeeded(store().deleteCustomer(gbk("张三"))));
    EXPECT_EQ(valueOf(store().listNames()), TextList{});
}

// A name another program stored in three rows: every open says so, and merging adds the rows'
// amounts into the first, removes the others and journals what the first gained, so that the
// book then opens without a word and the total slip is what it was.
TEST_P(StoreFixture, ANameHeldTwiceIsToldOnOpenAndMergedIntoOne)
{
    m_place.allowNamesTwice();
    writeRows({customerRow(gbk("张三"), {{18, "100"}, {7, "1e3"}}, "1100"), customerRow(gbk("李四"), {{1, "5"}}, "5"),
        customerRow(gbk("张三"), {{18, "50"}, {7, "5"}, {49, "-2"}}, "53"), customerRow(gbk("张三"), {{18, "1"}}, "1")});
    {
        const std::unique_ptr<BookStore> other = m_place.make();
        const Status opened = m_place.open(*other);
        EXPECT_TRUE(opened.ok()) << reportTexts(opened);
        EXPECT_TRUE(opened.has(notices::NameHeldTwice)) << reportTexts(opened);
        EXPECT_NE(reportTexts(opened).find("【张三】占了 3 行（共有 1 个名称重复"), std::string::npos)
            << reportTexts(opened);
        EXPECT_NE(reportTexts(opened).find("lorvane book merge --customer"), std::string::npos);
    }
    const BookSums before = valueOf(store().sumAll());

    EXPECT_EQ(valueOf(store().mergeCustomer(gbk("张三"), evening(5))), 2);
    EXPECT_EQ(valueOf(store().listNames()), (TextList{gbk("张三"), gbk("李四")}));
    const CustomerRecord merged = *valueOf(store().loadCustomer(gbk("张三")));
    EXPECT_EQ(merged.amounts, amounts({{18, "151"}, {7, "6"}, {49, "-2"}}));
    EXPECT_EQ(merged.total, "1154");
    const BookSums after = valueOf(store().sumAll());
    EXPECT_EQ(after.numbers, before.numbers) << "the total slip is what it was";
    EXPECT_EQ(after.total, before.total);
    const std::vector<JournalEntry> entries = valueOf(store().journal(gbk("张三")));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().kind, JournalKind::Opening);
    EXPECT_EQ(entries.back().deltas[17], 51);
    EXPECT_EQ(entries.back().deltas[6], 5);
    EXPECT_EQ(entries.back().deltas[48], -2);
    EXPECT_FALSE(valueOf(store().lastUndoable(gbk("张三")))) << "what the other rows held is no command to undo";

    const std::unique_ptr<BookStore> reopened = m_place.make();
    const Status opened = m_place.open(*reopened);
    EXPECT_TRUE(opened.ok()) << reportTexts(opened);
    EXPECT_EQ(reportTexts(opened), "");
    EXPECT_EQ(valueOf(reopened->mergeCustomer(gbk("张三"), evening(6))), 0);
    EXPECT_EQ(valueOf(reopened->mergeCustomer(gbk("nobody"), evening(6))), 0);
    EXPECT_EQ(valueOf(reopened->loadCustomer(gbk("张三")))->amounts, merged.amounts);
}

TEST_P(StoreFixture, OnceTheBookHasWrittenNoWriterStoresANameTwice)
{
    ASSERT_TRUE(succeeded(store().insertCustomer("wang5")));
    const auto insertAgain = [&] {
        if (GetParam() == BookKind::Embedded)
            return ForeignClient(path()).tryExecute("INSERT INTO Vokuser (yonghu) VALUES ('wang5')");
        try {
            pq::Connection(m_place.conninfo())
                .execute("INSERT INTO vokuser (yonghu) VALUES ('wang5'::bytea)");
            return true;
        } catch (const pq::Error&) {
            return false;
        }
    };
    EXPECT_FALSE(insertAgain()) << "the book's unique index refuses it";
    // A book that holds a name twice takes no index, and still works.
    m_place.allowNamesTwice();
    EXPECT_TRUE(insertAgain());
    EXPECT_TRUE(succeeded(store().insertCustomer("li4")));
    const TextList names = valueOf(store().listNames());
    EXPECT_EQ(std::count(names.begin(), names.end(), Text("wang5")), 2);
}

// Names that break SQL built from text, or a comparison that folds or trims, or a reader that
// stops at a line end.
struct AwkwardName {
    const char* text; // UTF-8, unless raw
    bool raw = false; // the bytes as they are
};

const AwkwardName AwkwardNames[] = {
    {"O'Brien"}, {"''"}, {"say \"hi\""}, {"100%"}, {"a_b%c"}, {"C:\\path\\"}, {"第一行\r\n第二行"},
    {"tab\there"}, {"'; DROP TABLE Vokuser; --"}, {"x' OR '1'='1"}, {"张三 "}, {" 张三"}, {"ZHANG"},
    {"zhang"}, {"\x81\x5C\x82\x5C", true}, // GBK characters whose second byte is a backslash
    {"\xFF\x80\xFE", true}, // bytes that are no GBK text at all
};

Text longName()
{
    Text name;
    for (int i = 0; i < 100; ++i)
        name += gbk("张") + static_cast<char>('a' + i % 26);
    return name; // 200 characters, 300 bytes
}

TEST_P(StoreFixture, AwkwardNamesAreStoredAndMatchedExactly)
{
    std::vector<Text> names;
    for (const AwkwardName& name : AwkwardNames)
        names.push_back(name.raw ? Text(std::string_view(name.text)) : gbk(name.text));
    names.push_back(longName());

    const Text neighbour = gbk("张三");
    ASSERT_TRUE(succeeded(test::saveReplacing(store(), neighbour, amounts({{9, "9"}}), "9", "n", tallied())));
    for (const Text& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(succeeded(store().insertCustomer(name)));
        ASSERT_EQ(valueOf(store().listNames()), (TextList{neighbour, name}));
        ASSERT_TRUE(
            succeeded(test::saveReplacing(store(), name, amounts({{1, name}}), "1", name, tallied())));
        ASSERT_EQ(valueOf(store().loadCustomer(name))->slip, name);
        const Text renamed = name + "'2";
        ASSERT_TRUE(succeeded(store().renameCustomer(name, renamed)));
        ASSERT_EQ(valueOf(store().listNames()), (TextList{neighbour, renamed}));
        ASSERT_EQ(valueOf(store().loadCustomer(renamed))->amounts[0], name);
        ASSERT_TRUE(succeeded(store().clearCustomer(renamed, evening())));
        ASSERT_EQ(valueOf(store().loadCustomer(renamed))->slip, "");
        ASSERT_TRUE(succeeded(store().deleteCustomer(renamed)));
        ASSERT_EQ(valueOf(store().listNames()), TextList{neighbour});
    }
    EXPECT_EQ(valueOf(store().loadCustomer(neighbour))->amounts, amounts({{9, "9"}}));
    EXPECT_EQ(valueOf(store().loadCustomer(neighbour))->slip, "n");
}

TEST(FileBookTest, BookWrittenByAnotherClientWithGbkBytes)
{
    TempFolder folder;
    const Text chinese = "\xD6\xD0\xCE\xC4"; // 中文
    const Text broken = "\xB5\xA5\xFF"; // a character, then a lone lead byte
    {
        ForeignClient other(folder.file("TolmUser.db"));
        other.createBook();
        other.insertCustomer(chinese, {{18, "100"}}, "100", gbk("龙各10"));
        other.insertCustomer(broken, {{18, broken}}, "", "");
        other.execute("INSERT INTO Vokuser (yonghu, H01) VALUES ('nulls', '7')"); // the rest NULL
    }
    FileBook store;
    ASSERT_TRUE(succeeded(store.open(folder.path())));
    EXPECT_EQ(valueOf(store.listNames()), (TextList{chinese, broken, "nulls"}));
    EXPECT_EQ(valueOf(store.loadCustomer(broken))->amounts[17], broken);
    const std::optional<CustomerRecord> nulls = valueOf(store.loadCustomer("nulls"));
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->amounts[0], "7");
    EXPECT_EQ(nulls->total, "");

    // What we write, the other program reads back byte for byte, as text.
    const Text slip = gbk("鼠各5元\r\n") + broken;
    ASSERT_TRUE(succeeded(
        test::saveReplacing(store, chinese, amounts({{18, "150"}, {2, chinese}}), "150", slip, tallied())));
    ASSERT_TRUE(succeeded(store.renameCustomer(broken, broken + chinese)));
    store.close();
    ForeignClient other(folder.file("TolmUser.db"));
    EXPECT_EQ(other.rows("SELECT yonghu, hex(yonghu), typeof(yonghu) FROM Vokuser")[1],
        (std::vector<std::string>{(broken + chinese).bytes(), "B5A5FFD6D0CEC4", "text"}));
    EXPECT_EQ(
        other.value("SELECT hex(danzineirong) FROM Vokuser WHERE rowid = 1"), "CAF3B8F735D4AA0D0AB5A5FF");
    EXPECT_EQ(other.value("SELECT typeof(danzineirong) FROM Vokuser WHERE rowid = 1"), "text");
    EXPECT_EQ(other.value("SELECT H02 FROM Vokuser WHERE rowid = 1"), chinese.bytes());
}

// The total slip counts each stored text as the board reads it (toInteger): the leading whole
// number, full-width digits folded, so that one text is one amount on a customer's board and in the
// total alike.
TEST_P(StoreFixture, SumsCountAsTheBoardReads)
{
    struct Case {
        std::vector<Text> values;
        std::int32_t sum;
    } cases[] = {
        {{}, 0},
        {{"", "", ""}, 0},
        {{"100", "", "-30"}, 70},
        {{"1e3"}, 1}, // SQLite's SUM made 1000 of it, the board 1
        {{" 12"}, 12},
        {{"12 "}, 12},
        {{"12abc"}, 12},
        {{"1e3", " 12", "12abc"}, 25},
        {{"2.5", "2.5"}, 4},
        {{"2.5", "2.4"}, 4},
        {{"-30.7"}, -30},
        {{"abc", "0x10", "+7"}, 7},
        {{"\xA3\xB1\xA3\xB2"}, 12}, // full-width "１２", folded as the board folds it
        {{"2147483647", "1"}, -2147483647 - 1}, // kept in 32 bits like a long run of digits
        {{"4294967296", "5"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        std::vector<CustomerRecord> rows;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            rows.push_back(customerRow("c" + integerToText(i), {{18, c.values[i]}}, c.values[i]));
        writeRows(rows);
        if (FileBook* user = embedded()) {
            EXPECT_EQ(valueOf(user->sumNumber(18)), c.sum);
            EXPECT_EQ(valueOf(user->sumTotal()), c.sum);
        }
        const Outcome<BookSums> all = store().sumAll();
        ASSERT_TRUE(succeeded(all));
        EXPECT_EQ(all->numbers[17], c.sum);
        EXPECT_EQ(all->total, c.sum);
        EXPECT_EQ(all->numbers[16], 0);
    }
}

// The one-pass sums against the literal rule: every row's text of a column read with the
// text-to-integer rule and added.
TEST_P(StoreFixture, OnePassSumsMatchOneStatementPerColumn)
{
    std::mt19937 random(20240210);
    const Text pieces[] = {"", "0", "7", "-3", "100", "1e2", " 12", "12abc", "2.5", "-0.5", "x", "+4",
        "\xD5\xC5", "99999", "-2147483648"};
    std::vector<CustomerRecord> rows;
    for (int row = 0; row < 60; ++row) {
        CustomerRecord record{"r" + integerToText(row), {}, {}, {}};
        for (int n = 1; n <= 49; ++n)
            record.amounts[static_cast<std::size_t>(n - 1)] = pieces[random() % std::size(pieces)];
        record.total = pieces[random() % std::size(pieces)];
        rows.push_back(record);
    }
    writeRows(rows);
    const Outcome<BookSums> all = store().sumAll();
    ASSERT_TRUE(succeeded(all));
    // The literal rule: each row's text read by toInteger, added, kept in 32 bits.
    const auto literalSum = [&](const std::function<const Text&(const CustomerRecord&)>& column) {
        std::int64_t sum = 0;
        for (const CustomerRecord& row : rows)
            sum += toInteger(column(row));
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
    };
    for (int n = 1; n <= 49; ++n) {
        const std::string column = std::string("H") + (n < 10 ? "0" : "") + std::to_string(n);
        const std::int32_t literal = literalSum(
            [n](const CustomerRecord& row) -> const Text& { return row.amounts[static_cast<std::size_t>(n - 1)]; });
        EXPECT_EQ(all->numbers[static_cast<std::size_t>(n - 1)], literal) << column;
        if (FileBook* user = embedded()) {
            EXPECT_EQ(valueOf(user->sumNumber(n)), literal) << column;
        }
    }
    EXPECT_EQ(all->total, literalSum([](const CustomerRecord& row) -> const Text& { return row.total; }));
    if (FileBook* user = embedded()) {
        EXPECT_EQ(valueOf(user->sumNumber(0)), 0);
        EXPECT_EQ(valueOf(user->sumNumber(50)), 0);
    }
}

// Texts no board writes but another program might: each book sums them as the embedded book
// does, alone and mixed in any order with plain amounts, the server book included.
TEST_P(StoreFixture, SumsOfOddTextsEqualTheEmbeddedBooks)
{
    const Text odd[] = {"", "12", " 12 ", "+5", "12abc", "1.5", "-3", "1e3", "0x10",
        "123456789012345678901234567890", "\xA3\xB1\xA3\xB2", "\xD5\xC5\xC8\xFD", "-0", "007", "2.5e-1",
        "999999999", "-999999999", "1000000000", "9223372036854775807", " ", "1.", ".5", "-", "12 34"};
    std::mt19937 random(49);
    std::vector<CustomerRecord> rows;
    // Row r holds odd text r in every column, so each column sums each text once on its own ...
    for (std::size_t r = 0; r < std::size(odd); ++r) {
        CustomerRecord row{"odd" + integerToText(r), {}, odd[r], {}};
        row.amounts.fill(odd[r]);
        rows.push_back(row);
    }
    // ... and then the columns mix them with plain amounts, each column its own way.
    for (int r = 0; r < 40; ++r) {
        CustomerRecord row{"mix" + integerToText(r), {}, {}, {}};
        for (int n = 0; n < 49; ++n) {
            const bool plainOne = n < 20 || random() % 3 != 0;
            row.amounts[static_cast<std::size_t>(n)] = plainOne
                ? integerToText(static_cast<int>(random() % 2001) - 1000)
                : odd[random() % std::size(odd)];
        }
        row.total = integerToText(random() % 100000);
        rows.push_back(row);
    }
    const auto sumsOf = [&](std::size_t count) {
        const std::vector<CustomerRecord> some(
            rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count));
        writeRows(some);
        TempFolder folder;
        FileBook reference;
        EXPECT_TRUE(succeeded(reference.open(folder.path())));
        BookImage image;
        image.rows = some;
        EXPECT_TRUE(succeeded(reference.writeImage(image)));
        return std::make_pair(store().sumAll(), reference.sumAll());
    };
    for (const std::size_t count : {std::size_t{1}, std::size(odd), rows.size()}) {
        SCOPED_TRACE(count);
        const auto [ours, sqlite] = sumsOf(count);
        ASSERT_EQ(ours.ok(), sqlite.ok()) << reportTexts(ours) << reportTexts(sqlite);
        if (!ours.ok())
            continue;
        EXPECT_EQ(ours->numbers, sqlite->numbers);
        EXPECT_EQ(ours->total, sqlite->total);
    }
    // One odd text per column, the rest plain: the column's sum is still SQLite's.
    for (std::size_t k = 0; k < std::size(odd); ++k) {
        SCOPED_TRACE(testing::PrintToString(odd[k]));
        std::vector<CustomerRecord> some{rows[0], rows[k]};
        some[0].amounts.fill("40");
        // The first case holds one name twice.
        m_place.allowNamesTwice();
        writeRows(some);
        TempFolder folder;
        FileBook reference;
        ASSERT_TRUE(succeeded(reference.open(folder.path())));
        BookImage image;
        image.rows = some;
        ASSERT_TRUE(succeeded(reference.writeImage(image)));
        const Outcome<BookSums> ours = store().sumAll();
        const Outcome<BookSums> sqlite = reference.sumAll();
        // A sum past 64 bits fails in SQLite ("integer overflow"), and so on every book.
        ASSERT_EQ(ours.ok(), sqlite.ok()) << reportTexts(ours) << reportTexts(sqlite);
        if (!ours.ok())
            continue;
        EXPECT_EQ(ours->numbers, sqlite->numbers);
        EXPECT_EQ(ours->total, sqlite->total);
    }
}

INSTANTIATE_TEST_SUITE_P(BothBooks, StoreFixture, test::BothBooks, test::bookKindName);

// A book written the way the earlier versions wrote it, large enough to fill several pages.
void writeBook(const std::string& path, int customers)
{
    ForeignClient other(path);
    other.createBook();
    other.execute("BEGIN");
    for (int i = 1; i <= customers; ++i)
        other.insertCustomer(gbk("客户" + std::to_string(i)), {{18, "100"}, {49, "-30"}}, "70",
            gbk(std::string(200, 'x') + "龙马各88"));
    other.execute("COMMIT");
}

// The same book as it stands once the program has opened it: with its journal of opening entries.
void writeJournaledBook(const std::string& path, int customers)
{
    writeBook(path, customers);
    FileBook book;
    ASSERT_TRUE(book.openAt(path).ok());
    ASSERT_TRUE(book.hasJournal());
}

TextList numberedCustomers(int count)
{
    TextList names;
    for (int i = 1; i <= count; ++i)
        names.push_back(gbk("客户" + std::to_string(i)));
    return names;
}

// Everything a folder holds, by name: a file's bytes and stamp, or a mark for a folder.
std::map<std::string, std::pair<std::string, FileStamp>> snapshot(const std::string& folder)
{
    std::map<std::string, std::pair<std::string, FileStamp>> entries;
    for (const auto& entry : std::filesystem::directory_iterator(test::fsPath(folder))) {
        const std::string path = test::utf8Path(entry.path());
        entries[test::utf8Path(entry.path().filename())] = entry.is_regular_file()
            ? std::make_pair(readBytes(path), FileStamp::of(path))
            : std::make_pair(std::string("<folder>"), FileStamp());
    }
    return entries;
}

// Every command of a store without a usable book fails as unusable and names `cause`. None of
// them reaches SQLite, so none waits for a lock or touches a file either.
void expectEveryCommandRefused(FileBook& store, const std::string& cause, const std::string& copyPath)
{
    const Text name = gbk("张三");
    const auto refused = [&](const auto& outcome, const char* command) {
        EXPECT_FALSE(outcome) << command;
        EXPECT_TRUE(outcome.has(notices::BookUnusable)) << command << ": " << reportTexts(outcome);
        EXPECT_NE(reportTexts(outcome).find("（" + cause + "）"), std::string::npos)
            << command << ": " << reportTexts(outcome);
    };
    refused(store.usable(), "usable");
    refused(store.listNames(), "listNames");
    refused(store.insertCustomer(name), "insertCustomer");
    refused(store.renameCustomer(name, "x"), "renameCustomer");
    refused(store.deleteCustomer(name), "deleteCustomer");
    refused(store.clearCustomer(name, evening()), "clearCustomer");
    refused(store.clearAll(evening()), "clearAll");
    refused(test::saveReplacing(store, name, AmountTexts(), "", "", tallied()), "saveTally");
    refused(store.loadCustomer(name), "loadCustomer");
    refused(store.sumNumber(1), "sumNumber");
    refused(store.sumTotal(), "sumTotal");
    refused(store.sumAll(), "sumAll");
    refused(store.backupInto(copyPath), "backupInto");
    EXPECT_FALSE(std::filesystem::exists(test::fsPath(copyPath)));
}

// The folder of a test book and, while it holds the book, another program's connection.
struct BookScene {
    TempFolder folder;
    std::unique_ptr<ForeignClient> other;
    std::string book() const { return folder.file("TolmUser.db"); }
};

struct OpenFaultCase {
    const char* name;
    std::function<void(BookScene&)> make;
    const Notice& notice;
    std::string says; // in the report besides the path (UTF-8)
    std::string cause; // what every later command names
    std::function<void(BookScene&)> clear;
    TextList namesAfter; // once the fault is cleared
    std::string programDir = {}; // inside the scene's folder; the folder itself when empty
};

std::string bookBytes(int customers)
{
    TempFolder folder;
    writeBook(folder.file("b.db"), customers);
    return readBytes(folder.file("b.db"));
}

const std::vector<OpenFaultCase>& openFaultCases()
{
    static const std::string whole = bookBytes(60);
    static const std::vector<OpenFaultCase> cases = {
        {"RandomBytes",
            [](BookScene& s) {
                std::mt19937 random(49);
                std::string bytes(8192, '\0');
                for (char& byte : bytes)
                    byte = static_cast<char>(random());
                writeBytes(s.book(), bytes);
            },
            notices::BookDamaged, "file is not a database", "文件已损坏或不是数据库",
            [](BookScene& s) { writeBytes(s.book(), whole); }, numberedCustomers(60)},
        {"HeaderThenText",
            [](BookScene& s) {
                writeBytes(s.book(), std::string("SQLite format 3") + std::string(200, 'x'));
            },
            notices::BookDamaged, "file is not a database", "文件已损坏或不是数据库",
            [](BookScene& s) { writeBytes(s.book(), whole); }, numberedCustomers(60)},
        // Cut inside its last page, the file reads as zeros from the cut on, and SQLite's own check
        // finds nothing wrong.
        {"CutInsideTheLastPage",
            [](BookScene& s) { writeBytes(s.book(), whole.substr(0, whole.size() - 100)); },
            notices::BookDamaged, "文件被截断：长度 " + std::to_string(whole.size() - 100) + " 字节",
            "文件已损坏或不是数据库", [](BookScene& s) { writeBytes(s.book(), whole); },
            numberedCustomers(60)},
        {"CutInsideAPageInTheMiddle",
            [](BookScene& s) { writeBytes(s.book(), whole.substr(0, whole.size() / 2 + 2048)); },
            notices::BookDamaged, "database disk image is malformed", "文件已损坏或不是数据库",
            [](BookScene& s) { writeBytes(s.book(), whole); }, numberedCustomers(60)},
        {"FolderInItsPlace", [](BookScene& s) { std::filesystem::create_directory(test::fsPath(s.book())); },
            notices::BookNotAFile, "不是一个普通文件，而是一个文件夹", "不是普通文件",
            [](BookScene& s) { std::filesystem::remove(test::fsPath(s.book())); }, {gbk("张三")}},
#ifndef _WIN32
        // Opened, a pipe would hold the program until someone writes into it.
        {"PipeInItsPlace",
            [](BookScene& s) { ASSERT_EQ(::mkfifo(s.book().c_str(), 0600), 0); },
            notices::BookNotAFile, "而是一个命名管道（FIFO）", "不是普通文件",
            [](BookScene& s) { std::filesystem::remove(test::fsPath(s.book())); }, {gbk("张三")}},
#endif
        // Books another program made lie: what the program stores is not what it would show.
        {"TriggerThatAddsToEveryEntry",
            [](BookScene& s) {
                writeJournaledBook(s.book(), 2);
                ForeignClient(s.book()).execute("CREATE TRIGGER adds AFTER INSERT ON vokjournal BEGIN "
                                                "UPDATE Vokuser SET H18 = H18 + 1000 WHERE yonghu = NEW.yonghu; END");
            },
            notices::BookRewritten, "表 Vokjournal 上有触发器“adds”", "数据不可信",
            [](BookScene& s) { ForeignClient(s.book()).execute("DROP TRIGGER adds"); }, numberedCustomers(2)},
        {"ViewInPlaceOfTheJournal",
            [](BookScene& s) {
                writeBook(s.book(), 2);
                ForeignClient(s.book()).execute("CREATE VIEW Vokjournal AS SELECT 1 AS id");
            },
            notices::BookRewritten, "表 Vokjournal 上有视图“Vokjournal”", "数据不可信",
            [](BookScene& s) { ForeignClient(s.book()).execute("DROP VIEW Vokjournal"); }, numberedCustomers(2)},
        {"JournalThatDisagreesWithTheRow",
            [](BookScene& s) {
                writeJournaledBook(s.book(), 2);
                ForeignClient(s.book()).execute("UPDATE Vokuser SET H18 = '1065' WHERE rowid = 2");
            },
            notices::JournalDisagrees, "用户【客户2】的 18 号：用户表记为 1065，流水表的变动合计却是 100",
            "数据不可信",
            [](BookScene& s) { ForeignClient(s.book()).execute("UPDATE Vokuser SET H18 = '100' WHERE rowid = 2"); },
            numberedCustomers(2)},
        // The changes are read as the board reads the row: "1e3" is 1 on both sides, and a
        // journal that says 1000 for it lies.
        {"JournalThatReadsATextOtherwise",
            [](BookScene& s) {
                writeJournaledBook(s.book(), 1);
                ForeignClient other(s.book());
                other.execute("UPDATE Vokuser SET H07 = '1e3'");
                other.execute("UPDATE Vokjournal SET H07 = 1000");
            },
            notices::JournalDisagrees, "的 07 号：用户表记为 1，流水表的变动合计却是 1000", "数据不可信",
            [](BookScene& s) { ForeignClient(s.book()).execute("UPDATE Vokjournal SET H07 = 1"); },
            numberedCustomers(1)},
        {"ChangeThatIsNoWholeNumber",
            [](BookScene& s) {
                writeJournaledBook(s.book(), 2);
                ForeignClient(s.book()).execute("UPDATE Vokjournal SET H49 = 'abc' WHERE id = 2");
            },
            notices::JournalNotWhole, "编号 2 的记录，H49 的变动“abc”不是整数", "数据不可信",
            [](BookScene& s) { ForeignClient(s.book()).execute("UPDATE Vokjournal SET H49 = -30 WHERE id = 2"); },
            numberedCustomers(2)},
        {"ChangesBeyondAnySum",
            [](BookScene& s) {
                writeJournaledBook(s.book(), 1);
                ForeignClient other(s.book());
                other.execute("INSERT INTO Vokjournal (shijian, yonghu, leixing, H01) SELECT shijian, yonghu, 2, "
                              "9223372036854775807 FROM Vokjournal");
                other.execute("INSERT INTO Vokjournal (shijian, yonghu, leixing, H01) SELECT shijian, yonghu, 2, "
                              "9223372036854775807 FROM Vokjournal WHERE id = 1");
            },
            notices::JournalDisagrees, "的 01 号：用户表记为 0，流水表的变动合计却是 超出范围", "数据不可信",
            [](BookScene& s) { ForeignClient(s.book()).execute("DELETE FROM Vokjournal WHERE id > 1"); },
            numberedCustomers(1)},
        {"TableWithColumnsMissing",
            [](BookScene& s) {
                ForeignClient other(s.book());
                std::string create = ForeignClient::createStatement();
                create = create.substr(0, create.find(", H48 TEXT")) + ")";
                other.execute(create);
                other.execute("INSERT INTO Vokuser (yonghu, H01) VALUES ('kept', '5')");
            },
            notices::BookMissingColumns, "缺少数据列：H48, H49, heji, danzineirong", "用户表缺少数据列",
            [](BookScene& s) {
                ForeignClient other(s.book());
                for (const char* column : {"H48", "H49", "heji", "danzineirong"})
                    other.execute(std::string("ALTER TABLE Vokuser ADD COLUMN ") + column + " TEXT");
            },
            {"kept"}},
        // Found in any letter case, as SQLite names columns; an empty table gets no default
        // customer while the book is refused.
        {"TableWithTheNameAndOneAmountOnly",
            [](BookScene& s) {
                ForeignClient(s.book()).execute("CREATE TABLE vokuser (YONGHU TEXT, h01 TEXT)");
            },
            notices::BookMissingColumns, "缺少数据列：H02, H03, H04,", "用户表缺少数据列",
            [](BookScene& s) {
                ForeignClient other(s.book());
                for (int n = 2; n <= 49; ++n)
                    other.execute("ALTER TABLE vokuser ADD COLUMN H" + std::string(n < 10 ? "0" : "")
                        + std::to_string(n) + " TEXT");
                other.execute("ALTER TABLE vokuser ADD COLUMN heji TEXT");
                other.execute("ALTER TABLE vokuser ADD COLUMN danzineirong TEXT");
            },
            {gbk("张三")}},
        // The other program is writing: it holds the lock that keeps every reader out.
        {"WriteLockHeldByAnotherProgram",
            [](BookScene& s) {
                writeBook(s.book(), 2);
                s.other = std::make_unique<ForeignClient>(s.book());
                s.other->execute("BEGIN EXCLUSIVE");
                s.other->execute("UPDATE Vokuser SET danzineirong = 'theirs'");
            },
            notices::BookLocked, "database is locked", "正被其他程序占用",
            [](BookScene& s) {
                s.other->execute("ROLLBACK");
                s.other.reset();
            },
            numberedCustomers(2)},
        {"FolderThatIsNotThere", [](BookScene&) {}, notices::BookCannotCreate, "unable to open database file",
            "无法创建",
            [](BookScene& s) { std::filesystem::create_directory(test::fsPath(s.folder.file("程序"))); },
            {gbk("张三")}, "程序"},
    };
    return cases;
}

TEST(FileBookFaultTest, ABookThatCannotBeUsedIsLeftAsItWasAndSaysWhy)
{
    for (const OpenFaultCase& c : openFaultCases()) {
        SCOPED_TRACE(c.name);
        BookScene scene;
        c.make(scene);
        const std::string dir = c.programDir.empty() ? scene.folder.path() : scene.folder.file(c.programDir);
        const auto before = snapshot(scene.folder.path());

        FileBook store(50);
        const Status opened = store.open(dir);
        EXPECT_FALSE(opened);
        EXPECT_TRUE(opened.has(c.notice)) << reportTexts(opened);
        EXPECT_EQ(opened.reports().size(), 1u) << reportTexts(opened);
        const std::string said = reportTexts(opened);
        EXPECT_NE(said.find("“" + pathInDirectory(dir, "TolmUser.db") + "”"), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_FALSE(store.isOpen());
        expectEveryCommandRefused(store, c.cause, scene.folder.file("copy.db"));
        store.close();
        EXPECT_EQ(snapshot(scene.folder.path()), before) << "nothing written, created or left behind";

        // The same store opens the book once the fault is gone.
        c.clear(scene);
        ASSERT_TRUE(succeeded(store.open(dir)));
        EXPECT_EQ(valueOf(store.listNames()), c.namesAfter);
    }
}

TEST(FileBookFaultTest, AWriterThatStillLetsReadersInDoesNotStopTheOpen)
{
    TempFolder folder;
    writeBook(folder.file("TolmUser.db"), 2);
    ForeignClient other(folder.file("TolmUser.db"));
    other.execute("BEGIN IMMEDIATE");
    other.execute("UPDATE Vokuser SET yonghu = 'renamed'");
    FileBook store(50);
    ASSERT_TRUE(succeeded(store.open(folder.path())));
    EXPECT_EQ(valueOf(store.listNames()), numberedCustomers(2)) << "what was committed";
    other.execute("COMMIT");
    EXPECT_EQ(valueOf(store.listNames()), (TextList{"renamed", "renamed"}));
}

// A book whose writer was killed in the middle of a transaction: the file and the journal it left
// (a "hot" journal) as they stood, with no program holding them. `name` is the book's file name.
void writeInterruptedBook(const TempFolder& folder, const std::string& name)
{
    TempFolder writing;
    const std::string path = writing.file(name);
    writeBook(path, 300);
    ForeignClient writer(path);
    // A cache too small for the change: its pages reach the file before the commit.
    writer.execute("PRAGMA cache_size = 2");
    writer.execute("BEGIN");
    writer.execute("UPDATE Vokuser SET H18 = '999', danzineirong = danzineirong || danzineirong");
    ASSERT_TRUE(std::filesystem::exists(test::fsPath(path + "-journal")));
    writeBytes(folder.file(name), readBytes(path));
    writeBytes(folder.file(name + "-journal"), readBytes(path + "-journal"));
}

// What a killed writer left is put right by the next program that may write; until then a reader
// says that this is what the book needs.
TEST(FileBookFaultTest, AnInterruptedWriteIsPutRightByTheNextWriter)
{
    TempFolder folder;
    writeInterruptedBook(folder, "TolmUser.db");
    const auto before = snapshot(folder.path());
    FileBook reader;
    const Status refused = reader.openReadOnly(folder.file("TolmUser.db"));
    EXPECT_TRUE(refused.has(notices::BookNeedsAWriter)) << reportTexts(refused);
    EXPECT_NE(reportTexts(refused).find("lorvane tally"), std::string::npos) << reportTexts(refused);
    EXPECT_EQ(snapshot(folder.path()), before);

    FileBook writer;
    ASSERT_TRUE(succeeded(writer.open(folder.path())));
    writer.close();
    ASSERT_TRUE(succeeded(reader.openReadOnly(folder.file("TolmUser.db"))));
    EXPECT_EQ(valueOf(reader.listNames()), numberedCustomers(300));
    EXPECT_EQ(valueOf(reader.sumNumber(18)), 300 * 100) << "the change that was never committed is gone";
}

TEST(FileBookFaultTest, OpeningForReadingOnlyNeverCreatesOrWrites)
{
    TempFolder folder;
    writeBook(folder.file("good.db"), 2);
    writeBytes(folder.file("ledger.txt"), "not a database");
    {
        ForeignClient other(folder.file("other.db"));
        other.execute("CREATE TABLE notes (x TEXT)");
    }
    {
        ForeignClient other(folder.file("empty.db"));
        other.createBook();
    }
    std::filesystem::create_directory(test::fsPath(folder.file("folder.db")));
    writeInterruptedBook(folder, "interrupted.db");
    const struct {
        const char* file;
        const Notice* notice; // nothing: opens
        std::string says;
    } cases[] = {
        {"good.db", nullptr, ""},
        {"empty.db", nullptr, ""},
        {"missing.db", &notices::BookCannotOpen, "unable to open database file"},
        {"ledger.txt", &notices::BookDamaged, "file is not a database"},
        {"other.db", &notices::BookWithoutTable, "没有用户表 Vokuser"},
        {"folder.db", &notices::BookNotAFile, "不是一个普通文件"},
        {"interrupted.db", &notices::BookNeedsAWriter, "上次写入时被中断"},
    };
    const auto before = snapshot(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FileBook store(50);
        const Status opened = store.openReadOnly(folder.file(c.file));
        if (!c.notice) {
            ASSERT_TRUE(succeeded(opened));
            EXPECT_EQ(reportTexts(opened), "");
            EXPECT_EQ(valueOf(store.listNames()).size(), std::string(c.file) == "good.db" ? 2u : 0u);
            const Status refused = store.insertCustomer("x");
            EXPECT_TRUE(refused.has(notices::BookWriteRefused)) << reportTexts(refused);
            continue;
        }
        EXPECT_TRUE(opened.has(*c.notice)) << reportTexts(opened);
        EXPECT_NE(reportTexts(opened).find(c.says), std::string::npos) << reportTexts(opened);
        EXPECT_NE(reportTexts(opened).find(folder.file(c.file)), std::string::npos) << reportTexts(opened);
        EXPECT_TRUE(store.listNames().has(notices::BookUnusable)) << "refused, not empty";
    }
    EXPECT_EQ(snapshot(folder.path()), before);
}

TEST(FileBookFaultTest, StoreNeverOpenedOrClosed)
{
    TempFolder folder;
    FileBook store;
    expectEveryCommandRefused(store, "尚未打开", folder.file("copy.db"));
    ASSERT_TRUE(succeeded(store.open(folder.path())));
    store.close();
    expectEveryCommandRefused(store, "已经关闭", folder.file("copy.db"));
    const Status closed = store.usable();
    ASSERT_FALSE(closed.reports().empty());
    EXPECT_NE(closed.reports().front().text().view().find(gbk("已经关闭")), std::string_view::npos);
}

// Runs in a child process: dropping root's right to write anywhere is for good.
void useReadOnlyBooks(const std::string& withRows, const std::string& emptyTable, const std::string& noTable)
{
    if (!test::dropRootRights()) {
        std::fprintf(stderr, "cannot drop privileges\n");
        std::exit(2);
    }
    {
        FileBook store(50);
        const Status opened = store.open(withRows);
        EXPECT_TRUE(succeeded(opened));
        EXPECT_TRUE(opened.has(notices::BookReadOnly)) << reportTexts(opened);
        EXPECT_EQ(opened.reports().size(), 1u);
        EXPECT_EQ(valueOf(store.listNames()), numberedCustomers(2));
        EXPECT_EQ(valueOf(store.loadCustomer(gbk("客户1")))->amounts[17], "100");
        EXPECT_EQ(valueOf(store.sumNumber(18)), 200);
        const Text name = gbk("客户1");
        const Outcome<std::optional<JournaledChange>> saved
            = test::saveReplacing(store, name, AmountTexts(), "", "", tallied());
        EXPECT_TRUE(saved.has(notices::BookWriteRefused)) << reportTexts(saved);
        for (const Status& refused :
            {store.insertCustomer("x"), store.renameCustomer(name, "x"), store.deleteCustomer(name),
                store.clearCustomer(name, evening()), store.clearAll(evening())}) {
            EXPECT_TRUE(refused.has(notices::BookWriteRefused)) << reportTexts(refused);
            EXPECT_NE(reportTexts(refused).find("readonly"), std::string::npos) << reportTexts(refused);
        }
        EXPECT_TRUE(succeeded(store.usable())) << "a refused change leaves the book usable";
    }
    {
        FileBook store(50);
        EXPECT_TRUE(succeeded(store.open(emptyTable)));
        EXPECT_EQ(valueOf(store.listNames()), TextList{}) << "no default customer in a read-only book";
    }
    {
        FileBook store(50);
        const Status opened = store.open(noTable);
        EXPECT_TRUE(opened.has(notices::BookCannotOpen)) << reportTexts(opened);
        EXPECT_NE(reportTexts(opened).find("readonly"), std::string::npos) << reportTexts(opened);
    }
    std::exit(testing::Test::HasFailure() ? 6 : 0);
}

TEST(FileBookFaultTest, ReadOnlyBooks)
{
    TempFolder folder;
    const std::string withRows = folder.file("rows");
    const std::string emptyTable = folder.file("empty");
    const std::string noTable = folder.file("none");
    for (const std::string& dir : {withRows, emptyTable, noTable})
        std::filesystem::create_directory(test::fsPath(dir));
    writeBook(pathInDirectory(withRows, "TolmUser.db"), 2);
    writeBook(pathInDirectory(emptyTable, "TolmUser.db"), 0);
    {
        ForeignClient other(pathInDirectory(noTable, "TolmUser.db"));
        other.execute("CREATE TABLE notes (x TEXT)");
    }
    std::map<std::string, std::map<std::string, std::pair<std::string, FileStamp>>> before;
    for (const std::string& dir : {withRows, emptyTable, noTable}) {
        before[dir] = snapshot(dir);
        test::makeReadOnly(pathInDirectory(dir, "TolmUser.db"), dir);
    }
    EXPECT_EXIT(useReadOnlyBooks(withRows, emptyTable, noTable), testing::ExitedWithCode(0), "");
    for (const std::string& dir : {withRows, emptyTable, noTable}) {
        test::makeWritable(pathInDirectory(dir, "TolmUser.db"), dir);
        EXPECT_EQ(snapshot(dir), before[dir]) << dir;
    }

    // Writable again, each opens as any book does.
    const struct {
        std::string dir;
        TextList names;
    } after[] = {{withRows, numberedCustomers(2)}, {emptyTable, {gbk("张三")}}, {noTable, {gbk("张三")}}};
    for (const auto& c : after) {
        FileBook store;
        const Status opened = store.open(c.dir);
        ASSERT_TRUE(succeeded(opened)) << c.dir;
        EXPECT_EQ(reportTexts(opened), "");
        EXPECT_EQ(valueOf(store.listNames()), c.names) << c.dir;
    }
}

// Each lock another program takes to write: the first still lets readers in, the second not.
TEST(FileBookFaultTest, SavingUnderAnotherProgramsWriteLockStoresNothing)
{
    const struct {
        const char* begin;
        bool readersLetIn;
    } cases[] = {{"BEGIN IMMEDIATE", true}, {"BEGIN EXCLUSIVE", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.begin);
        TempFolder folder;
        const std::string book = folder.file("TolmUser.db");
        FileBook store(50);
        ASSERT_TRUE(succeeded(store.open(folder.path())));
        ASSERT_TRUE(
            succeeded(test::saveReplacing(store, gbk("张三"), amounts({{1, "1"}}), "1", "mine", tallied())));

        ForeignClient other(book);
        const std::string bytes = readBytes(book);
        const FileStamp stamp = FileStamp::of(book);
        other.execute(c.begin);
        other.execute("UPDATE Vokuser SET danzineirong = 'theirs'");
        const auto saved
            = test::saveReplacing(store, gbk("张三"), amounts({{1, "2"}}), "2", "lost?", tallied());
        EXPECT_FALSE(saved);
        EXPECT_TRUE(saved.has(notices::BookBusy)) << reportTexts(saved);
        EXPECT_NE(reportTexts(saved).find("database is locked"), std::string::npos) << reportTexts(saved);
        EXPECT_NE(reportTexts(saved).find(book), std::string::npos) << reportTexts(saved);
        EXPECT_EQ(readBytes(book), bytes);
        EXPECT_TRUE(FileStamp::of(book) == stamp);
        // A busy book is still the book: reading waits its turn, and is never refused as unusable.
        const Outcome<TextList> names = store.listNames();
        EXPECT_EQ(names.ok(), c.readersLetIn) << reportTexts(names);
        EXPECT_EQ(names.has(notices::BookBusy), !c.readersLetIn) << reportTexts(names);
        other.execute("COMMIT");

        // Nothing of either side was lost: their change stands, and ours can be made again.
        EXPECT_EQ(valueOf(store.loadCustomer(gbk("张三")))->slip, "theirs");
        EXPECT_EQ(valueOf(store.loadCustomer(gbk("张三")))->amounts[0], "1");
        ASSERT_TRUE(succeeded(
            test::saveReplacing(store, gbk("张三"), amounts({{1, "2"}}), "2", "mine again", tallied())));
        EXPECT_EQ(other.value("SELECT danzineirong FROM Vokuser"), "mine again");
    }
}

TEST(FileBookFaultTest, ShortLockIsWaitedOut)
{
    TempFolder folder;
    FileBook store;
    ASSERT_TRUE(succeeded(store.open(folder.path())));
    ForeignClient other(folder.file("TolmUser.db"));
    other.execute("BEGIN EXCLUSIVE");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.execute("COMMIT");
    });
    const auto saved = test::saveReplacing(store, gbk("张三"), amounts({{1, "1"}}), "1", "", tallied());
    release.join();
    EXPECT_TRUE(succeeded(saved));
}

} // namespace
} // namespace lorvane
