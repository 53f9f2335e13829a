#include "support/fakes.h"
#include "tally/tally_slip.h"
#include "tally/tally_notices.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::gbk;

TallyInput input(const char* slip, BoardOwner owner, bool autoClear)
{
    TallyInput in;
    in.slip = gbk(slip);
    in.keywordText = gbk("号.数.码.买.下.压");
    in.autoClear = autoClear;
    in.owner = std::move(owner);
    in.time = {2024, 2, 10, 9, 5, 3};
    in.ledger.setEntry(1, "10");
    return in;
}

struct CommandCase {
    BoardOwner owner;
    bool autoClear;
    bool save;
    bool notSavedNotice;
    const char* slipAfter;
};

// Whose board it is decides the notice and the save; the slip box follows auto-clear.
TEST(TallyCommand, NoticeSaveAndSlipFollowTheBoardsOwner)
{
    const CommandCase cases[] = {
        {BoardOwner::total(), true, false, true, ""},
        {BoardOwner::customer(gbk("张三")), true, true, false, ""},
        // A board that failed to load belongs to nobody: counted, not stored, and said so.
        {BoardOwner::nobody(), false, false, true, "01=5 07=x各0\r\n\r\n【此单已统计 2024/02/10 09:05:03】\r\n"},
        {BoardOwner::customer(gbk("李四")), false, true, false,
            "01=5 07=x各0\r\n\r\n【此单已统计 2024/02/10 09:05:03】\r\n"},
    };
    for (const CommandCase& c : cases) {
        const Outcome<TallyResult> out = tallySlip(input("01=5 07=x各0", c.owner, c.autoClear));
        SCOPED_TRACE(static_cast<int>(c.owner.kind()));
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(out->ledger.entry(1), "15");
        EXPECT_EQ(out->save, c.save);
        EXPECT_EQ(out->slip, gbk(c.slipAfter));
        // The bad amount of "各0" is reported first, twice (one per sweep), before any notice.
        ASSERT_EQ(out.reports().size(), c.notSavedNotice ? 3u : 2u);
        EXPECT_EQ(out.reports()[0].text(), gbk("下注金额有错，请重新核对。"));
        if (c.notSavedNotice) {
            EXPECT_EQ(out.reports().back().icon(), MessageIcon::Information);
            EXPECT_EQ(out.reports().back().title(), gbk("注意"));
            EXPECT_TRUE(out.reports().back().is(notices::NotSaved));
        }
    }
}

// A blank slip is refused before anything is counted, stamped or saved.
TEST(TallyCommand, BlankSlipIsRefused)
{
    for (const char* slip : {"", "   ", "\r\n\r\n", "　\t　\r\n"}) {
        SCOPED_TRACE(slip);
        const Outcome<TallyResult> out = tallySlip(input(slip, BoardOwner::customer(gbk("张三")), false));
        EXPECT_FALSE(out.ok());
        ASSERT_EQ(out.reports().size(), 1u);
        EXPECT_TRUE(out.reports()[0].is(notices::EmptySlip));
        EXPECT_EQ(out.reports()[0].text(), gbk("单子是空的，没有统计。"));
    }
    EXPECT_TRUE(tallySlip(input(" 01=5 ", BoardOwner::total(), true)).ok());
}

} // namespace
} // namespace lorvane
