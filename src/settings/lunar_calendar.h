#pragma once

// The lunar new year (春节) of the Chinese calendar, as far as the trade needs it: which lunar
// year a day of the Gregorian calendar belongs to, so that the zodiac signs can follow the year.

#include "platform/clock.h"

#include <optional>

namespace lorvane {

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// The years whose new year the built-in table knows.
inline constexpr int FirstLunarNewYear = 1900;
inline constexpr int LastLunarNewYear = 2101;

// The Gregorian date of the new year of lunar year `year`; nothing outside the table.
std::optional<CalendarDate> lunarNewYear(int year);

// The lunar year the date of `time` falls in (named after the Gregorian year its new year falls
// in): from 1900-01-31 to the end of 2101. Nothing before that, after it, or for a date that does
// not exist. The time of day does not count: the new year starts at midnight, local time.
std::optional<int> lunarYearOf(const LocalTime& time);

} // namespace lorvane
