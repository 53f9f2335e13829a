#pragma once

#include "text/text.h"

#include <array>
#include <vector>

namespace lorvane {

struct CategoryRow {
    Text word; // GBK
    std::vector<int> numbers;
    Text replacement; // " 05 17 29 41 "
};

// The 88 category words in the order they are applied; a word that contains another comes first.
const std::vector<CategoryRow>& categoryTable();

// Rewrites every category word into its numbers, exactly as 88 ordered replaceAll passes would.
Text expandCategories(std::string_view working);

// Where expandCategories replaces a word: the word's first byte and its row, in text order. The
// tally reads the expanded text from these without writing it out.
struct CategoryHit {
    std::size_t pos;
    std::size_t row;
};
std::vector<CategoryHit> categoryHits(std::string_view working);

// The numbers of board row `row` (1 = 龙 ... 12 = 蛇): row, row + 12, row + 24, row + 36, and 49 on row 1.
std::vector<int> numbersOfSign(int row);

// Captions of the twelve zodiac rows, in board order, GBK.
const std::array<Text, 12>& signCaptions();

} // namespace lorvane
