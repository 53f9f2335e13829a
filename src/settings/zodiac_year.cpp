/*
 * Turns the stored zodiac-year text into the year in force and into the entries of a choice list.
 * Stored text is first checked by validZodiacYearValue, which reduces anything unusable to the
 * empty text. Empty and "自动" both follow the clock through the lunar calendar, while a valid year
 * pins itself.
 */
#include "settings/zodiac_year.h"

#include "tally/category_table.h"
#include "settings/lunar_calendar.h"
#include "text/gbk.h"

namespace lorvane {

namespace {

constexpr int FirstListedYear = 2020;
constexpr int LastListedYear = 2040;

// The year four ASCII digits name, or 0 for any other text. Plain digits only: the value is
// written by the program, and a hand edit such as "+2026" or "2026年" is as likely a slip as a
// wish.
int yearOfValue(std::string_view value)
{
    if (value.size() != 4)
        return 0;
    int year = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return 0;
        // Four digits reach 9999 at most, so this cannot overflow; "0000" yields 0, the same as
        // refused text.
        year = year * 10 + (c - '0');
    }
    return year;
}

} // namespace

const Text& automaticZodiacYear()
{
    static const Text text = gbkText("自动");
    return text;
}

Text validZodiacYearValue(std::string_view stored)
{
    const int year = yearOfValue(stored);
    if (stored == automaticZodiacYear() || (year >= FirstZodiacYearSetting && year <= LastZodiacYearSetting))
        return Text(stored);
    return {};
}

bool isAutomaticZodiacYear(std::string_view stored)
{
    const Text value = validZodiacYearValue(stored);
    return value.empty() || value == automaticZodiacYear();
}

int zodiacYearInForce(std::string_view stored, const Clock& clock)
{
    // On 2026-02-16 this gives 2025, as that new year falls on 02-17; a clock date outside the
    // lunar table gives FixedZodiacYear.
    if (isAutomaticZodiacYear(stored))
        return lunarYearOf(clock.now()).value_or(FixedZodiacYear);
    return yearOfValue(stored);
}

Text zodiacYearCaption(int year)
{
    static const Text yearWord = gbkText("年");
    return integerToText(year) + " " + signOfYear(year) + yearWord;
}

std::vector<ZodiacYearChoice> zodiacYearChoices(const Clock& clock, std::string_view stored)
{
    std::vector<ZodiacYearChoice> choices;
    const int today = zodiacYearInForce({}, clock);
    choices.push_back({gbkText("自动（按农历新年，今年 ") + zodiacYearCaption(today) + gbkText("）"), {}});
    // A pinned year outside the listed range gets its own entry, in ascending order: 1998 goes
    // before 2020, 2050 after 2040. Automatic gives 0 and adds nothing.
    const int storedYear = yearOfValue(validZodiacYearValue(stored));
    const auto add = [&](int year) { choices.push_back({zodiacYearCaption(year), integerToText(year)}); };
    if (storedYear != 0 && storedYear < FirstListedYear)
        add(storedYear);
    for (int year = FirstListedYear; year <= LastListedYear; ++year)
        add(year);
    if (storedYear > LastListedYear)
        add(storedYear);
    return choices;
}

std::size_t zodiacYearChoiceIndex(const std::vector<ZodiacYearChoice>& choices, std::string_view stored)
{
    // Needed because the automatic entry's value is empty, so a stored "自动" would match no entry
    // below.
    if (isAutomaticZodiacYear(stored))
        return 0;
    const Text value = validZodiacYearValue(stored);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == value)
            return i;
    return 0;
}

} // namespace lorvane
