#pragma once

#include "text/text.h"

namespace lorvane {

// The two words the passes turn on, in GBK: the keyword of an each-format bet, and the mark
// pre-processing puts after its amount (the each pass cuts segments after it).
const Text& eachKeyword(); // 各
const Text& amountMark(); // 元

} // namespace lorvane
