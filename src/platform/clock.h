#pragma once

// The local date and time, behind an interface so that tests can set the hour.

#include "text/text.h"

namespace lorvane {

struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const LocalTime&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

// The machine's local time.
class SystemClock : public Clock {
public:
    LocalTime now() const override;
};

// "2024/02/10 09:05:03": the year as plain digits, every other field two digits.
Text formatTimestamp(const LocalTime& t);

} // namespace lorvane
