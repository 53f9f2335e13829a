#include "support/fakes.h"
#include "tally/audit/doubts.h"
#include "tally/slip_sender.h"
#include "tally/tally_engine.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::gbk;

const char* const Keywords = "号.数.码.买.下.压";

TextList bookNames()
{
    return {gbk("张三"), gbk("老王"), gbk("陈姐"), gbk("马姐"), gbk("小红")};
}

struct SenderCase {
    const char* slip;
    const char* name; // "" for none
    bool known;
    const char* rest; // the slip as the box takes it
};

// Chat programs copy a message with its sender first; the book decides what is a name.
TEST(SlipSender, NameAtTheStartOfAChatMessage)
{
    const SenderCase cases[] = {
        // The three forms a chat program copies, and a name alone on its line.
        {"老王：\r\n鼠各10", "老王", true, "鼠各10"},
        {"老王:\r\n鼠各10", "老王", true, "鼠各10"},
        {"陈姐 21:03\r\n07=50", "陈姐", true, "07=50"},
        {"陈姐  9:03:59\r\n07=50", "陈姐", true, "07=50"},
        {"陈姐 2026/12/18 21:03:05\r\n07=50", "陈姐", true, "07=50"},
        {"陈姐\t12-18 21:03\n07=50", "陈姐", true, "07=50"},
        {"老王\r\n鼠各10", "老王", true, "鼠各10"},
        {"老王：21:03\r\n07=50", "老王", true, "07=50"},
        {"老王： 21:03\r\n07=50", "老王", true, "07=50"},
        // The bets on the colon's own line stay; blank lines before the name go with it.
        {"老王：鼠各10\r\n07=5", "老王", true, "鼠各10\r\n07=5"},
        {"\r\n　老王 ：  07=50", "老王", true, "07=50"},
        // A known name is taken even where its characters count (马, 小, 红).
        {"马姐：\r\n鼠各10", "马姐", true, "鼠各10"},
        {"小红\r\n07=50", "小红", true, "07=50"},
        // Unknown names are offered, and the slip keeps them until they are added.
        {"小李：\r\n鼠各10", "小李", false, "小李：\r\n鼠各10"},
        {"阿May 21:03\r\n07=50", "阿May", false, "阿May 21:03\r\n07=50"},
        {"老李\r\n鼠各10", "老李", false, "老李\r\n鼠各10"},
        // No name: bets, a line the next line's 各 belongs to, a sentence, a name with nothing after.
        {"马各20", "", false, "马各20"},
        {"龙马\r\n各10", "", false, "龙马\r\n各10"},
        {"马姐\r\n各10", "", false, "马姐\r\n各10"},
        {"龙马：各10", "", false, "龙马：各10"},
        {"01.02.03\r\n各10", "", false, "01.02.03\r\n各10"},
        {"07=50 21:03\r\n鼠各10", "", false, "07=50 21:03\r\n鼠各10"},
        {"收到，谢谢\r\n07=50", "", false, "收到，谢谢\r\n07=50"},
        {"今天晚上的单\r\n07=50", "", false, "今天晚上的单\r\n07=50"},
        {"小双\r\n07=50", "", false, "小双\r\n07=50"},
        {"老王 再来\r\n07=50", "", false, "老王 再来\r\n07=50"},
        {"老王：", "", false, "老王："},
        {"21:03\r\n07=50", "", false, "21:03\r\n07=50"},
        {"", "", false, ""},
    };
    for (const SenderCase& c : cases) {
        SCOPED_TRACE(c.slip);
        const Text slip = gbk(c.slip);
        const SlipSender sender = slipSender(slip, bookNames(), tableWords(FixedZodiacYear, gbk(Keywords)));
        EXPECT_EQ(sender.name, gbk(c.name));
        EXPECT_EQ(sender.known, c.known);
        EXPECT_EQ(sender.length == 0, *c.name == '\0');
        EXPECT_EQ(withoutSender(slip, sender), gbk(c.rest));
    }
}

// The name line, taken off a known sender's slip, counts nothing and raises no doubt, whatever its
// characters and the time after it would have counted on the next bet.
TEST(SlipSender, TheSlipOfAKnownSenderCountsOnlyItsBets)
{
    const struct {
        const char* slip;
        const char* bets;
    } cases[] = {
        {"老王：\r\n鼠各10", "鼠各10"},
        {"陈姐 21:03\r\n07=50", "07=50"},
        {"陈姐 21:03\r\n鼠各10", "鼠各10"},
        {"马姐：\r\n鼠各10", "鼠各10"},
        {"小红 2026/12/18 21:03\r\n龙各5 07=50", "龙各5 07=50"},
    };
    const DoubtWords words = tableWords(FixedZodiacYear, gbk(Keywords));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slip);
        const Text slip = gbk(c.slip);
        const Text boxed = withoutSender(slip, slipSender(slip, bookNames(), words));
        BetLedger counted, expected;
        TallyAudit audit;
        (void)TallyEngine().run(boxed, gbk(Keywords), true, counted, FixedZodiacYear, &audit);
        (void)TallyEngine().run(gbk(c.bets), gbk(Keywords), true, expected, FixedZodiacYear);
        EXPECT_EQ(counted.entries(), expected.entries());
        EXPECT_TRUE(findDoubts(audit, words).empty());
    }
}

TEST(SlipSender, BetLikeRunsTellASlipFromChat)
{
    const struct {
        const char* text;
        bool slip;
    } cases[] = {
        {"07=50", true},
        {"老王：\r\n鼠各10", true},
        {"龙马各号100", true},
        {"鼠各-90", true},
        {"01.02各 压5", false},
        {"01.02各压5", true},
        {"好的，收到", false},
        {"各位晚上好", false},
        {"明天=后天", false},
        {"07 = 50", false},
        {"21:03", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hasBetLikeRun(gbk(c.text), gbk(Keywords)), c.slip);
    }
    // The bytes of 各 (B8 F7) across two characters, 案 (B0 B8) and F7 31, are no 各.
    EXPECT_FALSE(hasBetLikeRun(Text("\xB0\xB8\xF7" "10"), gbk(Keywords)));
}

} // namespace
} // namespace lorvane
