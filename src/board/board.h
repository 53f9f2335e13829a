#pragma once

// The board as one value: the 49 running amounts, the slip they came from, and whose they are.

#include "board/board_owner.h"
#include "board/bet_ledger.h"
#include "text/text.h"

#include <optional>

namespace lorvane {

// What the owner's stored row held when the board was loaded from it or last saved into it. A save
// hands the book the board's change from these, so that what another window or computer saved for
// the same customer meanwhile is added to, never written over.
struct StoredFigures {
    BetLedger ledger;
    Text slip;
};

struct Board {
    BetLedger ledger;
    Text slip; // GBK with CR LF
    BoardOwner owner = BoardOwner::nobody();
    // Nothing for a board not loaded from a customer's row: its save replaces what the row holds.
    std::optional<StoredFigures> stored;
};

} // namespace lorvane
