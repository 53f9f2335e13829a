#include "tally/category_table.h"

#include "text/gbk.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <limits>

namespace lorvane {

namespace {

struct RowSource {
    const char* word;
    const char* numbers;
};

// The order is the rule: every word that contains another word comes before it. The zodiac and
// element rows keep their words and places in every year, but their numbers follow the lunar
// year (the CategoryTable constructor fills them), so they carry none here.
constexpr RowSource kRows[] = {
    {"鼠", nullptr},
    {"牛", nullptr},
    {"虎", nullptr},
    {"兔", nullptr},
    {"龙", nullptr},
    {"蛇", nullptr},
    {"马", nullptr},
    {"羊", nullptr},
    {"猴", nullptr},
    {"鸡", nullptr},
    {"狗", nullptr},
    {"猪", nullptr},
    {"金", nullptr},
    {"木", nullptr},
    {"水", nullptr},
    {"火", nullptr},
    {"土", nullptr},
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

// The signs in the order of the years, 2020 being a year of the rat.
constexpr const char* kSignsByYear[12]
    = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};
constexpr int kRatYear = 2020;

// The element of the 纳音 of each pair of years of the sexagenary cycle, from 甲子 (1984) on.
constexpr const char* kNayinElements[30]
    = {"金", "火", "木", "土", "金", "火", "水", "土", "金", "木", "水", "土", "火", "木", "水", "金", "火",
        "木", "土", "金", "火", "水", "土", "金", "木", "水", "土", "火", "木", "水"};
constexpr int kCycleStartYear = 1984;

constexpr int kZodiacRows = 12;
constexpr int kElementRows = 5;

int floorMod(int value, int divisor)
{
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

int signIndexOfYear(int year)
{
    return floorMod(year - kRatYear, 12);
}

// A blank, then each number's two digits followed by a blank.
Text replacementOf(const std::vector<int>& numbers)
{
    Text replacement(" ");
    for (int n : numbers)
        replacement.append(twoDigit(n)).push_back(' ');
    return replacement;
}

} // namespace

// Number n carries the sign and the 纳音 element of the year n - 1 before the lunar year: the
// numbers count back through the years, 01 being the year itself.
CategoryTable::CategoryTable(int year)
{
    m_rows.reserve(std::size(kRows));
    for (const RowSource& source : kRows) {
        CategoryRow row;
        row.word = gbkText(source.word);
        if (source.numbers != nullptr) {
            const std::string_view numbers = source.numbers;
            for (std::size_t pos = 0; pos < numbers.size(); pos += 3)
                row.numbers.push_back((numbers[pos] - '0') * 10 + (numbers[pos + 1] - '0'));
        }
        m_rows.push_back(std::move(row));
    }
    for (int n = 1; n <= 49; ++n) {
        const int numberYear = year - n + 1;
        const Text sign = gbkText(kSignsByYear[signIndexOfYear(numberYear)]);
        const Text element = gbkText(kNayinElements[floorMod(numberYear - kCycleStartYear, 60) / 2]);
        for (std::size_t r = 0; r < kZodiacRows + kElementRows; ++r) {
            if (m_rows[r].word == (r < kZodiacRows ? sign : element))
                m_rows[r].numbers.push_back(n);
        }
    }
    for (CategoryRow& row : m_rows)
        row.replacement = replacementOf(row.numbers);
    indexRows();
    for (int k = 1; k <= 12; ++k)
        m_signCaptions[static_cast<std::size_t>(k - 1)] = signOfYear(year - k + 1);
}

// The table's order puts every word before the words inside it. A taught word T goes right after
// the last table word that holds T: every table word inside T comes later still, since a word that
// holds T holds them too and so stands before them. Taught words at the same place go longest
// first, which puts one that holds another before it.
CategoryTable::CategoryTable(int year, std::vector<CategoryRow> own)
{
    const CategoryTable& table = categoryTableFor(year);
    m_signCaptions = table.m_signCaptions;
    struct Placed {
        std::size_t before; // the table row it goes in front of
        CategoryRow row;
    };
    std::vector<Placed> placed;
    for (CategoryRow& row : own) {
        std::size_t before = 0;
        for (std::size_t r = 0; r < table.m_rows.size(); ++r)
            if (findAtCharStart(table.m_rows[r].word, row.word) != std::string_view::npos)
                before = r + 1;
        row.replacement = replacementOf(row.numbers);
        placed.push_back({before, std::move(row)});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.before != b.before ? a.before < b.before : a.row.word.size() > b.row.word.size();
    });

    m_rows.reserve(table.m_rows.size() + placed.size());
    auto next = placed.begin();
    for (std::size_t r = 0; r <= table.m_rows.size(); ++r) {
        for (; next != placed.end() && next->before == r; ++next)
            m_rows.push_back(std::move(next->row));
        if (r < table.m_rows.size())
            m_rows.push_back(table.m_rows[r]);
    }
    indexRows();
}

void CategoryTable::indexRows()
{
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const Text& word = m_rows[r].word;
        const auto first = static_cast<unsigned char>(word[0]);
        m_rowsByFirstByte[first].push_back(static_cast<int>(r));
        if (word.size() >= 2) {
            m_firstTwo.set(first << 8 | static_cast<unsigned char>(word[1]));
        } else {
            for (unsigned second = 0; second < 256; ++second)
                m_firstTwo.set(first << 8 | second);
        }
    }
}

const CategoryTable& categoryTableFor(int year)
{
    // The table repeats every sixty years (twelve signs, thirty pairs of 纳音), so sixty slots
    // hold every year there is, each built on first use and kept.
    static std::array<std::once_flag, 60> built;
    static std::array<std::unique_ptr<const CategoryTable>, 60> tables;
    const auto slot = static_cast<std::size_t>(floorMod(year - kCycleStartYear, 60));
    std::call_once(built[slot], [&] { tables[slot] = std::make_unique<const CategoryTable>(year); });
    return *tables[slot];
}

std::shared_ptr<const CategoryTable> categoryTableFor(int year, const TaughtWords& taught)
{
    // Tallies run off the window's thread, one at a time but not always on the same thread.
    static std::mutex guard;
    static int lastYear = 0;
    static TaughtWords lastWords;
    static std::shared_ptr<const CategoryTable> last;
    const std::lock_guard<std::mutex> lock(guard);
    if (!last || lastYear != year || lastWords != taught) {
        last = std::make_shared<const CategoryTable>(year, taught);
        lastYear = year;
        lastWords = taught;
    }
    return last;
}

Text signOfYear(int year)
{
    return gbkText(kSignsByYear[signIndexOfYear(year)]);
}

const std::vector<CategoryRow>& categoryTable()
{
    return categoryTableFor(FixedZodiacYear).rows();
}

const std::array<Text, 12>& signCaptions(int year)
{
    return categoryTableFor(year).signCaptions();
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

// The toggle of a row stands for the numbers of the sign on its caption in that year; by the rule
// of the signs these are always the numbers of the row, whatever the year.
std::vector<int> numbersOfSign(int row, int year)
{
    if (row < 1 || row > 12)
        return {};
    const CategoryTable& table = categoryTableFor(year);
    const Text& caption = table.signCaptions()[static_cast<std::size_t>(row - 1)];
    for (std::size_t r = 0; r < kZodiacRows; ++r)
        if (table.rows()[r].word == caption)
            return table.rows()[r].numbers;
    return {};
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
std::vector<CategoryHit> hitsOf(std::string_view text, const CategoryTable& t)
{
    const std::vector<CategoryRow>& rows = t.rows();
    const std::size_t rowCount = rows.size();

    struct Candidate {
        Position pos;
        std::uint32_t row;
    };
    std::vector<Candidate> candidates;
    std::vector<std::size_t> perRow(rowCount + 1, 0);
    const char* data = text.data();
    const std::size_t size = text.size();
    for (std::size_t pos = 0; pos < size; pos += charLengthAt(text, pos)) {
        if (pos + 1 < size && !t.mayStartWith(static_cast<unsigned char>(data[pos]), static_cast<unsigned char>(data[pos + 1])))
            continue;
        for (int row : t.rowsStartingWith(static_cast<unsigned char>(data[pos]))) {
            const Text& word = rows[static_cast<std::size_t>(row)].word;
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

    // Group by row, keeping text order within a row (a counting sort: rows are few). The rows
    // claim by index into the candidates, which stay in text order, so that the accepted ones
    // come out in text order without a sort.
    for (std::size_t r = 1; r <= rowCount; ++r)
        perRow[r] += perRow[r - 1];
    std::vector<Position> byRow(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        byRow[perRow[candidates[i].row]++] = static_cast<Position>(i);

    std::vector<std::uint8_t> claimed(text.size(), 0);
    std::vector<std::uint8_t> taken(candidates.size(), 0);
    std::size_t takenCount = 0;
    std::size_t lastEnd = 0;
    std::uint32_t currentRow = static_cast<std::uint32_t>(rowCount);
    for (const Position i : byRow) {
        const Candidate& c = candidates[i];
        if (c.row != currentRow) {
            currentRow = c.row;
            lastEnd = 0;
        }
        const std::size_t length = rows[c.row].word.size();
        if (c.pos < lastEnd)
            continue;
        bool free = true;
        for (std::size_t k = c.pos; k < c.pos + length && free; ++k)
            free = claimed[k] == 0;
        if (!free)
            continue;
        for (std::size_t k = c.pos; k < c.pos + length; ++k)
            claimed[k] = 1;
        taken[i] = 1;
        ++takenCount;
        lastEnd = c.pos + length;
    }

    // Two rows never claim the same place, so text order is the candidates' order.
    accepted.reserve(takenCount);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (taken[i])
            accepted.push_back({candidates[i].pos, candidates[i].row});
    return accepted;
}

} // namespace

std::vector<CategoryHit> categoryHits(std::string_view text, const CategoryTable& table)
{
    if (text.size() < std::numeric_limits<std::int32_t>::max())
        return hitsOf<std::uint32_t>(text, table);
    return hitsOf<std::size_t>(text, table);
}

std::vector<CategoryHit> categoryHits(std::string_view text, int year)
{
    return categoryHits(text, categoryTableFor(year));
}

Text expandCategories(std::string_view text, int year)
{
    return expandCategories(text, categoryTableFor(year));
}

Text expandCategories(std::string_view text, const CategoryTable& table)
{
    const std::vector<CategoryHit> hits = categoryHits(text, table);
    const auto& rows = table.rows();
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
