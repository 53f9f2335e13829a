#pragma once

#include "board/bet_ledger.h"
#include "text/gbk.h"
#include "text/text.h"

#include <string>

namespace lorvane::test {

// The entries a board has, as "NN=text" in UTF-8 joined by blanks, for compact expectations.
inline std::string touched(const BetLedger& ledger)
{
    std::string out;
    for (int n = 1; n <= BetLedger::Size; ++n) {
        if (ledger.entry(n).empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += gbkToUtf8(twoDigit(n) + "=" + ledger.entry(n));
    }
    return out;
}

} // namespace lorvane::test
