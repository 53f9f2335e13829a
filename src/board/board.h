#pragma once

// The board as one value: the 49 running amounts, the slip they came from, and whose they are.

#include "board/board_owner.h"
#include "board/bet_ledger.h"
#include "text/text.h"

namespace lorvane {

struct Board {
    BetLedger ledger;
    Text slip; // GBK with CR LF
    BoardOwner owner = BoardOwner::nobody();
};

} // namespace lorvane
