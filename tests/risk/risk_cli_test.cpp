/*
 * Runs the built command-line tool as a separate process and compares its exit code, output and
 * error text with what a user should see. One board of three entries is worked through by hand,
 * then split in different ways and fed in by standard input or by file. A second test goes through
 * inputs that must be refused, telling bad data (exit code 1) from bad usage (exit code 2).
 */
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lorvane::test::readBytes;
using lorvane::test::TempFolder;
using lorvane::test::writeBytes;

using lorvane::test::ToolRun;
using lorvane::test::words;

// Runs the real tool on `stdinBytes`, the arguments passed as they are, without a shell.
ToolRun runTool(
    const TempFolder& folder, const std::vector<std::string>& args, const std::string& stdinBytes = "")
{
    return lorvane::test::runProgram(LORVANE_CLI_PATH, args, stdinBytes, folder.path());
}

// For arguments without spaces of their own; one that may hold a space, such as a path, goes
// through the vector form.
ToolRun runTool(const TempFolder& folder, const std::string& args, const std::string& stdinBytes = "")
{
    return runTool(folder, words(args), stdinBytes);
}

// The board of the worked example, as `lorvane tally` prints it, with a total line that is wrong
// on purpose: the tool sums the entries itself.
const char* const Board = "07=500\n13=100\n20=9400\n合计：1\n";

// The table lines of the untouched numbers of that board at odds 40 and rebate 10.
std::string emptyLine(int number)
{
    // The columns are number, amount, result, kept and reported up. With nothing on the number,
    // the result is the board's 10000 less the 10 percent rebate: 9000.
    return (number < 10 ? "0" : "") + std::to_string(number) + "\t\t9000\t\t\n";
}

// The summary follows from the board: 46 empty numbers and 13 come out positive, giving 47, while
// 07 and 20 lose. The risk is the worst result, -367000, and the average is 9000 / 40 = 225. Only
// the two split totals vary between tests.
std::string table(const std::string& line7, const std::string& line13, const std::string& line20,
    const std::string& keepTotal, const std::string& reportTotal)
{
    std::string text;
    for (int n = 1; n <= 49; ++n)
        text += n == 7 ? line7 : n == 13 ? line13 : n == 20 ? line20 : emptyLine(n);
    return text + "合计：10000\n个数：3\n盈利：47\n亏损：2\n风险：-367000\n平均：225\n吃码合计：" + keepTotal
        + "\n上报合计：" + reportTotal + "\n";
}

TEST(RiskCli, PrintsTheTableTheCustomSplitAndTheReportUpText)
{
    TempFolder folder;
    const ToolRun r = runTool(folder, "risk --odds 40 --rebate 10", Board);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // Each result is 9000 minus amount times odds: 07 gives 9000 - 500 × 40 = -11000. Up to 225 is
    // kept and the rest goes up, so 500 splits into 225 and 275, while 100 is kept whole and its
    // last column stays empty. Kept: 225 + 100 + 225 = 550.
    EXPECT_EQ(r.out,
        table("07\t500\t-11000\t225\t275\n", "13\t100\t5000\t100\t\n", "20\t9400\t-367000\t225\t9175\n",
            "550", "9450"));

    writeBytes(folder.file("board.txt"), Board);
    std::vector<std::string> args = words("risk --odds=40 --rebate=10 --keep １００ --board");
    // Appended on its own so that a space in the temporary folder's path cannot split it.
    args.push_back(folder.file("board.txt"));
    const ToolRun kept = runTool(folder, args);
    EXPECT_EQ(kept.exitCode, 0);
    // The kept column repeats the full-width digits as typed, while the sums use their value: 3 ×
    // 100 = 300 kept and 10000 - 300 = 9700 up. Number 13 now shows 0 going up instead of an empty
    // column.
    std::string customTable = table("07\t500\t-11000\t１００\t400\n", "13\t100\t5000\t１００\t0\n",
        "20\t9400\t-367000\t１００\t9300\n", "300", "9700");
    // Every untouched number keeps "0" after a custom split.
    for (int n = 1; n <= 49; ++n) {
        const std::string line = emptyLine(n);
        const std::size_t at = customTable.find(line);
        if (at != std::string::npos)
            customTable.replace(at, line.size(), line.substr(0, line.size() - 2) + "0\t\n");
    }
    EXPECT_EQ(kept.out, customTable);

    const ToolRun report = runTool(folder, "risk --report-up --odds 40 --rebate 10 --board -", Board);
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(report.out, "【上报数据如下】\r\n07=275\r\n20=9175\r\n〖合计：9450〗\r\n");

    // Keeping 9400, the largest entry, leaves nothing to report, so only the heading and a zero
    // total remain.
    const ToolRun both = runTool(folder, "risk --odds 40 --rebate 10 --keep 9400 --report-up", Board);
    EXPECT_EQ(both.exitCode, 0);
    EXPECT_EQ(both.out, "【上报数据如下】\r\n〖合计：0〗\r\n");

    // Parameters as typed on a Chinese keyboard, and what `lorvane tally` prints, piped on.
    const ToolRun tallied = runTool(folder, "tally", "07=500 13=100 20=9400 ");
    // Odds of 40.9 must give the same table as 40, so the fraction is dropped: used in full, 07
    // would come to 9000 - 500 × 40.9 = -11450.
    const ToolRun piped = runTool(folder, "risk --odds ４０.９ --rebate １０", tallied.out);
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.out, r.out);
}

TEST(RiskCli, RefusedInputExitsOneAndBadArgumentsTwo)
{
    TempFolder folder;
    struct Case {
        std::string args;
        std::string board;
        int exitCode;
        std::string err; // the whole of it for refusals, a part of it otherwise
    } cases[] = {
        {"risk --odds 40 --rebate 10", "", 1,
            "错误：无任何数据，无法进行风险评估。\r\n请在【报单统计】进行统计后，再进行风险评估。\n"},
        {"risk --odds 40 --rebate 10", "01=-5\n合计：100\n", 1,
            "错误：无任何数据，无法进行风险评估。\r\n请在【报单统计】进行统计后，再进行风险评估。\n"},
        {"risk --odds 0.5 --rebate 10", Board, 1, "错误：填写赔率错误，请重新填写。\n"},
        {"risk --odds 2147483648 --rebate 10", Board, 1, "错误：填写赔率错误，请重新填写。\n"},
        // Numbers written whole or not at all: the notice names the box and repeats the text.
        {"risk --odds abc --rebate 10", Board, 1, "错误：“评估赔率”里的“abc”不是数字，请重新填写。\n"},
        {"risk --odds 4o --rebate 10", Board, 1, "错误：“评估赔率”里的“4o”不是数字，请重新填写。\n"},
        {"risk --odds 1e309 --rebate 10", Board, 1, "错误：“评估赔率”里的“1e309”不是数字，请重新填写。\n"},
        {"risk --odds 1e10 --rebate 10", Board, 1, "错误：“评估赔率”里的“1e10”不是数字，请重新填写。\n"},
        {"risk --odds 40 --rebate 1o", Board, 1, "错误：“评估回水”里的“1o”不是数字，请重新填写。\n"},
        {"risk --odds 40 --rebate 10 --keep 1OO", Board, 1,
            "错误：“自定义吃码”里的“1OO”不是整数，请重新填写。\n"},
        {"risk --odds 40 --rebate 10 --keep 100元 --report-up", Board, 1,
            "错误：“自定义吃码”里的“100元”不是整数，请重新填写。\n"},
        {"risk --odds 40 --rebate -1", Board, 1, "错误：填写回水错误，请重新填写。\n"},
        {"risk --odds 40 --rebate 10 --keep 9401", Board, 1,
            "错误：自定义吃码金额错误。\r\n正确范围：1～9400\n"},
        {"risk --odds 40 --rebate 10 --keep 0 --report-up", Board, 1,
            "错误：自定义吃码金额错误。\r\n正确范围：1～9400\n"},
        {"risk --rebate 10", Board, 2, "--odds is required"},
        {"risk --odds 40", Board, 2, "--rebate is required"},
        {"risk --odds 40 --rebate", Board, 2, "needs a value"},
        {"risk --odds 40 --rebate 10 --frobnicate", Board, 2, "unknown option '--frobnicate'"},
        {"risk --odds 40 --rebate 10 board.txt", Board, 2, "unexpected argument 'board.txt'"},
        {"risk --odds 40 --rebate 10 --board /nonexistent/board.txt", Board, 1,
            "cannot read board file '/nonexistent/board.txt'"},
    };
    for (const Case& c : cases) {
        const ToolRun r = runTool(folder, c.args, c.board);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        // Refusals of the data start with this prefix and must match to the last byte. Other
        // messages are only searched for the expected part, including the unreadable board file,
        // which also exits with 1.
        const bool refusal = c.err.rfind("错误：", 0) == 0;
        if (refusal) {
            EXPECT_EQ(r.err, c.err) << c.args;
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
        }
        // Usage errors also print the usage text, on the error stream.
        if (c.exitCode == 2) {
            EXPECT_NE(r.err.find("Usage: lorvane risk"), std::string::npos) << c.args;
        }
        // No failure may leave a partial table or report on standard output, where a pipe would
        // pass it on.
        EXPECT_EQ(r.out, "") << c.args;
    }
    const ToolRun help = runTool(folder, "risk --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--report-up"), std::string::npos);
}

} // namespace
