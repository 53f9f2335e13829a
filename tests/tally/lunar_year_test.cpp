#include "support/fakes.h"
#include "support/touched_entries.h"
#include "tally/category_table.h"
#include "settings/lunar_calendar.h"
#include "tally/tally_engine.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <random>

namespace lorvane {
namespace {

using test::gbk;
using test::touched;

std::vector<int> numbersOf(std::string_view list)
{
    std::vector<int> numbers;
    for (std::size_t pos = 0; pos + 1 < list.size(); pos += 3)
        numbers.push_back((list[pos] - '0') * 10 + (list[pos + 1] - '0'));
    return numbers;
}

const CategoryRow& rowOf(const CategoryTable& table, std::string_view word)
{
    for (const CategoryRow& r : table.rows())
        if (r.word == gbk(word))
            return r;
    throw std::runtime_error("no row");
}

// The zodiac and element rows as this version always had them, for the year of the dragon.
TEST(ZodiacYearTable, FixedYearGivesTheRowsOfThisVersion)
{
    const std::pair<const char*, const char*> fixedRows[17] = {
        {"鼠", "05 17 29 41"},
        {"牛", "04 16 28 40"},
        {"虎", "03 15 27 39"},
        {"兔", "02 14 26 38"},
        {"龙", "01 13 25 37 49"},
        {"蛇", "12 24 36 48"},
        {"马", "11 23 35 47"},
        {"羊", "10 22 34 46"},
        {"猴", "09 21 33 45"},
        {"鸡", "08 20 32 44"},
        {"狗", "07 19 31 43"},
        {"猪", "06 18 30 42"},
        {"金", "02 03 10 11 24 25 32 33 40 41"},
        {"木", "06 07 14 15 22 23 36 37 44 45"},
        {"水", "12 13 20 21 28 29 42 43"},
        {"火", "01 08 09 16 17 30 31 38 39 46 47"},
        {"土", "04 05 18 19 26 27 34 35 48 49"},
    };
    const CategoryTable& table = categoryTableFor(2024);
    ASSERT_EQ(table.rows().size(), 88u);
    for (std::size_t r = 0; r < 17; ++r) {
        const auto& [word, numbers] = fixedRows[r];
        EXPECT_EQ(table.rows()[r].word, gbk(word)) << r;
        EXPECT_EQ(table.rows()[r].numbers, numbersOf(numbers)) << word;
        EXPECT_EQ(table.rows()[r].replacement, " " + Text(std::string_view(numbers)) + " ") << word;
    }
    EXPECT_EQ(&table.rows(), &categoryTable());
    const char* captions[12] = {"龙", "兔", "虎", "牛", "鼠", "猪", "狗", "鸡", "猴", "羊", "马", "蛇"};
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_EQ(signCaptions()[k], gbk(captions[k])) << k;
    EXPECT_EQ(expandCategories(gbk("龙马")), expandCategories(gbk("龙马"), FixedZodiacYear));
}

struct YearCase {
    int year;
    const char* signOf01;
    const char* element;
    const char* elementNumbers;
};

// Worked out by hand from the 纳音 of the years each number stands for.
const YearCase kYearCases[] = {
    {2025, "蛇", "水", "13 14 21 22 29 30 43 44"},
    {2026, "马", "金", "04 05 12 13 26 27 34 35 42 43"},
    {2026, "马", "木", "08 09 16 17 24 25 38 39 46 47"},
    {2026, "马", "水", "01 14 15 22 23 30 31 44 45"},
    {2026, "马", "火", "02 03 10 11 18 19 32 33 40 41 48 49"},
    {2026, "马", "土", "06 07 20 21 28 29 36 37"},
    {2031, "猪", "金", "01 02 09 10 17 18 31 32 39 40 47 48"},
    {1984, "鼠", "金", "01 14 15 22 23 30 31 44 45"},
};

TEST(ZodiacYearTable, OtherYearsMoveSignsAndElements)
{
    for (const YearCase& c : kYearCases) {
        SCOPED_TRACE(c.year);
        const CategoryTable& table = categoryTableFor(c.year);
        EXPECT_EQ(signCaptions(c.year)[0], gbk(c.signOf01));
        EXPECT_EQ(signOfYear(c.year), gbk(c.signOf01));
        EXPECT_EQ(rowOf(table, c.signOf01).numbers, numbersOf("01 13 25 37 49"));
        EXPECT_EQ(rowOf(table, c.element).numbers, numbersOf(c.elementNumbers)) << c.element;
    }
    EXPECT_EQ(rowOf(categoryTableFor(2026), "蛇").numbers, numbersOf("02 14 26 38"));
    EXPECT_EQ(gbkToUtf8(expandCategories(gbk("马"), 2026)), " 01 13 25 37 49 ");
}

// Over a whole sexagenary cycle: the signs follow the board rows, the elements split the board,
// and nothing but rows 1-17 ever changes.
TEST(ZodiacYearTable, EveryYearKeepsTheBoardAndTheOtherRows)
{
    const std::vector<CategoryRow>& fixed = categoryTable();
    for (int year = 1984; year < 2044; ++year) {
        SCOPED_TRACE(year);
        const CategoryTable& table = categoryTableFor(year);
        ASSERT_EQ(table.rows().size(), fixed.size());
        for (std::size_t r = 0; r < fixed.size(); ++r) {
            EXPECT_EQ(table.rows()[r].word, fixed[r].word) << r;
            if (r >= 17) {
                EXPECT_EQ(table.rows()[r].numbers, fixed[r].numbers) << r;
                EXPECT_EQ(table.rows()[r].replacement, fixed[r].replacement) << r;
            }
        }
        std::vector<int> seenBySign(50, 0);
        std::vector<int> seenByElement(50, 0);
        for (std::size_t r = 0; r < 17; ++r)
            for (int n : table.rows()[r].numbers)
                ++(r < 12 ? seenBySign : seenByElement)[static_cast<std::size_t>(n)];
        EXPECT_EQ(std::count(seenBySign.begin() + 1, seenBySign.end(), 1), 49);
        EXPECT_EQ(std::count(seenByElement.begin() + 1, seenByElement.end(), 1), 49);
        for (int k = 1; k <= 12; ++k)
            EXPECT_EQ(numbersOfSign(k, year), numbersOfSign(k)) << k;
        EXPECT_EQ(signCaptions(year)[1], signOfYear(year - 1));
        // Sixty years on, the table is the same.
        EXPECT_EQ(&categoryTableFor(year + 60), &table);
    }
}

Text expandByPasses(Text text, int year)
{
    for (const CategoryRow& r : categoryTableFor(year).rows())
        text = replaceAll(text, r.word, r.replacement);
    return text;
}

TEST(ZodiacYearTable, ExpansionEqualsTheOrderedPassesInAnotherYear)
{
    std::vector<Text> tokens;
    for (const CategoryRow& r : categoryTable())
        tokens.push_back(r.word);
    for (const char* extra : {"0", "1", "各", "=", " "})
        tokens.push_back(gbk(extra));
    std::mt19937 random(2026);
    for (int round = 0; round < 500; ++round) {
        Text text;
        const int length = static_cast<int>(random() % 16);
        for (int i = 0; i < length; ++i)
            text += tokens[random() % tokens.size()];
        ASSERT_EQ(expandCategories(text, 2026), expandByPasses(text, 2026)) << gbkToUtf8(text);
    }
}

TEST(ZodiacYearTally, CountsWithTheSignsOfTheYear)
{
    struct Case {
        const char* slip;
        int year;
        const char* expected;
    } cases[] = {
        {"马各10", 2024, "11=10 23=10 35=10 47=10"},
        {"马各10", 2026, "01=10 13=10 25=10 37=10 49=10"},
        {"马各10 金各1", 2026, "01=10 04=1 05=1 12=1 13=11 25=10 26=1 27=1 34=1 35=1 37=10 42=1 43=1 49=10"},
        {"龙各5", 2025, "02=5 14=5 26=5 38=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slip) + " " + std::to_string(c.year));
        test::ScriptedPrompter prompter;
        TallyEngine engine;
        BetLedger ledger;
        showReports(prompter, engine.run(gbk(c.slip), gbk("号.数.码.买.下.压"), true, ledger, c.year));
        EXPECT_EQ(touched(ledger), c.expected);
        EXPECT_TRUE(prompter.messages.empty());
    }
    // Without a year the engine counts as it always has.
    test::ScriptedPrompter prompter;
    TallyEngine engine;
    BetLedger ledger;
    showReports(prompter, engine.run(gbk("马各10"), gbk("号.数.码.买.下.压"), true, ledger));
    EXPECT_EQ(touched(ledger), "11=10 23=10 35=10 47=10");
}

TEST(LunarCalendar, NewYearDatesMatchThePublishedOnes)
{
    const CalendarDate known[] = {
        {1900, 1, 31},
        {1985, 2, 20}, // after the leap tenth month of 1984
        {1954, 2, 3}, // the new moon falls minutes after midnight
        {2024, 2, 10},
        {2025, 1, 29},
        {2026, 2, 17},
        {2027, 2, 6},
        {2034, 2, 19}, // after the leap eleventh month of 2033
        {2100, 2, 9},
        {2101, 1, 29},
    };
    for (const CalendarDate& date : known) {
        SCOPED_TRACE(date.year);
        const std::optional<CalendarDate> newYear = lunarNewYear(date.year);
        ASSERT_TRUE(newYear.has_value());
        EXPECT_EQ(newYear->month, date.month);
        EXPECT_EQ(newYear->day, date.day);
    }
    EXPECT_FALSE(lunarNewYear(1899).has_value());
    EXPECT_FALSE(lunarNewYear(2102).has_value());
}

int dayNumber(const CalendarDate& d)
{
    // Days since 1 March of year 0 in the proleptic Gregorian calendar.
    const int y = d.month <= 2 ? d.year - 1 : d.year;
    const int m = d.month <= 2 ? d.month + 12 : d.month;
    return 365 * y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + d.day;
}

// A slip in the table shows as a new year off the new moon or out of the season.
TEST(LunarCalendar, EveryNewYearIsAWholeLunarYearAfterTheLast)
{
    for (int year = FirstLunarNewYear; year <= LastLunarNewYear; ++year) {
        SCOPED_TRACE(year);
        const CalendarDate date = *lunarNewYear(year);
        EXPECT_TRUE((date.month == 1 && date.day >= 21) || (date.month == 2 && date.day <= 20));
        if (year == FirstLunarNewYear)
            continue;
        const int length = dayNumber(date) - dayNumber(*lunarNewYear(year - 1));
        EXPECT_TRUE((length >= 353 && length <= 355) || (length >= 383 && length <= 385)) << length;
    }
}

TEST(LunarCalendar, LunarYearOfADate)
{
    struct Case {
        LocalTime time;
        std::optional<int> year;
    } cases[] = {
        {{2025, 1, 28, 23, 59, 59}, 2024},
        {{2025, 1, 29, 0, 0, 0}, 2025},
        {{2026, 2, 16, 12, 0, 0}, 2025},
        {{2026, 2, 17, 0, 0, 0}, 2026},
        {{2026, 12, 31, 23, 59, 59}, 2026},
        {{2024, 2, 29, 9, 0, 0}, 2024},
        {{1900, 1, 30, 0, 0, 0}, std::nullopt},
        {{1900, 1, 31, 0, 0, 0}, 1900},
        {{2101, 12, 31, 0, 0, 0}, 2101},
        {{2102, 6, 1, 0, 0, 0}, std::nullopt},
        {{2025, 2, 30, 0, 0, 0}, std::nullopt},
        {{2023, 2, 29, 0, 0, 0}, std::nullopt},
        {{2025, 13, 1, 0, 0, 0}, std::nullopt},
        {{0, 0, 0, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gbkToUtf8(formatTimestamp(c.time)));
        EXPECT_EQ(lunarYearOf(c.time), c.year);
    }
}

} // namespace
} // namespace lorvane
