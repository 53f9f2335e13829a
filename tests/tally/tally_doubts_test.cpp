#include "support/fakes.h"
#include "support/slip_generator.h"
#include "tally/audit/doubts.h"
#include "tally/tally_engine.h"
#include "tally/tally_slip.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::gbk;

const char* const Keywords = "号.数.码.买.下.压";

TallyAudit auditOf(const Text& slip, bool filter = true, int year = FixedZodiacYear)
{
    BetLedger ledger;
    TallyAudit audit;
    (void)TallyEngine().run(slip, gbk(Keywords), filter, ledger, year, &audit);
    return audit;
}

// A doubt as "first-last reason", the reason in UTF-8.
std::vector<std::string> doubtsOf(const Text& slip, bool filter = true, int year = FixedZodiacYear)
{
    std::vector<std::string> shown;
    for (const Doubt& doubt : findDoubts(auditOf(slip, filter, year), tableWords(year, gbk(Keywords))))
        shown.push_back(std::to_string(doubt.firstLine) + '-' + std::to_string(doubt.lastLine) + ' '
            + gbkToUtf8(doubt.reason));
    return shown;
}

struct DoubtCase {
    const char* slip;
    std::vector<std::string> doubts;
};

class SlipsReadTwice : public ::testing::TestWithParam<DoubtCase> { };

TEST_P(SlipsReadTwice, RaiseTheirDoubtsAtTheirLines)
{
    EXPECT_EQ(doubtsOf(gbk(GetParam().slip)), GetParam().doubts);
}

const DoubtCase kDoubtfulSlips[] = {
    // A category word in a name, a greeting or chat rides on the bet below it.
    {"陈小姐：老板，帮我下\n蛇各号100 兔各码50\n大单各20\n48=500\n谢谢",
        {"1-2 “陈小姐：”里的“小”按 01–24 计入了下一注"}},
    {"马上到\r\n01各10", {"1-2 “马上到”里的“马”按 11 23 35 47 计入了下一注"}},
    {"大家好，马上到\n\n01各10",
        {"1-3 “大家好，”里的“大”按 25–49 计入了下一注", "1-3 “马上到”里的“马”按 11 23 35 47 计入了下一注"}},
    {"01各10 小马哥\n02各20", {"1-2 “小马哥”里的“小”“马”计入了下一注"}},
    // On the line of the bet itself, chat before it rides the same way.
    {"老板 今晚的单子：鼠牛各20 虎兔各10", {"1-1 “今晚的单子：”里的“单”按 25 个号码计入了下一注"}},
    {"陈小姐：蛇各号100\n大哥，01 02各5", {"1-1 “陈小姐：”里的“小”按 01–24 计入了下一注",
                                              "2-2 “大哥，”里的“大”按 25–49 计入了下一注"}},
    {"12:30下单\n01各10", {"1-2 “30下单”里的“30”“单”计入了下一注"}},
    // Numbers glued to chat ride the same way; a list below a name does not.
    {"2024年\n01各10", {"1-2 “2024年”里的“2024”按 02 20 24 计入了下一注"}},
    {"老板：01 02\n手机13800138000\n03各10", {"2-3 “手机13800138000”里的“13800138000”按 01 13 38 计入了下一注"}},
    // An amount in words: the tally takes the next digits it finds, and the bet there is lost.
    {"今天的单\n01各五十\n02各5，",
        {"1-2 “今天的单”里的“单”按 25 个号码计入了下一注",
            "2-3 金额“五十”不是数字，这一注取了第 3 行的 02 作金额，第 3 行的下注没有计入"}},
    {"03.04各五十\n０５=１００\n鼠牛各号30",
        {"1-3 金额“五十”不是数字，这一注取了第 3 行的 05 作金额，第 3 行的下注没有计入",
            "2-2 “０５=１００”是全角写的，这一注没有计入"}},
    {"龙各８８\n马各８８元", {"1-2 金额“８８”不是数字，这一注取了第 2 行的 11 作金额，第 2 行的下注没有计入",
                                 "2-2 金额“８８元”不是数字，没有计入"}},
    {"01各五十 鼠各10", {"1-1 金额“五十”不是数字，这一注取了“鼠”的 05 作金额，后面的下注没有计入"}},
    {"01各  10，02各5，", {"1-1 “各”和金额之间有空格，这一注取了后面的 10 作金额，后面的下注没有计入"}},
    {"01各块10，02各5，", {"1-1 “各”后面的“块”不是金额，这一注取了后面的 10 作金额，后面的下注没有计入"}},
    // An amount on the line below a bare 各 is not read: the bet counts nothing.
    {"01各\n50", {"1-1 “01各”后面没有金额，这一注没有计入"}},
    {"01各\n50\n02各5，", {"1-3 “各”后面没有金额，这一注取了第 2 行的 50 作金额，第 3 行的下注没有计入"}},
    {"各位老板好\n01各10", {"1-2 “各位老板好”里的“各”前面没有号码，取了第 2 行的 01 作金额，第 2 行的下注没有计入"}},
    // Numerals, full-width digits and ＝ where the tally wants ASCII digits.
    {"龙各５０\n01＝58 02＝68",
        {"1-1 金额“５０”不是数字，这一注没有计入", "2-2 “01＝58”是全角写的，这一注没有计入",
            "2-2 “02＝68”是全角写的，这一注没有计入"}},
    {"01各十块 02=五十", {"1-1 金额“十块”不是数字，这一注没有计入", "1-1 “02=五十”的金额不是数字，这一注没有计入"}},
    {"01各五十元", {"1-1 金额“五十元”不是数字，这一注没有计入"}},
    {"０１.０２各10", {"1-1 “０１.０２”是全角写的，这一注没有计入"}},
    {"01各  10", {"1-1 “各  10”的“各”和金额之间有空格，这一注没有计入"}},
    // Words the table does not know.
    {"家禽各20 野兽各5",
        {"1-1 “家禽”不是统计认识的词，这一注没有计入", "1-1 “野兽”不是统计认识的词，这一注没有计入"}},
    {"买前肖各号10", {"1-1 “前肖”不是统计认识的词，这一注没有计入"}},
    {"家禽各五十", {"1-1 “家禽”不是统计认识的词，这一注没有计入", "1-1 金额“五十”不是数字，这一注没有计入"}},
    // A category word glued to the amount before it belongs to that bet, after its amount.
    {"鼠各10牛各10", {"1-1 “牛”紧跟在金额后面，没有计入"}},
    {"01各10龙马各5，02各5", {"1-1 “龙”紧跟在金额后面，没有计入"}},
    // A stated total that disagrees with the count.
    {"01各10 02各20\n合计50", {"2-2 客户写的合计 50，统计出 30"}},
    {"鼠牛各10，虎兔各20\n  共计：180元。", {"2-2 客户写的共计 180，统计出 240"}},
    {"龙各５０\n总共５０", {"1-1 金额“５０”不是数字，这一注没有计入", "2-2 客户写的总共 50，统计出 0"}},
    // A total above or between the bets is read as a number of the bet below it.
    {"01各10 02各20\n合计30\n03各10\n合计15",
        {"2-3 “合计30”里的“30”按 30 计入了下一注", "4-4 客户写的合计 15，统计出 20"}},
    {"合计30\n01各10，02各20，", {"1-2 “合计30”里的“30”按 30 计入了下一注", "1-1 客户写的合计 30，统计出 40"}},
    {"01各10\n合计10\n02各20\n合计30",
        {"2-3 “合计10”里的“10”按 10 计入了下一注", "4-4 客户写的合计 30，统计出 40"}},
};

INSTANTIATE_TEST_SUITE_P(Doubts, SlipsReadTwice, ::testing::ValuesIn(kDoubtfulSlips));

// Slips written the usual way, and the slips the benchmarks and the fuzzer start from: a doubt on
// any of them is a false alarm.
const char* const kUsualSlips[] = {
    "01各10 02各20\n龙马各50\n18=99 20=50",
    "01各10 02各20\r\n龙马各50\r\n18=99 20=50\r\n",
    "老板好\n01各10",
    "谢谢",
    "",
    "张三：\r\n龙马各50，鼠各20\r\n谢谢老板",
    "早上好，今天买这些：\n鼠各10元\n牛各10元\n收到请回",
    "01 02 03 04 05\n06 07 08各10",
    "老板：01.02.03\n各50",
    "龙、马、猴\n各10",
    "特码01 02\n各10",
    "平特：鼠\n各10",
    "生肖：龙马\n各10",
    "押大小\n各10",
    "来个龙马各10",
    "张三:01.02.03.04各10,05=100,06=50",
    "二肖 龙马各20，特码 05各100 17各50",
    "鼠，牛，虎各10 兔 龙各5",
    "老板：龙 马各10",
    "1. 龙马各10\n2. 01.02各20",
    "01各-90，02各100",
    "01各10，02各20，03各30\n共计60",
    "鼠牛各10，虎兔各20\n合计：240元",
    "01各10，02各20\n合计30\n谢谢",
    "龙马各10 合计90",
    "红单各5，绿双各5，大单各5，小双各5",
    "1尾各10，0头各10，5合各10，合单各10",
    "龙马各88，18=99发财",
    "01=58 02=68发03=88财",
    "【老客户】01.02各号50，（上期已结）\r\n鼠各10 牛各10 ",
    "(0)(0)(1)(1)（a（b）c）01各5，元",
    "01各100元\n02各数50\n03各 20\n04各买10",
    "老板，帮我下\n龙马各50",
    "鼠各10 牛各10，虎各10。兔各10、龙各10\r\n蛇各10",
    "01各10大洋，02各5个",
};

TEST(Doubts, NoneOnUsualSlips)
{
    for (const char* slip : kUsualSlips)
        EXPECT_EQ(doubtsOf(gbk(slip)), std::vector<std::string>()) << slip;
    for (const bench::SlipShape shape : bench::AllSlipShapes) {
        if (shape == bench::SlipShape::RandomBytes)
            continue;
        const Text slip = bench::shapedSlip(shape, 256 << 10);
        const std::vector<Doubt> doubts = findDoubts(auditOf(slip), tableWords());
        EXPECT_TRUE(doubts.empty()) << bench::slipShapeName(shape) << ": " << doubts.size() << " doubts, the first "
                                    << gbkToUtf8(doubts.empty() ? Text() : doubts.front().reason) << " at line "
                                    << (doubts.empty() ? 0 : doubts.front().firstLine);
    }
}

// Each doubt points at the row it is about, which holds the text it names.
TEST(Doubts, PointAtTheirRows)
{
    const TallyAudit audit = auditOf(gbk("陈小姐：老板\r\n蛇各号100\r\n家禽各20\r\n01＝58\r\n合计5"));
    const std::vector<Doubt> doubts = findDoubts(audit, tableWords());
    ASSERT_EQ(doubts.size(), 4u);
    const DoubtKind kinds[]
        = {DoubtKind::RidingWord, DoubtKind::UnknownWord, DoubtKind::NotADigit, DoubtKind::StatedTotal};
    const char* texts[] = {"小姐：老板\r\n蛇各号100", "各20", "01＝58\r\n合计5", "01＝58\r\n合计5"};
    for (std::size_t i = 0; i < doubts.size(); ++i) {
        EXPECT_EQ(doubts[i].kind, kinds[i]) << i;
        ASSERT_LT(doubts[i].row, audit.rows.size()) << i;
        EXPECT_EQ(gbkToUtf8(audit.sourceOf(audit.rows[doubts[i].row])), texts[i]) << i;
    }
    EXPECT_EQ(gbkToUtf8(doubts[1].word), "家禽");
    EXPECT_TRUE(doubts[0].word.empty());
}

// The words come from the caller: a taught word is no unknown word, and another year's signs ride
// as that year counts them.
TEST(Doubts, WordsComeFromTheTallyInForce)
{
    const Text poultry = gbk("家禽");
    DoubtWords taught = tableWords();
    taught.find = [poultry, table = tableWords().find](std::string_view text, std::vector<WordHit>& hits) {
        for (std::size_t at = text.find(poultry); at != std::string_view::npos; at = text.find(poultry, at + 2))
            hits.push_back({at, poultry.size(), 0b1111});
        table(text, hits);
        std::sort(hits.begin(), hits.end(), [](const WordHit& a, const WordHit& b) { return a.pos < b.pos; });
    };
    const TallyAudit audit = auditOf(gbk("家禽各20"));
    EXPECT_EQ(findDoubts(audit, tableWords()).size(), 1u);
    EXPECT_TRUE(findDoubts(audit, taught).empty());

    EXPECT_EQ(doubtsOf(gbk("马上到\n02各10"), true, 2026),
        std::vector<std::string>{"1-2 “马上到”里的“马”按 01 13 25 37 49 计入了下一注"});

    // A keyword of the user's stands between 各 and the amount as the tally cuts it.
    const TallyAudit kuai = auditOf(gbk("01各块五十"));
    EXPECT_EQ(gbkToUtf8(findDoubts(kuai, tableWords(FixedZodiacYear, gbk("块"))).at(0).reason),
        "金额“五十”不是数字，这一注没有计入");
}

// A remark the filter dropped says nothing; unfiltered, its words are read like any other.
TEST(Doubts, RemarksFollowTheBracketSetting)
{
    const Text slip = gbk("【陈小姐的单】\n01各10");
    EXPECT_EQ(doubtsOf(slip, true), std::vector<std::string>());
    EXPECT_EQ(doubtsOf(slip, false), std::vector<std::string>{"1-2 “陈小姐的单”里的“小”“单”计入了下一注"});
}

// Asking for doubts asks for the audit, and neither changes the board or the messages.
TEST(Doubts, TallySlipFindsThemWithoutChangingTheCount)
{
    TallyInput input;
    input.slip = gbk("陈小姐：老板\r\n蛇各号100 兔各码50\r\n01各0，");
    input.keywordText = gbk(Keywords);
    const Outcome<TallyResult> plain = tallySlip(input);
    input.doubts = true;
    const Outcome<TallyResult> doubted = tallySlip(input);
    ASSERT_TRUE(plain.ok());
    ASSERT_TRUE(doubted.ok());
    EXPECT_EQ(doubted.value().ledger.entries(), plain.value().ledger.entries());
    EXPECT_EQ(doubted.reports().size(), plain.reports().size());
    EXPECT_TRUE(plain.value().doubts.empty());
    EXPECT_TRUE(plain.value().audit.rows.empty());
    EXPECT_FALSE(doubted.value().audit.rows.empty());
    ASSERT_EQ(doubted.value().doubts.size(), 1u);
    EXPECT_EQ(doubted.value().doubts[0].kind, DoubtKind::RidingWord);

    // The year in force decides which numbers ride.
    input.zodiacYear = 2026;
    const Outcome<TallyResult> horse = tallySlip(input);
    EXPECT_NE(gbkToUtf8(horse.value().doubts.at(0).reason).find("01–24"), std::string::npos);
}

// The notes the audit keeps are only for bets whose parts stand apart, and stay with their rows
// when a pair bet inside an each bet puts the rows out of order.
TEST(Doubts, AuditNotesOnlyTheBetsThatStandApart)
{
    EXPECT_TRUE(auditOf(bench::realisticSlip(64 << 10)).notes.empty());
    const TallyAudit audit = auditOf(gbk("02 01=5各10，\n马上到\n03 04=1各五十\n05各5，"));
    ASSERT_EQ(audit.notes.size(), 1u);
    const AuditNote& note = audit.notes[0];
    const AuditRow& row = audit.rows[note.row];
    EXPECT_EQ(gbkToUtf8(audit.sourceOf(row)), "马上到\n03 04=1各五十\n05各5，");
    EXPECT_TRUE(note.numbersAbove);
    EXPECT_TRUE(note.amountApart);
    EXPECT_FALSE(note.amountFromWord);
    EXPECT_EQ(gbkToUtf8(audit.slip.substr(note.each, 2)), "各");
    EXPECT_EQ(gbkToUtf8(audit.slip.substr(note.amountBegin, note.amountEnd - note.amountBegin)), "05");
}

} // namespace
} // namespace lorvane
