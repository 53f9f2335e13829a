#pragma once

// Working the board by hand, and the board as chat text.

#include "tally/bet_ledger.h"
#include "platform/clock.h"
#include "text/text.h"

#include <array>

namespace lorvane {

using NumberSelection = std::array<bool, BetLedger::Size>; // index 0 is number 01

// Adds (upward) or subtracts the amount text's value to/from every selected entry, 01 to 49,
// with the ledger's adding rule. A non-numeric amount counts 0 and still rewrites the entries.
void adjustSelected(
    BetLedger& ledger, const NumberSelection& selected, std::string_view amountText, bool upward);

// Empties all 49 entries.
void clearBoard(BetLedger& ledger);

// The caption of the total label: the decimal text of BoardTotal.
Text totalCaption(const BetLedger& ledger);

// Whether the total label shows something to copy (its number is not zero).
bool hasTallyResult(std::string_view totalCaption);

// The board as chat text: title line, 49 number lines, total line, stamp line; CR LF line ends.
Text resultText(const BetLedger& ledger, std::string_view totalCaption, std::string_view customerName,
    const LocalTime& time);

} // namespace lorvane
