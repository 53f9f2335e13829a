#include "customers/book_steps.h"
#include "customers/book_under_test.h"
#include "customers/customer_desk.h"
#include "customers/customer_notices.h"
#include "customers/desk_steps.h"
#include "customers/file_book.h"
#include "customers/foreign_client.h"
#include "platform/file_faults.h"
#include "support/book_saves.h"
#include "support/fakes.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace lorvane {
namespace {

using test::BookKind;
using test::BookPlace;
using test::evening;
using test::ForeignClient;
using test::gbk;
using test::readBytes;
using test::reportTexts;
using test::succeeded;
using test::tallied;
using test::TempFolder;
using test::valueOf;

using Rows = std::vector<std::vector<std::string>>;

std::string hexOf(const Text& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string changeColumns()
{
    std::string columns;
    for (int n = 1; n <= 49; ++n)
        columns += std::string(n > 1 ? ", " : "") + "H" + (n < 10 ? "0" : "") + std::to_string(n);
    return columns;
}

// Whether every customer's entries add up, number by number, to what the customer's row stores,
// read by another program: the first row of each name, each text as the program reads a number.
// Entries of a name without a row must add up to nothing.
testing::AssertionResult journalAddsUpToTheBook(const std::string& path)
{
    ForeignClient other(path);
    std::map<std::string, std::array<std::int64_t, 49>> sums;
    for (const auto& row : other.rows("SELECT yonghu, " + changeColumns() + " FROM Vokjournal")) {
        auto& sum = sums[row[0]];
        for (std::size_t i = 0; i < 49; ++i)
            sum[i] += std::stoll(row[i + 1]);
    }
    std::map<std::string, std::array<std::int64_t, 49>> stored;
    for (const auto& row : other.rows("SELECT yonghu, " + changeColumns() + " FROM Vokuser ORDER BY rowid")) {
        if (stored.count(row[0]) != 0)
            continue;
        auto& amounts = stored[row[0]];
        for (std::size_t i = 0; i < 49; ++i)
            amounts[i] = toInteger(row[i + 1]);
    }
    for (auto& [name, sum] : sums) {
        const auto found = stored.find(name);
        const std::array<std::int64_t, 49> held
            = found == stored.end() ? std::array<std::int64_t, 49>{} : found->second;
        if (sum != held) {
            for (std::size_t i = 0; i < 49; ++i)
                if (sum[i] != held[i])
                    return testing::AssertionFailure()
                        << gbkToUtf8(name) << " number " << i + 1 << ": entries add up to " << sum[i]
                        << ", the row holds " << held[i];
        }
    }
    for (const auto& [name, amounts] : stored) {
        if (sums.count(name) == 0 && amounts != std::array<std::int64_t, 49>{})
            return testing::AssertionFailure() << gbkToUtf8(name) << " holds amounts without entries";
    }
    return testing::AssertionSuccess();
}

// The same over a whole book as another program reads it, of either kind.
testing::AssertionResult journalAddsUpToTheBook(const BookImage& image)
{
    std::map<Text, std::array<std::int64_t, 49>> sums;
    for (const StoredEntry& stored : image.journal) {
        auto& sum = sums[stored.entry.customer];
        for (std::size_t i = 0; i < 49; ++i)
            sum[i] += stored.entry.deltas[i];
    }
    std::map<Text, std::array<std::int64_t, 49>> held;
    for (const CustomerRecord& row : image.rows) {
        if (held.count(row.name) != 0)
            continue;
        auto& amounts = held[row.name];
        for (std::size_t i = 0; i < 49; ++i)
            amounts[i] = toInteger(row.amounts[i]);
    }
    for (const auto& [name, sum] : sums) {
        const auto found = held.find(name);
        const std::array<std::int64_t, 49> stored
            = found == held.end() ? std::array<std::int64_t, 49>{} : found->second;
        for (std::size_t i = 0; i < 49; ++i)
            if (sum[i] != stored[i])
                return testing::AssertionFailure()
                    << gbkToUtf8(name) << " number " << i + 1 << ": entries add up to " << sum[i]
                    << ", the row holds " << stored[i];
    }
    for (const auto& [name, amounts] : held) {
        if (sums.count(name) == 0 && amounts != std::array<std::int64_t, 49>{})
            return testing::AssertionFailure() << gbkToUtf8(name) << " holds amounts without entries";
    }
    return testing::AssertionSuccess();
}

// The journal tests run on both books (customers/book_under_test.h); those about SQLite's own
// faults on the embedded one only.
class JournalTest : public testing::TestWithParam<BookKind> {
protected:
    void SetUp() override
    {
        if (!m_place.available())
            GTEST_SKIP() << test::NoTestServer;
        m_owned = m_place.make(50);
        m_desk = std::make_unique<CustomerDesk>(*m_owned);
        ASSERT_TRUE(succeeded(m_place.open(*m_owned)));
        ASSERT_TRUE(succeeded(store().insertCustomer(gbk("李四"))));
        desk().fillCustomerLists();
    }

    std::string path() const { return m_place.path(); }
    BookStore& store() { return *m_owned; }
    CustomerDesk& desk() { return *m_desk; }
    BookImage image() const { return m_place.image(); }

    CustomerRecord stored(const Text& name)
    {
        const std::optional<CustomerRecord> row = valueOf(store().loadCustomer(name));
        EXPECT_TRUE(row) << gbkToUtf8(name);
        return row.value_or(CustomerRecord());
    }

    // The customer's stored board with these entries set, as the window hands it to a save.
    Board boardOf(const Text& name, std::initializer_list<std::pair<int, Text>> set, const Text& slip)
    {
        CustomerRecord row = stored(name);
        Board board;
        for (int n = 1; n <= 49; ++n)
            board.ledger.setEntry(n, row.amounts[static_cast<std::size_t>(n - 1)]);
        for (const auto& [number, text] : set)
            board.ledger.setEntry(number, text);
        board.slip = slip;
        board.owner = BoardOwner::customer(name);
        return board;
    }

    Outcome<std::optional<SavedBoard>> save(const Text& name, std::initializer_list<std::pair<int, Text>> set,
        const Text& slip, JournalKind kind = JournalKind::Tally, int minute = 0)
    {
        return desk().saveBoardToCustomer(boardOf(name, set, slip), BoardChange{kind, slip, evening(minute)});
    }

    JournalEntry saved(const Text& name, std::initializer_list<std::pair<int, Text>> set, const Text& slip,
        JournalKind kind = JournalKind::Tally, int minute = 0)
    {
        std::optional<SavedBoard> stored = valueOf(save(name, set, slip, kind, minute));
        EXPECT_TRUE(stored) << "an entry for " << gbkToUtf8(name);
        return stored ? stored->entry : JournalEntry();
    }

    void reopen()
    {
        m_place.close(store());
        ASSERT_TRUE(succeeded(m_place.open(store())));
        desk().fillCustomerLists();
    }

    BookPlace m_place{GetParam()};
    std::unique_ptr<BookStore> m_owned;
    std::unique_ptr<CustomerDesk> m_desk;
};

class EmbeddedJournalTest : public JournalTest { };

AmountChanges changes(std::initializer_list<std::pair<int, std::int64_t>> set)
{
    AmountChanges deltas{};
    for (const auto& [number, delta] : set)
        deltas[static_cast<std::size_t>(number - 1)] = delta;
    return deltas;
}

TEST_P(JournalTest, EachSaveWritesItsEntryBesideTheRowAsItStoresIt)
{
    const Text li = gbk("李四");
    const JournalEntry first
        = saved(li, {{1, "105"}, {7, "12abc"}}, gbk("01=105\r\n07=12"), JournalKind::Tally, 1);
    // The board's texts replace the stored ones, as they always did; the entry holds the
    // difference of what the program reads in them.
    const JournalEntry second = saved(
        li, {{1, "115"}, {7, ""}, {13, "\xA3\xB1\xA3\xB2"}}, gbk("01=10\r\n13=１２"), JournalKind::Tally, 2);
    const JournalEntry third = saved(li, {{1, "-5"}}, Text(), JournalKind::Adjust, 3);

    EXPECT_EQ(first.deltas, changes({{1, 105}, {7, 12}}));
    EXPECT_EQ(second.deltas, changes({{1, 10}, {7, -12}, {13, 12}}));
    EXPECT_EQ(third.deltas, changes({{1, -120}}));
    EXPECT_EQ(second.totalChange(), 10);
    EXPECT_LT(first.id, second.id);
    EXPECT_LT(second.id, third.id);

    const CustomerRecord row = stored(li);
    EXPECT_EQ(row.amounts[0], "-5");
    EXPECT_EQ(row.amounts[12], "\xA3\xB1\xA3\xB2");
    EXPECT_EQ(row.total, "7");
    EXPECT_EQ(row.slip, "") << "the adjustment stores the slip box as it was";

    // Read back as written, and as another program sees it.
    const std::vector<JournalEntry> entries = valueOf(store().journal(li));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].id, second.id);
    EXPECT_EQ(entries[1].kind, JournalKind::Tally);
    EXPECT_EQ(entries[1].customer, li);
    EXPECT_EQ(entries[1].slip, gbk("01=10\r\n13=１２"));
    EXPECT_EQ(entries[1].deltas, second.deltas);
    EXPECT_EQ(formatTimestamp(entries[1].time), "2024/02/10 20:02:00");
    EXPECT_EQ(entries[2].kind, JournalKind::Adjust);
    EXPECT_EQ(valueOf(store().journal(std::nullopt)).size(), 3u);
    EXPECT_TRUE(valueOf(store().journal(gbk("张三"))).empty());

    EXPECT_TRUE(journalAddsUpToTheBook(image()));
    if (GetParam() != BookKind::Embedded)
        return;
    ForeignClient other(path());
    EXPECT_EQ(other.rows("SELECT shijian, hex(yonghu), typeof(yonghu), leixing, chexiao, H01, H07, H13, "
                         "hex(danzineirong), typeof(danzineirong) FROM Vokjournal ORDER BY id"),
        (Rows{{"2024/02/10 20:01:00", hexOf(li), "blob", "1", "0", "105", "12", "0",
                  hexOf(gbk("01=105\r\n07=12")), "blob"},
            {"2024/02/10 20:02:00", hexOf(li), "blob", "1", "0", "10", "-12", "12",
                hexOf(gbk("01=10\r\n13=１２")), "blob"},
            {"2024/02/10 20:03:00", hexOf(li), "blob", "2", "0", "-120", "0", "0", "", "blob"}}));
    // The customer table keeps exactly its 52 columns for the programs that read it.
    EXPECT_EQ(other.value("SELECT count(*) FROM pragma_table_info('Vokuser')"), "52");
    EXPECT_TRUE(journalAddsUpToTheBook(image()));
}

TEST_P(JournalTest, NothingIsJournaledForABoardNobodyOwnsAndAGoneCustomerIsSaid)
{
    Board board = boardOf(gbk("李四"), {{1, "5"}}, "x");
    for (const BoardOwner& owner : {BoardOwner::total(), BoardOwner::nobody()}) {
        board.owner = owner;
        const auto skipped = desk().saveBoardToCustomer(board, tallied("x"));
        ASSERT_TRUE(skipped.ok());
        EXPECT_FALSE(*skipped);
    }
    // Removed behind the program's back: its figures would be lost without a word.
    BookImage without = image();
    without.rows.erase(without.rows.begin() + 1);
    m_place.replace(without);
    board.owner = BoardOwner::customer(gbk("李四"));
    const auto gone = desk().saveBoardToCustomer(board, tallied("x"));
    EXPECT_FALSE(gone.ok());
    ASSERT_EQ(gone.reports().size(), 1u);
    EXPECT_TRUE(gone.reports()[0].is(notices::CustomerGoneNothingStored));
    EXPECT_NE(gone.reports()[0].text().view().find(gbk("李四")), std::string_view::npos);
    EXPECT_TRUE(valueOf(store().journal(std::nullopt)).empty());
}

TEST(JournalTextsTest, ACountedSlipCoversTheSameTextOrTheStartOfMoreLines)
{
    const struct {
        const char* counted;
        const char* slip;
        std::optional<std::size_t> length; // nothing: not covered
        bool whole;
    } cases[] = {
        {"01=10\r\n龙各5", "01=10\r\n龙各5", 12, true},
        {"01=10\r\n龙各5", "01=10\r\n龙各5\r\n", 14, true},
        {"01=10\r\n龙各5\r\n", "01=10\r\n龙各5", 12, true},
        {"01=10\r\n龙各5", "01=10\r\n龙各5 \r\n  ", 17, true},
        {"01=10\r\n龙各5", "01=10\r\n龙各5\r\n02=20", 12, false},
        {"01=10\r\n龙各5\r\n", "01=10\r\n龙各5\r\n02=20", 12, false},
        {"01=10\r\n龙各5", "01=10\r\n龙各5  \n02=20", 12, false},
        // A start that ends inside a line is no match.
        {"01=10", "01=100", std::nullopt, false},
        {"01=10", "01=10 02=20", std::nullopt, false},
        {"龙各5", "龙各50", std::nullopt, false},
        {"01=10\r\n02=20", "01=10", std::nullopt, false},
        // What nobody sees does not make it another slip: blank lines, blanks at the ends of lines,
        // line ends of any kind, a byte order mark in front.
        {"01=10", "\r\n01=10", 7, true},
        {"01=10\r\n02=20", " 01=10\r\n\r\n02=20 \r\n", 18, true},
        {"01=10\r\n02=20", "01=10\r02=20\r", 12, true},
        {"01=10\r\n02=20", "01=10\n02=20\n03=30", 11, false},
        {"01=10 \r\n", "\t01=10\r\n\r\n03=30", 6, false},
        // Blanks inside a line still count.
        {"01=10 02=20", "01=10  02=20", std::nullopt, false},
        {"", "", std::nullopt, false},
        {" \r\n", "01=10", std::nullopt, false},
        {"", "01=10", std::nullopt, false},
    };
    // A byte order mark, as bytes read from a UTF-8 file, in front of either.
    const std::optional<CountedSlip> marked = slipCoverage("01=10",
        "\xEF\xBB\xBF"
        "01=10\r\n");
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->whole);
    EXPECT_TRUE(slipCoverage("\xEF\xBB\xBF"
                             "01=10",
        "01=10\r\n02=20"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.counted) + " | " + c.slip);
        const std::optional<CountedSlip> covered = slipCoverage(gbk(c.counted), gbk(c.slip));
        ASSERT_EQ(covered.has_value(), c.length.has_value());
        if (covered) {
            EXPECT_EQ(covered->length, *c.length);
            EXPECT_EQ(covered->whole, c.whole);
        }
    }
}

// The 49 changes of an entry another program wrote may each be any 64-bit number: their sum is
// said exactly, never wrapped into a small or negative figure.
TEST(JournalTextsTest, TheTotalChangeIsSummedWithoutOverflow)
{
    JournalEntry entry;
    EXPECT_EQ(entry.totalChangeText(true), "0");
    entry.deltas[0] = 5;
    entry.deltas[48] = -2;
    EXPECT_EQ(entry.totalChange(), 3);
    EXPECT_EQ(entry.totalChangeText(), "3");
    EXPECT_EQ(entry.totalChangeText(true), "+3");
    entry.deltas[1] = -10;
    EXPECT_EQ(entry.totalChangeText(true), "-7");
    entry.deltas.fill(INT64_MAX);
    EXPECT_EQ(entry.totalChangeText(), "451945229805884014543");
    EXPECT_EQ(entry.totalChange(), INT64_MAX) << "held to the 64-bit range";
    entry.deltas.fill(INT64_MIN);
    EXPECT_EQ(entry.totalChangeText(true), "-451945229805884014592");
    EXPECT_EQ(entry.totalChange(), INT64_MIN);
}

TEST(JournalTextsTest, KindsAndTimesAsStoredAndShown)
{
    const struct {
        JournalKind kind;
        std::int64_t code;
        const char* word;
    } kinds[] = {{JournalKind::Tally, 1, "统计"}, {JournalKind::Adjust, 2, "增减"},
        {JournalKind::Clear, 3, "清除"}, {JournalKind::Undo, 4, "撤销"}, {JournalKind::Opening, 5, "期初"},
        {JournalKind::Close, 6, "结账"}};
    for (const auto& k : kinds) {
        EXPECT_EQ(journalKindWord(k.kind), gbk(k.word));
        EXPECT_EQ(journalKindOfCode(k.code), k.kind);
    }
    EXPECT_FALSE(journalKindOfCode(0));
    EXPECT_FALSE(journalKindOfCode(7));
    EXPECT_EQ(journalKindWord(static_cast<JournalKind>(9)), gbk("其他"));

    const LocalTime t{2026, 12, 31, 23, 59, 58};
    const std::optional<LocalTime> back = parseTimestamp(formatTimestamp(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(formatTimestamp(*back), "2026/12/31 23:59:58");
    for (const char* bad :
        {"", "2026/12/31", "2026-12-31 23:59:58", "2026/12/31 23:59:58 ", "x026/12/31 23:59:58"})
        EXPECT_FALSE(parseTimestamp(bad)) << bad;
    EXPECT_EQ(firstLine(gbk("龙各5\r\n01=10")), gbk("龙各5"));
    EXPECT_EQ(firstLine("one\ntwo"), "one");
    EXPECT_EQ(firstLine(""), "");
}

// Undone one by one, the row goes back through every state it had, texts, total and slip exactly,
// and a book closed and opened again undoes the same way.
TEST_P(JournalTest, UndoWalksBackAndRestoresTheRowExactly)
{
    const Text li = gbk("李四");
    const CustomerRecord empty = stored(li);
    saved(li, {{1, "105"}, {2, "0"}, {3, "12abc"}}, gbk("01=105"), JournalKind::Tally, 1);
    const CustomerRecord first = stored(li);
    saved(li, {{1, "115"}, {13, "5"}, {3, "22"}}, gbk("01=10 13=5\r\n03=10"), JournalKind::Tally, 2);
    const CustomerRecord second = stored(li);
    saved(li, {{1, "118"}}, gbk("box"), JournalKind::Adjust, 3);
    EXPECT_EQ(first.total, "117");

    const std::optional<Report> question = desk().undoQuestion(li);
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->is(notices::ConfirmUndo));
    EXPECT_EQ(question->icon(), MessageIcon::Warning);
    EXPECT_EQ(question->title(), gbk("撤销上次统计"));
    EXPECT_EQ(question->text(),
        gbk("请确认是否撤销用户【李四】2024/02/10 20:03:00 的增减（合计 +3）？\r\n"
            "撤销后该用户的号码金额恢复到这次增减之前。"));

    const Outcome<Board> undone = desk().undoLast(li, evening(4));
    ASSERT_TRUE(succeeded(undone));
    EXPECT_EQ(undone->owner, BoardOwner::customer(li));
    EXPECT_EQ(undone->ledger.entries(), second.amounts);
    EXPECT_EQ(undone->slip, second.slip);
    EXPECT_EQ(stored(li).amounts, second.amounts);
    EXPECT_EQ(stored(li).total, second.total);
    EXPECT_EQ(stored(li).slip, second.slip);

    reopen();
    ASSERT_TRUE(desk().undoQuestion(li));
    EXPECT_NE(desk().undoQuestion(li)->text().view().find(gbk("2024/02/10 20:02:00 的统计（合计 +25）")),
        std::string_view::npos)
        << gbkToUtf8(desk().undoQuestion(li)->text());
    ASSERT_TRUE(succeeded(desk().undoLast(li, evening(5))));
    EXPECT_EQ(stored(li).amounts, first.amounts);
    EXPECT_EQ(stored(li).total, first.total);
    EXPECT_EQ(stored(li).slip, first.slip);

    EXPECT_NE(desk().undoQuestion(li)->text().view().find(gbk("20:01:00 的统计（合计 +117）")),
        std::string_view::npos);
    ASSERT_TRUE(succeeded(desk().undoLast(li, evening(6))));
    EXPECT_EQ(stored(li).amounts, empty.amounts);
    EXPECT_EQ(stored(li).total, "");
    EXPECT_EQ(stored(li).slip, "");

    // Nothing left: no question, and an undo that is asked for all the same says so.
    EXPECT_FALSE(desk().undoQuestion(li));
    const Outcome<Board> nothing = desk().undoLast(li, evening(7));
    EXPECT_FALSE(nothing.ok());
    EXPECT_TRUE(nothing.has(notices::NothingToUndo));

    const std::vector<JournalEntry> entries = valueOf(store().journal(li));
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[3].kind, JournalKind::Undo);
    EXPECT_EQ(entries[3].undoes, entries[2].id);
    EXPECT_EQ(entries[4].undoes, entries[1].id);
    EXPECT_EQ(entries[5].undoes, entries[0].id);
    EXPECT_EQ(entries[4].slip, entries[1].slip) << "an undo lists the slip it took back";
    EXPECT_EQ(entries[4].deltas, changes({{1, -10}, {13, -5}, {3, -10}}));
    EXPECT_TRUE(journalAddsUpToTheBook(image()));

    // A new change after the undos is the one the next undo takes back.
    saved(li, {{9, "9"}}, gbk("09=9"), JournalKind::Tally, 8);
    EXPECT_NE(desk().undoQuestion(li)->text().view().find(gbk("20:08:00 的统计（合计 +9）")),
        std::string_view::npos);
    ASSERT_TRUE(succeeded(desk().undoLast(li, evening(9))));
    EXPECT_EQ(stored(li).amounts, empty.amounts);
    EXPECT_TRUE(journalAddsUpToTheBook(image()));
}

// A row changed behind the journal's back no longer holds what the entry left: the undo then takes
// the entry's own change off the numbers it touched and leaves everything else as it finds it.
TEST_P(JournalTest, UndoAfterAChangeBehindTheJournalTakesOffOnlyItsOwnChange)
{
    const Text lee = "Lee";
    ASSERT_TRUE(succeeded(store().insertCustomer(lee)));
    saved(lee, {{1, "100"}, {2, "50"}}, "s1", JournalKind::Tally, 1);
    saved(lee, {{1, "110"}}, "s2", JournalKind::Tally, 2);
    BookImage changed = image();
    for (CustomerRecord& row : changed.rows) {
        if (row.name == lee) {
            row.amounts[0] = "500";
            row.amounts[4] = "7";
        }
    }
    m_place.replace(changed);

    ASSERT_TRUE(succeeded(desk().undoLast(lee, evening(3))));
    const CustomerRecord row = stored(lee);
    EXPECT_EQ(row.amounts[0], "490");
    EXPECT_EQ(row.amounts[1], "50");
    EXPECT_EQ(row.amounts[4], "7");
    EXPECT_EQ(row.total, "547");
    EXPECT_EQ(row.slip, "s2");
    EXPECT_EQ(valueOf(store().journal(lee)).back().deltas, changes({{1, -10}}));
}

TEST_P(JournalTest, RenameTakesTheEntriesAlongAndDeleteRemovesThem)
{
    test::ScriptedPrompter prompter;
    test::ScriptedInput input;
    test::DeskSteps steps(desk(), prompter, input);
    const Text zhang = gbk("张三");
    const Text li = gbk("李四");
    saved(zhang, {{1, "10"}}, "a", JournalKind::Tally, 1);
    saved(li, {{2, "20"}}, "b", JournalKind::Tally, 2);
    saved(li, {{2, "25"}}, "c", JournalKind::Tally, 3);

    input.answers = {gbk("李四'")};
    ASSERT_TRUE(test::refilledLists(steps.renameCustomer(2)));
    EXPECT_TRUE(valueOf(store().journal(li)).empty());
    EXPECT_EQ(valueOf(store().journal(gbk("李四'"))).size(), 2u);
    EXPECT_EQ(valueOf(store().journal(zhang)).size(), 1u);
    // The renamed customer's last change is still the one an undo takes back.
    ASSERT_TRUE(succeeded(desk().undoLast(gbk("李四'"), evening(4))));
    EXPECT_EQ(stored(gbk("李四'")).amounts[1], "20");
    EXPECT_TRUE(journalAddsUpToTheBook(image()));

    // A rename to a name nobody's row holds moves nothing that is not theirs.
    ASSERT_TRUE(succeeded(store().renameCustomer(gbk("无名"), zhang)));
    EXPECT_EQ(valueOf(store().journal(zhang)).size(), 1u);

    prompter.answers = {MessageAnswer::Ok};
    ASSERT_TRUE(test::refilledLists(steps.deleteCustomer(2)));
    EXPECT_TRUE(valueOf(store().journal(gbk("李四'"))).empty());
    EXPECT_EQ(valueOf(store().journal(std::nullopt)).size(), 1u);
    // Added again under the name, the customer starts with no history to undo.
    input.answers = {gbk("李四'")};
    ASSERT_TRUE(test::refilledLists(steps.addCustomer()));
    EXPECT_FALSE(desk().undoQuestion(gbk("李四'")));

    // Entries another program left without their row go when a customer takes the name.
    {
        BookImage without = image();
        std::erase_if(without.rows, [&](const CustomerRecord& row) { return row.name == zhang; });
        m_place.replace(without);
    }
    EXPECT_EQ(valueOf(store().journal(zhang)).size(), 1u);
    ASSERT_TRUE(succeeded(store().insertCustomer(zhang)));
    EXPECT_TRUE(valueOf(store().journal(zhang)).empty());
    EXPECT_TRUE(journalAddsUpToTheBook(image()));
}

TEST_P(JournalTest, ClearsAreJournaledAndCanBeUndone)
{
    test::ScriptedPrompter prompter;
    test::ScriptedInput input;
    test::DeskSteps steps(desk(), prompter, input);
    const Text zhang = gbk("张三");
    const Text li = gbk("李四");
    ASSERT_TRUE(succeeded(store().insertCustomer(gbk("王五"))));
    desk().fillCustomerLists();
    saved(zhang, {{1, "10"}, {2, "x"}}, "a", JournalKind::Tally, 1);
    saved(li, {{2, "20"}, {49, "-3"}}, "b", JournalKind::Tally, 2);
    const CustomerRecord liBefore = stored(li);

    ASSERT_TRUE(test::showedPage(steps.clearCustomerData(2, evening(3))));
    std::vector<JournalEntry> entries = valueOf(store().journal(li));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].kind, JournalKind::Clear);
    EXPECT_EQ(entries[1].deltas, changes({{2, -20}, {49, 3}}));
    EXPECT_EQ(formatTimestamp(entries[1].time), "2024/02/10 20:03:00");
    EXPECT_NE(desk().undoQuestion(li)->text().view().find(gbk("20:03:00 的清除（合计 -17）")),
        std::string_view::npos);
    // A clear of a row that holds nothing changes nothing and is not journaled.
    ASSERT_TRUE(test::showedPage(steps.clearCustomerData(2, evening(4))));
    EXPECT_EQ(valueOf(store().journal(li)).size(), 2u);

    ASSERT_TRUE(succeeded(desk().undoLast(li, evening(5))));
    EXPECT_EQ(stored(li).amounts, liBefore.amounts);
    EXPECT_EQ(stored(li).total, liBefore.total);
    EXPECT_EQ(stored(li).slip, liBefore.slip);

    // Clearing everyone journals each customer that held something, 王五 not.
    ASSERT_TRUE(test::showedPage(steps.clearCustomerData(0, evening(6))));
    std::vector<JournalEntry> all = valueOf(store().journal(std::nullopt));
    std::vector<Text> cleared;
    for (const JournalEntry& entry : all) {
        if (entry.kind == JournalKind::Clear && formatTimestamp(entry.time) == "2024/02/10 20:06:00")
            cleared.push_back(entry.customer);
    }
    EXPECT_EQ(cleared, (std::vector<Text>{zhang, li}));
    EXPECT_TRUE(journalAddsUpToTheBook(image()));
    // Each is undone on its own.
    ASSERT_TRUE(succeeded(desk().undoLast(zhang, evening(7))));
    EXPECT_EQ(stored(zhang).amounts[1], "x");
    EXPECT_EQ(stored(li).amounts, AmountTexts());
    EXPECT_TRUE(journalAddsUpToTheBook(image()));
}

TEST_P(JournalTest, CountedSlipsAreFoundSinceTheLastClearWhileNotUndone)
{
    const Text li = gbk("李四");
    const Text slip = gbk("01=10\r\n龙各5");
    saved(li, {{1, "10"}}, slip, JournalKind::Tally, 1);
    saved(li, {{1, "20"}}, "01=10", JournalKind::Tally, 2);
    saved(li, {{3, "1"}}, slip, JournalKind::Adjust, 3); // an adjustment counts no slip

    const auto find = [&](const Text& text) { return valueOf(desk().findCountedSlip(li, text)); };
    std::optional<CountedSlip> found = find(slip);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->whole);
    EXPECT_EQ(found->length, slip.size());
    EXPECT_EQ(formatTimestamp(found->time), "2024/02/10 20:01:00");
    found = find(slip + "\r\n02=20");
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->whole);
    EXPECT_EQ(found->length, slip.size());
    found = find("01=10\r\n03=3");
    ASSERT_TRUE(found);
    EXPECT_EQ(formatTimestamp(found->time), "2024/02/10 20:02:00") << "the newest that covers it";
    EXPECT_EQ(found->length, 5u);
    EXPECT_FALSE(find("01=100"));
    EXPECT_FALSE(valueOf(desk().findCountedSlip(gbk("张三"), slip))) << "another customer's slip";

    // Undone, a tally is no longer counted; the adjustment was undone first.
    ASSERT_TRUE(succeeded(desk().undoLast(li, evening(4))));
    ASSERT_TRUE(succeeded(desk().undoLast(li, evening(5))));
    EXPECT_FALSE(find("01=10\r\n03=3"));
    EXPECT_TRUE(find(slip));

    // What was counted before a clear is no longer on the customer's figures.
    ASSERT_TRUE(succeeded(store().clearCustomer(li, evening(6))));
    EXPECT_FALSE(find(slip));
    saved(li, {{1, "10"}}, slip, JournalKind::Tally, 7);
    found = find(slip);
    ASSERT_TRUE(found);
    EXPECT_EQ(formatTimestamp(found->time), "2024/02/10 20:07:00");
}

// Whatever fails the entry fails the command: the row stays as it was, and the notice says the
// slip was not counted, or the change not stored. Once the fault is gone the same command works.
struct EntryFault {
    const char* name;
    std::function<void(ForeignClient&)> make;
    std::function<void(ForeignClient&)> clear;
    std::string says; // the book's reason, inside the notice
};

TEST_P(EmbeddedJournalTest, ACommandWhoseEntryCannotBeWrittenStoresNothing)
{
    const Text li = gbk("李四");
    saved(li, {{1, "105"}}, gbk("01=105"), JournalKind::Tally, 1);
    saved(gbk("张三"), {{2, "7"}}, "z", JournalKind::Tally, 1);
    const EntryFault faults[] = {
        {"EntryRefused",
            [](ForeignClient& other) {
                other.execute("CREATE TRIGGER refused BEFORE INSERT ON Vokjournal "
                              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
            },
            [](ForeignClient& other) { other.execute("DROP TRIGGER refused"); }, "database or disk is full"},
        {"JournalTableGone",
            [](ForeignClient& other) { other.execute("ALTER TABLE Vokjournal RENAME TO away"); },
            [](ForeignClient& other) { other.execute("ALTER TABLE away RENAME TO Vokjournal"); },
            "no such table: Vokjournal"},
        {"LockedPastTheTimeout", [](ForeignClient& other) { other.execute("BEGIN IMMEDIATE"); },
            [](ForeignClient& other) { other.execute("ROLLBACK"); }, "database is locked"},
    };
    const std::string everything = "SELECT * FROM Vokuser ORDER BY rowid";
    for (const EntryFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        ForeignClient other(path());
        const Rows rows = other.rows(everything);
        const Rows entries = other.rows("SELECT * FROM Vokjournal ORDER BY id");
        fault.make(other);

        const auto expectRefused = [&](const Reports& reports, const Notice& notice) {
            ASSERT_EQ(reports.size(), 1u) << gbkToUtf8(reports.empty() ? Text() : reports[0].text());
            EXPECT_TRUE(reports[0].is(notice)) << gbkToUtf8(reports[0].text());
            EXPECT_NE(reports[0].text().view().find(gbk(fault.says)), std::string_view::npos)
                << gbkToUtf8(reports[0].text());
        };
        const auto tally = save(li, {{1, "115"}}, gbk("01=10"), JournalKind::Tally, 2);
        EXPECT_FALSE(tally.ok());
        expectRefused(tally.reports(), notices::TallyNotStored);
        EXPECT_NE(tally.reports()[0].text().view().find(gbk("这张单子没有计入用户【李四】")),
            std::string_view::npos);
        const auto adjust = save(li, {{1, "106"}}, gbk("01=105"), JournalKind::Adjust, 2);
        EXPECT_FALSE(adjust.ok());
        expectRefused(adjust.reports(), notices::AdjustNotStored);
        const Outcome<Board> undo = desk().undoLast(li, evening(2));
        EXPECT_FALSE(undo.ok());
        expectRefused(undo.reports(), notices::UndoFailed);
        const Status clear = store().clearCustomer(li, evening(2));
        EXPECT_FALSE(clear.ok());
        const Status clearAll = store().clearAll(evening(2));
        EXPECT_FALSE(clearAll.ok());

        fault.clear(other);
        EXPECT_EQ(other.rows(everything), rows);
        EXPECT_EQ(other.rows("SELECT * FROM Vokjournal ORDER BY id"), entries);

        // Nothing was applied, so doing it again is right, and counts once.
        ASSERT_TRUE(succeeded(save(li, {{1, "115"}}, gbk("01=10"), JournalKind::Tally, 3)));
        EXPECT_EQ(stored(li).amounts[0], "115");
        EXPECT_TRUE(journalAddsUpToTheBook(image()));
        ASSERT_TRUE(succeeded(desk().undoLast(li, evening(4))));
        EXPECT_EQ(stored(li).amounts[0], "105");
    }
}

#ifndef _WIN32
// The disk fills up while the entry is written: the tally's row and entry go or neither does.
TEST_P(EmbeddedJournalTest, AFullDiskStoresNeitherTheRowNorTheEntry)
{
    const Text li = gbk("李四");
    saved(li, {{1, "105"}}, gbk("01=105"), JournalKind::Tally, 1);
    Text longSlip;
    for (int i = 0; longSlip.size() < 64 * 1024; ++i)
        longSlip += "01=1 " + integerToText(i) + "\r\n";
    ForeignClient other(path());
    const Rows rows = other.rows("SELECT * FROM Vokuser ORDER BY rowid");
    const Rows entries = other.rows("SELECT * FROM Vokjournal ORDER BY id");
    {
        const test::FullDisk full(static_cast<rlim_t>(std::filesystem::file_size(test::fsPath(path()))));
        const auto tally = desk().saveBoardToCustomer(
            boardOf(li, {{1, "13205"}}, longSlip), tallied(longSlip, evening(2)));
        EXPECT_FALSE(tally.ok());
        EXPECT_TRUE(tally.has(notices::TallyNotStored)) << reportTexts(tally);
    }
    EXPECT_EQ(other.rows("SELECT * FROM Vokuser ORDER BY rowid"), rows);
    EXPECT_EQ(other.rows("SELECT * FROM Vokjournal ORDER BY id"), entries);
    EXPECT_EQ(other.value("PRAGMA integrity_check"), "ok");
    ASSERT_TRUE(succeeded(
        desk().saveBoardToCustomer(boardOf(li, {{1, "13205"}}, longSlip), tallied(longSlip, evening(3)))));
    EXPECT_EQ(valueOf(desk().findCountedSlip(li, longSlip))->length, longSlip.size());
}
#endif

// Whatever the user does, in whatever order, each customer's entries add up to the stored
// amounts, read as the program reads them.
TEST_P(JournalTest, TheJournalAlwaysAddsUpToTheStoredAmounts)
{
    std::mt19937 random(20260301);
    const Text texts[] = {"", "0", "7", "-3", "100", "12abc", "\xA3\xB1\xA3\xB2", "2147483647", "-2147483648",
        "99999", "4294967301", "x", " 12"};
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    int fresh = 0;
    int written = 0;
    for (int step = 0; step < 150; ++step) {
        const TextList& names = desk().knownNames();
        const int position = names.empty() ? 0 : pick(static_cast<int>(names.size())) + 1;
        const std::optional<Text> name = desk().nameAt(position);
        const int what = pick(10);
        SCOPED_TRACE("step " + std::to_string(step) + ", action " + std::to_string(what));
        if (name && what < 5) {
            Outcome<Board> board = desk().loadCustomerToBoard(position);
            ASSERT_TRUE(succeeded(board));
            for (int k = pick(6); k >= 0; --k)
                board->ledger.setEntry(pick(49) + 1, texts[pick(static_cast<int>(std::size(texts)))]);
            board->slip = "slip " + integerToText(step);
            const JournalKind kind = what < 3 ? JournalKind::Tally : JournalKind::Adjust;
            ASSERT_TRUE(
                succeeded(desk().saveBoardToCustomer(*board, BoardChange{kind, board->slip, evening()})));
            ++written;
        } else if (name && what < 7) {
            const Outcome<Board> undone = desk().undoLast(*name, evening());
            EXPECT_TRUE(undone.ok() || undone.has(notices::NothingToUndo)) << reportTexts(undone);
            written += undone.ok() ? 1 : 0;
        } else if (what == 7) {
            desk().clearCustomerData(pick(2) == 0 ? 0 : position, evening());
        } else if (name && what == 8) {
            ASSERT_TRUE(test::refilledLists(desk().renameCustomer(position, "r" + integerToText(++fresh))));
        } else if (name) {
            ASSERT_TRUE(test::refilledLists(desk().deleteCustomer(position)));
            ASSERT_TRUE(test::refilledLists(desk().addCustomer(*name))) << "the name comes back";
        }
        ASSERT_TRUE(journalAddsUpToTheBook(image()));
    }
    EXPECT_GT(written, 60) << "the walk stored enough to mean something";
}

// An earlier version's book: the first open adds the journal beside the customers and opens it
// with what each customer already held, so that the entries add up from the start.
// What another window or script does to the book while a question is open or a count is being
// made: each command decides under the lock, from what the book holds then, and refuses rather
// than act on what it was told before.
TEST_P(JournalTest, TheUndoTakesBackOnlyTheEntryTheUserConfirmed)
{
    const Text li = gbk("李四");
    const JournalEntry mine = saved(li, {{1, "100"}}, gbk("01=100"), JournalKind::Tally, 1);
    const std::optional<Report> question = desk().undoQuestion(li);
    ASSERT_TRUE(question);
    EXPECT_NE(question->text().view().find(gbk("+100")), std::string_view::npos);

    // While the question is open, a script counts a slip for the same customer.
    auto script = m_place.opened();
    AmountTexts amounts = stored(li).amounts;
    amounts[1] = "7";
    const auto theirs = script->saveTally(
        li, SavedValues{amounts, "107", gbk("02=7"), std::nullopt}, tallied(gbk("02=7"), evening(2)));
    ASSERT_TRUE(succeeded(theirs) && *theirs);
    const BookImage before = image();

    const Outcome<Board> undone = desk().undoLast(li, evening(3));
    EXPECT_FALSE(undone.ok());
    EXPECT_TRUE(undone.has(notices::UndoChangedMeanwhile)) << reportTexts(undone);
    EXPECT_TRUE(test::sameImage(image(), before)) << "nothing undone, nothing journaled";

    // Asked again, the question names the newest entry, and the undo takes that one.
    ASSERT_TRUE(desk().undoQuestion(li));
    const Outcome<Board> again = desk().undoLast(li, evening(4));
    ASSERT_TRUE(succeeded(again));
    const std::vector<JournalEntry> entries = valueOf(store().journal(li));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().undoes, (*theirs)->entry.id);
    EXPECT_EQ(stored(li).amounts[0], "100") << "the confirmed entry was not the one taken back";
    EXPECT_EQ(stored(li).amounts[1], "");

    // The store refuses an id that is not the one an undo would take, whoever asks.
    const Outcome<std::optional<JournaledChange>> stale = store().undoLast(li, evening(5), mine.id + 1000);
    EXPECT_TRUE(stale.has(notices::UndoChangedMeanwhile)) << reportTexts(stale);
}

TEST_P(JournalTest, ASlipCountedMeanwhileIsRefusedUnderTheLock)
{
    const Text li = gbk("李四");
    const Text slip = gbk("01=10\r\n");
    // Both found it uncounted; the first to save counts it.
    BoardChange first = tallied(slip, evening(1));
    first.countedBefore = 0;
    ASSERT_TRUE(succeeded(desk().saveBoardToCustomer(boardOf(li, {{1, "10"}}, slip), first)));
    const BookImage before = image();

    auto other = m_place.opened();
    CustomerDesk otherDesk(*other);
    Board late = boardOf(li, {{1, "20"}}, slip);
    const Outcome<std::optional<SavedBoard>> second = otherDesk.saveBoardToCustomer(late, first);
    EXPECT_TRUE(second.has(notices::SlipCountedMeanwhile)) << reportTexts(second);
    EXPECT_TRUE(test::sameImage(image(), before)) << "the second count stored nothing";

    // What the look-up found must be what it still finds: here the whole slip now.
    BoardChange knowing = first;
    knowing.countedBefore = slip.size();
    EXPECT_TRUE(succeeded(otherDesk.saveBoardToCustomer(late, knowing)));
    // Without the look-up, a slip is counted whatever was counted before.
    EXPECT_TRUE(succeeded(otherDesk.saveBoardToCustomer(late, tallied(slip, evening(2)))));
}

TEST_P(JournalTest, ANameIsTakenOnceWhateverTheOtherWindowsListed)
{
    const Text wang = gbk("wang5");
    auto other = m_place.opened();
    CustomerDesk otherDesk(*other);
    otherDesk.fillCustomerLists();
    // Both windows listed the customers before either added the name.
    ASSERT_TRUE(succeeded(desk().addCustomer(wang)));
    const PageCommandOutcome twice = otherDesk.addCustomer(wang);
    EXPECT_TRUE(twice.has(notices::DuplicateName)) << reportTexts(twice);
    EXPECT_TRUE(store().insertCustomer(wang).has(notices::DuplicateName));

    const Text li = gbk("李四");
    const PageCommandOutcome renamed = otherDesk.renameCustomer(
        static_cast<int>(std::find(otherDesk.knownNames().begin(), otherDesk.knownNames().end(), li)
            - otherDesk.knownNames().begin())
            + 1,
        wang);
    EXPECT_TRUE(renamed.has(notices::DuplicateName)) << reportTexts(renamed);
    EXPECT_TRUE(store().renameCustomer(li, wang).has(notices::DuplicateName));

    const TextList names = valueOf(store().listNames());
    EXPECT_EQ(std::count(names.begin(), names.end(), wang), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), li), 1);
}

TEST_P(JournalTest, ACopyGoesOnlyIntoABookThatHoldsNothingDecidedAsItWrites)
{
    const Text li = gbk("李四");
    saved(li, {{1, "5"}}, gbk("01=5"));
    const BookImage copy = image();

    // A tally saved between a look at the book and the copy is never wiped.
    const Status refused = store().writeImage(BookImage{}, true);
    EXPECT_TRUE(refused.has(notices::BookHoldsFigures)) << reportTexts(refused);
    EXPECT_TRUE(test::sameImage(image(), copy));

    ASSERT_TRUE(succeeded(store().clearAll(evening(1))));
    EXPECT_TRUE(store().writeImage(BookImage{}, true).has(notices::BookHoldsFigures))
        << "the clear is journaled";

    ASSERT_TRUE(succeeded(store().writeImage(BookImage{{CustomerRecord{li, {}, {}, {}}}, {}, {}})));
    ASSERT_TRUE(succeeded(store().writeImage(copy, true)));
    EXPECT_TRUE(test::sameImage(image(), copy));
}

// What the clerk (按建议改写) or a script (--rewrite) had rewritten before counting: the entry keeps
// the customer's own text beside the counted one, an undo of it too, and a copy of the book keeps
// both. Every entry carries a token of its own.
TEST_P(JournalTest, TheCustomersOwnSlipIsKeptBesideTheRewrittenOne)
{
    const Text li = gbk("李四");
    BoardChange rewritten{JournalKind::Tally, gbk("18=50 鼠各10"), evening(1)};
    rewritten.originalSlip = gbk("18 = 50 鼠各10");
    ASSERT_TRUE(succeeded(desk().saveBoardToCustomer(boardOf(li, {{18, "50"}}, rewritten.countedSlip), rewritten)));
    saved(li, {{18, "60"}}, gbk("18=10"), JournalKind::Tally, 2);
    // A text that is what was counted was not rewritten.
    BoardChange unchanged{JournalKind::Tally, gbk("01=5"), evening(3)};
    unchanged.originalSlip = unchanged.countedSlip;
    ASSERT_TRUE(succeeded(desk().saveBoardToCustomer(boardOf(li, {{1, "5"}}, unchanged.countedSlip), unchanged)));
    for (int minute : {4, 5, 6})
        ASSERT_TRUE(succeeded(desk().undoLast(li, evening(minute))));

    const auto check = [&](const std::vector<JournalEntry>& entries) {
        ASSERT_EQ(entries.size(), 6u);
        EXPECT_EQ(entries[0].slip, gbk("18=50 鼠各10"));
        EXPECT_EQ(entries[0].originalSlip, gbk("18 = 50 鼠各10"));
        EXPECT_EQ(entries[1].originalSlip, "");
        EXPECT_EQ(entries[2].originalSlip, "");
        EXPECT_EQ(entries[5].undoes, entries[0].id);
        EXPECT_EQ(entries[5].originalSlip, gbk("18 = 50 鼠各10")) << "an undo lists what it took back";
        std::set<std::string> tokens;
        for (const JournalEntry& entry : entries) {
            EXPECT_EQ(entry.token.size(), 32u) << entry.token;
            EXPECT_EQ(entry.token.find_first_not_of("0123456789abcdef"), std::string::npos) << entry.token;
            tokens.insert(entry.token);
        }
        EXPECT_EQ(tokens.size(), entries.size()) << "no token twice";
    };
    check(valueOf(store().journal(li)));
    reopen();
    check(valueOf(store().journal(li)));

    // A copy into a new book of the other kind and back keeps both texts and the tokens.
    const BookImage original = image();
    const BookKind other = GetParam() == BookKind::Embedded ? BookKind::Server : BookKind::Embedded;
    BookPlace copy{other};
    if (!copy.available())
        return;
    copy.replace(original);
    EXPECT_TRUE(test::sameImage(copy.image(), original));
    check(valueOf(copy.opened()->journal(li)));
}

INSTANTIATE_TEST_SUITE_P(BothBooks, JournalTest, test::BothBooks, test::bookKindName);
INSTANTIATE_TEST_SUITE_P(
    EmbeddedBook, EmbeddedJournalTest, testing::Values(BookKind::Embedded), test::bookKindName);

TEST(JournalUpgradeTest, AnEarlierBookGainsTheJournalWithOpeningEntries)
{
    TempFolder folder;
    const std::string path = folder.file("TolmUser.db");
    const Text zhang = gbk("张三");
    {
        ForeignClient other(path);
        other.createBook();
        other.insertCustomer(zhang, {{1, "105"}, {7, "1e3"}}, "1105", gbk("01=105\r\n07=1e3"));
        other.insertCustomer(gbk("李四"));
        other.insertCustomer(zhang, {{1, "999"}}, "999", "second row"); // another program stored it twice
        other.execute("INSERT INTO Vokuser (yonghu, H01) VALUES ('nulls', '7')");
        other.insertCustomer(gbk("只有单子"), {}, "", gbk("龙各5"));
    }
    FileBook store;
    ASSERT_TRUE(succeeded(store.open(folder.path())));
    EXPECT_TRUE(store.hasJournal());
    const std::vector<JournalEntry> entries = valueOf(store.journal(std::nullopt));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].customer, zhang);
    EXPECT_EQ(entries[0].kind, JournalKind::Opening);
    EXPECT_EQ(entries[0].deltas, changes({{1, 105}, {7, 1}}));
    EXPECT_EQ(entries[0].slip, gbk("01=105\r\n07=1e3"));
    EXPECT_GE(entries[0].time.year, 2024) << "the time of the upgrade";
    EXPECT_EQ(entries[1].customer, "nulls");
    EXPECT_EQ(entries[1].deltas, changes({{1, 7}}));
    EXPECT_EQ(entries[2].customer, gbk("只有单子"));
    EXPECT_EQ(entries[2].totalChange(), 0);
    store.close();
    EXPECT_TRUE(journalAddsUpToTheBook(path));

    // Opened again, nothing is added; what the book held before is no command to undo, but its
    // slip counts as counted.
    ASSERT_TRUE(succeeded(store.open(folder.path())));
    EXPECT_EQ(valueOf(store.journal(std::nullopt)).size(), 3u);
    CustomerDesk desk(store);
    desk.fillCustomerLists();
    EXPECT_FALSE(desk.undoQuestion(zhang));
    EXPECT_TRUE(desk.undoLast(zhang, evening()).has(notices::NothingToUndo));
    const std::optional<CountedSlip> counted
        = valueOf(desk.findCountedSlip(zhang, gbk("01=105\r\n07=1e3\r\n02=5")));
    ASSERT_TRUE(counted);
    EXPECT_FALSE(counted->whole);

    ForeignClient other(path);
    EXPECT_EQ(other.value("SELECT count(*) FROM pragma_table_info('Vokuser')"), "52");
    EXPECT_EQ(other.value("SELECT count(*) FROM pragma_table_info('Vokjournal')"), "58");
    EXPECT_EQ(
        other.value("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Vokjournal'"),
        "2");
}

TEST(JournalUpgradeTest, ABookOnlyReadOrBusyAtTheStartGainsTheJournalLater)
{
    TempFolder folder;
    const std::string path = folder.file("TolmUser.db");
    {
        ForeignClient other(path);
        other.createBook();
        other.insertCustomer(gbk("张三"), {{1, "105"}}, "105", "01=105");
    }
    const std::string bytes = readBytes(path);
    {
        // Read only (the tool): no journal is made, and there is none to list.
        FileBook reader;
        ASSERT_TRUE(succeeded(reader.openReadOnly(path)));
        EXPECT_FALSE(reader.hasJournal());
        EXPECT_TRUE(valueOf(reader.journal(std::nullopt)).empty());
        EXPECT_FALSE(valueOf(reader.findCountedSlip(gbk("张三"), "01=105")));
        EXPECT_FALSE(valueOf(reader.lastUndoable(gbk("张三"))));
    }
    EXPECT_EQ(readBytes(path), bytes);

    // Another program is writing at the start: the book opens for reading, and its first command
    // makes the journal, opening entry first.
    ForeignClient other(path);
    other.execute("BEGIN IMMEDIATE");
    FileBook store(50);
    ASSERT_TRUE(succeeded(store.open(folder.path())));
    EXPECT_FALSE(store.hasJournal());
    other.execute("COMMIT");
    AmountTexts amounts;
    amounts[0] = "115";
    const auto saved = test::saveReplacing(store, gbk("张三"), amounts, "115", "01=10", tallied("01=10"));
    ASSERT_TRUE(succeeded(saved));
    EXPECT_TRUE(store.hasJournal());
    const std::vector<JournalEntry> entries = valueOf(store.journal(std::nullopt));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, JournalKind::Opening);
    EXPECT_EQ(entries[0].deltas, changes({{1, 105}}));
    EXPECT_EQ(entries[1].deltas, changes({{1, 10}}));
    EXPECT_TRUE(journalAddsUpToTheBook(path));
}

TEST(JournalUpgradeTest, AJournalTableMissingColumnsRefusesTheBookAndLeavesIt)
{
    TempFolder folder;
    const std::string path = folder.file("TolmUser.db");
    {
        ForeignClient other(path);
        other.createBook();
        other.insertCustomer(gbk("张三"));
        other.execute("CREATE TABLE Vokjournal (id INTEGER PRIMARY KEY, shijian TEXT)");
    }
    const std::string bytes = readBytes(path);
    FileBook store(50);
    const Status opened = store.open(folder.path());
    EXPECT_FALSE(opened.ok());
    EXPECT_TRUE(opened.has(notices::JournalMissingColumns)) << reportTexts(opened);
    EXPECT_NE(reportTexts(opened).find("缺少数据列：yonghu, leixing, chexiao, H01"), std::string::npos)
        << reportTexts(opened);
    store.close();
    EXPECT_EQ(readBytes(path), bytes);
}

// A journal written before the customer's own slip and the entry tokens were kept: read as it is by
// the tool (the file untouched), and given the two columns by the first writable open, with every
// entry as it was.
TEST(JournalUpgradeTest, AnEarlierJournalGainsTheNewColumnsWithItsEntriesIntact)
{
    TempFolder folder;
    const std::string path = folder.file("TolmUser.db");
    const Text zhang = gbk("张三");
    std::vector<JournalEntry> before;
    {
        FileBook writer;
        ASSERT_TRUE(succeeded(writer.open(folder.path())));
        AmountTexts amounts;
        amounts[0] = "105";
        ASSERT_TRUE(succeeded(test::saveReplacing(writer, zhang, amounts, "105", gbk("01=105"), tallied("01=105"))));
        amounts[1] = "7";
        ASSERT_TRUE(succeeded(test::saveReplacing(writer, zhang, amounts, "112", gbk("02=7"), tallied("02=7", evening(1)))));
        ASSERT_TRUE(succeeded(writer.undoLast(zhang, evening(2))));
        before = valueOf(writer.journal(std::nullopt));
        ASSERT_EQ(before.size(), 3u);
    }
    {
        // The journal as the version before wrote it.
        ForeignClient other(path);
        other.execute("DROP INDEX Vokjournal_biaoshi");
        other.execute("ALTER TABLE Vokjournal DROP COLUMN yuandan");
        other.execute("ALTER TABLE Vokjournal DROP COLUMN biaoshi");
    }
    for (JournalEntry& entry : before)
        entry.token.clear();
    const std::string bytes = readBytes(path);
    {
        FileBook reader;
        ASSERT_TRUE(succeeded(reader.openReadOnly(path)));
        EXPECT_TRUE(reader.hasJournal());
        const std::vector<JournalEntry> read = valueOf(reader.journal(std::nullopt));
        ASSERT_EQ(read.size(), 3u);
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ((StoredEntry{read[i], {}}), (StoredEntry{before[i], {}})) << i;
        }
        EXPECT_TRUE(valueOf(reader.findCountedSlip(zhang, gbk("01=105"))));
    }
    EXPECT_EQ(readBytes(path), bytes) << "only read, the book is not changed";

    FileBook store;
    ASSERT_TRUE(succeeded(store.open(folder.path())));
    ForeignClient other(path);
    EXPECT_EQ(other.value("SELECT count(*) FROM pragma_table_info('Vokjournal')"), "58");
    EXPECT_EQ(other.value("SELECT count(*) FROM sqlite_master WHERE name = 'Vokjournal_biaoshi'"), "1");
    std::vector<JournalEntry> after = valueOf(store.journal(std::nullopt));
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ((StoredEntry{after[i], {}}), (StoredEntry{before[i], {}})) << i;
    BoardChange rewritten = tallied("03=9", evening(3));
    rewritten.originalSlip = gbk("3=9");
    AmountTexts amounts;
    amounts[0] = "105";
    amounts[2] = "9";
    ASSERT_TRUE(succeeded(test::saveReplacing(store, zhang, amounts, "114", gbk("03=9"), rewritten)));
    after = valueOf(store.journal(zhang));
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[3].originalSlip, gbk("3=9"));
    EXPECT_EQ(after[3].token.size(), 32u);
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_TRUE(journalAddsUpToTheBook(path));
    // The undone entry stays undone, and the earlier one is next.
    const std::optional<JournalEntry> undoable = valueOf(store.lastUndoable(zhang));
    ASSERT_TRUE(undoable);
    EXPECT_EQ(undoable->id, after[3].id);
}

} // namespace
} // namespace lorvane
