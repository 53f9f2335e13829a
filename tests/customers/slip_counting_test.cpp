// The steps of a tally into a real book file: the counted-slip look-up and the answers to it, and
// the journaled store, as the window and the tool both run them.

#include "customers/customer_desk.h"
#include "customers/customer_notices.h"
#include "customers/file_book.h"
#include "customers/slip_counting.h"
#include "support/fakes.h"
#include "support/temp_folder.h"
#include "tally/tally_notices.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::gbk;
using test::TempFolder;

class SlipCountingTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_book.open(m_folder.path()));
        m_desk.fillCustomerLists(); // a new book holds 张三
    }

    // A tally of `slip` on what 张三's row holds (or on an empty board for another owner), as the
    // user answered the look-up.
    TallyRun run(const char* slip, BoardOwner owner, std::optional<CountDecision> decided = CountDecision{})
    {
        TallyRun run;
        run.input.slip = gbk(slip);
        run.input.keywordText = gbk("号.数.码.买.下.压");
        run.input.autoClear = false;
        run.input.time = {2024, 2, 10, 9, 5, 3};
        run.input.doubts = true;
        run.input.countFrom = decided->countFrom;
        run.countedBefore = decided->countedBefore;
        run.owner = std::move(owner);
        if (run.owner.isCustomer()) {
            Outcome<Board> loaded = m_desk.loadCustomerToBoard(1);
            EXPECT_TRUE(loaded.ok());
            run.input.ledger = loaded->ledger;
            run.stored = loaded->stored;
        }
        return run;
    }
    Outcome<Board> count(const TallyRun& run) { return storeTally(m_desk, run, tallySlip(run.input)); }
    std::size_t journalSize() { return m_book.journal(std::nullopt)->size(); }

    TempFolder m_folder;
    FileBook m_book;
    CustomerDesk m_desk{m_book};
    const BoardOwner m_zhang = BoardOwner::customer(gbk("张三"));
};

// Whose board it is decides the store and the notice: a customer's tally is stored and journaled
// with the whole slip; the total slip's and a board that failed to load are counted, shown, stored
// nowhere, and say so after the tally's own reports.
TEST_F(SlipCountingTest, StoreFollowsTheBoardsOwner)
{
    for (const BoardOwner& owner : {BoardOwner::total(), BoardOwner::nobody(), m_zhang}) {
        SCOPED_TRACE(static_cast<int>(owner.kind()));
        const std::size_t entries = journalSize();
        const Outcome<Board> counted = count(run("01=5 07=x各0", owner));
        ASSERT_TRUE(counted.ok());
        EXPECT_EQ(counted->owner, owner);
        EXPECT_EQ(counted->slip, gbk("01=5 07=x各0\r\n\r\n【此单已统计 2024/02/10 09:05:03】\r\n"));
        EXPECT_EQ(counted->ledger.entry(1), "5");
        ASSERT_EQ(counted.reports().size(), owner.isCustomer() ? 2u : 3u);
        EXPECT_TRUE(counted.reports()[0].is(notices::BadAmount));
        if (!owner.isCustomer()) {
            EXPECT_EQ(counted.reports().back().icon(), MessageIcon::Information);
            EXPECT_EQ(counted.reports().back().title(), gbk("注意"));
            EXPECT_TRUE(counted.reports().back().is(notices::NotSaved));
            EXPECT_EQ(journalSize(), entries);
            continue;
        }
        EXPECT_EQ(journalSize(), entries + 1);
        EXPECT_EQ(m_book.journal(gbk("张三"))->back().slip, gbk("01=5 07=x各0"));
        const Outcome<std::optional<CustomerRecord>> row = m_book.loadCustomer(gbk("张三"));
        EXPECT_EQ((**row).amounts[0], "5");
        // The board is the row as stored, from which the next save starts.
        ASSERT_TRUE(counted->stored);
        EXPECT_EQ(counted->stored->ledger.entry(1), "5");
    }
}

// A slip that reads no bet is no tally: nothing stored or journaled, the tally's reports then why.
TEST_F(SlipCountingTest, ASlipWithoutBetsStoresNothing)
{
    const Outcome<Board> counted = count(run("谢谢老板", m_zhang));
    EXPECT_FALSE(counted.ok());
    ASSERT_FALSE(counted.reports().empty());
    EXPECT_TRUE(counted.reports().back().is(notices::NothingCounted));
    EXPECT_EQ(journalSize(), 0u);
}

// The journal and the stamp a tally left in the box say what was counted; the question offers only
// the answers that mean something, and each answer decides where counting starts and what the
// store checks again under the lock.
TEST_F(SlipCountingTest, CountedBeforeAndTheAnswers)
{
    const CountedBefore fresh = lookUpCountedSlip(m_desk, m_zhang, gbk("01=5"), ReadStamps::Yes);
    EXPECT_FALSE(fresh.part);
    EXPECT_EQ(fresh.inJournal, 0u);
    EXPECT_FALSE(countQuestion(fresh));
    for (const CountAnswer answer : {CountAnswer::CountNewPart, CountAnswer::CountAgain, CountAnswer::DoNotCount}) {
        const std::optional<CountDecision> decided = decideCount(fresh, answer);
        ASSERT_TRUE(decided);
        EXPECT_EQ(decided->countFrom, 0u);
        EXPECT_EQ(decided->countedBefore, 0u);
    }
    ASSERT_TRUE(count(run("01=5", m_zhang)).ok());

    const CountedBefore whole = lookUpCountedSlip(m_desk, m_zhang, gbk("01=5\r\n\r\n"), ReadStamps::No);
    ASSERT_TRUE(whole.part);
    EXPECT_TRUE(whole.part->whole);
    EXPECT_FALSE(whole.part->newPart);
    EXPECT_EQ(whole.part->time, gbk("2024/02/10 09:05:03"));
    const std::optional<CountQuestion> asked = countQuestion(whole);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->question.is(notices::CountedBefore));
    EXPECT_NE(std::string_view(asked->question.text()).find(std::string_view(gbk("09:05:03"))), std::string_view::npos);
    EXPECT_EQ(asked->buttons, (TextList{gbk("再统计一次"), gbk("取消")}));
    EXPECT_EQ(asked->answers, (std::vector<CountAnswer>{CountAnswer::CountAgain, CountAnswer::DoNotCount}));
    EXPECT_FALSE(decideCount(whole, CountAnswer::DoNotCount));
    const std::optional<CountDecision> again = decideCount(whole, CountAnswer::CountAgain);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->countFrom, 0u);
    EXPECT_FALSE(again->countedBefore);

    const CountedBefore start = lookUpCountedSlip(m_desk, m_zhang, gbk("01=5\r\n02=6"), ReadStamps::No);
    ASSERT_TRUE(start.part);
    EXPECT_FALSE(start.part->whole);
    EXPECT_TRUE(start.part->newPart);
    EXPECT_EQ(countQuestion(start)->buttons, (TextList{gbk("只统计新增部分"), gbk("再统计一次"), gbk("取消")}));
    const std::optional<CountDecision> rest = decideCount(start, CountAnswer::CountNewPart);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->countFrom, 4u);
    EXPECT_EQ(rest->countedBefore, 4u);
    const Outcome<Board> counted = count(run("01=5\r\n02=6", m_zhang, rest));
    ASSERT_TRUE(counted.ok());
    EXPECT_EQ(counted->ledger.entry(1), "5");
    EXPECT_EQ(counted->ledger.entry(2), "6");

    // A stamp covers what stands before it, for any board, when the box's stamps are read.
    const Text stamped = gbk("07=1\r\n\r\n【此单已统计 2024/02/10 21:30:00】\r\n08=2");
    EXPECT_FALSE(lookUpCountedSlip(m_desk, BoardOwner::total(), stamped, ReadStamps::No).part);
    const CountedBefore byStamp = lookUpCountedSlip(m_desk, BoardOwner::total(), stamped, ReadStamps::Yes);
    ASSERT_TRUE(byStamp.part);
    EXPECT_EQ(byStamp.part->clockTime(), gbk("21:30:00"));
    EXPECT_TRUE(byStamp.part->newPart);
    EXPECT_FALSE(byStamp.inJournal);
    const std::optional<CountDecision> afterStamp = decideCount(byStamp, CountAnswer::CountNewPart);
    EXPECT_EQ(std::string_view(stamped).substr(afterStamp->countFrom), std::string_view(gbk("08=2")));
}

// Counted by another window or script between the look-up and the store: the store finds it under
// the lock and refuses, storing nothing; counting again on purpose stores it.
TEST_F(SlipCountingTest, CountedMeanwhileIsRefusedUnderTheLock)
{
    const CountedBefore looked = lookUpCountedSlip(m_desk, m_zhang, gbk("09=3"), ReadStamps::Yes);
    const std::optional<CountDecision> decided = decideCount(looked, CountAnswer::CountAgain);
    const TallyRun mine = run("09=3", m_zhang, decided);
    ASSERT_TRUE(count(run("09=3", m_zhang)).ok());
    const Outcome<Board> refused = count(mine);
    EXPECT_TRUE(refused.has(notices::SlipCountedMeanwhile));
    EXPECT_EQ(journalSize(), 1u);
    EXPECT_EQ((**m_book.loadCustomer(gbk("张三"))).amounts[8], "3");

    const Outcome<Board> again = count(run("09=3", m_zhang, decideCount(looked, CountAnswer::CountAgain)));
    EXPECT_TRUE(again.has(notices::SlipCountedMeanwhile));
    TallyRun onPurpose = run("09=3", m_zhang);
    onPurpose.countedBefore.reset();
    ASSERT_TRUE(count(onPurpose).ok());
    EXPECT_EQ((**m_book.loadCustomer(gbk("张三"))).amounts[8], "6");
}

} // namespace
} // namespace lorvane
