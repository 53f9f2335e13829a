/*
 * Runs the customer commands of a desk against a real book file in a temporary folder and checks
 * the outcome handed back, the questions and messages shown, and what the book then stores. A test
 * puts the user's answers into the scripted input or prompter, calls a step by list position, and
 * reads the book again. Positions follow the lists: -1 is no selection, 0 the total entry, and
 * customers start at 1. The fixture's fresh book already holds 张三, so added customers start at 2.
 * The fault tests bring their own book and share one run of commands that must all fail.
 */
#include "customers/book_steps.h"
#include "customers/customer_desk.h"
#include "customers/customer_notices.h"
#include "customers/desk_steps.h"
#include "customers/file_book.h"
#include "customers/foreign_client.h"
#include "support/book_saves.h"
#include "support/fakes.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lorvane {
namespace {

using test::DeskSteps;
using test::evening;
using test::FileStamp;
using test::ForeignClient;
using test::gbk;
using test::readBytes;
using test::RecordedMessage;
using test::ScriptedInput;
using test::ScriptedPrompter;
using test::tallied;
using test::TempFolder;
using test::valueOf;

// The outcome's one report is this notice.
bool sameNotice(const PageCommandOutcome& outcome, const Notice& expected)
{
    // The size is tested first, so an outcome without reports gives false instead of reading a
    // missing element. A second report beside the expected one fails too.
    return outcome.reports().size() == 1 && outcome.reports()[0].is(expected);
}

// A macro, so that a failure is reported at the line of the calling test, with the notice as
// written there, such as notices::RenameDone.
#define EXPECT_NOTICE(outcome, expected) EXPECT_TRUE(sameNotice((outcome), (expected))) << #expected

// Builds expected or stored amounts by number, counted from 1: {5, "50"} fills index 4. Numbers
// left out keep the empty text, which is not the same as "0". A number 0 would wrap to a huge
// index.
AmountTexts amounts(std::initializer_list<std::pair<int, Text>> set)
{
    AmountTexts texts;
    for (const auto& [number, text] : set)
        texts[static_cast<std::size_t>(number - 1)] = text;
    return texts;
}

// The expected content of a customer list, with the total entry put in front: entries({}) is a
// list of one, not an empty list.
TextList entries(std::initializer_list<const char*> names)
{
    TextList list{gbk("★总单★")};
    for (const char* name : names)
        list.push_back(gbk(name));
    return list;
}

// Each test gets a new folder and a new book, so nothing stored by one test is seen by another.
class DeskTest : public testing::Test {
protected:
    // The lists are filled before a test starts because the desk finds customers by their position
    // in them. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_store.open(m_folder.path()));
        ASSERT_EQ(m_desk.fillCustomerLists(), entries({"张三"}));
    }

    // Adds customers through the add command, as the user would.
    void add(std::initializer_list<const char*> names)
    {
        // Each answer is used up by its own command, so names are added one at a time and get
        // positions in the given order. A failed ASSERT leaves only this helper, and the calling
        // test goes on.
        for (const char* name : names) {
            m_input.answers.push_back(gbk(name));
            ASSERT_TRUE(test::refilledLists(m_steps.addCustomer()));
        }
    }

    // The order of the members matters: the desk is built on the store, and the steps on the desk,
    // the prompter and the input. Destruction runs the other way, so the store goes before the
    // folder its file is in.
    TempFolder m_folder;
    FileBook m_store;
    ScriptedPrompter m_prompter;
    ScriptedInput m_input;
    CustomerDesk m_desk{m_store};
    DeskSteps m_steps{m_desk, m_prompter, m_input};
};

TEST_F(DeskTest, TotalEntryFirstThenNamesInRowOrder)
{
    // Pins the GBK bytes, two for each of the four characters. The expected texts in these tests
    // come from the same helper, so a wrong conversion could otherwise match itself.
    EXPECT_EQ(gbk("★总单★"), "\xA1\xEF\xD7\xDC\xB5\xA5\xA1\xEF");
    EXPECT_EQ(m_desk.knownNames(), TextList{gbk("张三")});
    // Neither the total entry, nor no selection, nor a position past the end has a name. The known
    // names leave out the total entry, so position 1 is their first element.
    EXPECT_FALSE(m_desk.nameAt(0));
    EXPECT_FALSE(m_desk.nameAt(-1));
    EXPECT_FALSE(m_desk.nameAt(2));
    EXPECT_EQ(m_desk.nameAt(1), gbk("张三"));
    EXPECT_FALSE(CustomerDesk::customerButtonsEnabled(0));
    EXPECT_FALSE(CustomerDesk::customerButtonsEnabled(-1));
    EXPECT_TRUE(CustomerDesk::customerButtonsEnabled(1));
}

TEST_F(DeskTest, AddCustomer)
{
    // Cancel and an empty name stop silently.
    m_input.answers = {std::nullopt, Text()};
    // Neither ok nor reporting anything is how an outcome says that the user stopped. A real
    // failure would bring a notice.
    for (int i = 0; i < 2; ++i) {
        const PageCommandOutcome nothing = m_steps.addCustomer();
        EXPECT_FALSE(nothing.ok() || !nothing.reports().empty());
    }
    ASSERT_EQ(m_input.asked.size(), 2u);
    EXPECT_EQ(m_input.asked[0].title, gbk("添加用户"));
    EXPECT_EQ(m_input.asked[0].prompt, gbk("请输入需要添加的用户名称"));
    EXPECT_EQ(m_input.asked[0].initial, "");

    m_input.answers = {gbk("张三")};
    const PageCommandOutcome duplicate = m_steps.addCustomer();
    EXPECT_NOTICE(duplicate, notices::DuplicateName);
    EXPECT_FALSE(duplicate.ok());
    // The refusal must also leave the book as it was, so the names are read from the store and not
    // from the desk's lists.
    EXPECT_EQ(valueOf(m_store.listNames()), TextList{gbk("张三")});

    // Bytes decide: another letter case or a trailing blank is another customer.
    m_input.answers = {gbk("张三 "), gbk("Li"), gbk("LI")};
    for (int i = 0; i < 3; ++i)
        m_steps.addCustomer();
    // Both kinds of quote are in the name: pasted into an SQL statement as it stands, it would end
    // the string early.
    m_input.answers = {gbk("O'Neil \"Q\"")};
    const PageCommandOutcome added = m_steps.addCustomer();
    ASSERT_TRUE(test::succeeded(added));
    EXPECT_EQ(added->lists, entries({"张三", "张三 ", "Li", "LI", "O'Neil \"Q\""}));
    // Four names were added after 张三, so the new one is the fifth customer and stands at position
    // 5, behind the total entry at 0.
    EXPECT_EQ(added->select, 5);
    ASSERT_TRUE(added->page);
    EXPECT_TRUE(added->page->customerButtonsEnabled);
    // A customer with nothing stored shows an empty total, not "0". Zeros are for the page of the
    // total entry.
    EXPECT_EQ(added->page->grid.cell(SettlementGrid::TotalRow, SettlementGrid::AmountColumn), "");
    EXPECT_TRUE(added.reports().empty());
    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_EQ(m_desk.knownNames().size(), 5u);
}

TEST_F(DeskTest, RenameCustomer)
{
    add({"李四"});
    m_input.answers = {gbk("张三")}; // its own name
    // The duplicate check makes no exception for the customer being renamed, so confirming the
    // unchanged name is refused like another customer's name.
    EXPECT_NOTICE(m_steps.renameCustomer(1), notices::DuplicateName);
    m_input.answers = {gbk("李四")};
    EXPECT_NOTICE(m_steps.renameCustomer(1), notices::DuplicateName);
    // One question came from adding 李四 and two from the renames, so index 1 is the first rename.
    ASSERT_EQ(m_input.asked.size(), 3u);
    EXPECT_EQ(m_input.asked[1].title, gbk("修改名称"));
    EXPECT_EQ(m_input.asked[1].prompt, gbk("请输入当前用户新的名称"));
    // The question starts out with the current name, where adding a customer starts out empty.
    EXPECT_EQ(m_input.asked[1].initial, gbk("张三"));

    m_input.answers = {std::nullopt, Text()};
    EXPECT_TRUE(m_steps.renameCustomer(1).reports().empty());
    EXPECT_TRUE(m_steps.renameCustomer(1).reports().empty());

    // Nothing to rename for the total entry or no selection: not even a question.
    const std::size_t asked = m_input.asked.size();
    EXPECT_TRUE(m_steps.renameCustomer(0).reports().empty());
    EXPECT_TRUE(m_steps.renameCustomer(-1).reports().empty());
    EXPECT_EQ(m_input.asked.size(), asked);

    // Something is stored under the old name first, so the end of the test can tell a rename from
    // a delete followed by an add.
    ASSERT_TRUE(test::saveReplacing(m_store, gbk("张三"), amounts({{5, "50"}}), "50", "s", tallied()));
    m_input.answers = {gbk("张三'")};
    const PageCommandOutcome renamed = m_steps.renameCustomer(1);
    ASSERT_TRUE(test::succeeded(renamed));
    EXPECT_NOTICE(renamed, notices::RenameDone);
    EXPECT_EQ(renamed->lists, entries({"张三'", "李四"}));
    EXPECT_EQ(renamed->select, 1);
    // Only the lists and the selection come back: a new name changes no figures, so there is no
    // page to redraw.
    EXPECT_FALSE(renamed->page);
    // The amount saved under 张三 is found under the new name, so the stored figures moved with it.
    EXPECT_EQ(valueOf(m_store.loadCustomer(gbk("张三'")))->amounts, amounts({{5, "50"}}));
}

TEST_F(DeskTest, DeleteCustomer)
{
    add({"李四", "王五"});
    // Only the refusal is scripted. The deletes further down run with no scripted answer left and
    // go through.
    m_prompter.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(m_steps.deleteCustomer(2).ok());
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    const RecordedMessage& question = m_prompter.messages[0];
    EXPECT_EQ(question.icon, MessageIcon::Warning);
    EXPECT_EQ(question.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(question.title, gbk("删除用户"));
    EXPECT_EQ(question.text, gbk("请确认是否删除用户【李四】？\r\n注意，删除后无法恢复数据！！！"));
    // 张三, 李四 and 王五 are all still stored after the cancel.
    EXPECT_EQ(m_store.listNames()->size(), 3u);

    const PageCommandOutcome deleted = m_steps.deleteCustomer(2);
    ASSERT_TRUE(test::succeeded(deleted));
    EXPECT_EQ(deleted->lists, entries({"张三", "王五"}));
    // 李四 stood at position 2. 王五 moves up into the gap and is selected, so the selection keeps its
    // position.
    EXPECT_EQ(deleted->select, 2);
    ASSERT_TRUE(deleted->page);
    EXPECT_TRUE(deleted->page->customerButtonsEnabled);
    EXPECT_NOTICE(deleted, notices::DeleteDone);

    // The total entry is no customer and cannot be deleted. The next call removes 王五, now at
    // position 2, which leaves 张三 alone.
    EXPECT_FALSE(m_steps.deleteCustomer(0).ok());
    m_steps.deleteCustomer(2);
    // The only customer left: both lists hold the total entry alone, selected, the buttons off.
    const PageCommandOutcome last = m_steps.deleteCustomer(1);
    ASSERT_TRUE(test::succeeded(last));
    EXPECT_EQ(last->lists, entries({}));
    EXPECT_EQ(last->select, 0);
    ASSERT_TRUE(last->page);
    EXPECT_FALSE(last->page->customerButtonsEnabled);
    // With no customer left the page is that of the total entry, which shows "0" where a customer
    // without an amount shows an empty cell.
    EXPECT_EQ(last->page->grid.cell(SettlementGrid::rowOfNumber(1), SettlementGrid::AmountColumn), "0");
}

TEST_F(DeskTest, ClearOneCustomerOrAll)
{
    add({"李四"});
    // The two customers get different numbers and slips, so that clearing one can be told from
    // clearing both.
    ASSERT_TRUE(test::saveReplacing(m_store, gbk("张三"), amounts({{1, "10"}}), "10", "a", tallied()));
    ASSERT_TRUE(test::saveReplacing(m_store, gbk("李四"), amounts({{2, "20"}}), "20", "b", tallied()));

    // One refusal for the single customer and one for all: position 0 means every customer here,
    // while delete and rename do nothing there.
    m_prompter.answers = {MessageAnswer::Cancel, MessageAnswer::Cancel};
    EXPECT_FALSE(m_steps.clearCustomerData(1).ok());
    EXPECT_FALSE(m_steps.clearCustomerData(0).ok());
    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[0].title, gbk("清除数据"));
    EXPECT_EQ(m_prompter.messages[0].text,
        gbk("请确认是否清除用户【张三】的所有数据？\r\n清除后可以用“撤销上次统计”恢复。"));
    EXPECT_EQ(m_prompter.messages[1].title, gbk("清除全部用户数据"));
    EXPECT_EQ(m_prompter.messages[1].text,
        gbk("请确认是否清除全部用户的所有数据？\r\n清除后每位用户都可以用“撤销上次统计”恢复。"));
    EXPECT_EQ(m_prompter.messages[1].buttons, MessageButtons::OkCancel);
    // After both refusals the slip saved above is still in the book.
    EXPECT_EQ(valueOf(m_store.loadCustomer(gbk("张三")))->slip, "a");

    const PageCommandOutcome one = m_steps.clearCustomerData(1);
    ASSERT_TRUE(test::succeeded(one));
    // Clearing keeps every name, so no lists come back, only the selection and the emptied page.
    EXPECT_FALSE(one->lists);
    EXPECT_EQ(one->select, 1);
    ASSERT_TRUE(one->page);
    EXPECT_EQ(one->page->grid.cell(SettlementGrid::rowOfNumber(1), SettlementGrid::AmountColumn), "");
    EXPECT_NOTICE(one, notices::ClearDone);
    // Clearing 张三 must not reach the row of 李四.
    EXPECT_EQ(valueOf(m_store.loadCustomer(gbk("李四")))->slip, "b");

    const PageCommandOutcome all = m_steps.clearCustomerData(0);
    ASSERT_TRUE(test::succeeded(all));
    EXPECT_EQ(all->select, 0);
    ASSERT_TRUE(all->page);
    // The page after clearing all is the total entry's, so number 2 shows the sum "0" and not an
    // empty cell.
    EXPECT_EQ(all->page->grid.cell(SettlementGrid::rowOfNumber(2), SettlementGrid::AmountColumn), "0");
    EXPECT_NOTICE(all, notices::ClearAllDone);
    EXPECT_EQ(valueOf(m_store.loadCustomer(gbk("李四")))->amounts, AmountTexts());
    // Both customers are still there in the same order: clearing all removes figures, not people.
    EXPECT_EQ(valueOf(m_store.listNames()), (TextList{gbk("张三"), gbk("李四")}));
}

TEST_F(DeskTest, CustomerPageShowsStoredTextsAndTheTotalEntrySums)
{
    add({"李四"});
    // The stored total need not fit the amounts: "1000" is given as it is, beside 100 and "1e3".
    // This shows below which cells come from the total and which from the amounts.
    ASSERT_TRUE(test::saveReplacing(
        m_store, gbk("张三"), amounts({{18, "100"}, {7, "1e3"}}), "1000", gbk("龙各100"), tallied()));
    ASSERT_TRUE(test::saveReplacing(m_store, gbk("李四"), amounts({{18, "-30"}}), " 12", "", tallied()));

    const CustomerPageView customer = m_desk.showCustomerPage(1);
    EXPECT_TRUE(customer.customerButtonsEnabled);
    EXPECT_EQ(customer.slip, gbk("龙各100"));
    EXPECT_EQ(customer.grid.cell(0, 0), gbk("号码"));
    EXPECT_EQ(customer.grid.cell(0, 1), gbk("金额"));
    EXPECT_EQ(customer.grid.cell(0, 2), gbk("结算"));
    // Row 0 holds the headings and row 1 the total, so number n stands in row n + 1: number 18 is
    // in row 19 and number 7 in row 8.
    EXPECT_EQ(customer.grid.cell(1, 1), "1000");
    EXPECT_EQ(customer.grid.cell(19, 1), "100");
    EXPECT_EQ(customer.grid.cell(8, 1), "1e3") << "a customer's own texts are shown as stored";
    EXPECT_EQ(customer.grid.cell(2, 1), "");
    // The first and last columns hold no text below the headings. Which number belongs to a row
    // comes from pictureNumber.
    for (int row = 1; row < SettlementGrid::Rows; ++row) {
        EXPECT_EQ(customer.grid.cell(row, 0), "");
        EXPECT_EQ(customer.grid.cell(row, 2), "");
    }
    // The picture number is the row less one: row 2 gives 1, row 50 gives 49, and the total row
    // gives 0, which is no number.
    EXPECT_EQ(SettlementGrid::pictureNumber(2), 1);
    EXPECT_EQ(SettlementGrid::pictureNumber(50), 49);
    EXPECT_EQ(SettlementGrid::pictureNumber(1), 0);

    const CustomerPageView total = m_desk.showCustomerPage(0);
    EXPECT_FALSE(total.customerButtonsEnabled);
    EXPECT_EQ(total.slip, "");
    // 100 from 张三 and -30 from 李四 make 70.
    EXPECT_EQ(total.grid.cell(19, 1), "70");
    // In a sum "1e3" counts as 1, the digits before the letter, not as 1000.
    EXPECT_EQ(total.grid.cell(8, 1), "1") << "\"1e3\" counts in the total as on the customer's board";
    EXPECT_EQ(total.grid.cell(2, 1), "0");
    // 1000 and " 12" make 1012, the leading blank being no obstacle. Adding up the amounts would
    // give 70 + 1 = 71 instead.
    EXPECT_EQ(total.grid.cell(1, 1), "1012") << "the sum of the stored totals";

    // A customer whose row went away behind the program's back: empty cells, the board usable.
    ForeignClient(m_store.filePath()).execute("DELETE FROM Vokuser WHERE rowid = 2");
    // The desk still has the name in its lists, so position 2 is taken as a customer and the
    // buttons stay on although the row is gone.
    const CustomerPageView gone = m_desk.showCustomerPage(2);
    EXPECT_TRUE(gone.customerButtonsEnabled);
    EXPECT_EQ(gone.grid.cell(19, 1), "");
    // Showing the page of a missing customer works, loading the board does not: a board could be
    // saved later, a page is only looked at.
    EXPECT_FALSE(m_desk.loadCustomerToBoard(2));
}

TEST_F(DeskTest, BoardSavedAndLoadedForItsOwner)
{
    add({"李四"});
    Board board;
    board.ledger.setEntry(1, "88");
    board.ledger.setEntry(49, "-5");
    // Quotes and line breaks are in the slip because it has to come back byte for byte.
    board.slip = gbk("01=88 它's \"ok\"\r\n49=-5\r\n");
    board.owner = BoardOwner::customer(gbk("李四"));

    // The result has three forms: a failure with a report, ok with an empty optional when there
    // was nothing to save, and ok with the saved board.
    const Outcome<std::optional<SavedBoard>> saved = m_desk.saveBoardToCustomer(board, tallied(board.slip));
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(*saved) << "the entry written";
    EXPECT_TRUE(saved.reports().empty());
    const Outcome<Board> loaded = m_desk.loadCustomerToBoard(2);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->owner, BoardOwner::customer(gbk("李四")));
    EXPECT_EQ(loaded->ledger.entries(), board.ledger.entries());
    EXPECT_EQ(loaded->slip, board.slip);
    // The total was not passed in; the save works it out from the entries: 88 - 5 = 83.
    EXPECT_EQ(valueOf(m_store.loadCustomer(gbk("李四")))->total, "83");

    // A new customer loads as an empty board.
    const Outcome<Board> fresh = m_desk.loadCustomerToBoard(1);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->ledger.entries(), AmountTexts());
    EXPECT_EQ(fresh->slip, "");
    // An empty board still carries its owner, so what is counted on it next can be saved to 张三.
    EXPECT_EQ(fresh->owner, BoardOwner::customer(gbk("张三")));

    // The total slip and a board of nobody take no save, and say nothing about it.
    const auto before = ForeignClient(m_store.filePath()).rows("SELECT * FROM Vokuser");
    for (const BoardOwner& owner : {BoardOwner::total(), BoardOwner::nobody()}) {
        board.owner = owner;
        // Ok with nothing inside, so a caller must look into the optional before it takes the
        // board as saved.
        const Outcome<std::optional<SavedBoard>> skipped = m_desk.saveBoardToCustomer(board, tallied());
        ASSERT_TRUE(skipped.ok());
        EXPECT_FALSE(*skipped);
        EXPECT_TRUE(skipped.reports().empty());
    }
    // All rows are compared through a connection of their own, so a stray change to any customer
    // would show, not just one to the board's owner.
    EXPECT_EQ(ForeignClient(m_store.filePath()).rows("SELECT * FROM Vokuser"), before);
    EXPECT_FALSE(m_desk.loadCustomerToBoard(-1));
}

// A customer whose figures cannot be read gives no board at all: an empty board under their name
// would be saved over them by the next tally.
TEST_F(DeskTest, LoadThatFailsGivesNoBoard)
{
    ASSERT_TRUE(
        test::saveReplacing(m_store, gbk("张三"), amounts({{1, "105"}}), "105", gbk("01=105"), tallied()));
    ForeignClient other(m_store.filePath());
    // The exclusive transaction of another connection keeps the desk from reading the row, though
    // the customer is still there.
    other.execute("BEGIN EXCLUSIVE");
    const Outcome<Board> locked = m_desk.loadCustomerToBoard(1);
    EXPECT_FALSE(locked.ok());
    ASSERT_EQ(locked.reports().size(), 1u);
    EXPECT_TRUE(locked.reports()[0].is(notices::LoadFailed));
    // The notice has to name the customer whose figures could not be read.
    EXPECT_NE(locked.reports()[0].text().view().find(gbk("张三")), std::string_view::npos);
    // The lock must go first. With it in place the next load would fail as unreadable again and
    // not as a missing customer.
    other.execute("ROLLBACK");

    other.execute("DELETE FROM Vokuser");
    const Outcome<Board> gone = m_desk.loadCustomerToBoard(1);
    EXPECT_FALSE(gone.ok());
    ASSERT_EQ(gone.reports().size(), 1u);
    // A missing row has its own notice, apart from one that could not be read.
    EXPECT_TRUE(gone.reports()[0].is(notices::CustomerGone));
}

TEST_F(DeskTest, TotalSlip)
{
    const Outcome<Board> empty = m_desk.loadCustomerToBoard(0);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->owner.isTotal());
    // The total board holds "0" for each number even before anything is stored, while a new
    // customer's board holds empty texts.
    for (int n = 1; n <= 49; ++n)
        EXPECT_EQ(empty->ledger.entry(n), "0");
    EXPECT_EQ(empty->ledger.total(), 0);

    add({"李四"});
    ASSERT_TRUE(test::saveReplacing(m_store, gbk("张三"), amounts({{7, "100"}}), "100", "a", tallied()));
    ASSERT_TRUE(test::saveReplacing(m_store, gbk("李四"), amounts({{7, "-30"}}), "-30", "b", tallied()));
    // Gives the same kind of board as loading position 0, this time with two customers behind it:
    // 100 - 30 = 70 for number 7.
    const Board total = m_desk.showTotalSlip();
    EXPECT_TRUE(total.owner.isTotal());
    EXPECT_EQ(total.slip, "");
    EXPECT_EQ(total.ledger.entry(7), "70");
    EXPECT_EQ(total.ledger.entry(8), "0");
    EXPECT_EQ(total.ledger.total(), 70);
    EXPECT_EQ(valueOf(m_store.loadCustomer(gbk("张三")))->amounts[6], "100")
        << "the view changes nothing stored";
}

// A book the program cannot use: it starts, every command reports its own failure, nothing
// crashes and the file stays as it was.
// `customers` is how many the lists showed before.
void expectCommandsReportFailures(CustomerDesk& desk, DeskSteps& steps, ScriptedInput& input, int customers)
{
    Board board;
    board.ledger.setEntry(1, "5");
    board.slip = "slip";
    // The owner need not be in the book: the locked book holds only 张三, and the save must still
    // fail as a tally not stored.
    board.owner = BoardOwner::customer(gbk("甲"));
    // With no customers listed, position 1 names nobody, and the commands on it would stop
    // silently instead of reporting a failure.
    if (customers > 0) {
        const Outcome<std::optional<SavedBoard>> saved = desk.saveBoardToCustomer(board, tallied());
        EXPECT_FALSE(saved.ok());
        ASSERT_EQ(saved.reports().size(), 1u);
        EXPECT_TRUE(saved.reports()[0].is(notices::TallyNotStored));
        // The rename needs a new, usable name to get as far as the book. Without one it would stop
        // at the question, with no notice.
        input.answers = {gbk("新名字")};
        EXPECT_NOTICE(steps.renameCustomer(1), notices::RenameFailed);
        EXPECT_NOTICE(steps.deleteCustomer(1), notices::DeleteFailed);
        EXPECT_NOTICE(steps.clearCustomerData(1), notices::ClearFailed);
    }
    // Clearing all is tried even with no customer listed: an unusable book must not pass for an
    // empty one that is quickly cleared.
    EXPECT_NOTICE(steps.clearCustomerData(0), notices::ClearAllFailed);
    // A failed insert says so, and the lists stay as they were.
    input.answers = {gbk("新客户")};
    const PageCommandOutcome added = steps.addCustomer();
    EXPECT_FALSE(added.ok()); // no lists, no selection
    EXPECT_NOTICE(added, notices::AddFailed);
}

// Two windows (two connections to one file) load the same customer, and each counts a slip: the
// second save adds its change to what the first stored instead of writing over it, and hands the
// merged figures back to its board.
TEST_F(DeskTest, TwoWindowsOnOneCustomerKeepBothCounts)
{
    // Number 9 holds a text that is no number. It has to come through both saves and the undos
    // unchanged and count as nothing in the totals.
    ASSERT_TRUE(test::saveReplacing(
        m_store, gbk("张三"), amounts({{1, "100"}, {9, "x"}}), "100", gbk("01=100"), tallied()));
    FileBook other;
    ASSERT_TRUE(test::succeeded(other.open(m_folder.path())));
    CustomerDesk otherDesk(other);
    // A desk knows positions only once its lists are filled, so the second one needs this before
    // it can load position 1.
    otherDesk.fillCustomerLists();
    // Both boards are loaded before either is saved, so both start from 100 for number 1.
    Board mine = valueOf(m_desk.loadCustomerToBoard(1));
    Board theirs = valueOf(otherDesk.loadCustomerToBoard(1));

    mine.ledger.setEntry(1, "110");
    mine.ledger.setEntry(2, "5");
    mine.slip = gbk("01=10 02=5");
    const auto first = m_desk.saveBoardToCustomer(mine, tallied(mine.slip));
    ASSERT_TRUE(first && *first);
    // Nobody saved in between: the board's own texts are stored, as always.
    EXPECT_EQ((*first)->board.ledger.entries(), amounts({{1, "110"}, {2, "5"}, {9, "x"}}));

    // Seen from this board number 1 rose by 20, from the 100 it loaded. It knows nothing of the
    // 110 stored meanwhile.
    theirs.ledger.setEntry(1, "120");
    theirs.ledger.setEntry(3, "7");
    theirs.slip = gbk("01=20 03=7");
    const auto second = otherDesk.saveBoardToCustomer(theirs, tallied(theirs.slip));
    ASSERT_TRUE(second && *second);
    // Number 1 is the stored 110 plus this board's 20. Number 2 comes from the first window,
    // number 3 from the second.
    const AmountTexts both = amounts({{1, "130"}, {2, "5"}, {3, "7"}, {9, "x"}});
    EXPECT_EQ((*second)->board.ledger.entries(), both);
    EXPECT_EQ((*second)->board.slip, gbk("01=20 03=7"));
    // The entry holds this window's own change, 120 - 100 = 20, and not the 30 between the first
    // figure and the merged one. With the 7 it makes 27.
    EXPECT_EQ((*second)->entry.deltas[0], 20);
    EXPECT_EQ((*second)->entry.deltas[2], 7);
    EXPECT_EQ((*second)->entry.totalChange(), 27);

    const std::optional<CustomerRecord> stored = valueOf(m_store.loadCustomer(gbk("张三")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->amounts, both);
    // 130 + 5 + 7 = 142, with "x" adding nothing.
    EXPECT_EQ(stored->total, "142");
    // The journal still adds up to the stored figures.
    std::int64_t sum = 0;
    // The entries are 100 from the first save, 10 + 5 from one window and 20 + 7 from the other.
    for (const JournalEntry& entry : valueOf(m_store.journal(gbk("张三"))))
        sum += entry.totalChange();
    EXPECT_EQ(sum, 142);

    // The first window's next change starts from what its save handed back, and keeps the second's.
    Board again = (*first)->board;
    // This board still shows 110 for number 1 and nothing for number 3. Its one change is 5 to 0
    // for number 2, so the stored 130 and 7 stay.
    again.ledger.setEntry(2, "0");
    ASSERT_TRUE(m_desk.saveBoardToCustomer(again, BoardChange{JournalKind::Adjust, Text(), evening()}));
    EXPECT_EQ(valueOf(m_store.loadCustomer(gbk("张三")))->amounts,
        amounts({{1, "130"}, {2, "0"}, {3, "7"}, {9, "x"}}));

    // Two undos take back the adjustment and the second window's tally, newest first; the first
    // window's tally stays.
    ASSERT_TRUE(m_desk.undoLast(gbk("张三"), evening()));
    ASSERT_TRUE(m_desk.undoLast(gbk("张三"), evening()));
    // The first undo brings number 2 back to 5. The second takes 20 from 130 and the 7 from number
    // 3, which is then empty again and not "0".
    EXPECT_EQ(valueOf(m_store.loadCustomer(gbk("张三")))->amounts, amounts({{1, "110"}, {2, "5"}, {9, "x"}}));
}

TEST(DeskFaultTest, FileThatIsNotADatabase)
{
    TempFolder folder;
    const std::string path = folder.file("TolmUser.db");
    const std::string content(4096, 'Z');
    test::writeBytes(path, content);
    FileBook store;
    // The result of opening is not looked at: the point is how a desk behaves on a store that
    // could not use its file.
    store.open(folder.path());
    ScriptedPrompter prompter;
    ScriptedInput input;
    CustomerDesk desk(store);
    DeskSteps steps(desk, prompter, input);
    // With nothing to read, the lists still hold the total entry, so the window has something to
    // select.
    EXPECT_EQ(desk.fillCustomerLists(), entries({}));
    expectCommandsReportFailures(desk, steps, input, 0);

    const Board zeros = desk.showTotalSlip();
    EXPECT_EQ(zeros.ledger.entry(1), "0");
    const CustomerPageView page = desk.showCustomerPage(0);
    // Row 1 is the total and row 50 the last number, 49, so both ends of the grid are filled with
    // zeros.
    EXPECT_EQ(page.grid.cell(1, 1), "0");
    EXPECT_EQ(page.grid.cell(50, 1), "0");
    // Closed before the bytes are compared, so that anything written on closing would be noticed
    // too.
    store.close();
    EXPECT_EQ(readBytes(path), content);
    // The one entry is the book itself: no new book and no side file was left next to it.
    EXPECT_EQ(folder.entryCount(), 1);
}

// Runs in a child process: dropping root's right to write anywhere is for good.
void useReadOnlyBook(const std::string& folder)
{
    // Root may write to a file whatever its permissions say, so the commands below would succeed
    // with those rights. Each step here ends with its own exit code, which tells the parent where
    // it stopped.
    if (!test::dropRootRights()) {
        std::fprintf(stderr, "cannot drop privileges\n");
        std::exit(2);
    }
    FileBook store(50);
    if (const Status opened = store.open(folder); !opened) {
        std::fprintf(stderr, "a read-only book must still open: %s\n",
            gbkToUtf8(opened.reports().front().text()).c_str());
        std::exit(3);
    }
    ScriptedPrompter prompter;
    ScriptedInput input;
    CustomerDesk desk(store);
    DeskSteps steps(desk, prompter, input);
    // Reading has to work as usual on a read-only book; only the commands that write may fail.
    if (desk.fillCustomerLists() != entries({"甲"}))
        std::exit(4);
    if (desk.showCustomerPage(1).grid.cell(19, 1) != "100" || desk.loadCustomerToBoard(1)->slip != "slip")
        std::exit(5);
    expectCommandsReportFailures(desk, steps, input, 1);
    // Failed expectations in the child do not count in the parent by themselves, so they are
    // turned into exit code 6.
    std::exit(testing::Test::HasFailure() ? 6 : 0);
}

TEST(DeskFaultTest, ReadOnlyBook)
{
    TempFolder folder;
    const std::string path = folder.file("TolmUser.db");
    {
        // The block closes this connection before the bytes are taken and the write rights
        // removed.
        ForeignClient other(path);
        other.createBook();
        other.insertCustomer(gbk("甲"), {{18, "100"}}, "100", "slip");
    }
    const std::string before = readBytes(path);
    test::makeReadOnly(path, folder.path());
    EXPECT_EXIT(useReadOnlyBook(folder.path()), testing::ExitedWithCode(0), "");
    // The rights come back before the test ends, since a file cannot be deleted from a folder that
    // may not be written to.
    test::makeWritable(path, folder.path());
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(folder.entryCount(), 1);
}

TEST(DeskFaultTest, LockedBook)
{
    TempFolder folder;
    FileBook store(50);
    ASSERT_TRUE(store.open(folder.path()));
    ScriptedPrompter prompter;
    ScriptedInput input;
    CustomerDesk desk(store);
    DeskSteps steps(desk, prompter, input);
    // The lists are filled before the lock, so the desk knows 张三 and the commands at position 1
    // get as far as the book.
    desk.fillCustomerLists();
    ForeignClient other(store.filePath());
    other.execute("BEGIN EXCLUSIVE");
    // The failed insert refills nothing: the lists keep the names they showed.
    expectCommandsReportFailures(desk, steps, input, 1);
    EXPECT_EQ(desk.knownNames(), TextList{gbk("张三")});
    other.execute("ROLLBACK");
    // Once the lock is gone the book shows 张三 alone: the failed rename, delete and insert left
    // nothing behind.
    EXPECT_EQ(desk.fillCustomerLists(), entries({"张三"}));
    EXPECT_EQ(valueOf(store.loadCustomer(gbk("张三")))->slip, "");
}

} // namespace
} // namespace lorvane
