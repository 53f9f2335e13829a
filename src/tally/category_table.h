#pragma once

#include "tally/taught_word.h"
#include "text/text.h"

#include <array>
#include <bitset>
#include <memory>
#include <vector>

namespace lorvane {

struct CategoryRow {
    Text word; // GBK
    std::vector<int> numbers;
    Text replacement; // " 05 17 29 41 "
    bool taught = false; // a word the user taught, not one of the table's own
};

// The lunar year whose signs and elements this version counts with unless told otherwise: the
// sign of 01 is 龙.
inline constexpr int FixedZodiacYear = 2024;

// The 88 category words of one lunar year, in the order they are applied; a word that contains
// another comes first. Only the zodiac rows (1-12) and the element rows (13-17) change with the
// year, and only in their numbers: number n carries the sign and the 纳音 element of the year
// n - 1 before the table's year. Every other row, and the order of all rows, is the same in every
// year.
class CategoryTable {
public:
    explicit CategoryTable(int year);
    // The year's table with the taught words that check placed among its rows, so that the rule of
    // the order holds for all of them: a word that contains another comes first. Each taught word
    // comes as early as that allows, before every table word it does not stand inside: "红肖"
    // before "红", "家禽" before everything. A taught word that does not check, or stands a second
    // time, is left out. Made with the taught words (taught_words.cpp), which check and read them.
    CategoryTable(int year, const TaughtWords& taught);

    const std::vector<CategoryRow>& rows() const { return m_rows; }
    // Captions of the twelve board rows, in board order, GBK: row k has the sign of year - k + 1.
    const std::array<Text, 12>& signCaptions() const { return m_signCaptions; }
    // The indexes of the rows whose word starts with this byte, in table order.
    const std::vector<int>& rowsStartingWith(unsigned char byte) const { return m_rowsByFirstByte[byte]; }
    // Whether some row's word starts with these two bytes (or is the first byte alone): most places
    // of a slip start no word, and this tells so with one look.
    bool mayStartWith(unsigned char first, unsigned char second) const { return m_firstTwo.test(first << 8 | second); }

private:
    // The year's table with rows of words of one's own, their numbers given, placed among its rows.
    CategoryTable(int year, std::vector<CategoryRow> own);

    std::vector<CategoryRow> m_rows;
    void indexRows();

    std::array<std::vector<int>, 256> m_rowsByFirstByte;
    std::bitset<65536> m_firstTwo;
    std::array<Text, 12> m_signCaptions;
};

// The table of a lunar year, built on first use and kept for the life of the program.
const CategoryTable& categoryTableFor(int year);

// The table of a lunar year with taught words. The one for the last words and year asked for is
// kept, so the tallies of an evening, which all ask for the same, build it once.
std::shared_ptr<const CategoryTable> categoryTableFor(int year, const TaughtWords& taught);

// The rows of the fixed year's table.
const std::vector<CategoryRow>& categoryTable();

// Rewrites every category word into its numbers in the table of the year, exactly as 88 ordered
// replaceAll passes would.
Text expandCategories(std::string_view working, int year = FixedZodiacYear);

// The same with the words of a table of one's own (one with taught words), in its order.
Text expandCategories(std::string_view working, const CategoryTable& table);

// Where expandCategories replaces a word: the word's first byte and its row, in text order. The
// tally reads the expanded text from these without writing it out.
struct CategoryHit {
    std::size_t pos;
    std::size_t row;
};
std::vector<CategoryHit> categoryHits(std::string_view working, int year = FixedZodiacYear);
// The rows are those of `table`.
std::vector<CategoryHit> categoryHits(std::string_view working, const CategoryTable& table);

// The numbers of board row `row` (1 = 龙 ... 12 = 蛇): row, row + 12, row + 24, row + 36, and 49 on row 1.
std::vector<int> numbersOfSign(int row);
// The numbers of the sign on row `row`'s toggle in the year, from that year's table.
std::vector<int> numbersOfSign(int row, int year);

// Captions of the twelve zodiac rows of the board in the year, in board order, GBK.
const std::array<Text, 12>& signCaptions(int year = FixedZodiacYear);

// The sign word of a year ("龙" for 2024), GBK.
Text signOfYear(int year);

} // namespace lorvane
