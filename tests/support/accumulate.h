#pragma once

// The pair and each passes one at a time, over a ledger, as the tally was first written: the engine
// now counts both in one walk (BetCounter), and the tests and benchmarks keep these to hold a stage
// on its own against the literal rule.

#include "board/bet_ledger.h"
#include "interaction/notice.h"
#include "text/text.h"

#include <string_view>

namespace lorvane {

// Adds "NN=amount" bets on 01 to 49. Returns how many bets, on any number, carried an amount outside
// the 32-bit range (those add nothing).
int addPairBets(const TextList& pairs, BetLedger& ledger);

// The first whole number of an amount text: an optional minus and ASCII digits, as the pattern
// "-?\d+" finds it; empty when there is none.
std::string_view firstIntegerText(std::string_view text);

// Adds the each-format bets of the working text in two sweeps (01-24, then 25-49), reporting
// every segment whose amount is bad once per sweep.
Reports addEachBets(std::string_view working, BetLedger& ledger);

} // namespace lorvane
