#include "support/fakes.h"
#include "tally/tally_command.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::gbk;

TallyInput input(const char* slip, int customerRow, bool autoClear)
{
    TallyInput in;
    in.slip = gbk(slip);
    in.keywordText = gbk("号.数.码.买.下.压");
    in.autoClear = autoClear;
    in.customerRow = customerRow;
    in.time = {2024, 2, 10, 9, 5, 3};
    in.ledger.setEntry(1, "10");
    return in;
}

struct CommandCase {
    int customerRow;
    bool autoClear;
    bool save;
    bool notSavedNotice;
    const char* slipAfter;
};

// Where the tally goes decides the notice and the save; the slip box follows auto-clear.
TEST(TallyCommand, NoticeSaveAndSlipFollowTheSelectedEntry)
{
    const CommandCase cases[] = {
        {0, true, false, true, ""},
        {2, true, true, false, ""},
        {-1, false, false, false, "01=5 07=x各0\r\n\r\n【此单已统计 2024/02/10 09:05:03】\r\n"},
        {1, false, true, false, "01=5 07=x各0\r\n\r\n【此单已统计 2024/02/10 09:05:03】\r\n"},
    };
    for (const CommandCase& c : cases) {
        const TallyOutcome out = tallySlip(input("01=5 07=x各0", c.customerRow, c.autoClear));
        SCOPED_TRACE(c.customerRow);
        EXPECT_EQ(out.ledger.entry(1), "15");
        EXPECT_EQ(out.save, c.save);
        EXPECT_EQ(out.slip, gbk(c.slipAfter));
        // The bad amount of "各0" is reported first, twice (one per sweep), before any notice.
        ASSERT_EQ(out.reports.size(), c.notSavedNotice ? 3u : 2u);
        EXPECT_EQ(out.reports[0].text(), gbk("下注金额有错，请重新核对。"));
        if (c.notSavedNotice) {
            EXPECT_EQ(out.reports.back().icon(), MessageIcon::Information);
            EXPECT_EQ(out.reports.back().title(), gbk("注意"));
        }
    }
}

} // namespace
} // namespace lorvane
