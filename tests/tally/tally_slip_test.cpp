#include "support/fakes.h"
#include "tally/tally_slip.h"
#include "tally/tally_notices.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::gbk;

TallyInput input(const char* slip, bool autoClear)
{
    TallyInput in;
    in.slip = gbk(slip);
    in.keywordText = gbk("号.数.码.买.下.压");
    in.autoClear = autoClear;
    in.time = {2024, 2, 10, 9, 5, 3};
    in.ledger.setEntry(1, "10");
    return in;
}

// The slip box follows auto-clear; whose board it is, and so whether it is stored, is the store's
// to say (customers/slip_counting.h).
TEST(TallyCommand, SlipBoxFollowsAutoClear)
{
    const struct {
        bool autoClear;
        const char* slipAfter;
    } cases[] = {
        {true, ""},
        {false, "01=5 07=x各0\r\n\r\n【此单已统计 2024/02/10 09:05:03】\r\n"},
    };
    for (const auto& c : cases) {
        const Outcome<TallyResult> out = tallySlip(input("01=5 07=x各0", c.autoClear));
        SCOPED_TRACE(c.autoClear);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(out->ledger.entry(1), "15");
        EXPECT_EQ(out->slip, gbk(c.slipAfter));
        // The bad amount of "各0" is reported twice (one per sweep), and nothing else.
        ASSERT_EQ(out.reports().size(), 2u);
        EXPECT_EQ(out.reports()[0].text(), gbk("下注金额有错，请重新核对。"));
        EXPECT_TRUE(out.reports()[1].is(notices::BadAmount));
    }
}

// Only the part after `countFrom` is counted, read and doubted; the box is stamped whole, and a
// rewrite leaves the part counted before as it was.
TEST(TallyCommand, OnlyTheNewPartIsCountedAndTheWholeSlipStamped)
{
    TallyInput in = input("01=5\r\n18 = 50\r\n", false);
    in.countFrom = 6;
    in.doubts = true;
    const Outcome<TallyResult> out = tallySlip(in);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->ledger.entry(1), "10");
    EXPECT_EQ(out->ledger.entry(18), "");
    EXPECT_EQ(out->audit.slip, gbk("18 = 50\r\n"));
    EXPECT_EQ(out->slip, gbk("01=5\r\n18 = 50\r\n\r\n\r\n【此单已统计 2024/02/10 09:05:03】\r\n"));
    ASSERT_EQ(out->doubts.size(), 1u);

    const TallyInput rewritten = rewrittenInput(in, out->doubts);
    EXPECT_EQ(rewritten.slip, gbk("01=5\r\n18=50\r\n"));
    EXPECT_EQ(rewritten.countFrom, 6u);
    const Outcome<TallyResult> again = tallySlip(rewritten);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->ledger.entry(1), "10");
    EXPECT_EQ(again->ledger.entry(18), "50");
    EXPECT_TRUE(again->doubts.empty());

    // The new part blank: nothing to count.
    in.slip = gbk("01=5\r\n\r\n");
    in.countFrom = 6;
    EXPECT_TRUE(tallySlip(in).has(notices::EmptySlip));
}

// A blank slip is refused before anything is counted, stamped or saved.
TEST(TallyCommand, BlankSlipIsRefused)
{
    for (const char* slip : {"", "   ", "\r\n\r\n", "　\t　\r\n"}) {
        SCOPED_TRACE(slip);
        const Outcome<TallyResult> out = tallySlip(input(slip, false));
        EXPECT_FALSE(out.ok());
        ASSERT_EQ(out.reports().size(), 1u);
        EXPECT_TRUE(out.reports()[0].is(notices::EmptySlip));
        EXPECT_EQ(out.reports()[0].text(), gbk("单子是空的，没有统计。"));
    }
    EXPECT_TRUE(tallySlip(input(" 01=5 ", true)).ok());
}

} // namespace
} // namespace lorvane
