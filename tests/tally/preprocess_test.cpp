#include "support/accumulate.h"
#include "support/literal_tally.h"
#include "support/preprocess_slip.h"
#include "tally/tally_engine.h"
#include "text/gbk.h"
#include "support/regex_pattern.h"

#include <gtest/gtest.h>

#include <random>

namespace lorvane {
namespace {

using literal::filterByPasses;
using literal::markByPasses;
using literal::normaliseByPasses;

Text g(std::string_view utf8)
{
    return gbkText(utf8);
}
std::string u(const Text& gbk)
{
    return gbkToUtf8(gbk);
}

Text randomText(std::mt19937& random, const std::vector<Text>& tokens, int maxTokens)
{
    Text text;
    const int length = static_cast<int>(random() % static_cast<unsigned>(maxTokens));
    for (int i = 0; i < length; ++i)
        text += tokens[random() % tokens.size()];
    return text;
}

TEST(PadSlip, EveryLineEndsInBlanks)
{
    EXPECT_EQ(padSlip(""), "        \r\n  \r\n");
    EXPECT_EQ(padSlip("a\r\nb"), "a  \r\nb        \r\n  \r\n");
    EXPECT_EQ(u(preprocessSlip(g("龙马各88"), g("号.数.码.买.下.压"), true)),
        "龙马各88 元       \r\n  \r\n\r\n\r\n");
}

TEST(NormaliseKeywords, UserListThenFixedList)
{
    struct Case {
        const char* slip;
        const char* keywords;
        const char* expected;
    } cases[] = {
        {"龙马各号100", "号.数", "龙马各100"},
        {"各 号100", "号.数", "各100"},
        {"各块100", "块", "各100"},
        {"各 块100", "块", "各块100"},
        {"各  5", "", "各 5"},
        {"各块块5", "块..", "各块5"},
        {"各数码5", "数", "各5"},
        {"各压下5", "", "各下5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u(normaliseKeywords(g(c.slip), g(c.keywords))), c.expected) << c.slip;
}

TEST(NormaliseKeywords, EqualsTheLiteralPassesOnRandomText)
{
    std::vector<Text> tokens;
    for (const char* t : {"各", "各", "号", "数", "压", " ", "块", "5", "\xB8", "\xF7", "x", "."})
        tokens.push_back(g(t));
    std::mt19937 random(5);
    for (int round = 0; round < 20000; ++round) {
        const Text text = randomText(random, tokens, 14);
        const Text keywordText = randomText(random, tokens, 6);
        ASSERT_EQ(normaliseKeywords(text, keywordText), normaliseByPasses(text, keywordText))
            << u(text) << " / " << u(keywordText);
    }
}

TEST(MarkAmounts, MarksFollowTheCharacterAfterTheAmount)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"各88，", "各88，元"},
        {"各-90，", "各-90，元"},
        {"各80元", "各80元元"},
        {"鼠各10 牛各10 ", "鼠各10 元元牛各10 元元"},
        {"各五十", "各五十"},
        {"各８８，", "各８８，"},
        {"各88", "各88"},
        // The second "各6，" is cut apart by the mark after "各5各".
        {"各5各6，各6，", "各5各元6，各6，元"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u(markAmounts(g(c.in))), c.out) << c.in;
}

// Where markAmounts puts k marks in a row, the engine's text has one: the same segments apart from
// those that hold nothing but 元.
TEST(MarkAmounts, OnceLeavesOneMarkWhereThereWereSeveral)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"鼠各10 牛各10 ", "鼠各10 元牛各10 元"},
        {"各80元", "各80元元"},
        {"各5各6，各6，", "各5各元6，各6，元"},
        {"各1，各1，各1，各2，", "各1，元各1，元各1，元各2，元"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u(markAmountsOnce(g(c.in))), c.out) << c.in;
}

Text filterWithoutTrace(std::string_view text)
{
    return filterBrackets(text);
}

// Checks a fast computation against its literal definition on random texts made of `tokens`.
template <typename Fast, typename Literal>
void expectSameOnRandomTexts(std::initializer_list<const char*> tokenList, unsigned seed, int rounds,
    int maxTokens, Fast fast, Literal literal)
{
    std::vector<Text> tokens;
    for (const char* t : tokenList)
        tokens.push_back(g(t));
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; ++round) {
        const Text text = randomText(random, tokens, maxTokens);
        ASSERT_EQ(fast(text), literal(text)) << u(text);
    }
}

TEST(MarkAmounts, EqualsTheLiteralPassesOnRandomText)
{
    expectSameOnRandomTexts(
        {"各", "各", "各", "元", "-", "1", "5", "0", " ", "，", "x", "\xB8", "\xF7", "五"}, 1, 20000, 16,
        markAmounts, markByPasses);
}

TEST(FilterBrackets, RemovesSpansFromFirstOpeningToFirstClosing)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"【龙王】鼠各10", "鼠各10\r\n\r\n"},
        {"01.02（各80块）", "01.02\r\n\r\n"},
        {"（a（b）c）", "c）\r\n\r\n"},
        {"（a）（a）b", "b\r\n\r\n"},
        {") stray (x", ") stray (x\r\n\r\n"},
        {"a)(b)(c", "a)(c\r\n\r\n"},
        {"【x\r\ny】z", "z\r\n\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u(filterBrackets(g(c.in))), c.out) << c.in;
}

TEST(FilterBrackets, EqualsTheLiteralPassesOnRandomText)
{
    expectSameOnRandomTexts(
        {"(", ")", "(", ")", "【", "】", "（", "）", "a", "b", "a", "\xA1", "\x28", "<", ">", "「", "」"}, 2,
        20000, 20, filterWithoutTrace, filterByPasses);
}

// Long texts with many remarks take the span-hash path that short ones never reach.
TEST(FilterBrackets, EqualsTheLiteralPassesOnTextsWithManyRemarks)
{
    expectSameOnRandomTexts({"(", ")", "(", ")", "(a)", "(b)", "(a)", "a", "b", "\xA3", "（", "）", "(（)"},
        6, 200, 600, filterWithoutTrace, filterByPasses);
}

// Nested and unclosed remarks leave opening brackets in front of a join, where a later span can
// reach back over it; few kinds of piece make that happen often.
TEST(FilterBrackets, EqualsTheLiteralPassesWhereSpansReachOverRemovedRemarks)
{
    expectSameOnRandomTexts({"(", ")", "(", ")", "a", "b", "(a", "b)", "((", "))"}, 8, 20000, 30,
        filterWithoutTrace, filterByPasses);
    expectSameOnRandomTexts({"(", ")", "a", "(a"}, 9, 300, 300, filterWithoutTrace, filterByPasses);
}

// Many different remarks each twice, and one remark many times: the shapes that once took time
// with the square of the slip.
TEST(FilterBrackets, EqualsTheLiteralPassesOnManyRemarks)
{
    Text twice, repeated;
    for (int i = 0; i < 300; ++i) {
        twice += "(" + integerToText(i) + ")(" + integerToText(i) + ")";
        repeated += g("【老客户】01各5，") + (i % 3 == 0 ? Text("(x(y)z)") : Text("(y)"));
    }
    for (const Text& text : {twice, repeated, twice + repeated, "((((" + twice + ")"})
        ASSERT_EQ(filterBrackets(text), filterByPasses(text));
}

TEST(FirstIntegerText, FindsWhatTheAmountPatternFinds)
{
    RegexPattern pattern("-?\\d+", RegexPattern::NoFlags);
    expectSameOnRandomTexts(
        {"-", "-", "5", "0", " ", "/", "x", "\xB8", "\xA3", "五", "元", "－", "５"}, 4, 20000, 10,
        [](const Text& text) { return Text(firstIntegerText(text)); },
        [&](const Text& text) { return matchText(pattern.firstMatch(text)); });
}

} // namespace
} // namespace lorvane
