#include "settings/lunar_calendar.h"

#include <array>

namespace lorvane {

namespace {

// The dates of the new year, ten years a row, each as month * 100 + day.
//
// They were computed, not copied: scripts/lunar_new_year.py applies the rules of the Chinese
// calendar (GB/T 33661-2017: a month starts on the civil day of the new moon in China; the month
// that holds the winter solstice is the eleventh; in a year of thirteen months the first month
// without a principal solar term is the leap month; days in UTC+8, before 1929 in Beijing local
// mean time) to the new moons and solar longitudes of J. Meeus, "Astronomical Algorithms"
// (2nd ed., ch. 25 and 49), with the delta-T of Espenak and Meeus. Checked against the
// published dates of 2024-02-10, 2025-01-29, 2026-02-17, 1900-01-31 and 2100-02-09, and against
// an independently published table for every year from 1900 to 2099 (all agree). Only three
// dates (1954, 1985, 2027) would move if a new moon were five minutes or a solar term half an
// hour off; each agrees with that table and with the dates in public use.
constexpr std::array<short, LastLunarNewYear - FirstLunarNewYear + 1> kNewYearDates = {
    131, 219, 208, 129, 216, 204, 125, 213, 202, 122, // 1900
    210, 130, 218, 206, 126, 214, 203, 123, 211, 201, // 1910
    220, 208, 128, 216, 205, 124, 213, 202, 123, 210, // 1920
    130, 217, 206, 126, 214, 204, 124, 211, 131, 219, // 1930
    208, 127, 215, 205, 125, 213, 202, 122, 210, 129, // 1940
    217, 206, 127, 214, 203, 124, 212, 131, 218, 208, // 1950
    128, 215, 205, 125, 213, 202, 121, 209, 130, 217, // 1960
    206, 127, 215, 203, 123, 211, 131, 218, 207, 128, // 1970
    216, 205, 125, 213, 202, 220, 209, 129, 217, 206, // 1980
    127, 215, 204, 123, 210, 131, 219, 207, 128, 216, // 1990
    205, 124, 212, 201, 122, 209, 129, 218, 207, 126, // 2000
    214, 203, 123, 210, 131, 219, 208, 128, 216, 205, // 2010
    125, 212, 201, 122, 210, 129, 217, 206, 126, 213, // 2020
    203, 123, 211, 131, 219, 208, 128, 215, 204, 124, // 2030
    212, 201, 122, 210, 130, 217, 206, 126, 214, 202, // 2040
    123, 211, 201, 219, 208, 128, 215, 204, 124, 212, // 2050
    202, 121, 209, 129, 217, 205, 126, 214, 203, 123, // 2060
    211, 131, 219, 207, 127, 215, 205, 124, 212, 202, // 2070
    122, 209, 129, 217, 206, 126, 214, 203, 124, 210, // 2080
    130, 218, 207, 127, 215, 205, 125, 212, 201, 121, // 2090
    209, 129, // 2100
};

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool isRealDate(int year, int month, int day)
{
    static constexpr int monthLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    const int length = monthLengths[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    return day <= length;
}

} // namespace

std::optional<CalendarDate> lunarNewYear(int year)
{
    if (year < FirstLunarNewYear || year > LastLunarNewYear)
        return std::nullopt;
    const int packed = kNewYearDates[static_cast<std::size_t>(year - FirstLunarNewYear)];
    return CalendarDate{year, packed / 100, packed % 100};
}

std::optional<int> lunarYearOf(const LocalTime& time)
{
    if (!isRealDate(time.year, time.month, time.day))
        return std::nullopt;
    const std::optional<CalendarDate> newYear = lunarNewYear(time.year);
    if (!newYear)
        return std::nullopt;
    // Every new year falls in January or February, so a date belongs to its own Gregorian year's
    // lunar year from that year's new year on, and to the one before until then.
    const bool reached
        = time.month != newYear->month ? time.month > newYear->month : time.day >= newYear->day;
    if (reached)
        return time.year;
    if (time.year - 1 < FirstLunarNewYear)
        return std::nullopt;
    return time.year - 1;
}

} // namespace lorvane
