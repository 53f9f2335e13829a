/*
 * Checks the page of 25 rows and ten columns that shows a risk assessment, the splitting of its
 * amounts at a typed limit, and the text that reports the surplus. assessedGrid turns a board into
 * a grid through assessRisk and riskGrid. applyCustomKeep then rewrites keep and report-up in
 * place, and reportUpList and reportUpText read the cells back. The cell texts are the state these
 * steps share, so a later step works on what the earlier one wrote.
 */
#include "risk/risk_grid.h"
#include "risk/risk_notices.h"
#include "risk_test_support.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::boardOf;
using test::gbk;

// Uses odds 40 and rebate 10, so a board of 10000 has the average 225. If largest is given, it
// receives the largest amount, which applyCustomKeep takes as its upper bound beside the grid.
RiskGrid assessedGrid(const std::map<int, std::string>& board, std::int32_t* largest = nullptr)
{
    const Outcome<RiskTable> assessment = assessRisk(boardOf(board), {"40", "10"});
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion cannot stand in a function that
    // returns a value.
    EXPECT_TRUE(assessment.ok());
    if (largest)
        *largest = assessment->largestAmount;
    return riskGrid(*assessment);
}

// The board of the report-up example: 10000 in all, average 225, only 07 above it.
std::map<int, std::string> onlySevenAbove()
{
    std::map<int, std::string> board;
    // 41 × 225 + 500 + 200 + 75 = 10000, so 41 numbers sit exactly on the average. An amount equal
    // to the average has no report-up, which leaves number 7 with 500 - 225 = 275.
    for (int n = 1; n <= 42; ++n)
        board[n] = "225";
    board[7] = "500";
    board[43] = "200";
    board[44] = "75";
    return board;
}

TEST(RiskGridLayout, TwoBlocksAndTheTotalsRow)
{
    // The amounts add up to 10000. Numbers 1 to 25 fill rows 0 to 24 in columns 0 to 4, numbers 26
    // to 49 fill rows 0 to 23 in columns 5 to 9, and the totals take the free half row below
    // number 49.
    RiskGrid grid = assessedGrid({{1, "1"}, {7, "500"}, {25, "25"}, {26, "26"}, {49, "9448"}});
    // Designed row r is table row r − 1: number 07 is in designed row 7.
    EXPECT_EQ(grid.cell(6, 1), "500");
    EXPECT_EQ(grid.cell(6, 2), "-11000");
    EXPECT_EQ(grid.cell(6, 3), "225");
    EXPECT_EQ(grid.cell(6, 4), "275");
    EXPECT_EQ(grid.cell(24, 1), "25");
    EXPECT_EQ(grid.cell(0, 6), "26");
    EXPECT_EQ(grid.cell(23, 6), "9448");
    EXPECT_EQ(grid.cell(23, 9), "9223");
    EXPECT_EQ(grid.cell(1, 1), "");
    // Number 2 has no amount and shows a blank there, but it still has a risk: the 10000 less 1000
    // rebate.
    EXPECT_EQ(grid.cell(1, 2), "9000");
    // Cell 24, 0 holds no text although number 25 sits in that row; the number itself comes from
    // ballNumber.
    for (int column : {0, 5, 6})
        EXPECT_EQ(grid.cell(24, column), "") << column;
    EXPECT_EQ(grid.cell(24, 7), gbk("合计"));
    EXPECT_EQ(grid.cell(24, 8), "502"); // 1 + 225 + 25 + 26 + 225
    // 275 from number 7 and 9223 from number 49. Together with the 502 kept this gives the 10000
    // of the board.
    EXPECT_EQ(grid.cell(24, 9), "9498");

    // placeOf and ballNumber must undo each other for every number, since one places the texts and
    // the other tells which number a cell belongs to.
    for (int number = 1; number <= 49; ++number) {
        const RiskGrid::Place place = RiskGrid::placeOf(number);
        EXPECT_EQ(RiskGrid::ballNumber(place.row, place.column), number);
        EXPECT_EQ(place.column, number <= 25 ? 0 : 5);
    }
    // 0 stands for no number: the cell below number 49, a cell in an amount column, and a row past
    // the last one.
    EXPECT_EQ(RiskGrid::ballNumber(24, 5), 0);
    EXPECT_EQ(RiskGrid::ballNumber(3, 1), 0);
    EXPECT_EQ(RiskGrid::ballNumber(25, 0), 0);
    EXPECT_EQ(RiskGrid::headerCaptions()[0], gbk("号码"));
    EXPECT_EQ(RiskGrid::headerCaptions()[9], gbk("上报"));

    // Outside the grid nothing is read or written.
    const RiskGrid before = grid;
    grid.setCell(25, 0, "x");
    grid.setCell(0, 10, "x");
    grid.setCell(-1, 0, "x");
    EXPECT_EQ(grid, before);
    EXPECT_EQ(grid.cell(25, 1), "");
    EXPECT_EQ(grid.cell(0, -1), "");
}

TEST(RiskGridLabels, SummaryInLabelOrder)
{
    const Outcome<RiskTable> assessment
        = assessRisk(boardOf({{7, "500"}, {13, "100"}, {20, "9400"}}), {"40", "10"});
    const RiskLabels labels = riskLabels(assessment->summary);
    EXPECT_EQ(labels, (RiskLabels{"10000", "3", "47", "2", "-367000", "225"}));
    // Captions and labels are matched by index, so moving one means moving the other. The worst
    // risk, -367000, belongs to caption 4.
    EXPECT_EQ(riskLabelCaptions()[0], gbk("合计："));
    EXPECT_EQ(riskLabelCaptions()[4], gbk("风险："));
}

// An amount below the limit is kept whole and its report-up is blank. From the limit upwards the
// limit is kept and the rest reported, even when that is 0: at limit 100, number 13 with 100 shows
// 0 and number 7 with 500 shows 400. An empty number gets keep 0 here, while an assessment leaves
// it blank.
TEST(CustomKeep, SplitsEveryAmountAtTheLimit)
{
    struct Case {
        const char* name;
        const char* keep;
        std::map<int, std::pair<std::string, std::string>> fields; // number → keep, report-up
        const char* keepTotal;
        const char* reportTotal;
    } cases[] = {
        {"limit equal to the largest amount", "9400",
            {{7, {"500", ""}}, {13, {"100", ""}}, {20, {"9400", "0"}}, {1, {"0", ""}}}, "10000", "0"},
        {"limit 1", "1", {{7, {"1", "499"}}, {13, {"1", "99"}}, {20, {"1", "9399"}}, {49, {"0", ""}}}, "3",
            "9997"},
        // Written as typed, counted by its number.
        {"limit in full-width digits", "１００",
            {{7, {"１００", "400"}}, {13, {"１００", "0"}}, {20, {"１００", "9300"}}, {26, {"0", ""}}}, "300",
            "9700"},
        {"limit with leading blank", " 300", {{7, {" 300", "200"}}, {13, {"100", ""}}}, "700", "9300"},
    };
    std::int32_t largest = 0;
    const RiskGrid assessed = assessedGrid({{7, "500"}, {13, "100"}, {20, "9400"}}, &largest);
    ASSERT_EQ(largest, 9400);
    for (const Case& c : cases) {
        // A fresh copy for each case, since applyCustomKeep changes the grid it is given.
        RiskGrid grid = assessed;
        ASSERT_TRUE(applyCustomKeep(grid, gbk(c.keep), largest)) << c.name;
        for (const auto& [number, expected] : c.fields) {
            EXPECT_EQ(grid.field(number, RiskGrid::Keep), gbk(expected.first)) << c.name << " " << number;
            EXPECT_EQ(grid.field(number, RiskGrid::ReportUp), gbk(expected.second))
                << c.name << " " << number;
        }
        // The totals are sums written in plain digits: three times a full-width １００ gives 300.
        EXPECT_EQ(grid.cell(24, 8), gbk(c.keepTotal)) << c.name;
        EXPECT_EQ(grid.cell(24, 9), gbk(c.reportTotal)) << c.name;
        // Amounts, risks and the totals caption stay as the assessment wrote them.
        for (int row = 0; row < RiskGrid::Rows; ++row)
            for (int column : {1, 2, 6, 7})
                EXPECT_EQ(grid.cell(row, column), assessed.cell(row, column)) << c.name;
    }

    // Each run rewrites every split from the amounts, so the last one wins.
    RiskGrid twice = assessed;
    // Had the second run split the 1 kept by the first, its 300 would have found nothing to cut
    // and the two grids would differ.
    RiskGrid once = assessed;
    ASSERT_TRUE(applyCustomKeep(twice, "1", largest));
    ASSERT_TRUE(applyCustomKeep(twice, "300", largest));
    ASSERT_TRUE(applyCustomKeep(once, "300", largest));
    EXPECT_EQ(twice, once);
}

TEST(CustomKeep, LimitOutsideOneToLargestIsRefused)
{
    const RiskGrid assessed = assessedGrid({{7, "500"}, {13, "100"}, {20, "9400"}});
    // 4294967396 is 2^32 + 100. Cut to 32 bits it would pass as 100, so the range has to be
    // checked on the whole value.
    for (const char* keep : {"0", "-5", "9401", "4294967296", "4294967396"}) {
        RiskGrid grid = assessed;
        const Status kept = applyCustomKeep(grid, gbk(keep), 9400);
        ASSERT_FALSE(kept) << keep;
        ASSERT_EQ(kept.reports().size(), 1u) << keep;
        const Report& refusal = kept.reports().front();
        EXPECT_EQ(refusal.text(), gbk("自定义吃码金额错误。\r\n正确范围：1～9400")) << keep;
        EXPECT_EQ(refusal.notice().icon, MessageIcon::Error);
        EXPECT_EQ(grid, assessed) << keep;
    }
    // No whole number, however much of one it starts with: the notice repeats the text.
    for (const char* keep : {"abc", "", "1OO", "100元", "1e2", "100.0", "+100"}) {
        // A sign, a decimal point or an exponent is enough for a refusal, even in "+100" and
        // "100.0" whose value lies in range. The odds box is more lenient and takes 40.5.
        RiskGrid grid = assessed;
        const Status kept = applyCustomKeep(grid, gbk(keep), 9400);
        ASSERT_FALSE(kept) << keep;
        ASSERT_EQ(kept.reports().size(), 1u) << keep;
        const Report& refusal = kept.reports().front();
        EXPECT_TRUE(refusal.is(notices::CustomKeepNotANumber)) << keep;
        EXPECT_EQ(refusal.text(), gbk("“自定义吃码”里的“" + std::string(keep) + "”不是整数，请重新填写。"))
            << keep;
        EXPECT_EQ(grid, assessed) << keep;
    }
    // Before any assessment the bound is 0 and every limit is refused.
    RiskGrid empty;
    const Status kept = applyCustomKeep(empty, "100", 0);
    ASSERT_FALSE(kept);
    ASSERT_EQ(kept.reports().size(), 1u);
    EXPECT_EQ(kept.reports().front().text(), gbk("自定义吃码金额错误。\r\n正确范围：1～0"));
    EXPECT_EQ(empty, RiskGrid());
}

TEST(ReportUp, ListsPositiveReportUpsInNumberOrder)
{
    const LocalTime time{2024, 2, 10, 9, 5, 3};
    RiskGrid grid = assessedGrid(onlySevenAbove());
    EXPECT_EQ(reportUpText(grid, time),
        gbk("【上报数据如下】\r\n07=275\r\n〖合计：275〗\r\n〖2024/02/10 09:05:03〗\r\n"));
    // reportUpList gives the same text without the line for the time.
    EXPECT_EQ(reportUpList(grid), gbk("【上报数据如下】\r\n07=275\r\n〖合计：275〗\r\n"));

    // Numbers of the right block carry their own numbers; a report-up of 0 is left out, the total
    // is copied as shown.
    grid = assessedGrid({{3, "300"}, {26, "400"}, {49, "9300"}});
    // The board is 10000 again, so 225 is taken off each amount: 75 + 175 + 9075 = 9325.
    EXPECT_EQ(
        reportUpList(grid), gbk("【上报数据如下】\r\n03=75\r\n26=175\r\n49=9075\r\n〖合计：9325〗\r\n"));
    // At this limit number 49 reports 0 and the other two are blank. Neither kind gets a line, so
    // only heading and total remain.
    ASSERT_TRUE(applyCustomKeep(grid, "9300", 9300));
    EXPECT_EQ(reportUpList(grid), gbk("【上报数据如下】\r\n〖合计：0〗\r\n"));
    grid.setCell(24, 9, "-7");
    grid.setField(30, RiskGrid::ReportUp, "12abc");
    // Number 30 is listed because its text counts as 12, and the text is copied whole. The total
    // is not added up from the lines but taken from its cell, so -7 stands.
    EXPECT_EQ(reportUpList(grid), gbk("【上报数据如下】\r\n30=12abc\r\n〖合计：-7〗\r\n"));

    // Before any assessment: heading, empty total, stamp.
    EXPECT_EQ(reportUpText(RiskGrid(), {2025, 12, 31, 23, 59, 0}),
        gbk("【上报数据如下】\r\n〖合计：〗\r\n〖2025/12/31 23:59:00〗\r\n"));
}

} // namespace
} // namespace lorvane
