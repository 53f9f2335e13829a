/*
 * Checks the figures assessRisk works out to the unit, the input it refuses, and the rules that
 * hold on random boards. A board and two parameter texts go in; out comes a RiskTable with
 * summary, one row for each number and the two totals, or a refusal with one report. The tables
 * also go through riskGrid, because a blank and a 0 in the keep and report-up columns mean
 * different things and show in its texts.
 */
#include "risk/risk_grid.h"
#include "risk/risk_notices.h"
#include "risk/risk_table.h"
#include "risk_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace lorvane {
namespace {

using test::boardOf;
using test::gbk;

// What one number's row should hold. The risk is compared as a number in the table, keep and
// reportUp as the texts of the grid, where an empty string is a blank cell.
struct RowExpectation {
    int number;
    const char* amountText;
    // The low 32 bits of the exact risk. For amount and total 2147483647 at odds 40 the exact
    // value is -39 × 2147483647, and its low 32 bits read as -2147483609.
    std::int32_t risk;
    const char* keep;
    const char* reportUp;
};

// One board with both parameters as they would be typed, and everything the assessment should make
// of it.
struct AssessCase {
    const char* name;
    std::map<int, std::string> board;
    const char* odds;
    const char* rebate;
    RiskSummary summary; // total, count, profitCount, lossCount, worstRisk, average
    std::int32_t largestAmount;
    // Both totals are 64 bits wide, as 49 amounts of 32 bits can add up to more than 32 bits hold.
    std::int64_t keepTotal;
    std::int64_t reportTotal;
    std::vector<RowExpectation> rows; // number 49, always empty here, stands for the untouched ones
};

void PrintTo(const AssessCase& c, std::ostream* os)
{
    *os << c.name;
}

// The odd averages decide the splits. 30 at rebate 10 gives 27 ÷ 40, cut to 0, so nothing is kept
// and all 30 are reported. 100 at rebate 200 gives -100 ÷ 40, cut to -2: each empty number is then
// above the average and shows keep -2 and report-up 2, which adds up to 48 × 2 + 102 = 198
// reported and -98 kept. A risk of exactly 0, as for 225 in 10000, counts as a profit.
const AssessCase assessCases[] = {
    {"TenThousandAtFortyAndTen", {{7, "500"}, {13, "100"}, {20, "9400"}}, "40", "10",
        {10000, 3, 47, 2, -367000, 225}, 9400, 550, 9450,
        {{7, "500", -11000, "225", "275"}, {13, "100", 5000, "100", ""}, {20, "9400", -367000, "225", "9175"},
            {49, "", 9000, "", ""}}},
    {"SavedFractionsCountTheirWholePart", {{7, "500"}, {13, "100"}, {20, "9400"}}, "40.9", "10.5",
        {10000, 3, 47, 2, -367000, 225}, 9400, 550, 9450,
        {{7, "500", -11000, "225", "275"}, {49, "", 9000, "", ""}}},
    {"FullWidthAndBlankParameters", {{7, "500"}, {13, "100"}, {20, "9400"}}, " ４０", "\t１０",
        {10000, 3, 47, 2, -367000, 225}, 9400, 550, 9450, {{7, "500", -11000, "225", "275"}}},
    {"AmountEqualToAverageIsKeptWhole", {{1, "225"}, {2, "9775"}}, "40", "10",
        {10000, 2, 48, 1, -382000, 225}, 9775, 450, 9550,
        {{1, "225", 0, "225", ""}, {2, "9775", -382000, "225", "9550"}}},
    {"SmallIntakeGivesAverageZero", {{1, "30"}}, "40", "10", {30, 1, 48, 1, -1173, 0}, 30, 0, 30,
        {{1, "30", -1173, "0", "30"}, {49, "", 27, "", ""}}},
    {"NegativeAmountKeptAsWritten", {{1, "-90"}, {2, "1090"}}, "40", "10", {1000, 1, 48, 1, -42700, 22}, 1090,
        -68, 1068, {{1, "-90", 4500, "-90", ""}, {2, "1090", -42700, "22", "1068"}, {49, "", 900, "", ""}}},
    {"EntryTextKeptAsWritten", {{5, "12abc"}, {6, "988"}}, "40", "10", {1000, 2, 48, 1, -38620, 22}, 988, 34,
        966, {{5, "12abc", 420, "12abc", ""}, {6, "988", -38620, "22", "966"}}},
    // 1 − 0.34 is a hair below 0.66 in doubles, so the average is 32 where exact arithmetic gives 33.
    {"AverageFollowsTheWrittenOrder", {{1, "50"}}, "1", "34", {50, 1, 48, 1, -17, 32}, 50, 32, 18,
        {{1, "50", -17, "32", "18"}, {49, "", 33, "", ""}}},
    // total × R ÷ 100 is exactly 55, where total × (R ÷ 100) is a hair above and would give 44.
    {"RiskFollowsTheWrittenOrder", {{1, "100"}}, "1", "55", {100, 1, 48, 1, -55, 44}, 100, 44, 56,
        {{1, "100", -55, "44", "56"}, {49, "", 45, "", ""}}},
    {"RebateAboveHundredMakesAverageNegative", {{1, "100"}}, "40", "200", {100, 1, 0, 49, -4100, -2}, 100,
        -98, 198, {{1, "100", -4100, "-2", "102"}, {49, "", -100, "-2", "2"}}},
    {"LargestAmountKeepsTheLow32BitsOfItsRisk", {{1, "2147483647"}}, "40", "0",
        {2147483647, 1, 48, 1, -2147483609, 53687091}, 2147483647, 53687091, 2093796556,
        {{1, "2147483647", -2147483609, "53687091", "2093796556"}, {49, "", 2147483647, "", ""}}},
};

class AssessRiskTest : public testing::TestWithParam<AssessCase> { };

TEST_P(AssessRiskTest, figuresMatchToTheUnit)
{
    const AssessCase& c = GetParam();
    const Outcome<RiskTable> assessment = assessRisk(boardOf(c.board), {gbk(c.odds), gbk(c.rebate)});
    // GoogleTest evaluates the streamed text only when the assertion fails, so front is not called
    // on an accepted assessment that has no reports.
    ASSERT_TRUE(assessment.ok()) << assessment.reports().front().text();
    const RiskTable& table = *assessment;
    const RiskSummary& s = table.summary;
    EXPECT_EQ(s.total, c.summary.total);
    EXPECT_EQ(s.count, c.summary.count);
    EXPECT_EQ(s.profitCount, c.summary.profitCount);
    EXPECT_EQ(s.lossCount, c.summary.lossCount);
    EXPECT_EQ(s.worstRisk, c.summary.worstRisk);
    EXPECT_EQ(s.average, c.summary.average);
    EXPECT_EQ(table.largestAmount, c.largestAmount);
    EXPECT_EQ(table.keepTotal, c.keepTotal);
    EXPECT_EQ(table.reportTotal, c.reportTotal);
    // The keep and report-up as the grid shows them.
    const RiskGrid grid = riskGrid(table);
    for (const RowExpectation& e : c.rows) {
        // Rows lie in number order from index 0, so number 7 is row 6. The check of row.number
        // below confirms it.
        const RiskRow& row = table.rows[static_cast<std::size_t>(e.number - 1)];
        EXPECT_EQ(row.number, e.number);
        EXPECT_EQ(row.amountText, gbk(e.amountText)) << e.number;
        EXPECT_EQ(row.risk, e.risk) << e.number;
        // Compared as grid text because an amount at or below the average is repeated as written:
        // "12abc" is counted as 12 but shown as "12abc".
        EXPECT_EQ(grid.field(e.number, RiskGrid::Keep), gbk(e.keep)) << e.number;
        EXPECT_EQ(grid.field(e.number, RiskGrid::ReportUp), gbk(e.reportUp)) << e.number;
    }
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, AssessRiskTest, testing::ValuesIn(assessCases),
    [](const testing::TestParamInfo<AssessCase>& info) { return std::string(info.param.name); });

// The bad boards fail by their sum and the bad odds by their whole part. "★5" counts as 0 because
// the digit does not come first, and 4294967296 is 2^32, whose low 32 bits are 0.
TEST(AssessRiskRefusals, EmptyBoardAndOddsWithoutWholePart)
{
    struct Case {
        const char* name;
        std::map<int, std::string> board;
        const char* odds;
        Notice expected;
    } cases[] = {
        {"empty board", {}, "40", notices::NoRiskData},
        {"board summing to 0", {{1, "5"}, {2, "-5"}}, "40", notices::NoRiskData},
        {"board summing to a loss", {{1, "-5"}}, "40", notices::NoRiskData},
        {"entries without digits", {{1, "abc"}, {2, "★5"}}, "40", notices::NoRiskData},
        // The board is looked at first, as the button's own check comes before any figure.
        {"empty board and zero odds", {}, "0.5", notices::NoRiskData},
        {"odds 0.5", {{1, "100"}}, "0.5", notices::BadOdds},
        {"odds edited empty", {{1, "100"}}, "", notices::BadOdds},
        {"odds without digits", {{1, "100"}}, "abc", notices::BadOdds},
        {"odds wrapping to 0", {{1, "100"}}, "4294967296", notices::BadOdds},
    };
    for (const Case& c : cases) {
        // The rebate stays at a good 10, so a refusal can come only from the board or the odds.
        const Outcome<RiskTable> assessment = assessRisk(boardOf(c.board), {gbk(c.odds), "10"});
        ASSERT_FALSE(assessment.ok()) << c.name;
        ASSERT_EQ(assessment.reports().size(), 1u) << c.name;
        const Report& refusal = assessment.reports().front();
        EXPECT_EQ(refusal.notice().text, c.expected.text) << c.name;
        EXPECT_EQ(refusal.notice().icon, MessageIcon::Error) << c.name;
        // These notices have fixed texts and repeat no input, unlike the not-a-number notices of
        // saving.
        EXPECT_EQ(refusal.arguments().size(), 0u) << c.name;
    }
    // The remaining checks are on the finished message with its title, which the loop above leaves
    // out.
    const Outcome<RiskTable> refused = assessRisk(BetLedger(), {"40", "10"});
    ASSERT_EQ(refused.reports().size(), 1u);
    EXPECT_EQ(refused.reports().front().text(),
        gbk("无任何数据，无法进行风险评估。\r\n请在【报单统计】进行统计后，再进行风险评估。"));
    EXPECT_EQ(refused.reports().front().title(), gbk("错误"));
}

// On any board, every number's amount is split without loss into keep and report-up, every number
// is a profit or a loss, and the largest amount has the worst risk.
TEST(AssessRiskInvariants, RandomBoards)
{
    // A fixed seed, so a failing round comes up again on the next run.
    std::mt19937 random(4);
    for (int round = 0; round < 300; ++round) {
        BetLedger ledger;
        std::int64_t sum = 0;
        for (int n = 1; n <= BetLedger::Size; ++n) {
            // Leaves about one number in three without an entry, since empty numbers follow the
            // blank-cell rules.
            if (random() % 3 == 0)
                continue;
            // Amounts run from 0 to 4999, and about one in eight is lowered by 2500, so that
            // negative amounts down to -2500 take part in sums and splits.
            const int amount = static_cast<int>(random() % 5000) - (random() % 8 == 0 ? 2500 : 0);
            ledger.setEntry(n, integerToText(amount));
            // Added up apart from the code under test, so the total is checked against an
            // independent figure.
            sum += amount;
        }
        // Odds from 1 to 60. They start at 1 because 0 would be refused, and the only refusal
        // expected below is that of the board.
        const Text odds = integerToText(1 + random() % 60);
        // Rebates from 0 to 129. Those above 100 make the average negative or 0, which sends the
        // empty numbers through the split as well.
        const Text rebate = integerToText(random() % 130);
        const Outcome<RiskTable> assessment = assessRisk(ledger, {odds, rebate});
        // A board that sums to 0 or less has no table, so the round ends before the result is
        // used.
        if (sum <= 0) {
            EXPECT_FALSE(assessment.ok());
            continue;
        }
        ASSERT_TRUE(assessment.ok());
        const RiskTable& table = *assessment;
        EXPECT_EQ(table.summary.total, sum);
        // Holds for negative averages too, since what a number keeps below 0 it reports in
        // addition.
        EXPECT_EQ(table.keepTotal + table.reportTotal, sum) << odds << " " << rebate;
        // Each number falls on exactly one side, with risk 0 on the profit side, so the two counts
        // make up the board.
        EXPECT_EQ(table.summary.profitCount + table.summary.lossCount, BetLedger::Size);
        const RiskGrid grid = riskGrid(table);
        std::int32_t worst = table.rows[0].risk;
        for (const RiskRow& row : table.rows) {
            worst = std::min(worst, row.risk);
            // A blank report-up marks a number that is kept whole and shows its amount text.
            // Otherwise the two parts have to add up to the amount.
            if (grid.field(row.number, RiskGrid::ReportUp).empty())
                EXPECT_EQ(grid.field(row.number, RiskGrid::Keep), row.amountText);
            else
                EXPECT_EQ(row.keep + row.reportUp, row.amount);
        }
        // The worst risk is the smallest one, so it is compared with the minimum over all rows.
        EXPECT_EQ(table.summary.worstRisk, worst);
        // A snapshot: the same board and parameters give the same table.
        const Outcome<RiskTable> again = assessRisk(ledger, {odds, rebate});
        // The kept total and the last row stand in for the whole table here; both depend on the
        // total and the parameters.
        EXPECT_EQ(again->keepTotal, table.keepTotal);
        EXPECT_EQ(again->rows.back().risk, table.rows.back().risk);
    }
}

} // namespace
} // namespace lorvane
