#pragma once

// The pre-processing of a slip with its amounts marked as the rule marks them, several marks in a
// row where a text repeats: the engine marks once a place (markAmountsOnce), and the tests, the
// benchmarks and the fuzz target hold the marking and the whole pre-processing against the literal
// passes with these.

#include "text/text.h"

#include <string_view>

namespace lorvane {

Text markAmounts(std::string_view working);
Text preprocessSlip(std::string_view slip, std::string_view keywordText, bool filterBracketsOn);

} // namespace lorvane
