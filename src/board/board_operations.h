#pragma once

// Working the board by hand, and the board as chat text.

#include "interaction/outcome.h"
#include "platform/clock.h"
#include "board/bet_ledger.h"
#include "text/text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lorvane {

using NumberSelection = std::array<bool, BetLedger::Size>; // index 0 is number 01

// Adds (upward) or subtracts the typed amount to/from every selected entry, 01 to 49, with the
// ledger's adding rule; a negative amount turns the direction round. An amount that is no whole
// number, or none within 32 bits, is refused and no entry changes.
Status adjustSelected(
    BetLedger& ledger, const NumberSelection& selected, std::string_view amountText, bool upward);

// What a +增加 or −减少 journals as its slip: the direction, the amount as a number and the numbers
// it went to ("+增加 50：01.07"). Nothing for an amount that is no whole number.
std::optional<Text> adjustmentNote(const NumberSelection& selected, std::string_view amountText, bool upward);

// A save that takes stored money away by something other than the command that saves it (the board
// emptied or an entry typed lower before a tally or an adjustment): the stored total and the total
// the save leaves.
struct LoweredTotals {
    std::int64_t stored = 0;
    std::int64_t saved = 0;
};
// `before` is the board before the command, `stored` what the owner's row held when the board was
// loaded or last saved, `saved` the board the save stores. Nothing when `before` keeps every
// stored amount.
std::optional<LoweredTotals> loweredByHand(
    const BetLedger& before, const BetLedger& stored, const BetLedger& saved);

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
