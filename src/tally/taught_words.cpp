/*
 * Turns what a bookmaker teaches the tally into rows the category table can count. A typed line is
 * split into word and meaning, the pair is checked, and the meaning is resolved to numbers for a
 * year; the constructor at the end runs the last two steps over a whole list. Checking and
 * resolving both walk the meaning through the same part reader, so they accept exactly the same
 * meanings. Parts are looked up in the table without a year, and the row index found there is then
 * used in the year's table, which relies on both having the same row order.
 */
#include "tally/taught_words.h"

#include "tally/category_table.h"
#include "tally/tally_words.h"
#include "text/gbk.h"

#include <algorithm>
#include <bitset>

namespace lorvane {

namespace {

// A two-byte GBK character: lead 81-FE, trail 40-FE without 7F. The full-width blank (A1 A1) is
// the padding of chat programs and no part of a word.
bool isWordCharacter(unsigned char lead, unsigned char trail)
{
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F
        && !(lead == 0xA1 && trail == 0xA1);
}

// One-byte blanks only: a full-width blank next to a part is not trimmed and stays in it.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The row of a table word; the words and their places are the same in every year.
int tableRowOf(std::string_view word)
{
    const std::vector<CategoryRow>& rows = categoryTable();
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].word == word)
            return static_cast<int>(r);
    // Row 0 is a real row, so "not found" has to be negative.
    return -1;
}

// 1 to 49 in one or two ASCII digits, or 0.
int numberOfPart(std::string_view part)
{
    // The length test comes before the value, so "007" is refused although it would read as 7, and
    // n cannot overflow.
    if (part.empty() || part.size() > 2)
        return 0;
    int n = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    // "07" gives 7, while "00" and "50" fall outside the range and give 0, the same answer as for
    // a part that is no number.
    return n >= 1 && n <= 49 ? n : 0;
}

// Calls `use` with the table row (or -1) and the number (or 0) of every part; false at the first
// part that is neither, which is left in `unknown`.
template <typename Use> bool forEachPart(std::string_view meaning, Text& unknown, Use use)
{
    // The loop also runs with begin equal to the size, which yields the empty piece after a final
    // point. In "01.02." the points stand at 2 and 5, so begin goes 0, 3, 6 and ends at 7. An
    // empty meaning makes one pass and returns true without calling `use`.
    std::size_t begin = 0;
    while (begin <= meaning.size()) {
        // A plain byte search is enough: the point is 0x2E and GBK trail bytes start at 0x40, so
        // it cannot be half of a character.
        std::size_t end = meaning.find('.', begin);
        if (end == std::string_view::npos)
            end = meaning.size();
        const std::string_view part = trimBlanks(meaning.substr(begin, end - begin));
        begin = end + 1;
        if (part.empty())
            continue;
        // The table is asked first; a part is read as a number only when it is no table word.
        const int row = tableRowOf(part);
        const int number = row < 0 ? numberOfPart(part) : 0;
        if (row < 0 && number == 0) {
            // Parts before this one have already gone to `use`, so a caller that gets false must
            // discard what it collected.
            unknown = Text(part);
            return false;
        }
        use(row, number);
    }
    return true;
}

} // namespace

TaughtWordCheck checkTaughtWord(std::string_view word, std::string_view meaning)
{
    if (word.empty())
        return {TaughtWordFault::NoWord, {}};
    // Going in steps of two keeps the comparisons on whole characters: the trail of one and the
    // lead of the next are never taken for a mark. An odd length fails on its last byte.
    for (std::size_t pos = 0; pos < word.size(); pos += 2) {
        if (pos + 1 >= word.size()
            || !isWordCharacter(
                static_cast<unsigned char>(word[pos]), static_cast<unsigned char>(word[pos + 1])))
            return {TaughtWordFault::HalfWidth, {}};
        const std::string_view character = word.substr(pos, 2);
        if (character == eachKeyword() || character == amountMark())
            return {TaughtWordFault::MarkCharacter, {}};
    }
    // Only the whole word is compared, so a longer word that merely contains a table word passes.
    if (tableRowOf(word) >= 0)
        return {TaughtWordFault::TableWord, {}};
    TaughtWordCheck check;
    bool anyPart = false;
    // An unknown part wins over the parts that were understood before it, and forEachPart leaves
    // its text in check.part for the message.
    if (!forEachPart(meaning, check.part, [&](int, int) { anyPart = true; }))
        check.fault = TaughtWordFault::UnknownPart;
    else if (!anyPart)
        check.fault = TaughtWordFault::NoMeaning;
    return check;
}

Text taughtWordFaultText(const TaughtWordCheck& check)
{
    switch (check.fault) {
    case TaughtWordFault::None:
        break;
    case TaughtWordFault::NoWord:
        return gbkText("等号前面没有写词");
    case TaughtWordFault::HalfWidth:
        return gbkText("词里只能有汉字，不能有数字、字母、空格或半角符号");
    case TaughtWordFault::MarkCharacter:
        return gbkText("词里不能有“各”或“元”，统计靠它们认出每一注");
    case TaughtWordFault::TableWord:
        return gbkText("这是统计自带的类别词，它的号码不能改");
    case TaughtWordFault::NoMeaning:
        return gbkText("等号后面没有写生肖、类别词或号码");
    case TaughtWordFault::UnknownPart:
        return gbkText("“") + check.part + gbkText("”不是生肖、类别词，也不是 01～49 的号码");
    }
    return {};
}

std::vector<int> taughtWordNumbers(std::string_view meaning, int year)
{
    const std::vector<CategoryRow>& rows = categoryTableFor(year).rows();
    // Index 0 is unused, so that a number is its own index up to 49. Setting a bit twice changes
    // nothing, which removes the duplicates when parts overlap, as in "01.1".
    std::bitset<50> chosen;
    Text unknown;
    const bool known = forEachPart(meaning, unknown, [&](int row, int number) {
        if (row >= 0) {
            for (int n : rows[static_cast<std::size_t>(row)].numbers)
                chosen.set(static_cast<std::size_t>(n));
        } else {
            chosen.set(static_cast<std::size_t>(number));
        }
    });
    std::vector<int> numbers;
    // Numbers gathered before the unknown part are dropped: a meaning counts whole or not at all.
    if (!known)
        return numbers;
    for (int n = 1; n <= 49; ++n)
        if (chosen.test(static_cast<std::size_t>(n)))
            numbers.push_back(n);
    return numbers;
}

Text taughtWordLine(const TaughtWord& word)
{
    return word.word + "=" + word.meaning;
}

TaughtWord taughtWordOfLine(std::string_view line)
{
    static const Text wideEquals = gbkText("＝");
    std::size_t at = std::string_view::npos;
    std::size_t length = 0;
    // Stepping by whole characters keeps the two bytes of the wide sign from being matched across
    // two neighbouring characters. The first sign of either kind splits the line; a later one
    // stays in the meaning, so "==" leaves "=" as the meaning.
    for (std::size_t pos = 0; pos < line.size(); pos += charLengthAt(line, pos)) {
        if (line[pos] == '=') {
            at = pos;
            length = 1;
            break;
        }
        if (line.compare(pos, wideEquals.size(), wideEquals) == 0) {
            at = pos;
            length = wideEquals.size();
            break;
        }
    }
    if (at == std::string_view::npos)
        return {trimSpaces(line), {}};
    return {trimSpaces(line.substr(0, at)), trimSpaces(line.substr(at + length))};
}

const TaughtWords& commonTaughtWords()
{
    // Converted to GBK once, on the first call; callers share this one list by reference.
    static const TaughtWords words = {
        {gbkText("家禽"), gbkText("牛.马.羊.鸡.狗.猪")},
        {gbkText("野兽"), gbkText("鼠.虎.兔.龙.蛇.猴")},
        {gbkText("前肖"), gbkText("鼠.牛.虎.兔.龙.蛇")},
        {gbkText("后肖"), gbkText("马.羊.猴.鸡.狗.猪")},
        {gbkText("天肖"), gbkText("兔.马.猴.猪.牛.龙")},
        {gbkText("地肖"), gbkText("蛇.羊.鸡.狗.鼠.虎")},
    };
    return words;
}

// The table places the words; which words it gets, and their numbers in the year, is decided here.
CategoryTable::CategoryTable(int year, const TaughtWords& taught)
    : CategoryTable(year, [&] {
        // Runs before the object exists, so it may use only the parameters, not members. The rows
        // gathered here are not consulted when a meaning is resolved.
        std::vector<CategoryRow> rows;
        for (const TaughtWord& word : taught) {
            // A word that fails the check is skipped without a message.
            if (!checkTaughtWord(word.word, word.meaning).ok())
                continue;
            // Compared with the rows kept so far, not with the list: an earlier entry that failed
            // the check does not block a later valid one with the same word.
            const bool again = std::any_of(
                rows.begin(), rows.end(), [&](const CategoryRow& row) { return row.word == word.word; });
            if (again)
                continue;
            CategoryRow row;
            row.word = word.word;
            row.numbers = taughtWordNumbers(word.meaning, year);
            row.taught = true;
            rows.push_back(std::move(row));
        }
        return rows;
    }())
{
}

} // namespace lorvane
