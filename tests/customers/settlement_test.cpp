/*
 * Checks how a winning number and odds, both typed as text, turn a grid of stakes into a payout
 * and a balance, and which texts are refused. Data runs in two steps: settle reads the grid and
 * yields either a result or a list of reports, and applySettlement then writes that result into
 * the settlement column. The checks for a single box are tested apart from the grid, and the one
 * for odds also stores what it accepts. Each test builds its own grid or settings folder, so the
 * tests can run in any order.
 */
#include "customers/customer_notices.h"
#include "customers/settlement.h"
#include "settings/settings_store.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace lorvane {
namespace {

using test::gbk;
using test::TempFolder;

// Inside this unnamed namespace the constant Settlement hides the type of the same name, which is
// why the tests spell the type lorvane::Settlement.
constexpr int Amount = SettlementGrid::AmountColumn;
constexpr int Settlement = SettlementGrid::SettlementColumn;

// The total is stored as given and not summed from the amounts, so a case can pair a stake of 100
// with a total of 1000. Keys must be numbers from 1 to 49, because setCell silently ignores a row
// outside the grid.
SettlementGrid gridWith(const std::map<int, Text>& amountsByNumber, const Text& total)
{
    SettlementGrid grid;
    for (const auto& [number, text] : amountsByNumber)
        grid.setCell(SettlementGrid::rowOfNumber(number), Amount, text);
    grid.setCell(SettlementGrid::TotalRow, Amount, total);
    return grid;
}

struct SettleCase {
    const char* name;
    std::map<int, Text> amounts;
    Text total;
    // Kept as typed; the test turns it into a row with toInteger, so it must be a text that
    // function reads the same way as settle does.
    Text winning;
    Text odds;
    Text winningCell; // the settlement cell of the winning number's row
    Text balance; // the settlement cell of the total row
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettleCase.
void PrintTo(const SettleCase& c, std::ostream* os)
{
    *os << c.name;
}

// The winning cell is the stake times the odds with its sign turned, and the balance is the total
// plus that cell: 100 * 40 gives -4000, and 1000 - 4000 gives -3000. With no stake the minus sign
// is still written, hence "-0", while the balance is a plain "0". A stake of -10 gives 400, and
// -10 + 400 leaves 390.
const SettleCase settleCases[] = {
    {"WorkedExample", {{18, "100"}}, "1000", "18", "40", "-4000", "-3000"},
    {"NoAmountsPayMinusZero", {}, "", "18", "40", "-0", "0"},
    // Stored amounts are read as the board reads them; typed boxes in either width, blanks around.
    {"NumberTextsAsTheBoardReadsThem", {{1, " 25元"}}, "30abc", "\xA3\xB0\xA3\xB1", "40", "-1000", "-970"},
    {"FullWidthOddsWithBlanks", {{18, "100"}}, "1000", " 18", "\xA1\xA1\xA3\xB4\xA3\xB0 ", "-4000", "-3000"},
    // A negative stake on the winning number: the bookmaker receives, shown as the plain amount.
    {"NegativePayoutShowsWhatTheBookmakerReceives", {{49, "-10"}}, "-10", "49", "40", "400", "390"},
    {"SmallestPayoutHasNoPositiveForm", {{3, "-2147483648"}}, "0", "3", "1", "2147483648", "2147483648"},
    {"LargePayoutIsNotCutTo32Bits", {{4, "2147483647"}}, "0", "4", "2", "-4294967294", "-4294967294"},
};

class SettleTest : public testing::TestWithParam<SettleCase> { };

TEST_P(SettleTest, WinningRowAndBalance)
{
    const SettleCase& c = GetParam();
    SettlementGrid grid = gridWith(c.amounts, c.total);
    // A result left from an earlier settlement must go.
    grid.setCell(SettlementGrid::rowOfNumber(7), Settlement, "-99");

    const Outcome<lorvane::Settlement> settled = settle(grid, c.winning, c.odds);
    // Must stop the test on failure, since the result is dereferenced below.
    ASSERT_TRUE(settled);
    EXPECT_TRUE(settled.reports().empty());
    applySettlement(grid, *settled);
    const int winningRow = SettlementGrid::rowOfNumber(toInteger(c.winning));
    // Starts at 1 because row 0 holds the headings. Going through all the other rows also catches
    // the old result of number 7, which wins in none of the cases.
    for (int row = 1; row < SettlementGrid::Rows; ++row) {
        const Text expected = row == winningRow ? c.winningCell
            : row == SettlementGrid::TotalRow   ? c.balance
                                                : "";
        EXPECT_EQ(grid.cell(row, Settlement), expected) << "row " << row;
        // Compares with a freshly built grid to show that settling leaves the stakes and the total
        // untouched.
        EXPECT_EQ(grid.cell(row, Amount), gridWith(c.amounts, c.total).cell(row, Amount));
    }
    EXPECT_EQ(grid.cell(0, Settlement), gbk("结算"));
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SettleTest, testing::ValuesIn(settleCases),
    [](const testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* winning; // UTF-8
    const char* odds;
    std::vector<const Notice*> refusals; // in the order shown
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << '"' << c.winning << "\" at \"" << c.odds << '"';
}

// 4294967314 is 2^32 + 18, so a reader that cut it to 32 bits would take it for the valid number
// 18. With a letter behind it the same text counts as no number instead of one out of range. The
// last row has both boxes wrong and expects both notices, winning number first.
const RefusedCase refusedCases[] = {
    // Numbers outside the grid keep the old message.
    {"0", "40", {&notices::BadWinningNumber}},
    {"50", "40", {&notices::BadWinningNumber}},
    {"-1", "40", {&notices::BadWinningNumber}},
    {"4294967314", "40", {&notices::BadWinningNumber}},
    // Texts that are no whole number, however much of a number they start with.
    {"", "40", {&notices::WinningNumberNotANumber}},
    {"abc", "40", {&notices::WinningNumberNotANumber}},
    {"1O", "40", {&notices::WinningNumberNotANumber}},
    {"4294967314x", "40", {&notices::WinningNumberNotANumber}},
    {"18.0", "40", {&notices::WinningNumberNotANumber}},
    // Odds of 0 or below would settle every stake as owed nothing or as owed by the bookmaker.
    {"18", "0", {&notices::BadSettlementOdds}},
    {"18", "-3", {&notices::BadSettlementOdds}},
    {"18", "2147483648", {&notices::BadSettlementOdds}},
    {"18", "4o", {&notices::SettlementOddsNotANumber}},
    {"18", "40.5", {&notices::SettlementOddsNotANumber}},
    {"18", "1e3", {&notices::SettlementOddsNotANumber}},
    {"18", "３５倍", {&notices::SettlementOddsNotANumber}},
    {"50", "x", {&notices::BadWinningNumber, &notices::SettlementOddsNotANumber}},
};

class SettleRefusedTest : public testing::TestWithParam<RefusedCase> { };

TEST_P(SettleRefusedTest, SaysWhatIsWrongAndSettlesNothing)
{
    const RefusedCase& c = GetParam();
    const Outcome<lorvane::Settlement> settled
        = settle(gridWith({{18, "100"}}, "1000"), gbk(c.winning), gbk(c.odds));
    ASSERT_FALSE(settled);
    // Guards the indexing in the loop; a missing second report would otherwise be read past the
    // end.
    ASSERT_EQ(settled.reports().size(), c.refusals.size());
    for (std::size_t i = 0; i < c.refusals.size(); ++i) {
        const Report& report = settled.reports()[i];
        EXPECT_TRUE(report.is(*c.refusals[i])) << i;
        // A text that is no number is repeated in the notice of its own box.
        const std::vector<Text> repeated = report.is(notices::WinningNumberNotANumber)
            ? std::vector{gbk(c.winning)}
            : report.is(notices::SettlementOddsNotANumber) ? std::vector{gbk(c.odds)}
                                                           : std::vector<Text>{};
        // Notices about range carry no arguments, so for odds of "0" the expected list is empty.
        EXPECT_EQ(report.arguments(), repeated) << i;
        EXPECT_EQ(report.icon(), MessageIcon::Error);
        EXPECT_EQ(report.title(), gbk("错误"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettleRefusedTest, testing::ValuesIn(refusedCases));

TEST(SettlementTest, RefusalsNameTheBoxAndRepeatTheText)
{
    const Outcome<lorvane::Settlement> settled = settle(SettlementGrid(), gbk("1O"), gbk("４o"));
    ASSERT_EQ(settled.reports().size(), 2u);
    EXPECT_EQ(settled.reports()[0].text(), gbk("“开奖号码”里的“1O”不是整数，请重新填写。"));
    EXPECT_EQ(settled.reports()[1].text(), gbk("“结算赔率”里的“４o”不是整数，请重新填写。"));
    // Both values are whole numbers just outside their ranges, so the fixed texts appear without
    // the typed input.
    const Outcome<lorvane::Settlement> outside = settle(SettlementGrid(), "50", "0");
    ASSERT_EQ(outside.reports().size(), 2u);
    EXPECT_EQ(outside.reports()[0].text(), gbk("填写开奖号码错误，请重新填写。"));
    EXPECT_EQ(outside.reports()[1].text(), gbk("填写结算赔率错误，请重新填写。"));
}

TEST(SettlementTest, SettlingTwiceKeepsOnlyTheSecondResult)
{
    // The first settlement writes -4000 and 110 - 4000 = -3890. The second must start again from
    // the total of 110, giving 110 - 10 * 40 = -290; carrying on from the earlier balance would
    // give -4290.
    SettlementGrid grid = gridWith({{18, "100"}, {5, "10"}}, "110");
    applySettlement(grid, *settle(grid, "18", "40"));
    applySettlement(grid, *settle(grid, "5", "40"));
    // Number n sits in row n + 1, below the total in row 1, so 18 is row 19 and 5 is row 6.
    EXPECT_EQ(grid.cell(19, Settlement), "");
    EXPECT_EQ(grid.cell(6, Settlement), "-400");
    EXPECT_EQ(grid.cell(1, Settlement), "-290");
}

TEST(SettlementTest, GridReadsAndWritesOutsideDoNothing)
{
    SettlementGrid grid;
    grid.setCell(51, 1, "x");
    grid.setCell(-1, 1, "x");
    // The row is valid and only the column is too high; stored row by row, an unchecked write
    // could land in the next row, so the loop below looks at all cells.
    grid.setCell(1, 3, "x");
    EXPECT_EQ(grid.cell(51, 1), "");
    EXPECT_EQ(grid.cell(1, -1), "");
    for (int row = 1; row < SettlementGrid::Rows; ++row)
        for (int column = 0; column < SettlementGrid::Columns; ++column)
            EXPECT_EQ(grid.cell(row, column), "");
}

TEST(SettlementTest, WinningNumberCheck)
{
    // Covers both ends of the range, a leading blank and digits in the other width.
    for (const char* accepted : {"1", "49", "18", " 7", "\xA3\xB4\xA3\xB9"})
        EXPECT_TRUE(checkWinningNumber(accepted)) << accepted;
    const std::pair<const char*, const Notice*> refused[] = {
        {"0", &notices::BadWinningNumber},
        {"50", &notices::BadWinningNumber},
        {"-5", &notices::BadWinningNumber},
        {"", &notices::WinningNumberNotANumber},
        {"x", &notices::WinningNumberNotANumber},
        {"4o", &notices::WinningNumberNotANumber},
    };
    for (const auto& [text, notice] : refused) {
        const Status checked = checkWinningNumber(text);
        ASSERT_FALSE(checked) << text;
        ASSERT_EQ(checked.reports().size(), 1u) << text;
        EXPECT_TRUE(checked.reports()[0].is(*notice)) << text;
    }
}

TEST(SettlementTest, OddsAreStoredAsTypedOnlyWhenAWholeNumberAboveZero)
{
    TempFolder folder;
    // The store works on a path inside the temporary folder, so the folder is declared first and
    // outlives it.
    SettingsStore settings(settingsFilePath(folder.path()));
    ASSERT_TRUE(settings.loadSettings().reports().empty());
    const Text section = gbk("用户中心");
    const Text key = gbk("结算赔率");

    EXPECT_TRUE(checkSettlementOdds("45", settings));
    EXPECT_EQ(settings.readSetting(section, key), "45");
    // The full-width text is read back unchanged, which shows that the typed form is stored and
    // not the number parsed from it.
    EXPECT_TRUE(checkSettlementOdds(gbk("３５"), settings));
    EXPECT_EQ(settings.readSetting(section, key), gbk("３５"));

    // These run after the accepted odds because each refusal is checked against the value stored
    // last. 2147483648 is one above the largest 32-bit int and counts as out of range, not as text
    // that is no number.
    const std::pair<const char*, const Notice*> refused[] = {
        {"0", &notices::BadSettlementOdds},
        {"-40", &notices::BadSettlementOdds},
        {"2147483648", &notices::BadSettlementOdds},
        {"", &notices::SettlementOddsNotANumber},
        {"0.9", &notices::SettlementOddsNotANumber},
        {"40.5", &notices::SettlementOddsNotANumber},
        {"abc", &notices::SettlementOddsNotANumber},
        {"1o", &notices::SettlementOddsNotANumber},
        {"３５倍", &notices::SettlementOddsNotANumber},
    };
    for (const auto& [text, notice] : refused) {
        const Status checked = checkSettlementOdds(gbk(text), settings);
        ASSERT_FALSE(checked) << text;
        ASSERT_EQ(checked.reports().size(), 1u) << text;
        EXPECT_TRUE(checked.reports()[0].is(*notice)) << text;
        EXPECT_EQ(settings.readSetting(section, key), gbk("３５")) << "the last valid odds stay";
    }
}

} // namespace
} // namespace lorvane
