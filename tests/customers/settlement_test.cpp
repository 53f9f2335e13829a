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

constexpr int Amount = SettlementGrid::AmountColumn;
constexpr int Settlement = SettlementGrid::SettlementColumn;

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
    Text winning;
    Text odds;
    Text winningCell; // the settlement cell of the winning number's row
    Text balance; // the settlement cell of the total row
};

void PrintTo(const SettleCase& c, std::ostream* os)
{
    *os << c.name;
}

const SettleCase settleCases[] = {
    {"WorkedExample", {{18, "100"}}, "1000", "18", "40", "-4000", "-3000"},
    {"NoAmountsPayMinusZero", {}, "", "18", "40", "-0", "0"},
    {"OddsFractionIsDropped", {{18, "100"}}, "1000", "18", "40.5", "-4000", "-3000"},
    {"NumberTextsAsTheBoardReadsThem", {{1, " 25元"}}, "30abc", "\xA3\xB0\xA3\xB1", "40", "-1000", "-970"},
    // A negative stake on the winning number: the bookmaker receives, shown as the plain amount.
    {"NegativePayoutShowsWhatTheBookmakerReceives", {{49, "-10"}}, "-10", "49", "40", "400", "390"},
    {"ZeroOddsPayNothing", {{2, "10"}}, "10", "2", "0", "-0", "10"},
    {"NegativeOddsTurnTheSign", {{2, "10"}}, "10", "2", "-3", "30", "40"},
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

    const SettleOutcome outcome = settle(grid, c.winning, c.odds);
    ASSERT_FALSE(outcome.refusal);
    applySettlement(grid, outcome);
    const int winningRow = SettlementGrid::rowOfNumber(toInteger(c.winning));
    for (int row = 1; row < SettlementGrid::Rows; ++row) {
        const Text expected = row == winningRow ? c.winningCell
            : row == SettlementGrid::TotalRow   ? c.balance
                                                : "";
        EXPECT_EQ(grid.cell(row, Settlement), expected) << "row " << row;
        EXPECT_EQ(grid.cell(row, Amount), gridWith(c.amounts, c.total).cell(row, Amount));
    }
    EXPECT_EQ(grid.cell(0, Settlement), gbk("结算"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SettleTest, testing::ValuesIn(settleCases),
    [](const testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

TEST(SettlementTest, WinningNumberOutsideTheGridIsRefusedAndNothingChanges)
{
    SettlementGrid grid = gridWith({{18, "100"}}, "1000");
    grid.setCell(1, Settlement, "-3000");
    grid.setCell(19, Settlement, "-4000");
    const SettlementGrid before = grid;
    for (const char* winning : {"0", "50", "-1", "", "abc", "4294967346"}) {
        const SettleOutcome outcome = settle(grid, winning, "40");
        ASSERT_TRUE(outcome.refusal) << winning;
        EXPECT_EQ(outcome.refusal->title, "错误");
        EXPECT_EQ(outcome.refusal->text, "填写开奖号码错误，请重新填写。");
        EXPECT_EQ(outcome.refusal->icon, MessageIcon::Error);
        applySettlement(grid, outcome);
        for (int row = 0; row < SettlementGrid::Rows; ++row)
            EXPECT_EQ(grid.cell(row, Settlement), before.cell(row, Settlement));
    }
    // "4294967314" wraps to 18 as the board's number rule reads it; "4294967346" to 50.
    EXPECT_FALSE(settle(grid, "4294967314x", "40").refusal);
}

TEST(SettlementTest, SettlingTwiceKeepsOnlyTheSecondResult)
{
    SettlementGrid grid = gridWith({{18, "100"}, {5, "10"}}, "110");
    applySettlement(grid, settle(grid, "18", "40"));
    applySettlement(grid, settle(grid, "5", "40"));
    EXPECT_EQ(grid.cell(19, Settlement), "");
    EXPECT_EQ(grid.cell(6, Settlement), "-400");
    EXPECT_EQ(grid.cell(1, Settlement), "-290");
}

TEST(SettlementTest, GridReadsAndWritesOutsideDoNothing)
{
    SettlementGrid grid;
    grid.setCell(51, 1, "x");
    grid.setCell(-1, 1, "x");
    grid.setCell(1, 3, "x");
    EXPECT_EQ(grid.cell(51, 1), "");
    EXPECT_EQ(grid.cell(1, -1), "");
    for (int row = 1; row < SettlementGrid::Rows; ++row)
        for (int column = 0; column < SettlementGrid::Columns; ++column)
            EXPECT_EQ(grid.cell(row, column), "");
}

TEST(SettlementTest, WinningNumberCheck)
{
    for (const char* accepted : {"1", "49", "18", " 7", "\xA3\xB4\xA3\xB9"})
        EXPECT_FALSE(checkWinningNumber(accepted)) << accepted;
    for (const char* refused : {"0", "50", "", "-5", "x"}) {
        const std::optional<Notice> notice = checkWinningNumber(refused);
        ASSERT_TRUE(notice) << refused;
        EXPECT_EQ(notice->text, notices::BadWinningNumber.text);
    }
}

TEST(SettlementTest, OddsAreStoredAsTypedOnlyWhenAboveZero)
{
    TempFolder folder;
    SettingsStore settings(settingsFilePath(folder.path()));
    ASSERT_TRUE(settings.loadSettings().reports().empty());
    const Text section = gbk("用户中心");
    const Text key = gbk("结算赔率");

    EXPECT_FALSE(checkSettlementOdds("40.5", settings));
    EXPECT_EQ(settings.readSetting(section, key), "40.5");
    EXPECT_FALSE(checkSettlementOdds(gbk("３５倍"), settings));
    EXPECT_EQ(settings.readSetting(section, key), gbk("３５倍"));

    for (const char* refused : {"", "0", "0.9", "-40", "abc"}) {
        const std::optional<Notice> notice = checkSettlementOdds(refused, settings);
        ASSERT_TRUE(notice) << refused;
        EXPECT_EQ(notice->title, "错误");
        EXPECT_EQ(notice->text, "填写结算赔率错误，请重新填写。");
        EXPECT_EQ(settings.readSetting(section, key), gbk("３５倍")) << "the last valid odds stay";
    }
}

} // namespace
} // namespace lorvane
