#include "text/gbk.h"
#include "text/regex_pattern.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace lorvane {
namespace {

Text g(std::string_view utf8)
{
    return gbkText(utf8);
}

TEST(TextCutting, BytesAndBounds)
{
    const Text s = g("各10元");
    EXPECT_EQ(textLength(s), 6);
    EXPECT_EQ(midBytes(s, 3, 2), "10");
    EXPECT_EQ(midBytes(s, 0, 2), "");
    EXPECT_EQ(midBytes(s, 3, 0), "");
    EXPECT_EQ(midBytes(s, 7, 1), "");
    EXPECT_EQ(midBytes(s, 5, 100), g("元"));
    EXPECT_EQ(leftBytes(s, 0), "");
    EXPECT_EQ(leftBytes(s, 99), s);
    EXPECT_EQ(rightBytes(s, -1), "");
    EXPECT_EQ(rightBytes(s, 2), g("元"));
    // Cutting is by bytes: half a character is allowed.
    EXPECT_EQ(leftBytes(s, 1), "\xB8");
}

TEST(TextSearch, MatchesOnlyAtCharacterStarts)
{
    const Text s = "\xD4"
                   "A3";
    EXPECT_EQ(findText(s, "A3"), -1);
    EXPECT_EQ(findText(s, "3"), 3);
    EXPECT_EQ(findText("abcabc", "c", 4), 6);
    EXPECT_EQ(findText("abc", "c", 0), 3);
    EXPECT_EQ(findText("abc", "a", 4), -1);
    EXPECT_EQ(findText("abc", ""), 1);
    EXPECT_EQ(findText("", ""), -1);
    EXPECT_EQ(findText(g("中文"), "\xD0\xCE"), -1); // the bytes across two characters
}

TEST(TextReplace, Cases)
{
    struct Case {
        Text s, old, replacement, expected;
    } cases[] = {
        {"01 02", " ", "  ", "01  02"},
        {"a\r\nb\r\n", "\r\n", "  \r\n", "a  \r\nb  \r\n"},
        {"AA", "A", "AA", "AAAA"},
        {"111", "11", "x", "x1"},
        {"abc", "", "x", "abc"},
        {"", "a", "x", ""},
        {"\xD4"
         "A3A3",
            "A3", "x",
            "\xD4"
            "A3x"},
        {g("单子单"), g("单"), "1", g("1子1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceAll(c.s, c.old, c.replacement), c.expected) << c.s;
    EXPECT_EQ(replaceAll("aBcAbC", "bc", "-", false), "a-A-");
    EXPECT_EQ(replaceAll("aBc", "bc", "-", true), "aBc");
}

TEST(TextSplit, KeepsInnerEmptyPiecesButNoTrailingOne)
{
    struct Case {
        Text s, sep;
        TextList expected;
    } cases[] = {
        {g("号..数"), ".", {g("号"), "", g("数")}},
        {g("号.数."), ".", {g("号"), g("数")}},
        {g(".号"), ".", {"", g("号")}},
        {"", ".", {}},
        {"abc", "", {"abc"}},
        {"a..", ".", {"a", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitText(c.s, c.sep), c.expected) << c.s;
}

TEST(TextTrim, SpacesAndFullWidthSpacesOnly)
{
    EXPECT_EQ(trimSpaces(g("　 88 　")), "88");
    EXPECT_EQ(trimSpaces("\r\n88"), "\r\n88");
    EXPECT_EQ(trimSpaces("  "), "");
    // A1 A1 that is really the tail of one character and the head of the next stays.
    EXPECT_EQ(trimSpaces("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
}

TEST(TextNumbers, ToInteger)
{
    struct Case {
        Text s;
        std::int32_t expected;
    } cases[] = {
        {"88", 88},
        {g("８８"), 88},
        {"-90", -90},
        {g("－９０"), -90},
        {" \t12abc", 12},
        {"12.9", 12},
        {"1,000", 1},
        {"", 0},
        {"abc", 0},
        {"+7", 7},
        {"2147483648", -2147483647 - 1},
        {"4294967297", 1},
        {"\t-7x", -7},
        {g("★5"), 0},
        {g("　５"), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toInteger(c.s), c.expected) << gbkToUtf8(c.s);
}

TEST(TextNumbers, ToNumberReadsTheDecimalPrefixOnly)
{
    struct Case {
        Text s;
        double expected;
    } cases[] = {
        {"1.5e3x", 1500},
        {".5", 0.5},
        {"5.", 5},
        {"1e", 1},
        {"1e+", 1},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"", 0},
        {" -2.5abc", -2.5},
        {g("１．５"), 1.5},
        {"-0.00000001", -1e-8},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(toNumber(c.s), c.expected) << gbkToUtf8(c.s);
}

TEST(TextNumbers, NumberToTextIsPercentPoint13g)
{
    EXPECT_EQ(numberToText(176), "176");
    EXPECT_EQ(numberToText(-50), "-50");
    EXPECT_EQ(numberToText(12.5), "12.5");
    EXPECT_EQ(numberToText(0.1 + 0.2), "0.3");
    EXPECT_EQ(numberToText(1.0 / 3), "0.3333333333333");
    EXPECT_EQ(numberToText(1e13), "1e+13");
    EXPECT_EQ(numberToText(9999999999999.0), "9999999999999");
    EXPECT_EQ(numberToText(4294967294.0), "4294967294");
    EXPECT_EQ(numberToText(0.0001), "0.0001");
    EXPECT_EQ(numberToText(0.00001), "1e-05");
    EXPECT_EQ(integerToText(-2147483648LL), "-2147483648");
    EXPECT_EQ(twoDigit(1), "01");
    EXPECT_EQ(twoDigit(49), "49");
    EXPECT_EQ(twoDigit(2024), "24");
}

TEST(Gbk, KnownBytesBothWays)
{
    EXPECT_EQ(utf8ToGbk("中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(gbkToUtf8("\xD6\xD0\xCE\xC4"), "中文");
    EXPECT_EQ(utf8ToGbk("€"), "\x80");
    EXPECT_EQ(gbkToUtf8("\x80"), "€");
    EXPECT_EQ(utf8ToGbk("a😀b"), "a?b");
    EXPECT_EQ(utf8ToGbk("a\xFF\xC0z"), "a??z");
    // A broken byte costs only itself.
    EXPECT_EQ(gbkToUtf8("1\xFF"
                        "2\xD6"),
        "1\xEF\xBF\xBD"
        "2\xEF\xBF\xBD");
    EXPECT_EQ(gbkToUtf8("\xD6"
                        "1"),
        "\xEF\xBF\xBD"
        "1");
    EXPECT_EQ(gbkToUtf8(utf8ToGbk("【此单已统计 】＋－０")), "【此单已统计 】＋－０");
}

TEST(Regex, MatchesCharactersNotBytes)
{
    RegexPattern pair("\\d\\d=[0-9]+", RegexPattern::MultiLine);
    ASSERT_TRUE(pair.isValid());
    EXPECT_EQ(pair.allMatchTexts("101=5 02=7"), (TextList{"01=5", "02=7"}));
    EXPECT_TRUE(pair.allMatchTexts("no bets").empty());
    EXPECT_EQ(pair.replaceAllMatches("a01=5b02=7", ""), "ab");
    // Full-width digits are no \d, and a digit that is the second byte of a character is no digit.
    EXPECT_TRUE(pair.allMatchTexts(g("０１=5")).empty());
    EXPECT_TRUE(pair.allMatchTexts("\xD4"
                                   "1"
                                   "1=5")
                    .empty());

    RegexPattern amount("-?\\d+", RegexPattern::NoFlags);
    EXPECT_EQ(matchText(amount.firstMatch(g(" 各 -90 "))), "-90");
    EXPECT_FALSE(amount.firstMatch(g("各五十")).found);
    EXPECT_EQ(matchText(amount.firstMatch(g("各五十"))), "");
    EXPECT_EQ(matchText(amount.firstMatch("5/10")), "5");
    EXPECT_EQ(matchText(amount.nextMatch()), "10");
    EXPECT_FALSE(amount.nextMatch().found);

    RegexPattern each(g("各-?\\d+[^0-9]"), RegexPattern::NoFlags);
    EXPECT_EQ(each.allMatchTexts(g("龙各88，马各-9元x各7")), (TextList{g("各88，"), g("各-9元")}));

    RegexPattern broken("(", RegexPattern::NoFlags);
    EXPECT_FALSE(broken.isValid());
    EXPECT_TRUE(broken.allMatchTexts("(((").empty());
}

TEST(Regex, NoiseNeverCrashesAndRangesStayOnTheText)
{
    std::mt19937 random(7);
    std::string noise(200000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    RegexPattern pair("\\d\\d=[0-9]+", RegexPattern::MultiLine);
    for (const auto& [begin, end] : pair.matchRanges(noise)) {
        ASSERT_LT(begin, end);
        ASSERT_LE(end, noise.size());
    }
    // Through UTF-8 and back, every character survives and every broken byte becomes one "?":
    // nothing is lost around a broken byte, so the length holds.
    const std::string back = utf8ToGbk(gbkToUtf8(noise));
    ASSERT_EQ(back.size(), noise.size());
    for (std::size_t i = 0; i < noise.size(); ++i)
        ASSERT_TRUE(back[i] == noise[i] || back[i] == '?') << i;
}

} // namespace
} // namespace lorvane
