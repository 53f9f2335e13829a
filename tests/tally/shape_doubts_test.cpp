#include "support/fakes.h"
#include "support/slip_generator.h"
#include "tally/audit/doubts.h"
#include "tally/audit/shape_doubts.h"
#include "tally/tally_engine.h"
#include "tally/tally_notices.h"
#include "tally/tally_slip.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace lorvane {
namespace {

using test::gbk;

const char* const Keywords = "号.数.码.买.下.压";

struct Read {
    BetLedger board;
    TallyAudit audit;
    std::vector<Doubt> doubts;
};

Read readSlip(const Text& slip)
{
    Read read;
    (void)TallyEngine().run(slip, gbk(Keywords), true, read.board, FixedZodiacYear, &read.audit);
    read.doubts = findDoubts(read.audit, tableWords(FixedZodiacYear, gbk(Keywords)));
    return read;
}

std::vector<std::string> shown(const std::vector<Doubt>& doubts)
{
    std::vector<std::string> out;
    for (const Doubt& doubt : doubts)
        out.push_back(std::to_string(doubt.firstLine) + '-' + std::to_string(doubt.lastLine) + ' '
            + gbkToUtf8(doubt.reason));
    return out;
}

// "18=50 05=10": the board the customer meant, every other entry untouched.
std::map<int, std::string> boardOf(const BetLedger& board)
{
    std::map<int, std::string> out;
    for (int n = 1; n <= 49; ++n)
        if (!board.entry(n).empty())
            out[n] = board.entry(n).bytes();
    return out;
}

std::map<int, std::string> meant(const std::string& pairs)
{
    std::map<int, std::string> out;
    std::istringstream in(pairs);
    std::string pair;
    while (in >> pair) {
        const std::size_t eq = pair.find('=');
        out[std::stoi(pair.substr(0, eq))] = pair.substr(eq + 1);
    }
    return out;
}

struct ShapeCase {
    const char* slip;
    std::vector<std::string> doubts; // "first-last reason"
    const char* rewritten; // the slip after 按建议改写, or nullptr where nothing is offered
    const char* board; // what the customer meant, as the rewritten slip counts it
};

class BetShapes : public ::testing::TestWithParam<ShapeCase> { };

// Every shape below counted silently and wrongly before: each is named now, and where one reading
// is plain the rewrite counts exactly what the customer meant and raises nothing more.
TEST_P(BetShapes, AreDoubtedAndRewrittenAsMeant)
{
    const ShapeCase& c = GetParam();
    const Read read = readSlip(gbk(c.slip));
    EXPECT_EQ(shown(read.doubts), c.doubts);
    if (c.rewritten == nullptr) {
        EXPECT_FALSE(anyRewrite(read.doubts));
        return;
    }
    const Text rewritten = rewrittenSlip(read.audit.slip, read.doubts);
    EXPECT_EQ(gbkToUtf8(rewritten), c.rewritten);
    const Read again = readSlip(rewritten);
    EXPECT_EQ(shown(again.doubts), std::vector<std::string>());
    EXPECT_EQ(boardOf(again.board), meant(c.board));
}

// 2024's table: 鼠 05 17 29 41, 牛 04 16 28 40, 龙 01 13 25 37 49, 蛇 12 24 36 48, 马 11 23 35 47.
const ShapeCase kShapes[] = {
    // A pair bet with blanks around its =, or a number of one digit.
    {"18 = 50 鼠各10", {"1-1 “18 = 50”没有计入：等号两边有空格，“18”按后面那一注的金额计入了"},
        "18=50 鼠各10", "18=50 05=10 17=10 29=10 41=10"},
    {"49 = 100", {"1-1 “49 = 100”没有计入：等号两边有空格"}, "49=100", "49=100"},
    {"7=50 鼠各10", {"1-1 “7=50”的号码只写了一位，没有计入"}, "07=50 鼠各10",
        "07=50 05=10 17=10 29=10 41=10"},
    {"０５ ＝ １００", {"1-1 “０５ ＝ １００”没有计入：等号两边有空格"}, "05=100", "05=100"},
    // Numbers of one digit in a list.
    {"5 15 25各10", {"1-1 号码“5”只写了一位，没有计入"}, "05 15 25各10", "05=10 15=10 25=10"},
    {"3.7.9各10", {"1-1 号码“3”“7”“9”只写了一位，没有计入"}, "03.07.09各10", "03=10 07=10 09=10"},
    {"7各20", {"1-1 号码“7”只写了一位，没有计入"}, "07各20", "07=20"},
    {"1,2,3各10", {"1-1 号码“1”“2”“3”只写了一位，没有计入"}, "01,02,03各10", "01=10 02=10 03=10"},
    // Ranges.
    {"01-05各10", {"1-1 “01-05”只计入了 01 和 05"}, "01.02.03.04.05各10", "01=10 02=10 03=10 04=10 05=10"},
    {"01到05各10", {"1-1 “01到05”只计入了 01 和 05"}, "01.02.03.04.05各10", "01=10 02=10 03=10 04=10 05=10"},
    {"01～05各10", {"1-1 “01～05”只计入了 01 和 05"}, "01.02.03.04.05各10", "01=10 02=10 03=10 04=10 05=10"},
    {"8至12各5", {"1-1 “8至12”只计入了 12"}, "08.09.10.11.12各5", "08=5 09=5 10=5 11=5 12=5"},
    // Numbers written together.
    {"010203各10", {"1-1 “010203”的号码连在一起写，统计按 01 02 03 10 20 计入了"}, "01.02.03各10",
        "01=10 02=10 03=10"},
    {"101各5", {"1-1 “101”的号码连在一起写，统计按 01 10 计入了"}, nullptr, ""},
    // 号 between a number and its amount.
    {"07号50 鼠各10", {"1-1 “07号50”没有计入，“07”按后面那一注的金额计入了"}, "07=50 鼠各10",
        "07=50 05=10 17=10 29=10 41=10"},
    // A compound word read as two.
    {"红单双各10", {"1-1 “红单双”读成了“红单”和“双”，“双”不是“红双”"}, "红单红双各10",
        "01=10 07=10 13=10 19=10 23=10 29=10 35=10 45=10 02=10 08=10 12=10 18=10 24=10 30=10 34=10 40=10 "
        "46=10"},
    // A list and an amount without 各, or with 每个.
    {"蛇 10元", {"1-1 “蛇 10元”里没有“各”，这一注没有计入"}, "蛇各10元", "12=10 24=10 36=10 48=10"},
    {"龙 10", {"1-1 “龙 10”里没有“各”，这一注没有计入"}, "龙各10", "01=10 13=10 25=10 37=10 49=10"},
    {"陈姐：蛇每个10块", {"1-1 “蛇每个10块”里的“每个”统计不认识，这一注没有计入"}, "陈姐：蛇各10块",
        "12=10 24=10 36=10 48=10"},
    {"01,02,03,04 每个10", {"1-1 “01,02,03,04 每个10”里的“每个”统计不认识，这一注没有计入"},
        "01,02,03,04各10", "01=10 02=10 03=10 04=10"},
    {"01 02 03 100", {"1-1 “01 02 03 100”里没有“各”，这一注没有计入"}, "01 02 03各100",
        "01=100 02=100 03=100"},
    // The amount before its numbers.
    {"各10：01 02 03", {"1-1 “各10：01 02 03”的金额写在号码前面，这一注没有计入"}, "01 02 03各10",
        "01=10 02=10 03=10"},
    // Amounts in words and full-width digits.
    {"01各五十", {"1-1 金额“五十”不是数字，这一注没有计入"}, "01各50", "01=50"},
    {"02各一百二十元", {"1-1 金额“一百二十元”不是数字，这一注没有计入"}, "02各120元", "02=120"},
    {"０５＝１００", {"1-1 “０５＝１００”是全角写的，这一注没有计入"}, "05=100", "05=100"},
    {"01各  10", {"1-1 “各  10”的“各”和金额之间有空格，这一注没有计入"}, "01各10", "01=10"},
    // A bet without an amount.
    {"鼠各10 牛各20 马各", {"1-1 “马各”后面没有金额，这一注没有计入"}, nullptr, ""},
    {"07=50 08=50 09=", {"1-1 “09=”后面没有金额，这一注没有计入"}, nullptr, ""},
    // Corrections, cancels and repeats, which the tally cannot follow.
    {"改：刚才的马改成各30", {"1-1 “改”：这一行像是改单，按新下注计入了 120"}, nullptr, ""},
    {"取消刚才的01=50", {"1-1 “取消”：这一行像是取消下注，按新下注计入了 50"}, nullptr, ""},
    {"同上", {"1-1 “同上”：统计不知道指的是哪一张单子，没有照着计入"}, nullptr, ""},
    {"01各10\n照旧", {"2-2 “照旧”：统计不知道指的是哪一张单子，没有照着计入"}, nullptr, ""},
    // A chat program's header above a message: its time is no bet.
    {"老王 21:03\n鼠各10", {"1-1 “21:03”是时间，按 21 03 计入了下一注"}, "老王\n鼠各10", "05=10 17=10 29=10 41=10"},
    {"陈姐 20:15:07\r\n01.02各5", {"1-1 “20:15:07”是时间，按 20 15 07 计入了下一注"}, "陈姐\r\n01.02各5",
        "01=5 02=5"},
    // A total on the line of the bets.
    {"鼠各10，牛各10，马各10，总共150", {"1-1 客户写的总共 150，统计出 120"}, nullptr, ""},
};

INSTANTIATE_TEST_SUITE_P(Shapes, BetShapes, ::testing::ValuesIn(kShapes));

// The usual ways of writing a slip raise nothing.
TEST(BetShapes, UsualSlipsStayQuiet)
{
    const char* const usual[] = {
        "01.13.25各号10",
        "0头各20 1尾各20",
        "红单各10 绿双各10 蓝单各10",
        "龙马各88，18=99发财",
        "01=58 02=68发03=88财",
        "陈姐 21:03\n07=50",
        "老王 21:03\r\n07=50 08=20\r\n谢谢老板",
        "谢谢老板",
        "张三：早上好",
        "1. 龙马各10\n2. 01.02各20",
        "龙马各10 合计90",
        "鼠各10，牛各10，总共80",
        "二肖 龙马各20，特码 05各100 17各50",
        "01 02 03 04 05\n06 07 08各10",
        "01各10大洋，02各5个",
        "老板：01.02.03\n各50",
        "01=100 02各10",
        "01号 02号各10",
        "5合各10，1头单各5",
        "今天开07号",
        "收到100元",
        "蓝大单各10 绿小双各5",
    };
    for (const char* slip : usual)
        EXPECT_EQ(shown(readSlip(gbk(slip)).doubts), std::vector<std::string>()) << slip;
}

// The rewrites of one slip are made together, each where it stands, and a later rewrite over the
// same bytes is left out.
TEST(BetShapes, RewritesAreMadeTogether)
{
    const Read read = readSlip(gbk("18 = 50\r\n5 15各10\r\n蛇 10元\r\n谢谢"));
    ASSERT_EQ(read.doubts.size(), 3u);
    EXPECT_EQ(
        gbkToUtf8(rewrittenSlip(read.audit.slip, read.doubts)), "18=50\r\n05 15各10\r\n蛇各10元\r\n谢谢");

    std::vector<Doubt> overlapping(2);
    overlapping[0].rewrite = SlipRewrite{0, 4, Text("ab")};
    overlapping[1].rewrite = SlipRewrite{2, 6, Text("cd")};
    EXPECT_EQ(rewrittenSlip("012345678", overlapping).bytes(), "ab45678");
}

TEST(BetShapes, NumeralsHaveOnePlainReading)
{
    const std::pair<const char*, const char*> cases[] = {{"五十", "50"}, {"十", "10"}, {"十五", "15"},
        {"一百", "100"}, {"一百二十", "120"}, {"两千零五", "2005"}, {"壹佰", "100"}, {"三千", "3000"},
        {"一万", "10000"}, {"一百五", ""}, {"五五", ""}, {"百", ""}, {"零", ""}, {"十十", ""}};
    for (const auto& [words, digits] : cases)
        EXPECT_EQ(numeralDigits(gbk(words)).bytes(), digits) << words;
}

// A slip with no bet in it is said to be one, and nothing of it is taken for counted.
TEST(BetShapes, ASlipWithoutBetsCountsNothing)
{
    TallyInput input;
    input.keywordText = gbk(Keywords);
    input.doubts = true;
    for (const char* slip : {"同上", "谢谢老板", "蛇 10元", "01各0"}) {
        input.slip = gbk(slip);
        const Outcome<TallyResult> result = tallySlip(input);
        ASSERT_TRUE(result.ok()) << slip;
        EXPECT_TRUE(result.value().countedNothing) << slip;
    }
    input.slip = gbk("01=0");
    EXPECT_FALSE(tallySlip(input).value().countedNothing);
    input.doubts = false;
    input.slip = gbk("同上");
    EXPECT_TRUE(tallySlip(input).value().countedNothing);
    input.slip = gbk("01各10");
    EXPECT_FALSE(tallySlip(input).value().countedNothing);
}

// The pass is linear: a slip made only of doubtful lines raises one doubt a line, however long.
TEST(BetShapes, EveryDoubtfulLineOfALongSlipIsNamed)
{
    Text slip;
    const char* lines[] = {"18 = 50", "5 15 25各10", "01-05各10", "蛇 10元", "马各"};
    for (int i = 0; i < 2000; ++i)
        slip += gbk(lines[i % 5]) + "\r\n";
    const Read read = readSlip(slip);
    EXPECT_EQ(read.doubts.size(), 2000u);
    for (std::size_t i = 0; i < read.doubts.size(); ++i)
        ASSERT_EQ(read.doubts[i].firstLine, static_cast<std::int32_t>(i + 1));
}

} // namespace
} // namespace lorvane
