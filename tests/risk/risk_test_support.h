#pragma once

#include "support/fakes.h"
#include "board/bet_ledger.h"

#include <map>
#include <string>

namespace lorvane::test {

// A board from entries written in UTF-8; every other entry stays empty.
inline BetLedger boardOf(const std::map<int, std::string>& entries)
{
    BetLedger ledger;
    for (const auto& [number, text] : entries)
        ledger.setEntry(number, gbk(text));
    return ledger;
}

} // namespace lorvane::test
