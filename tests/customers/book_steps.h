#pragma once

// What the book tests store changes with: a fixed evening, so that every entry reads back with the
// time it was written with whatever the hour the tests run at.

#include "customers/journal.h"

#include <utility>

namespace lorvane::test {

inline LocalTime evening(int minute = 0, int second = 0)
{
    return LocalTime{2024, 2, 10, 20, minute, second};
}

inline BoardChange tallied(Text slip = {}, LocalTime time = evening())
{
    return BoardChange{JournalKind::Tally, std::move(slip), time};
}

} // namespace lorvane::test
