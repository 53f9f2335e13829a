#include "tally/category_table.h"

#include "text/gbk.h"

#include <algorithm>
#include <limits>

namespace lorvane {

namespace {

struct RowSource {
    const char* word;
    const char* numbers;
};

// The order is the rule: every word that contains another word comes before it.
constexpr RowSource kRows[] = {
    {"鼠", "05 17 29 41"},
    {"牛", "04 16 28 40"},
    {"虎", "03 15 27 39"},
    {"兔", "02 14 26 38"},
    {"龙", "01 13 25 37 49"},
    {"蛇", "12 24 36 48"},
    {"马", "11 23 35 47"},
    {"羊", "10 22 34 46"},
    {"猴", "09 21 33 45"},
    {"鸡", "08 20 32 44"},
    {"狗", "07 19 31 43"},
    {"猪", "06 18 30 42"},
    {"金", "02 03 10 11 24 25 32 33 40 41"},
    {"木", "06 07 14 15 22 23 36 37 44 45"},
    {"水", "12 13 20 21 28 29 42 43"},
    {"火", "01 08 09 16 17 30 31 38 39 46 47"},
    {"土", "04 05 18 19 26 27 34 35 48 49"},
    {"0尾", "10 20 30 40"},
    {"1尾", "01 11 21 31 41"},
    {"2尾", "02 12 22 32 42"},
    {"3尾", "03 13 23 33 43"},
    {"4尾", "04 14 24 34 44"},
    {"5尾", "05 15 25 35 45"},
    {"6尾", "06 16 26 36 46"},
    {"7尾", "07 17 27 37 47"},
    {"8尾", "08 18 28 38 48"},
    {"9尾", "09 19 29 39 49"},
    {"红双", "02 08 12 18 24 30 34 40 46"},
    {"红单", "01 07 13 19 23 29 35 45"},
    {"蓝双", "04 10 14 20 26 36 42 48"},
    {"蓝单", "03 09 15 25 31 37 41 47"},
    {"绿双", "06 16 22 28 32 38 44"},
    {"绿单", "05 11 17 21 27 33 39 43 49"},
    {"红", "01 02 07 08 12 13 18 19 23 24 29 30 34 35 40 45 46"},
    {"绿", "05 06 11 16 17 21 22 27 28 32 33 38 39 43 44 49"},
    {"蓝", "03 04 09 10 14 15 20 25 26 31 36 37 41 42 47 48"},
    {"大单", "25 27 29 31 33 35 37 39 41 43 45 47 49"},
    {"小单", "01 03 05 07 09 11 13 15 17 19 21 23"},
    {"大双", "26 28 30 32 34 36 38 40 42 44 46 48"},
    {"小双", "02 04 06 08 10 12 14 16 18 20 22 24"},
    {"大尾", "05 06 07 08 09 15 16 17 18 19 25 26 27 28 29 35 36 37 38 39 45 46 47 48 49"},
    {"小尾", "01 02 03 04 10 11 12 13 14 20 21 22 23 24 30 31 32 33 34 40 41 42 43 44"},
    {"合单", "01 03 05 07 09 10 12 14 16 18 21 23 25 27 29 30 32 34 36 38 41 43 45 47 49"},
    {"合双", "02 04 06 08 11 13 15 17 19 20 22 24 26 28 31 33 35 37 39 40 42 44 46 48"},
    {"合大", "07 08 09 16 17 18 19 25 26 27 28 29 34 35 36 37 38 39 43 44 45 46 47 48 49"},
    {"合小", "01 02 03 04 05 06 10 11 12 13 14 15 20 21 22 23 24 30 31 32 33 40 41 42"},
    {"大", "25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49"},
    {"小", "01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24"},
    {"0合尾", "19 28 37 46"},
    {"1合尾", "01 10 29 38 47"},
    {"2合尾", "02 11 20 39 48"},
    {"3合尾", "03 12 21 30 49"},
    {"4合尾", "04 13 22 31 40"},
    {"5合尾", "05 14 23 32 41"},
    {"6合尾", "06 15 24 33 42"},
    {"7合尾", "07 16 25 34 43"},
    {"8合尾", "08 17 26 35 44"},
    {"9合尾", "09 18 27 36 45"},
    {"11合", "29 38 47"},
    {"12合", "39 48"},
    {"13合", "49"},
    {"1合", "01 10"},
    {"2合", "02 11 20"},
    {"3合", "03 12 21 30"},
    {"4合", "04 13 22 31 40"},
    {"5合", "05 14 23 32 41"},
    {"6合", "06 15 24 33 42"},
    {"7合", "07 16 25 34 43"},
    {"8合", "08 17 26 35 44"},
    {"9合", "09 18 27 36 45"},
    {"10合", "19 28 37 46"},
    {"0头单", "01 03 05 07 09"},
    {"1头单", "11 13 15 17 19"},
    {"2头单", "21 23 25 27 29"},
    {"3头单", "31 33 35 37 39"},
    {"4头单", "41 43 45 47 49"},
    {"0头双", "02 04 06 08"},
    {"1头双", "10 12 14 16 18"},
    {"2头双", "20 22 24 26 28"},
    {"3头双", "30 32 34 36 38"},
    {"4头双", "40 42 44 46 48"},
    {"0头", "01 02 03 04 05 06 07 08 09"},
    {"1头", "10 11 12 13 14 15 16 17 18 19"},
    {"2头", "20 21 22 23 24 25 26 27 28 29"},
    {"3头", "30 31 32 33 34 35 36 37 38 39"},
    {"4头", "40 41 42 43 44 45 46 47 48 49"},
    {"单", "01 03 05 07 09 11 13 15 17 19 21 23 25 27 29 31 33 35 37 39 41 43 45 47 49"},
    {"双", "02 04 06 08 10 12 14 16 18 20 22 24 26 28 30 32 34 36 38 40 42 44 46 48"},
};

struct Table {
    std::vector<CategoryRow> rows;
    std::array<std::vector<int>, 256> rowsByFirstByte;
    std::array<Text, 12> signCaptions;

    Table()
    {
        for (const RowSource& source : kRows) {
            CategoryRow row;
            row.word = gbkText(source.word);
            row.replacement.push_back(' ');
            const std::string_view numbers = source.numbers;
            for (std::size_t pos = 0; pos < numbers.size(); pos += 3) {
                row.numbers.push_back((numbers[pos] - '0') * 10 + (numbers[pos + 1] - '0'));
                row.replacement.append(numbers.substr(pos, 2)).push_back(' ');
            }
            rowsByFirstByte[static_cast<unsigned char>(row.word[0])].push_back(static_cast<int>(rows.size()));
            rows.push_back(std::move(row));
        }
        const char* captions[12] = {"龙", "兔", "虎", "牛", "鼠", "猪", "狗", "鸡", "猴", "羊", "马", "蛇"};
        for (int k = 0; k < 12; ++k)
            signCaptions[static_cast<std::size_t>(k)] = gbkText(captions[k]);
    }
};

const Table& table()
{
    static const Table instance;
    return instance;
}

} // namespace

const std::vector<CategoryRow>& categoryTable()
{
    return table().rows;
}

const std::array<Text, 12>& signCaptions()
{
    return table().signCaptions;
}

std::vector<int> numbersOfSign(int row)
{
    std::vector<int> numbers;
    if (row < 1 || row > 12)
        return numbers;
    for (int n = row; n <= 49; n += 12)
        numbers.push_back(n);
    return numbers;
}

// The rows are applied in order, each as a replaceAll over the previous row's output. Because a
// replacement holds only digits and blanks, begins and ends with a blank, and no word holds a
// blank, no later word can ever match inside or across an earlier replacement. So the passes
// equal this: find every occurrence of every word at a character start of the original text in
// one scan, then let the rows claim occurrences in table order, each row leftmost first and
// without overlapping its own earlier claims or any earlier row's, and write the text once.
//
// Positions are kept in 32 bits when the text allows, which halves the lists for the usual slip.
namespace {

template <typename Position>
std::vector<CategoryHit> hitsOf(std::string_view text)
{
    const Table& t = table();
    const std::size_t rowCount = t.rows.size();

    struct Candidate {
        Position pos;
        std::uint32_t row;
    };
    std::vector<Candidate> candidates;
    std::vector<std::size_t> perRow(rowCount + 1, 0);
    const char* data = text.data();
    for (std::size_t pos = 0; pos < text.size(); pos += charLengthAt(text, pos)) {
        for (int row : t.rowsByFirstByte[static_cast<unsigned char>(data[pos])]) {
            const Text& word = t.rows[static_cast<std::size_t>(row)].word;
            if (text.size() - pos < word.size())
                continue;
            std::size_t i = 1;
            while (i < word.size() && data[pos + i] == word[i])
                ++i;
            if (i == word.size()) {
                candidates.push_back({static_cast<Position>(pos), static_cast<std::uint32_t>(row)});
                ++perRow[static_cast<std::size_t>(row) + 1];
            }
        }
    }
    std::vector<CategoryHit> accepted;
    if (candidates.empty())
        return accepted;

    // Group by row, keeping text order within a row (a counting sort: rows are few).
    for (std::size_t r = 1; r <= rowCount; ++r)
        perRow[r] += perRow[r - 1];
    std::vector<Candidate> byRow(candidates.size());
    for (const Candidate& c : candidates)
        byRow[perRow[c.row]++] = c;
    candidates.clear();
    candidates.shrink_to_fit();

    std::vector<std::uint8_t> claimed(text.size(), 0);
    std::size_t lastEnd = 0;
    std::uint32_t currentRow = static_cast<std::uint32_t>(rowCount);
    for (const Candidate& c : byRow) {
        if (c.row != currentRow) {
            currentRow = c.row;
            lastEnd = 0;
        }
        const std::size_t length = t.rows[c.row].word.size();
        if (c.pos < lastEnd)
            continue;
        bool free = true;
        for (std::size_t i = c.pos; i < c.pos + length && free; ++i)
            free = claimed[i] == 0;
        if (!free)
            continue;
        for (std::size_t i = c.pos; i < c.pos + length; ++i)
            claimed[i] = 1;
        accepted.push_back({c.pos, c.row});
        lastEnd = c.pos + length;
    }

    std::sort(accepted.begin(), accepted.end(),
        [](const CategoryHit& a, const CategoryHit& b) { return a.pos < b.pos; });
    return accepted;
}

} // namespace

std::vector<CategoryHit> categoryHits(std::string_view text)
{
    if (text.size() < std::numeric_limits<std::int32_t>::max())
        return hitsOf<std::uint32_t>(text);
    return hitsOf<std::size_t>(text);
}

Text expandCategories(std::string_view text)
{
    const std::vector<CategoryHit> hits = categoryHits(text);
    const auto& rows = categoryTable();
    std::size_t grown = 0;
    for (const CategoryHit& hit : hits)
        grown += rows[hit.row].replacement.size() - rows[hit.row].word.size();
    Text out;
    out.reserve(text.size() + grown);
    std::size_t pos = 0;
    for (const CategoryHit& hit : hits) {
        const CategoryRow& row = rows[hit.row];
        out.append(text.substr(pos, hit.pos - pos));
        out.append(row.replacement);
        pos = hit.pos + row.word.size();
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace lorvane
