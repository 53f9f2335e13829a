#include "support/accumulate.h"
#include "support/fakes.h"
#include "support/literal_tally.h"
#include "support/touched_entries.h"
#include "tally/bet_counter.h"
#include "tally/tally_engine.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace lorvane {
namespace {

using test::touched;

Text g(std::string_view utf8)
{
    return gbkText(utf8);
}

struct TallyCase {
    const char* slip;
    const char* expected;
    int messages = 0;
    const char* keywords = "号.数.码.买.下.压";
    bool filter = true;
};

class TallyTest : public ::testing::TestWithParam<TallyCase> { };

TEST_P(TallyTest, CountsTheSlip)
{
    const TallyCase& c = GetParam();
    test::ScriptedPrompter prompter;
    TallyEngine engine;
    BetLedger ledger;
    showReports(prompter, engine.run(g(c.slip), g(c.keywords), c.filter, ledger));
    EXPECT_EQ(touched(ledger), c.expected);
    EXPECT_EQ(prompter.messages.size(), static_cast<std::size_t>(c.messages));
    for (const auto& shown : prompter.messages) {
        EXPECT_EQ(shown.icon, MessageIcon::Error);
        EXPECT_EQ(shown.title, test::gbk("错误"));
        EXPECT_EQ(shown.text, test::gbk("下注金额有错，请重新核对。"));
    }
}

const TallyCase kTallyCases[] = {
    {"龙马各88", "01=88 11=88 13=88 23=88 25=88 35=88 37=88 47=88 49=88"},
    {"01=58 02=68发03=88财", "01=58 02=68 03=88"},
    {"龙马各88，18=99发财", "01=88 11=88 13=88 18=99 23=88 25=88 35=88 37=88 47=88 49=88"},
    {"", ""},
    // Pair format.
    {"101=5", "01=5"},
    {"00=5 50=5", ""},
    {"01=5 x 01=5", "01=10"},
    {"01 = 50 1=5 01=五十", ""},
    {"01=5.5", "01=5"},
    {"01=0", "01=0"},
    // Each format.
    {"01各5，", "01=5"},
    {"01 01各5，", "01=10"},
    {"101各5，", "01=5 10=5"},
    {"111各5，", "11=5"},
    {"01各10，", "01=10"},
    {"01 02各-90，", "01=-90 02=-90"},
    {"01各5/10，", "01=5"},
    {"01各0，", "", 2},
    {"01各00，", "", 2},
    {"各88，", ""},
    {"01各5，元 02", "01=5"},
    {"０１各５，", ""},
    {"０１各５元", "", 2},
    {"01各10，10各5，", "01=10 10=5"},
    {"01各五十元", "", 2},
    {"01.25各10", "01=10 25=10"},
    {"01各100元", "01=100"},
    // Keywords: the user's list as typed, then the fixed list.
    {"龙各块100", "01=100 13=100 25=100 37=100 49=100", 0, "号.数.块"},
    {"龙各块100", ""},
    {"01各号20，", "01=20"},
    // Brackets follow the setting.
    {"【龙王】鼠各10", "05=10 17=10 29=10 41=10"},
    {"【龙王】鼠各10", "01=10 05=10 13=10 17=10 25=10 29=10 37=10 41=10 49=10", 0, "", false},
    {"01.02（各80块）", ""},
    // A remark ending in 元 without 各 books nothing, and asks nothing.
    {"01=5 共100元", "01=5"},
    {"01=5 02共100元", "01=5"},
    // Amounts beyond 32 bits are mistyped, not wrapped into another amount.
    {"01=50000000000 02=7", "02=7", 1},
    {"01=50000000000 50=99999999999", "", 1},
    {"00=99999999999", "", 1},
    {"01各99999999999，", "", 2},
    {"01各2147483647，", "01=2147483647"},
    {"01各-2147483648，", "01=-2147483648"},
    {"01=000000000000058", "01=58"},
};

INSTANTIATE_TEST_SUITE_P(Slips, TallyTest, ::testing::ValuesIn(kTallyCases));

TEST(Tally, AddsToTheBoardAsItStandsAndReadsEntriesByTheIntegerRule)
{
    test::ScriptedPrompter prompter;
    TallyEngine engine;
    BetLedger ledger;
    ledger.setEntry(1, "-90");
    ledger.setEntry(2, "12abc");
    ledger.setEntry(3, g("８"));
    showReports(prompter, engine.run(g("01=100 02=1 03=1"), g(""), true, ledger));
    EXPECT_EQ(touched(ledger), "01=10 02=13 03=9");
    // The same slip again doubles what it adds.
    showReports(prompter, engine.run(g("龙各1，"), g(""), true, ledger));
    showReports(prompter, engine.run(g("龙各1，"), g(""), true, ledger));
    EXPECT_EQ(ledger.entry(13), "2");
}

TEST(Tally, EntriesWrapWhenReadBackLikeTheOriginal)
{
    test::ScriptedPrompter prompter;
    TallyEngine engine;
    BetLedger ledger;
    showReports(prompter, engine.run(g("01 01各2147483647，"), g(""), true, ledger));
    // The first addition writes 2147483647; the second reads it and writes the exact sum.
    EXPECT_EQ(ledger.entry(1), "4294967294");
    EXPECT_EQ(ledger.total(), -2);
}

TEST(Tally, PairBetsTakeOnlyWellFormedMatches)
{
    BetLedger ledger;
    EXPECT_EQ(addPairBets({"01=5", "", "0", "01=", "01x5", "49=1", "50=1", "02=99999999999"}, ledger), 1);
    EXPECT_EQ(touched(ledger), "01=5 49=1");
}

TEST(Tally, StampAndClearing)
{
    const LocalTime time{2024, 2, 10, 9, 5, 3};
    EXPECT_EQ(gbkToUtf8(tallyStamp(time)), "\r\n\r\n【此单已统计 2024/02/10 09:05:03】\r\n");
    EXPECT_EQ(slipAfterTally(g("01=5"), true, time), "");
    EXPECT_EQ(gbkToUtf8(slipAfterTally(g("01=5"), false, time)),
        "01=5\r\n\r\n【此单已统计 2024/02/10 09:05:03】\r\n");

    // An uncleared stamped slip counts again; with brackets filtered the stamp itself drops out.
    test::ScriptedPrompter prompter;
    TallyEngine engine;
    BetLedger ledger;
    const Text stamped = slipAfterTally(g("01=5"), false, time);
    showReports(prompter, engine.run(stamped, g(""), true, ledger));
    EXPECT_EQ(touched(ledger), "01=5");
    showReports(prompter, engine.run(stamped, g(""), false, ledger));
    EXPECT_EQ(touched(ledger), "01=10");
}

// The window finds the last stamp to tell that a slip was counted and what was added after it.
TEST(Tally, LastStampIsFoundWithWhatFollowsIt)
{
    const LocalTime first{2024, 2, 10, 9, 5, 3};
    const LocalTime second{2024, 2, 10, 21, 40, 0};
    const Text once = slipAfterTally(g("01=5"), false, first);
    const Text twice = slipAfterTally(once + g("02=6"), false, second);
    struct Case {
        Text slip;
        bool found;
        std::string time;
        std::string before; // the slip before the stamp
        std::string after; // and after it
    };
    const std::vector<Case> cases = {
        {once, true, "2024/02/10 09:05:03", "01=5", ""},
        {once + g("龙各5"), true, "2024/02/10 09:05:03", "01=5", "龙各5"},
        {twice + g("\r\n03=7"), true, "2024/02/10 21:40:00", gbkToUtf8(once) + "02=6", "\r\n03=7"},
        // Typed by hand, without the blank line, or cut short: still a stamp only when closed.
        {g("01=5【此单已统计 2024/02/10 09:05:03】03=7"), true, "2024/02/10 09:05:03", "01=5", "03=7"},
        {g("01=5\r\n【此单已统计 2024/02/10"), false, "", "", ""},
        {g("01=5 此单已统计"), false, "", "", ""},
        {g(""), false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gbkToUtf8(c.slip));
        const std::optional<SlipStamp> stamp = lastTallyStamp(c.slip);
        ASSERT_EQ(stamp.has_value(), c.found);
        if (!stamp)
            continue;
        EXPECT_EQ(gbkToUtf8(stamp->time), c.time);
        EXPECT_EQ(gbkToUtf8(c.slip.substr(0, stamp->begin)), c.before);
        EXPECT_EQ(gbkToUtf8(c.slip.substr(stamp->end)), c.after);
    }
}

// A slip of pieces drawn from `pieces`, many of them repeated: equal amount texts and equal
// remarks are what the fast passes must count exactly as the literal ones.
Text slipOf(std::mt19937& random, const std::vector<Text>& pieces, int maxPieces)
{
    Text slip;
    for (int i = 0, n = static_cast<int>(random() % static_cast<unsigned>(maxPieces)); i < n; ++i)
        slip += pieces[random() % pieces.size()];
    return slip;
}

std::int64_t exactTotal(const BetLedger& ledger)
{
    std::int64_t total = 0;
    for (int n = 1; n <= BetLedger::Size; ++n)
        total += ledger.value(n);
    return total;
}

// The audit changes nothing of the tally, and its counted rows add up to what the tally added.
void expectAuditAddsUp(const Text& slip, const Text& keywords, bool filter, const BetLedger& start,
    const BetLedger& tallied, std::size_t messages)
{
    test::ScriptedPrompter prompter;
    BetLedger audited = start;
    TallyAudit audit;
    showReports(prompter, TallyEngine().run(slip, keywords, filter, audited, FixedZodiacYear, &audit));
    ASSERT_EQ(audited.entries(), tallied.entries()) << gbkToUtf8(slip);
    ASSERT_EQ(prompter.messages.size(), messages) << gbkToUtf8(slip);

    std::int64_t sum = 0, reach = 0;
    std::size_t end = 0;
    for (const AuditRow& row : audit.rows) {
        ASSERT_TRUE(row.begin < row.end && row.end <= slip.size()) << gbkToUtf8(slip);
        ASSERT_LE(row.firstLine, row.lastLine);
        if (row.kind == AuditKind::Ignored) {
            ASSERT_GE(row.begin, end) << "an ignored row overlaps: " << gbkToUtf8(slip);
        }
        end = std::max<std::size_t>(end, row.end);
        if (row.counted()) {
            sum += row.sum();
            reach += row.sum() < 0 ? -row.sum() : row.sum();
        }
    }
    ASSERT_TRUE(std::is_sorted(audit.rows.begin(), audit.rows.end(),
        [](const AuditRow& a, const AuditRow& b) { return a.begin < b.begin; }));
    // The identity holds as long as no entry leaves the 32-bit range, which is certain when the
    // start and every addition together stay within it.
    std::int64_t startReach = 0;
    for (int n = 1; n <= BetLedger::Size; ++n)
        startReach = std::max<std::int64_t>(startReach, std::abs(std::int64_t{start.value(n)}));
    if (startReach + reach <= 2147483647) {
        ASSERT_EQ(sum, exactTotal(tallied) - exactTotal(start)) << gbkToUtf8(slip);
    }
}

// Runs the engine and the literal passes on the same slip and board; both must leave the same
// entries and show the same messages.
void expectSameAsLiteral(const Text& slip, const Text& keywords, bool filter, const BetLedger& start)
{
    test::ScriptedPrompter fastPrompter, literalPrompter;
    BetLedger fast = start, slow = start;
    TallyEngine engine;
    showReports(fastPrompter, engine.run(slip, keywords, filter, fast));
    literal::tallyByPasses(slip, keywords, filter, slow, literalPrompter);
    ASSERT_EQ(fast.entries(), slow.entries()) << gbkToUtf8(slip) << " / " << gbkToUtf8(keywords) << " / " << filter;
    ASSERT_EQ(fastPrompter.messages.size(), literalPrompter.messages.size()) << gbkToUtf8(slip);
    expectAuditAddsUp(slip, keywords, filter, start, fast, fastPrompter.messages.size());
}

TEST(Tally, EqualsTheLiteralPassesOnSlipsWithRepeatedAmountsAndRemarks)
{
    std::vector<Text> pieces;
    for (const char* p : {"各", "各", "各", "元", "10", "5", "0", "-", "=", "01", "49", "1", "，", " ", "\r\n",
             "龙", "单", "1尾", "号", "块", "各10，", "各10，", "各5", "各-5 ", "01=5", "18=99", "(补)", "(补)", "(",
             ")", "【老】", "【", "】", "（a（b）c）", "(0)", "(1)", "x"})
        pieces.push_back(g(p));
    // Halves of 各 and of 元, to shift the character starts.
    for (const char* raw : {"\xB8", "\xF7", "\xD4"})
        pieces.emplace_back(std::string_view(raw));
    const Text keywordTexts[] = {g("号.数.码.买.下.压"), g(""), g("块.各"), g("号..5")};
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        const Text slip = slipOf(random, pieces, 40);
        BetLedger start;
        for (int n = 1; n <= BetLedger::Size; ++n)
            if (random() % 8 == 0)
                start.setEntry(n, integerToText(static_cast<std::int32_t>(random())));
        expectSameAsLiteral(slip, keywordTexts[random() % std::size(keywordTexts)], random() % 2 == 0, start);
        // On an empty board the audit's sums must add up on nearly every slip.
        expectSameAsLiteral(
            slip, keywordTexts[random() % std::size(keywordTexts)], random() % 2 == 0, BetLedger());
    }
}

// The engine feeds the counter the text in stretches between category words; wherever the text is
// cut, even inside a two-byte character, the count is the same.
TEST(Tally, BetCounterCountsTheSameWhereverTheTextIsCut)
{
    std::vector<Text> pieces;
    for (const char* p : {"各", "元", "01", "=", "5", "-", "1", " ", "x", "111", "49=7"})
        pieces.push_back(g(p));
    for (const char* raw : {"\xB8", "\xF7", "\xD4", "\xAA"})
        pieces.emplace_back(std::string_view(raw));
    std::mt19937 random(9);
    for (int round = 0; round < 2000; ++round) {
        const Text text = slipOf(random, pieces, 30);
        for (auto pairs : {BetCounter::PairBets::Counted, BetCounter::PairBets::Ignored}) {
            BetCounter whole(pairs), cut(pairs);
            whole.feed(text);
            whole.finish();
            for (std::size_t pos = 0; pos < text.size();) {
                const std::size_t length = random() % 4;
                cut.feed(std::string_view(text).substr(pos, length));
                pos += length;
            }
            cut.finish();
            BetLedger a, b;
            whole.applyTo(a);
            cut.applyTo(b);
            ASSERT_EQ(a.entries(), b.entries()) << gbkToUtf8(text);
            ASSERT_EQ(whole.badSegments(), cut.badSegments()) << gbkToUtf8(text);
            ASSERT_EQ(whole.badPairs(), cut.badPairs()) << gbkToUtf8(text);
        }
    }
}

// Slips that once cost time or memory out of all proportion, and extremes of every stage: none
// may throw, and each still gives plain whole numbers.
TEST(Tally, ExtremeSlipsNeitherThrowNorBreakTheBoard)
{
    const Text each5 = g("各5");
    Text equalAmounts, remarksTwice, nested, categories;
    for (int i = 0; i < 4000; ++i) {
        equalAmounts += twoDigit(1 + i % 49) + g("各10，\r\n");
        remarksTwice += "(" + integerToText(i) + ")(" + integerToText(i) + ")";
        nested += i % 2 == 0 ? "((a" : "(b)";
        categories += g("单");
    }
    const Text longAmount = g("01各") + Text(20000, '9') + g("，") + "02=" + Text(20000, '7');
    Text everyEach;
    for (int i = 0; i < 4000; ++i)
        everyEach += each5;
    for (const Text& slip : {equalAmounts, remarksTwice, nested, categories, longAmount, everyEach,
             Text(30000, '('), Text(30000, ')') + Text(30000, '('), Text(20000, '1')}) {
        test::ScriptedPrompter prompter;
        BetLedger ledger;
        EXPECT_NO_THROW(showReports(prompter, TallyEngine().run(slip, g("号.数"), true, ledger)));
        EXPECT_NO_THROW(showReports(prompter, TallyEngine().run(slip, "", false, ledger)));
        for (int n = 1; n <= BetLedger::Size; ++n)
            ASSERT_TRUE(ledger.entry(n).empty()
                || ledger.entry(n) == integerToText(std::stoll(ledger.entry(n).bytes())));
    }
}

TEST(Tally, AnyBytesNeitherCrashNorHang)
{
    std::mt19937 random(3);
    const char* pieces[] = {"各", "元", "01=", "(", ")", "【", "】", "5", "-", "龙", "单", " ", "\r\n", "😀"};
    std::string noise;
    for (int i = 0; i < 300000; ++i)
        noise.push_back(static_cast<char>(random()));
    for (int i = 0; i < 20000; ++i)
        noise += g(pieces[random() % std::size(pieces)]);
    test::ScriptedPrompter prompter;
    TallyEngine engine;
    BetLedger ledger;
    showReports(prompter, engine.run(noise, noise.substr(0, 5000), true, ledger));
    showReports(prompter, engine.run(noise, "", false, ledger));
    // Whatever the noise booked, every entry the passes wrote is a plain whole number.
    for (int n = 1; n <= BetLedger::Size; ++n)
        EXPECT_TRUE(
            ledger.entry(n).empty() || ledger.entry(n) == integerToText(std::stoll(ledger.entry(n).bytes())))
            << n << ": " << ledger.entry(n).bytes();
}

} // namespace
} // namespace lorvane
