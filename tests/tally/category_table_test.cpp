#include "support/literal_tally.h"
#include "tally/category_table.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace lorvane {
namespace {

Text g(std::string_view utf8)
{
    return gbkText(utf8);
}

std::vector<int> numbersWhere(const std::function<bool(int)>& rule)
{
    std::vector<int> numbers;
    for (int n = 1; n <= 49; ++n)
        if (rule(n))
            numbers.push_back(n);
    return numbers;
}

const CategoryRow& row(std::string_view word)
{
    for (const CategoryRow& r : categoryTable())
        if (r.word == g(word))
            return r;
    throw std::runtime_error("no row");
}

// The table is data; the rules of each group check that data independently.
TEST(CategoryTable, RowsFollowTheirGroupRules)
{
    ASSERT_EQ(categoryTable().size(), 88u);
    const int red[] = {1, 2, 7, 8, 12, 13, 18, 19, 23, 24, 29, 30, 34, 35, 40, 45, 46};
    const int blue[] = {3, 4, 9, 10, 14, 15, 20, 25, 26, 31, 36, 37, 41, 42, 47, 48};
    auto isRed = [&](int n) { return std::find(std::begin(red), std::end(red), n) != std::end(red); };
    auto isBlue = [&](int n) { return std::find(std::begin(blue), std::end(blue), n) != std::end(blue); };
    auto isGreen = [&](int n) { return !isRed(n) && !isBlue(n); };
    auto sum = [](int n) { return n / 10 + n % 10; };

    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(row(gbkToUtf8(signCaptions()[static_cast<std::size_t>(k - 1)])).numbers, numbersOfSign(k))
            << k;
    for (int d = 0; d <= 9; ++d) {
        const std::string digit = std::to_string(d);
        EXPECT_EQ(row(digit + "尾").numbers, numbersWhere([&](int n) { return n % 10 == d; }));
        EXPECT_EQ(row(digit + "合尾").numbers, numbersWhere([&](int n) { return sum(n) % 10 == d; }));
    }
    for (int s = 1; s <= 13; ++s)
        EXPECT_EQ(row(std::to_string(s) + "合").numbers, numbersWhere([&](int n) { return sum(n) == s; }));
    for (int h = 0; h <= 4; ++h) {
        const std::string head = std::to_string(h);
        EXPECT_EQ(row(head + "头").numbers, numbersWhere([&](int n) { return n / 10 == h; }));
        EXPECT_EQ(row(head + "头单").numbers, numbersWhere([&](int n) { return n / 10 == h && n % 2 == 1; }));
        EXPECT_EQ(row(head + "头双").numbers, numbersWhere([&](int n) { return n / 10 == h && n % 2 == 0; }));
    }
    const std::pair<const char*, std::function<bool(int)>> rules[] = {
        {"红", isRed},
        {"蓝", isBlue},
        {"绿", isGreen},
        {"红单", [&](int n) { return isRed(n) && n % 2; }},
        {"红双", [&](int n) { return isRed(n) && !(n % 2); }},
        {"蓝单", [&](int n) { return isBlue(n) && n % 2; }},
        {"蓝双", [&](int n) { return isBlue(n) && !(n % 2); }},
        {"绿单", [&](int n) { return isGreen(n) && n % 2; }},
        {"绿双", [&](int n) { return isGreen(n) && !(n % 2); }},
        {"大", [](int n) { return n >= 25; }},
        {"小", [](int n) { return n <= 24; }},
        {"大单", [](int n) { return n >= 25 && n % 2; }},
        {"小单", [](int n) { return n <= 24 && n % 2; }},
        {"大双", [](int n) { return n >= 25 && !(n % 2); }},
        {"小双", [](int n) { return n <= 24 && !(n % 2); }},
        {"大尾", [](int n) { return n % 10 >= 5; }},
        {"小尾", [](int n) { return n % 10 <= 4; }},
        {"合单", [&](int n) { return sum(n) % 2 == 1; }},
        {"合双", [&](int n) { return sum(n) % 2 == 0; }},
        {"合大", [&](int n) { return sum(n) >= 7; }},
        {"合小", [&](int n) { return sum(n) <= 6; }},
        {"单", [](int n) { return n % 2 == 1; }},
        {"双", [](int n) { return n % 2 == 0; }},
    };
    for (const auto& [word, rule] : rules)
        EXPECT_EQ(row(word).numbers, numbersWhere(rule)) << word;

    // The five elements partition the board into classes of 10, 10, 8, 11 and 10.
    std::vector<int> seen(50, 0);
    const std::size_t sizes[] = {10, 10, 8, 11, 10};
    int i = 0;
    for (const char* element : {"金", "木", "水", "火", "土"}) {
        EXPECT_EQ(row(element).numbers.size(), sizes[i++]);
        for (int n : row(element).numbers)
            ++seen[static_cast<std::size_t>(n)];
    }
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), 49);
    EXPECT_EQ(row("鼠").replacement, " 05 17 29 41 ");
}

TEST(ExpandCategories, RewritesWordsLongestRuleFirst)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"鼠", " 05 17 29 41 "},
        {"龙马", " 01 13 25 37 49  11 23 35 47 "},
        {"红单", " 01 07 13 19 23 29 35 45 "},
        {"11合", " 29 38 47 "},
        {"1合", " 01 10 "},
        {"10合", " 19 28 37 46 "},
        {"1合尾", " 01 10 29 38 47 "},
        {"0头单", " 01 03 05 07 09 "},
        {"0头双", " 02 04 06 08 "},
        {"0尾", " 10 20 30 40 "},
        {"10尾", "1 10 20 30 40 "},
        {"合大单", "合 25 27 29 31 33 35 37 39 41 43 45 47 49 "},
        {"单子", " 01 03 05 07 09 11 13 15 17 19 21 23 25 27 29 31 33 35 37 39 41 43 45 47 49 子"},
        {"no words 01=5", "no words 01=5"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gbkToUtf8(expandCategories(g(c.in))), c.out) << c.in;
    // A word never starts on the second byte of a character: B9 C5 is "古", C5 A3 is "牛".
    EXPECT_EQ(expandCategories("\xB9\xC5\xA3"), "\xB9\xC5\xA3");
}

TEST(ExpandCategories, EqualsTheOrderedPassesOnRandomText)
{
    std::vector<Text> tokens;
    for (const CategoryRow& r : categoryTable())
        tokens.push_back(r.word);
    for (const char* extra :
        {"0", "1", "2", "3", "4", "9", " ", "各", "元", "=", "子", "\xB9", "\xC5", "\xA3"})
        tokens.push_back(g(extra));
    std::mt19937 random(42);
    for (int round = 0; round < 3000; ++round) {
        Text text;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i)
            text += tokens[random() % tokens.size()];
        ASSERT_EQ(expandCategories(text), literal::expandByPasses(text)) << gbkToUtf8(text);
    }
}

} // namespace
} // namespace lorvane
