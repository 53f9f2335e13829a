#include "board/board_notices.h"
#include "board/board_operations.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace lorvane {
namespace {

// Entries a rewrite would change: untouched ones must keep these bytes.
Text untouchedText(int number)
{
    return " 0" + integerToText(number) + "x";
}

struct AdjustCase {
    const char* name;
    std::map<int, Text> before; // the other entries hold untouchedText
    std::vector<int> selected;
    std::string_view amount; // as typed
    bool upward;
    std::map<int, Text> after; // entries that change
    const Notice* refusal = nullptr; // when set, the amount is refused and nothing changes
};

void PrintTo(const AdjustCase& c, std::ostream* os)
{
    *os << c.name;
}

// The entries every refused amount would otherwise have rewritten.
const std::map<int, Text> rewritable = {{1, ""}, {2, "12abc"}, {3, "7"}};

const AdjustCase adjustCases[] = {
    {"ZeroAmountRewritesSelectedEntries", {{1, ""}, {2, "12abc"}, {3, "7"}, {4, "12abc"}, {5, ""}}, {1, 2, 3},
        "0", true, {{1, "0"}, {2, "12"}}},
    {"UpwardAddsToSelectedOnly", {{2, "5"}, {14, "3"}, {26, ""}, {38, "-10"}}, {2, 26, 38}, "10", true,
        {{2, "15"}, {26, "10"}, {38, "0"}}},
    {"DownwardWithNegativeAmountAdds", {{1, "10"}, {49, ""}}, {1, 49}, "-5", false, {{1, "15"}, {49, "5"}}},
    {"DownwardSubtracts", {{7, "100"}}, {7}, "30", false, {{7, "70"}}},
    {"BlanksAroundAndFullWidthDigits", {{9, "1"}}, {9}, "　２5 ", true, {{9, "26"}}},
    {"FullWidthMinus", {{9, "1"}}, {9}, "－２", true, {{9, "-1"}}},
    {"SmallestIntegerNegatedWithoutOverflow", {{1, "0"}, {2, "-1"}}, {1, 2}, "-2147483648", false,
        {{1, "2147483648"}, {2, "2147483647"}}},
    {"LargeSumsStayExact", {{1, "2147483647"}}, {1}, "2147483647", true, {{1, "4294967294"}}},
    {"NothingSelected", {{1, "5"}}, {}, "10", true, {}},
    {"EmptyAmountIsRefused", rewritable, {1, 2, 3}, "", true, {}, &notices::AdjustAmountNotANumber},
    {"LettersAreRefused", rewritable, {1, 2, 3}, "abc", false, {}, &notices::AdjustAmountNotANumber},
    {"LookalikeLettersAreRefused", rewritable, {1, 2, 3}, "1OO", true, {}, &notices::AdjustAmountNotANumber},
    {"TrailingTextIsRefused", rewritable, {1, 2, 3}, " 25元", true, {}, &notices::AdjustAmountNotANumber},
    {"FractionIsRefused", rewritable, {1, 2, 3}, "12.5", true, {}, &notices::AdjustAmountNotANumber},
    {"ExponentIsRefused", rewritable, {1, 2, 3}, "1e3", true, {}, &notices::AdjustAmountNotANumber},
    {"BeyondThirtyTwoBitsUpward", rewritable, {1, 2, 3}, "2147483648", true, {}, &notices::BadAdjustAmount},
    {"BeyondThirtyTwoBitsDownward", rewritable, {1, 2, 3}, "-2147483649", false, {},
        &notices::BadAdjustAmount},
};

class BoardAdjustTest : public testing::TestWithParam<AdjustCase> { };

TEST_P(BoardAdjustTest, changesSelectedEntriesOnly)
{
    const AdjustCase& c = GetParam();
    BetLedger ledger;
    for (int n = 1; n <= BetLedger::Size; ++n)
        ledger.setEntry(n, c.before.count(n) ? c.before.at(n) : untouchedText(n));
    NumberSelection selection{};
    for (int n : c.selected)
        selection[static_cast<std::size_t>(n - 1)] = true;

    const Text amount = gbkText(c.amount);
    const Status done = adjustSelected(ledger, selection, amount, c.upward);

    if (c.refusal) {
        ASSERT_FALSE(done);
        ASSERT_EQ(done.reports().size(), 1u);
        EXPECT_TRUE(done.reports()[0].is(*c.refusal));
        EXPECT_EQ(done.reports()[0].arguments(), std::vector<Text>{amount});
    } else {
        ASSERT_TRUE(done);
        EXPECT_TRUE(done.reports().empty());
    }
    for (int n = 1; n <= BetLedger::Size; ++n) {
        SCOPED_TRACE(n);
        const Text expected = c.after.count(n) ? c.after.at(n)
            : c.before.count(n)                ? c.before.at(n)
                                               : untouchedText(n);
        EXPECT_EQ(ledger.entry(n), expected);
    }
}

TEST(BoardOperationsTest, refusalNamesTheBoxAndRepeatsTheAmount)
{
    BetLedger ledger;
    NumberSelection all;
    all.fill(true);
    const Status done = adjustSelected(ledger, all, gbkText("1OO"), true);
    ASSERT_EQ(done.reports().size(), 1u);
    EXPECT_EQ(done.reports()[0].title(), gbkText("错误"));
    EXPECT_EQ(done.reports()[0].icon(), MessageIcon::Error);
    EXPECT_EQ(done.reports()[0].text(), gbkText("“增加/减少金额”里的“1OO”不是整数，请重新填写。"));
    const Status tooLarge = adjustSelected(ledger, all, "9999999999", true);
    ASSERT_EQ(tooLarge.reports().size(), 1u);
    EXPECT_EQ(tooLarge.reports()[0].text(),
        gbkText("“增加/减少金额”里的“9999999999”超出范围。\r\n正确范围：-2147483648～2147483647"));
    for (int n = 1; n <= BetLedger::Size; ++n)
        EXPECT_EQ(ledger.entry(n), "") << n;
}

INSTANTIATE_TEST_SUITE_P(Board, BoardAdjustTest, testing::ValuesIn(adjustCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardOperationsTest, clearBoardEmptiesEveryEntry)
{
    BetLedger ledger;
    for (int n = 1; n <= BetLedger::Size; ++n)
        ledger.setEntry(n, untouchedText(n));

    clearBoard(ledger);

    for (int n = 1; n <= BetLedger::Size; ++n)
        EXPECT_EQ(ledger.entry(n), "") << n;
    EXPECT_EQ(totalCaption(ledger), "0");
}

TEST(BoardOperationsTest, totalCaptionShowsTheSum)
{
    BetLedger ledger;
    ledger.setEntry(1, "100");
    ledger.setEntry(2, "-30");
    ledger.setEntry(3, "abc");
    ledger.setEntry(49, "5x");
    EXPECT_EQ(totalCaption(ledger), "75");
}

TEST(BoardOperationsTest, hasTallyResultOnlyForNonZeroCaption)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"0", false},
        {"-5", true},
        {"0.00000001", false},
        {"0.0000002", true},
        {"abc", false},
        {"100", true},
    };
    for (const auto& [caption, expected] : cases)
        EXPECT_EQ(hasTallyResult(caption), expected) << caption;
}

struct ResultCase {
    const char* name;
    std::string customer; // UTF-8
    Text caption;
};

void PrintTo(const ResultCase& c, std::ostream* os)
{
    *os << c.name;
}

const ResultCase resultCases[] = {
    {"NamedCustomer", "张三", "999"},
    {"NoCustomerSelected", "", "-5"},
};

class BoardResultTextTest : public testing::TestWithParam<ResultCase> { };

TEST_P(BoardResultTextTest, laysOutTheWholeBoard)
{
    const ResultCase& c = GetParam();
    BetLedger ledger;
    ledger.setEntry(1, "100");
    ledger.setEntry(2, gbkText("12abc元"));
    ledger.setEntry(3, "0");
    ledger.setEntry(49, "-7");
    const LocalTime time{2024, 2, 10, 9, 5, 3};

    // Built independently of the board code: every empty line spelled out by number.
    Text expected = "\xa1\xbe <" + gbkText(c.customer) + "> " + gbkText("统计结果如下") + "\xa1\xbf\r\n";
    expected += "01=100\r\n02=" + gbkText("12abc元") + "\r\n03=0\r\n";
    for (int n = 4; n <= 48; ++n) {
        char line[8];
        std::snprintf(line, sizeof line, "%02d=\r\n", n);
        expected += line;
    }
    expected += "49=-7\r\n";
    expected += "\xa1\xbc" + gbkText("合计：") + c.caption + "\xa1\xbd\r\n";
    expected += "\xa1\xbc"
                "2024/02/10 09:05:03"
                "\xa1\xbd\r\n";

    EXPECT_EQ(resultText(ledger, c.caption, gbkText(c.customer), time), expected);
}

INSTANTIATE_TEST_SUITE_P(Board, BoardResultTextTest, testing::ValuesIn(resultCases),
    [](const auto& info) { return std::string(info.param.name); });

// What +增加/-减少 journal: the direction, the amount as read and every number it went to.
TEST(BoardOperationsTest, adjustmentNoteNamesAmountAndNumbers)
{
    NumberSelection selection{};
    selection[0] = selection[6] = selection[48] = true;
    EXPECT_EQ(adjustmentNote(selection, "50", true), utf8ToGbk("+增加 50：01.07.49"));
    EXPECT_EQ(adjustmentNote(selection, " 050 ", false), utf8ToGbk("-减少 50：01.07.49"));
    EXPECT_EQ(adjustmentNote(selection, "x", true), std::nullopt);
}

// A save lowers the stored figures by hand when the board before the command holds any number
// below the stored one; the totals are those stored and those the save leaves.
TEST(BoardOperationsTest, loweredByHandComparesTheBoardBeforeTheCommand)
{
    BetLedger stored;
    stored.setEntry(1, "100");
    stored.setEntry(2, "140");
    stored.setEntry(3, "-20");
    BetLedger raised = stored;
    raised.setEntry(3, "5");
    EXPECT_EQ(loweredByHand(raised, stored, raised), std::nullopt);
    BetLedger cleared;
    BetLedger saved;
    saved.setEntry(4, "40");
    const std::optional<LoweredTotals> lowered = loweredByHand(cleared, stored, saved);
    ASSERT_TRUE(lowered);
    EXPECT_EQ(lowered->stored, 220);
    EXPECT_EQ(lowered->saved, 40);
    // Only the negative amount emptied: that raises it, and nothing is lowered.
    BetLedger negativeEmptied = stored;
    negativeEmptied.setEntry(3, "");
    EXPECT_EQ(loweredByHand(negativeEmptied, stored, negativeEmptied), std::nullopt);
}

} // namespace
} // namespace lorvane
