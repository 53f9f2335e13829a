/*
 * Runs the saving of the two risk parameters and the risk desk against settings files in temporary
 * folders, and checks the outcome in the file, in the parameters in use and on the desk's page.
 * saveRiskParameters takes the typed odds and rebate, writes them to the store and updates the
 * RiskParameters in use. The desk reads those when it assesses a board and fills its grid, labels,
 * largest amount and keep line from them. It then stays with what it was assessed with, so saved
 * parameters show only after another assessment. Refusals are checked for their notice and for
 * leaving the earlier state alone.
 */
#include "risk/risk_desk.h"
#include "risk/risk_notices.h"
#include "risk_test_support.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::boardOf;
using test::FixedClock;
using test::gbk;
using test::ScriptedPrompter;
using test::TempFolder;

// One attempt to save, starting from the 40 and 10 that a fresh load gives. A refused attempt
// therefore expects 40 and 10 again, and one that stops halfway expects the new odds beside the
// old rebate.
struct SaveCase {
    const char* name;
    const char* odds;
    const char* rebate;
    Notice expected;
    const char* savedOdds; // in the file and in use afterwards
    const char* savedRebate;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SaveCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// The two kinds of bad rebate end differently. With 45 and "1o" the rebate is no number and the
// odds stay at 40; with 45 and "-1" it is a number out of range, and 45 is already stored when the
// refusal comes. So both texts have to be read as numbers before the first write, while the range
// of the rebate is checked after the odds are written.
const SaveCase saveCases[] = {
    {"Whole", "45", "8", notices::RiskParametersSaved, "45", "8"},
    {"StoredAsTyped", "40.5", "９.５", notices::RiskParametersSaved, "40.5", "９.５"},
    {"FullWidthDigits", "４５", "０", notices::RiskParametersSaved, "４５", "０"},
    {"RebateJustAboveTheCheck", "45", "-0.00000001", notices::RiskParametersSaved, "45", "-0.00000001"},
    {"RebateAboveHundred", "45", "150", notices::RiskParametersSaved, "45", "150"},
    {"OddsWithoutWholePart", "0.5", "8", notices::BadOdds, "40", "10"},
    {"OddsZero", "0", "8", notices::BadOdds, "40", "10"},
    {"OddsNegative", "-40", "8", notices::BadOdds, "40", "10"},
    {"OddsBeyondThirtyTwoBits", "2147483648", "8", notices::BadOdds, "40", "10"},
    // A text that is no number, however much of one it starts with, saves nothing.
    {"OddsNotANumber", "abc", "8", notices::OddsNotANumber, "40", "10"},
    {"OddsEmpty", "", "8", notices::OddsNotANumber, "40", "10"},
    {"OddsLookalikeLetter", "1o", "8", notices::OddsNotANumber, "40", "10"},
    {"OddsFullWidthLookalike", "４o", "8", notices::OddsNotANumber, "40", "10"},
    {"OddsWithExponent", "1e10", "8", notices::OddsNotANumber, "40", "10"},
    {"OddsBeyondDouble", "1e309", "8", notices::OddsNotANumber, "40", "10"},
    {"RebateLookalikeLetter", "45", "1o", notices::RebateNotANumber, "40", "10"},
    {"RebateWithUnit", "45", "9.5元", notices::RebateNotANumber, "40", "10"},
    {"RebateEmpty", "45", "", notices::RebateNotANumber, "40", "10"},
    // The odds are stored before the rebate is looked at, and stay stored.
    {"RebateNegativeKeepsTheOdds", "45", "-1", notices::BadRebate, "45", "10"},
    {"RebateNegativeFullWidth", "45", "－１", notices::BadRebate, "45", "10"},
    {"RebateBeyondThirtyTwoBits", "45", "2147483648", notices::BadRebate, "45", "10"},
};

class SaveRiskParametersTest : public testing::TestWithParam<SaveCase> { };

TEST_P(SaveRiskParametersTest, storesWhatPassesAndUsesWhatIsStored)
{
    const SaveCase& c = GetParam();
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    const SettingsValues loaded = store.loadSettings().value();
    // The parameters in use start out equal to the file, as after a program start, so a difference
    // afterwards can come only from the save.
    RiskParameters inForce{loaded.odds, loaded.rebate};
    const std::string before = test::readBytes(store.filePath());

    // A successful save reports as well: the status is ok and still carries one report, the saved
    // notice.
    const Status saved = saveRiskParameters(store, inForce, gbk(c.odds), gbk(c.rebate));
    EXPECT_EQ(saved.ok(), c.expected.text == notices::RiskParametersSaved.text);
    ASSERT_EQ(saved.reports().size(), 1u);
    const Report& shown = saved.reports().front();
    EXPECT_EQ(shown.notice().text, c.expected.text);
    EXPECT_EQ(shown.notice().title, c.expected.title);
    EXPECT_EQ(shown.notice().icon, c.expected.icon);

    // Read back through a fresh load, as the next start would.
    const SettingsValues reloaded = SettingsStore(store.filePath()).loadSettings().value();
    EXPECT_EQ(reloaded.odds, gbk(c.savedOdds));
    EXPECT_EQ(reloaded.rebate, gbk(c.savedRebate));
    // The values in use have to match the file after every outcome, the half-finished save
    // included. Otherwise the desk would assess with values that a restart replaces.
    EXPECT_EQ(inForce.odds, gbk(c.savedOdds));
    EXPECT_EQ(inForce.rebate, gbk(c.savedRebate));
    const bool oddsRefused
        = c.expected.text == notices::BadOdds.text || c.expected.text == notices::OddsNotANumber.text;
    // BadRebate is not in this condition, because the odds have been written by then and the bytes
    // differ.
    if (oddsRefused || c.expected.text == notices::RebateNotANumber.text) {
        EXPECT_EQ(test::readBytes(store.filePath()), before);
    }
    // A text that is no number is repeated in the notice, which names its box.
    if (c.expected.text == notices::OddsNotANumber.text) {
        EXPECT_EQ(shown.arguments(), std::vector{gbk(c.odds)});
    } else if (c.expected.text == notices::RebateNotANumber.text) {
        EXPECT_EQ(shown.arguments(), std::vector{gbk(c.rebate)});
    } else {
        EXPECT_TRUE(shown.arguments().empty());
    }
    // Nothing but the two keys changes.
    EXPECT_EQ(reloaded.keywords, loaded.keywords);
    EXPECT_EQ(reloaded.settlementOdds, loaded.settlementOdds);
}

// The case name becomes part of the test name, so it must be unique within the table and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SaveRiskParametersTest, testing::ValuesIn(saveCases),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(SaveRiskParameters, UnwritableFileIsReportedAndChangesNothingInUse)
{
    TempFolder folder;
    // A plain file where the folder should be: no write can succeed, whoever runs the test.
    test::writeBytes(folder.file("blocker"), "");
    SettingsStore store(folder.file("blocker") + "/Voktolm.ini");
    RiskParameters inForce{"40", "10"};
    const Status saved = saveRiskParameters(store, inForce, "45", "8");
    EXPECT_FALSE(saved);
    ASSERT_EQ(saved.reports().size(), 1u);
    const Report& shown = saved.reports().front();
    EXPECT_EQ(shown.notice().text, notices::RiskParametersNotSaved.text);
    EXPECT_EQ(noticeTitle(shown.notice()), gbk("保存失败"));
    EXPECT_EQ(shown.notice().icon, MessageIcon::Warning);
    // The failed write comes with otherwise good input, so 45 and 8 would show up here if the
    // values in use were changed without regard to the result of the write.
    EXPECT_EQ(inForce.odds, "40");
    EXPECT_EQ(inForce.rebate, "10");
}

// Takes one desk through assessment, custom split, save, second assessment and refusal. Each step
// starts from the page the step before it left, so the order matters.
TEST(RiskDesk, AssessmentIsASnapshotUntilTheNext)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    ASSERT_TRUE(store.loadSettings().reports().empty());
    RiskParameters inForce{"40", "10"};
    RiskDesk desk;
    EXPECT_EQ(desk.largestAmount(), 0);
    EXPECT_EQ(desk.labels(), RiskLabels());
    EXPECT_EQ(desk.grid(), RiskGrid());

    const BetLedger board = boardOf({{7, "500"}, {13, "100"}, {20, "9400"}});
    ASSERT_TRUE(desk.assessRisk(board, inForce));
    EXPECT_EQ(desk.largestAmount(), 9400);
    // Each risk is 10000 - 1000 rebate - 40 × amount: number 7 has -11000, 13 has 5000 and 20 has
    // -367000, the worst. Number 13 and the 46 empty numbers make 47 profits, 7 and 20 make 2
    // losses. The average is 9000 ÷ 40 = 225.
    EXPECT_EQ(desk.labels(), (RiskLabels{"10000", "3", "47", "2", "-367000", "225"}));
    // The desk has to show exactly what the free functions give for the same board and parameters.
    EXPECT_EQ(desk.grid(), riskGrid(*assessRisk(board, {"40", "10"})));
    const RiskGrid atAverage = desk.grid();
    const RiskLabels labels = desk.labels();

    // Pressing the button again without changes gives the same page.
    ASSERT_TRUE(desk.assessRisk(board, inForce));
    EXPECT_EQ(desk.grid(), atAverage);

    ASSERT_TRUE(desk.applyCustomKeep("100"));
    // Row 24, column 9 is the report-up total. With a limit of 100 the three numbers report 400, 0
    // and 9300.
    EXPECT_EQ(desk.grid().cell(24, 9), "9700");
    // A custom split changes the keep and report-up columns, while the labels still describe the
    // assessment, average 225 included.
    EXPECT_EQ(desk.labels(), labels);

    // Saving does not re-assess; the next assessment uses the new odds and replaces the custom split.
    const Status saved = saveRiskParameters(store, inForce, "20", "0");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved.has(notices::RiskParametersSaved));
    EXPECT_EQ(desk.grid().cell(24, 9), "9700");
    ASSERT_TRUE(desk.assessRisk(board, inForce));
    // Label 5 is the average. Without rebate and at odds 20 it is 10000 ÷ 20 = 500, and number 20
    // keeps that much instead of the 100 typed before.
    EXPECT_EQ(desk.labels()[5], "500");
    EXPECT_EQ(desk.grid().field(20, RiskGrid::Keep), "500");

    // A refused assessment changes nothing, not even the largest amount.
    const RiskGrid shown = desk.grid();
    const Status refusal = desk.assessRisk(BetLedger(), inForce);
    ASSERT_FALSE(refusal);
    EXPECT_EQ(refusal.reports().front().notice().text, notices::NoRiskData.text);
    EXPECT_EQ(desk.grid(), shown);
    EXPECT_EQ(desk.largestAmount(), 9400);

    FixedClock clock;
    // The report is made from the grid on show, so after a refusal it still carries the last
    // accepted assessment.
    EXPECT_EQ(desk.reportUpText(clock.now()), reportUpText(shown, clock.now()));
}

// Odds written into the file by hand do not pass through saveRiskParameters, and loadSettings
// hands on 0.5 as it stands. The assessment has to refuse it itself: the whole part is 0, and the
// average is a division by the whole odds.
TEST(RiskDesk, HandEditedOddsWithoutWholePartAreRefusedAtAssessment)
{
    TempFolder folder;
    const std::string path = settingsFilePath(folder.path());
    test::writeBytes(path, gbk("[风险参数]\r\n赔率=0.5\r\n回水=10\r\n"));
    SettingsStore store(path);
    const SettingsValues values = store.loadSettings().value();
    RiskDesk desk;
    // An accepted assessment first, so that the refusal below has a page and a largest amount it
    // could spoil.
    ASSERT_TRUE(desk.assessRisk(boardOf({{1, "100"}}), {"40", "10"}));
    const RiskGrid before = desk.grid();

    ScriptedPrompter prompter;
    const Status refusal = desk.assessRisk(boardOf({{1, "500"}}), {values.odds, values.rebate});
    ASSERT_FALSE(refusal);
    // Going through the prompter checks the title, text and icon that reach the message box.
    showReports(prompter, refusal.reports());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, gbk("错误"));
    EXPECT_EQ(prompter.messages[0].text, gbk("填写赔率错误，请重新填写。"));
    EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(desk.grid(), before);
    EXPECT_EQ(desk.largestAmount(), 100);
}

TEST(RiskDesk, KeepLineFollowsTheKeepAmountAtTheAssessedParameters)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    ASSERT_TRUE(store.loadSettings().reports().empty());
    RiskParameters inForce{"40", "10"};
    RiskDesk desk;
    // Before an assessment there is no line at all, which is different from a line at keep 0.
    EXPECT_FALSE(desk.keepLine());

    // Total 10000 at 40 and 10 %: the average 225 carries a risk of exactly 0.
    const BetLedger board = boardOf({{7, "500"}, {13, "100"}, {20, "9400"}});
    ASSERT_TRUE(desk.assessRisk(board, inForce));
    EXPECT_EQ(desk.keepLine(), (RiskKeepLine{225, 0}));

    // The line sits where the grid's own rows would: a number with the keep amount has that risk.
    ASSERT_TRUE(desk.applyCustomKeep(gbk("１００")));
    ASSERT_TRUE(desk.keepLine());
    EXPECT_EQ(desk.keepLine()->keep, 100);
    // Number 13 holds exactly 100, the amount just typed in full-width digits. Its own risk, 9000
    // - 100 × 40 = 5000, is therefore also the risk of the line.
    EXPECT_EQ(integerToText(desk.keepLine()->risk), desk.grid().field(13, RiskGrid::Risk));

    // A refused keep amount leaves the line where it was.
    ASSERT_FALSE(desk.applyCustomKeep("0"));
    EXPECT_EQ(desk.keepLine(), (RiskKeepLine{100, 5000}));
    // This text ends in two letters O, so it fails as a number, while the 0 above is a number
    // below the range. Both ways of refusing have to leave the line alone.
    ASSERT_FALSE(desk.applyCustomKeep("5OO"));
    EXPECT_EQ(desk.keepLine(), (RiskKeepLine{100, 5000}));

    // New parameters saved after the assessment do not move the line of that assessment.
    const Status saved = saveRiskParameters(store, inForce, "20", "0");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved.has(notices::RiskParametersSaved));
    ASSERT_TRUE(desk.applyCustomKeep("500"));
    // The desk still counts with the 40 and 10 of its assessment and gets -11000, although inForce
    // already holds 20 and 0. With those the risk would be 0.
    EXPECT_EQ(desk.keepLine(), (RiskKeepLine{500, 10000 - 500 * 40 - 1000}));
    ASSERT_TRUE(desk.assessRisk(board, inForce));
    // Assessing again moves the line from the typed amount back to the average, and the average is
    // now 500 with risk 10000 - 500 × 20 = 0.
    EXPECT_EQ(desk.keepLine(), (RiskKeepLine{500, 0}));

    // A refused assessment leaves it too.
    ASSERT_FALSE(desk.assessRisk(BetLedger(), inForce));
    EXPECT_EQ(desk.keepLine(), (RiskKeepLine{500, 0}));

    // Whole odds and rebate, and truncation toward zero on both sides of it: 53 − 33.3 and −27 − 33.3.
    EXPECT_EQ(riskOfAmount(333, 7, {"40.9", "10.9"}), 19);
    EXPECT_EQ(riskOfAmount(333, 9, {"40.9", "10.9"}), -60);
}

TEST(SaveRiskParameters, RefusalsNameTheBoxAndRepeatTheText)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    ASSERT_TRUE(store.loadSettings().reports().empty());
    RiskParameters inForce{"40", "10"};
    // Returns the report by value, since the status that owns it ends with the call.
    const auto refusal = [&](std::string_view odds, std::string_view rebate) {
        const Status saved = saveRiskParameters(store, inForce, odds, rebate);
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.reports().size(), 1u);
        return saved.reports().front();
    };
    EXPECT_EQ(refusal("1o", "10").text(), gbk("“评估赔率”里的“1o”不是数字，请重新填写。"));
    // The rebate is repeated just as typed, its full-width digit included, and the notice names
    // the rebate box although the odds were typed first.
    EXPECT_EQ(refusal("45", gbk("１o")).text(), gbk("“评估回水”里的“１o”不是数字，请重新填写。"));
    EXPECT_EQ(refusal("45", "1o").icon(), MessageIcon::Error);
    EXPECT_EQ(refusal("45", "1o").title(), gbk("错误"));
    // Three of these attempts came with acceptable odds of 45. They were not taken over, because
    // the rebate beside them was no number.
    EXPECT_EQ(inForce.odds, "40");
}

TEST(RiskDesk, CustomKeepBeforeAnyAssessmentIsRefused)
{
    RiskDesk desk;
    // The upper bound is the largest amount, which is 0 before an assessment. The range 1～0 in the
    // notice admits no amount, so even a well-formed 100 is refused.
    const Status refusal = desk.applyCustomKeep("100");
    ASSERT_FALSE(refusal);
    EXPECT_EQ(refusal.reports().front().text(), gbk("自定义吃码金额错误。\r\n正确范围：1～0"));
    EXPECT_EQ(desk.grid(), RiskGrid());
    // Month, day and time are padded to two digits, and the total is blank because its cell holds
    // no text yet.
    EXPECT_EQ(desk.reportUpText({2024, 2, 10, 9, 5, 3}),
        gbk("【上报数据如下】\r\n〖合计：〗\r\n〖2024/02/10 09:05:03〗\r\n"));
}

} // namespace
} // namespace lorvane
