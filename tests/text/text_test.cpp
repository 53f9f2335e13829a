#include "support/system.h"
#include "text/gbk.h"
#include "support/regex_pattern.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
        {"+7.25", 7.25},
        {"4.9e-324", 4.9e-324},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(toNumber(c.s), c.expected) << gbkToUtf8(c.s);

    // Beyond a double, as strtod reads it: the infinity or the zero, with the sign.
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [s, expected] : {std::pair<const char*, double>{"1e400", inf}, {"-1e400", -inf},
             {"+1e99999999999999999999", inf}, {"1e-400", 0.0}, {"-0.0001e-99999", -0.0}, {"0.01e311", inf},
             {"100000000000000000000000000000000000000e-400", 0.0}}) {
        EXPECT_EQ(toNumber(s), expected) << s;
        EXPECT_EQ(std::signbit(toNumber(s)), std::signbit(expected)) << s;
    }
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

TEST(Gbk, FirstInvalidUtf8)
{
    const std::pair<std::string, std::size_t> cases[] = {
        {"", std::string::npos}, // nothing to be wrong
        {"龙马各88，18=99", std::string::npos}, // Chinese in UTF-8
        {"a😀€", std::string::npos}, // four bytes, and a character GBK has in one
        {"\xC1\xFA\xB8\xF7\x31\x30", 0}, // 龙各10 in GBK: the first byte starts no UTF-8 character
        {"01=5 \xD6\xD0", 5}, // 中 in GBK after ASCII
        {"ab\xE4\xB8", 2}, // cut off at the end
        {"\xC0\xAF", 0}, // an overlong "/"
        {"x\xED\xA0\x80", 1}, // a surrogate
        {"\xF4\x90\x80\x80", 0}, // beyond U+10FFFF
    };
    for (const auto& [text, bad] : cases)
        EXPECT_EQ(firstInvalidUtf8(text), bad) << text;
}

// Code page 936 as Windows has it, one or two characters from each area of the code space.
TEST(Gbk, SampleCharactersOfEveryAreaBothWays)
{
    const struct {
        const char* gbk;
        const char* utf8;
    } cases[] = {
        {"\x41", "A"},
        {"\x80", "€"},
        {"\xA1\xA1", "\u3000"}, // GBK/1, symbols: full-width space
        {"\xA1\xA4", "\u00B7"}, // where Windows and old GB2312 fonts differ
        {"\xA1\xAA", "\u2014"},
        {"\xA3\xB0", "０"},
        {"\xA6\xE0", "\uFE35"},
        {"\xB0\xA1", "啊"}, // GBK/2, GB2312 hanzi
        {"\xD6\xD0", "中"},
        {"\xF7\xFE", "齄"},
        {"\x81\x40", "丂"}, // GBK/3
        {"\xA0\xFE", "狛"},
        {"\xAA\x40", "狜"}, // GBK/4
        {"\xFE\x4F", "\uFA29"},
        {"\xA8\x40", "\u02CA"}, // GBK/5
        {"\xA9\x96", "〇"},
        {"\xAA\xA1", "\uE000"}, // user-defined AAA1-AFFE
        {"\xAF\xFE", "\uE233"},
        {"\xF8\xA1", "\uE234"}, // user-defined F8A1-FEFE
        {"\xFE\xFE", "\uE4C5"},
        {"\xA1\x40", "\uE4C6"}, // user-defined A140-A7A0
        {"\xA1\xA0", "\uE525"},
        {"\xA2\x40", "\uE526"},
        {"\xA7\xA0", "\uE765"},
        {"\xA2\xAB", "\uE766"}, // left over by GBK, private use after the user-defined areas
        {"\xA2\xE3", "\uE76C"},
        {"\xA8\xBF", "\uE7C8"},
        {"\xD7\xFA", "\uE810"},
        {"\xFE\x50", "\uE815"},
        {"\xFE\xA0", "\uE864"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8) << c.utf8;
        EXPECT_EQ(utf8ToGbk(c.utf8), Text(std::string_view(c.gbk))) << c.utf8;
    }
    // Byte pairs that form no code: each byte on its own.
    for (const char* none : {"\xA1\x7F", "\x81\xFF", "\x80\x40", "\xFF\xA1"})
        EXPECT_EQ(gbkToUtf8(none).substr(0, 3), none[0] == '\x80' ? "€" : "\xEF\xBF\xBD")
            << std::hex << int(static_cast<unsigned char>(none[0]));
    for (const char* unmapped : {"\uE865", "\uF8F5", "\uE4C5\uE865"})
        EXPECT_EQ(utf8ToGbk(unmapped).back(), '?') << unmapped;
}

// UTF-8 of the Basic Multilingual Plane's characters, and of a UTF-16 text made of them.
std::string utf8Of(std::u16string_view units)
{
    std::string s;
    for (const char16_t cp : units) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
            continue;
        }
        if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
        } else {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

std::u16string utf16Of(std::string_view gbk)
{
    std::u16string units(gbk.size(), u'\0');
    units.resize(gbkToUtf16(gbk, units.data()));
    return units;
}

// Where the system is Windows, its own conversion is the reference, both ways and for every
// character. The one difference on purpose: a lone 0xFF, which Windows reads as U+F8F5.
TEST(Gbk, ConvertsAsTheSystemWhereTheSystemIsWindows)
{
    if (!test::systemCodePage936ToUtf8("A"))
        GTEST_SKIP() << "only Windows has its code page 936 to compare with";
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            ASSERT_EQ(gbkToUtf8(code), test::systemCodePage936ToUtf8(code)) << std::hex << lead << trail;
        }
    }
    EXPECT_EQ(gbkToUtf8("\x80"), test::systemCodePage936ToUtf8("\x80"));
    for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xF8F5)
            continue;
        const std::string utf8 = utf8Of(std::u16string(1, static_cast<char16_t>(cp)));
        ASSERT_EQ(utf8ToGbk(utf8).bytes(), test::systemUtf8ToCodePage936(utf8))
            << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(Gbk, EveryTwoByteCodeWithACharacterGoesBackToItself)
{
    int characters = 0;
    int userDefined = 0; // private use
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = gbkToUtf8(code);
            if (utf8.rfind("\xEF\xBF\xBD", 0) == 0)
                continue;
            ++characters;
            // Private use, U+E000-U+F8FF: EE 80 80 to EF A3 BF.
            if (static_cast<unsigned char>(utf8[0]) == 0xEE
                || (static_cast<unsigned char>(utf8[0]) == 0xEF
                    && static_cast<unsigned char>(utf8[1]) < 0xA4))
                ++userDefined;
            ASSERT_EQ(utf8ToGbk(utf8).bytes(), code) << std::hex << lead << trail;
            std::u32string units;
            std::vector<std::uint32_t> offsets;
            decodeForMatching(code, units, offsets);
            ASSERT_EQ(units.size(), 1u) << std::hex << lead << trail;
        }
    }
    // Every code has its character: 21791 assigned, 1894 user-defined, 255 left over.
    EXPECT_EQ(characters, 126 * 190);
    EXPECT_EQ(userDefined, 1894 + 255);
}

// The window converts straight between UTF-16 and GBK: every character, every code and every broken
// byte comes out as the UTF-8 conversion gives it.
TEST(Gbk, Utf16ConvertsAsUtf8Does)
{
    for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const std::u16string one(1, static_cast<char16_t>(cp));
        ASSERT_EQ(utf16ToGbk(one), utf8ToGbk(utf8Of(one))) << std::hex << static_cast<unsigned>(cp);
    }
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        const std::string alone{static_cast<char>(lead)};
        ASSERT_EQ(utf8Of(utf16Of(alone)), gbkToUtf8(alone)) << std::hex << lead;
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            ASSERT_EQ(utf8Of(utf16Of(code)), gbkToUtf8(code)) << std::hex << lead << trail;
        }
    }
    EXPECT_EQ(utf16Of("1\xFF"
                      "2\xD6"),
        u"1\uFFFD2\uFFFD");
    EXPECT_EQ(utf16ToGbk(u"【此单已统计 】＋－０"), utf8ToGbk("【此单已统计 】＋－０"));
    // Beyond the plane, a pair is one character GBK cannot hold; a lone half is none at all.
    EXPECT_EQ(utf16ToGbk(u"a\U0001F600b"), "a?b");
    EXPECT_EQ(utf16ToGbk(std::u16string{u'a', char16_t(0xD83D), u'b', char16_t(0xDE00)}), "a?b?");
    EXPECT_EQ(utf16ToGbk(std::u16string{char16_t(0xDE00), char16_t(0xD83D)}), "??");
    EXPECT_EQ(utf16Of(""), u"");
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
    const Text back = utf8ToGbk(gbkToUtf8(noise));
    ASSERT_EQ(back.size(), noise.size());
    for (std::size_t i = 0; i < noise.size(); ++i)
        ASSERT_TRUE(back[i] == noise[i] || back[i] == '?') << i;
}

} // namespace
} // namespace lorvane
