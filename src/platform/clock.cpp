/*
 * Reads the machine's local time and formats it as text.
 */
#include "platform/clock.h"

#include <ctime>

namespace lorvane {

LocalTime SystemClock::now() const
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    // tm_year counts from 1900 and tm_mon from 0: 124 and 1 become 2024 and 2.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Text formatTimestamp(const LocalTime& t)
{
    return integerToText(t.year) + "/" + twoDigit(t.month) + "/" + twoDigit(t.day) + " " + twoDigit(t.hour)
        + ":" + twoDigit(t.minute) + ":" + twoDigit(t.second);
}

} // namespace lorvane
