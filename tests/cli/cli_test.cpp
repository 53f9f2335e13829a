#include "customers/foreign_client.h"
#include "support/fakes.h"
#include "support/temp_folder.h"
#include "tally/category_table.h"
#include "settings/lunar_calendar.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using lorvane::test::ToolRun;

class CliTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return m_dir.file(name); }

    void write(const std::string& name, const std::string& bytes) const
    {
        lorvane::test::writeBytes(path(name), bytes);
    }

    // Runs the real tool with `stdinBytes` on standard input; the arguments reach it as they are,
    // without a shell.
    ToolRun run(const std::vector<std::string>& args, const std::string& stdinBytes = "") const
    {
        return lorvane::test::runProgram(LORVANE_CLI_PATH, args, stdinBytes, m_scratch.path());
    }

    lorvane::test::TempFolder m_dir;
    lorvane::test::TempFolder m_scratch;
};

std::string board(const std::string& touched, const std::string& total)
{
    // `touched` is "NN=text;NN=text".
    std::string entries[50];
    std::stringstream s(touched);
    for (std::string item; std::getline(s, item, ';');)
        if (!item.empty())
            entries[std::stoi(item.substr(0, 2))] = item.substr(3);
    std::string out;
    for (int n = 1; n <= 49; ++n)
        out += (n < 10 ? "0" : "") + std::to_string(n) + "=" + entries[n] + "\n";
    return out + "合计：" + total + "\n";
}

TEST_F(CliTest, TalliesStandardInputAndPrintsTheWholeBoard)
{
    const ToolRun r = run({"tally", "--zodiac-year", "2024"}, "龙马各88，18=99发财\n01各0，");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, board("01=88;11=88;13=88;18=99;23=88;25=88;35=88;37=88;47=88;49=88", "891"));
    EXPECT_EQ(r.err, "错误：下注金额有错，请重新核对。\n错误：下注金额有错，请重新核对。\n");
}

// The audit lines follow the board, which the flag leaves as it is, and name every part of the slip.
TEST_F(CliTest, AuditTellsWhatEachPartOfTheSlipGave)
{
    const std::string slip = "01各五十\r\n02各5，\n【备注】18=99\n01各0，谢谢";
    const ToolRun plain = run({"tally"}, slip);
    const ToolRun r = run({"tally", "--audit"}, slip);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
        plain.out
            + "明细\t各\t1-2\t2\t1\t2\t01各五十⏎02各5，\n"
              "明细\t括号\t3-3\t\t\t\t【备注】\n"
              "明细\t对\t3-3\t99\t1\t99\t18=99\n"
              "明细\t错\t4-4\t0\t0\t0\t01各0，\n"
              "明细\t忽略\t4-4\t\t\t\t谢谢\n"
              "疑问\t1-2\t金额“五十”不是数字，这一注取了第 2 行的 02 作金额，第 2 行的下注没有计入\n"
              "建议\t1-2\t各五十\t各50\n");
    EXPECT_EQ(r.err, plain.err);
}

// After the 明细 lines come the doubts, at the lines they are about; the board and the messages stay
// as they are without --audit, and slips written the usual way raise none.
TEST_F(CliTest, AuditEndsWithTheDoubts)
{
    struct Case {
        std::string slip;
        std::vector<std::string> options;
        std::string doubts;
    } cases[] = {
        {"陈小姐：老板，帮我下\n蛇各号100 兔各码50\n大单各20\n48=500\n谢谢", {},
            "疑问\t1-2\t“陈小姐：”里的“小”按 01–24 计入了下一注\n"},
        {"马上到\r\n01各10", {}, "疑问\t1-2\t“马上到”里的“马”按 11 23 35 47 计入了下一注\n"},
        {"马上到\r\n02各10", {"--zodiac-year", "2026"}, "疑问\t1-2\t“马上到”里的“马”按 01 13 25 37 49 计入了下一注\n"},
        {"今天的单\n01各五十\n02各5，", {},
            "疑问\t1-2\t“今天的单”里的“单”按 25 个号码计入了下一注\n"
            "疑问\t2-3\t金额“五十”不是数字，这一注取了第 3 行的 02 作金额，第 3 行的下注没有计入\n"
            "建议\t2-3\t各五十\t各50\n"},
        {"03.04各五十\n０５=１００\n鼠牛各号30", {},
            "疑问\t1-3\t金额“五十”不是数字，这一注取了第 3 行的 05 作金额，第 3 行的下注没有计入\n"
            "建议\t1-3\t各五十\t各50\n"
            "疑问\t2-2\t“０５=１００”是全角写的，这一注没有计入\n"
            "建议\t2-2\t０５=１００\t05=100\n"},
        {"家禽各20 野兽各5", {},
            "疑问\t1-1\t“家禽”不是统计认识的词，这一注没有计入\n疑问\t1-1\t“野兽”不是统计认识的词，这一注没有计入\n"},
        {"龙各５０\n01＝58 02＝68", {},
            "疑问\t1-1\t金额“５０”不是数字，这一注没有计入\n建议\t1-1\t各５０\t各50\n"
            "疑问\t2-2\t“01＝58”是全角写的，这一注没有计入\n建议\t2-2\t01＝58\t01=58\n"
            "疑问\t2-2\t“02＝68”是全角写的，这一注没有计入\n建议\t2-2\t02＝68\t02=68\n"},
        {"01各块五十", {"--keywords", "块"}, "疑问\t1-1\t金额“五十”不是数字，这一注没有计入\n建议\t1-1\t各块五十\t各50\n"},
        {"18 = 50 鼠各10", {},
            "疑问\t1-1\t“18 = 50”没有计入：等号两边有空格，“18”按后面那一注的金额计入了\n建议\t1-1\t18 = 50\t18=50\n"},
        {"【陈小姐】\n01各10", {"--filter-brackets", "假"}, "疑问\t1-2\t“陈小姐”里的“小”按 01–24 计入了下一注\n"},
        {"01各10 02各20\n合计50", {}, "疑问\t2-2\t客户写的合计 50，统计出 30\n"},
        {"01各10 02各20\n龙马各50\n18=99 20=50", {}, ""},
        {"老板好\n01各10 02各20\n合计30\n谢谢", {}, ""},
        {"【陈小姐】\n01各10", {}, ""},
    };
    for (const Case& c : cases) {
        // The signs the reasons name are those of one year, whatever today is.
        std::vector<std::string> args{"tally", "--zodiac-year", "2024"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun plain = run(args, c.slip);
        args.push_back("--audit");
        const ToolRun r = run(args, c.slip);
        EXPECT_EQ(r.exitCode, 0) << c.slip;
        EXPECT_EQ(r.err, plain.err) << c.slip;
        ASSERT_EQ(r.out.substr(0, plain.out.size()), plain.out) << c.slip;
        // Every line after the board is a 明细 line until the first 疑问 line; after it, 疑问 lines,
        // each followed by its 建议 line where it offers one.
        const std::string tail = r.out.substr(plain.out.size());
        const std::size_t doubts = tail.find("疑问\t");
        const std::string rows = tail.substr(0, doubts == std::string::npos ? tail.size() : doubts);
        std::istringstream lines(rows);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.substr(0, 7), "明细\t") << c.slip;
        EXPECT_EQ(doubts == std::string::npos ? std::string() : tail.substr(doubts), c.doubts) << c.slip;
    }
}

// --rewrite counts the slip as its doubts suggest rewriting it; a slip without bets says so and,
// into a customer's book, stores nothing and exits 3 as a doubted slip does.
TEST_F(CliTest, RewriteAndSlipsWithoutBets)
{
    const std::vector<std::string> year{"tally", "--zodiac-year", "2024"};
    auto with = [&](std::initializer_list<std::string> more) {
        std::vector<std::string> args = year;
        args.insert(args.end(), more);
        return args;
    };
    const ToolRun rewritten = run(with({"--rewrite"}), "18 = 50 鼠各10\n5 15各20\n");
    EXPECT_EQ(rewritten.exitCode, 0);
    EXPECT_EQ(rewritten.out, run(year, "18=50 鼠各10\n05 15各20\n").out);
    EXPECT_EQ(rewritten.out, board("05=30;15=20;17=10;18=50;29=10;41=10", "130"));
    // A slip without doubts is counted as it is.
    EXPECT_EQ(run(with({"--rewrite"}), "01各10").out, run(year, "01各10").out);

    for (const char* nothing : {"同上", "谢谢老板\n"}) {
        const ToolRun r = run(year, nothing);
        EXPECT_EQ(r.exitCode, 0) << nothing;
        EXPECT_EQ(r.out, board("", "0")) << nothing;
        EXPECT_EQ(r.err, "注意：这张单子没有读到任何下注，没有统计。\n") << nothing;
    }

    lorvane::test::ForeignClient book(path("TolmUser.db"));
    book.createBook();
    book.insertCustomer(lorvane::test::gbk("张三"));
    for (const std::vector<std::string>& extra :
        {std::vector<std::string>{}, std::vector<std::string>{"--accept-doubts"}}) {
        std::vector<std::string> args{"tally", "--db", path("TolmUser.db"), "--customer", "张三"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ToolRun r = run(args, "同上\n");
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find(extra.empty() ? "nothing counted" : "这张单子没有读到任何下注，没有统计。"),
            std::string::npos)
            << r.err;
    }
    const ToolRun journal = run({"book", "--db", path("TolmUser.db"), "journal"});
    EXPECT_EQ(journal.exitCode, 0);
    EXPECT_EQ(journal.out.find("同上"), std::string::npos) << journal.out;
}

TEST_F(CliTest, OptionsBoardAndGbkInput)
{
    write("slip.gbk", "\xC1\xFA\xB8\xF7\xBF\xE9\x31\x30\xA3\xAC"); // 龙各块10， in GBK
    write("board.txt", "01=-90\r\n13=12abc\n合计：0\nnoise\n50=1\n");
    const ToolRun r = run({"tally", "--zodiac-year", "2024", "--input-encoding", "gbk", "--keywords", "号.块",
        "--board", path("board.txt"), path("slip.gbk")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, board("01=-80;13=22;25=10;37=10;49=10", "-28"));
    EXPECT_EQ(r.err, "");

    const ToolRun kept
        = run({"tally", "--zodiac-year", "2024", "--filter-brackets=假", "-"}, "【龙各1，】01=1");
    EXPECT_EQ(kept.out, board("01=2;13=1;25=1;37=1;49=1", "6"));
    write("previous.txt", kept.out);
    const ToolRun output = run({"tally", "--board", path("previous.txt")}, "01=1");
    EXPECT_EQ(output.out, board("01=3;13=1;25=1;37=1;49=1", "7"));
}

// The streams carry bytes: a 0x1A byte does not end the slip, CR LF comes in as it was, and the
// board goes out with LF alone. Files and arguments named in Chinese arrive whole.
TEST_F(CliTest, BytesPassThroughAndChineseNamesArriveWhole)
{
    const ToolRun r = run({"tally"}, "01=5\x1A\r\n02=6\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, board("01=5;02=6", "11"));

    write("客人 单子.txt", "马各10，");
    write("上期.txt", "01=1\r\n");
    const ToolRun named = run({"tally", "--zodiac-year", "2024", "--keywords", "号.块", "--board",
        path("上期.txt"), path("客人 单子.txt")});
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(named.out, board("01=1;11=10;23=10;35=10;47=10", "41"));
    EXPECT_EQ(named.err, "");
}

TEST_F(CliTest, AnyBytesAsSlipBoardOrKeywordsStillGiveAWholeBoard)
{
    std::mt19937 random(9);
    auto noise = [&](std::size_t size, bool digits) {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            do
                c = static_cast<char>(random() % 255 + 1);
            while (!digits && c >= '0' && c <= '9');
        return bytes;
    };
    write("board.bin", noise(100000, true) + "\n07=12abc\n");
    // Without digits the slip can hold no bet, so the board must come back as it was read. Read as
    // GBK any bytes are a slip; read as UTF-8 the same text must come as UTF-8.
    const std::string slip = noise(300000, false);
    write("slip.gbk", slip);
    write("slip.utf8", lorvane::gbkToUtf8(slip));
    const std::string keywords = noise(20000, true);
    for (const std::string encoding : {"utf-8", "gbk"}) {
        const ToolRun r = run({"tally", "--input-encoding", encoding, "--keywords", keywords, "--board",
            path("board.bin"), path(encoding == "gbk" ? "slip.gbk" : "slip.utf8")});
        EXPECT_EQ(r.exitCode, 0) << encoding;
        std::istringstream lines(r.out);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            if (count < 49) {
                EXPECT_EQ(line.substr(0, 3), (count < 9 ? "0" : "") + std::to_string(count + 1) + "=");
            }
        }
        EXPECT_EQ(count, 50) << encoding;
        EXPECT_NE(r.out.find("\n07=12abc\n"), std::string::npos) << encoding;
    }
}

// A GBK slip read as UTF-8 would lose its Chinese to "?" and still print a board: refused instead,
// with the option that reads it.
TEST_F(CliTest, ASlipThatIsNotUtf8IsRefusedUnlessSaidToBeGbk)
{
    const std::string gbkSlip = lorvane::utf8ToGbk("龙马各88，18=99发财").bytes();
    write("slip.gbk", gbkSlip);
    const std::string tallied = board("01=88;11=88;13=88;18=99;23=88;25=88;35=88;37=88;47=88;49=88", "891");
    const std::vector<std::string> refusedRuns[] = {
        {"tally"},
        {"tally", "--input-encoding", "utf-8"},
        {"tally", "--audit", "-"},
        {"tally", path("slip.gbk")},
    };
    for (const std::vector<std::string>& args : refusedRuns) {
        const ToolRun r = run(args, gbkSlip);
        EXPECT_EQ(r.exitCode, 1) << args.size();
        EXPECT_EQ(r.out, "") << args.size();
        EXPECT_EQ(r.err,
            "lorvane tally: the slip is not valid UTF-8 (byte 1); if it is GBK, give --input-encoding gbk\n")
            << args.size();
    }
    const ToolRun gbk = run({"tally", "--zodiac-year", "2024", "--input-encoding", "gbk"}, gbkSlip);
    EXPECT_EQ(gbk.exitCode, 0);
    EXPECT_EQ(gbk.out, tallied);
    const ToolRun utf8 = run({"tally", "--zodiac-year", "2024"}, "龙马各88，18=99发财");
    EXPECT_EQ(utf8.exitCode, 0);
    EXPECT_EQ(utf8.out, tallied);

    // The first bad byte is named, wherever it stands.
    const ToolRun late = run({"tally"}, "01=5 " + lorvane::utf8ToGbk("中").bytes());
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.err.find("(byte 6)"), std::string::npos) << late.err;
}

// Output that reaches no reader is no result: every command that prints exits 1 and says why,
// whether the disk is full or there is no standard output at all.
TEST_F(CliTest, LostOutputFailsTheRun)
{
    // Enough audit lines to overflow any stream buffer, so that a write fails before the flush.
    std::string longSlip;
    for (int i = 0; i < 5000; ++i)
        longSlip += "01=1\n";
    struct Case {
        std::vector<std::string> args;
        std::string stdinBytes;
        std::string err; // the start of standard error
    } cases[] = {
        {{"tally"}, "龙马各88，18=99发财", "lorvane tally: cannot write to standard output: "},
        {{"tally", "--audit"}, longSlip, "lorvane tally: cannot write to standard output: "},
        {{"tally", "--help"}, "", "lorvane tally: cannot write to standard output: "},
        {{"--help"}, "", "lorvane: cannot write to standard output: "},
        {{"risk", "--odds", "40", "--rebate", "10"}, "07=500\n",
            "lorvane risk: cannot write to standard output: "},
        {{"risk", "--odds", "40", "--rebate", "10", "--report-up"}, "07=500\n",
            "lorvane risk: cannot write to standard output: "},
        {{"risk", "--help"}, "", "lorvane risk: cannot write to standard output: "},
        {{"book", "--help"}, "", "lorvane book: cannot write to standard output: "},
    };
    using lorvane::test::StandardOutput;
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        // The same run with its output collected succeeds, so only the lost output fails it.
        const ToolRun kept = run(c.args, c.stdinBytes);
        EXPECT_EQ(kept.exitCode, 0) << shown;
        EXPECT_NE(kept.out, "") << shown;
        for (const StandardOutput output : {StandardOutput::Full, StandardOutput::Closed}) {
            const ToolRun lost = lorvane::test::runProgram(
                LORVANE_CLI_PATH, c.args, c.stdinBytes, m_scratch.path(), {}, output);
            EXPECT_EQ(lost.exitCode, 1) << shown;
            EXPECT_EQ(lost.err.substr(0, c.err.size()), c.err) << shown << "\n" << lost.err;
            EXPECT_EQ(lost.err.find('\n'), lost.err.size() - 1) << shown << "\n" << lost.err;
        }
    }
}

TEST_F(CliTest, ZodiacYearMovesTheSignsAndElements)
{
    const ToolRun fixed = run({"tally", "--zodiac-year", "2024"}, "马各10");
    EXPECT_EQ(fixed.out, board("11=10;23=10;35=10;47=10", "40"));
    const ToolRun horse = run({"tally", "--zodiac-year", "2026"}, "马各10");
    EXPECT_EQ(horse.exitCode, 0);
    EXPECT_EQ(horse.out, board("01=10;13=10;25=10;37=10;49=10", "50"));
    const ToolRun both = run({"tally", "--zodiac-year=2026"}, "马各10 金各1");
    EXPECT_EQ(
        both.out, board("01=10;04=1;05=1;12=1;13=11;25=10;26=1;27=1;34=1;35=1;37=10;42=1;43=1;49=10", "60"));

    // 自动 counts as the lunar year of today's date does.
    const int today = lorvane::lunarYearOf(lorvane::SystemClock().now()).value_or(lorvane::FixedZodiacYear);
    const ToolRun automatic = run({"tally", "--zodiac-year", "自动"}, "马各10 金各1");
    EXPECT_EQ(automatic.exitCode, 0);
    EXPECT_EQ(automatic.out, run({"tally", "--zodiac-year", std::to_string(today)}, "马各10 金各1").out);
}

// Every listed number with the amount, as board() takes them.
std::string entries(const char* numbers, const std::string& amount)
{
    std::string out;
    for (std::string_view rest = numbers; !rest.empty();) {
        out += std::string(rest.substr(0, 2)) + "=" + amount + ";";
        rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
    }
    return out;
}

// Without a year given, the tally follows the lunar year of today's date, as a new window does.
TEST_F(CliTest, WithoutAYearTheTallyFollowsToday)
{
    const int today = lorvane::lunarYearOf(lorvane::SystemClock().now()).value_or(lorvane::FixedZodiacYear);
    const ToolRun plain = run({"tally"}, "马各10 金各1");
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, run({"tally", "--zodiac-year", std::to_string(today)}, "马各10 金各1").out);
}

// A script that names the window's settings file counts as the window does: keywords, bracket
// setting, zodiac year and taught words come from the file, and an option given wins over it.
TEST_F(CliTest, SettingsFileGivesWhatTheWindowCountsWith)
{
    write("Voktolm.ini",
        lorvane::utf8ToGbk("[设置参数]\r\n关键字=号.块\r\n过滤括号内容=假\r\n生肖年份=2024\r\n"
                           "[类别词]\r\n家禽=牛.马.羊.鸡.狗.猪\r\n")
            .bytes());
    const char* const poultry2024 = "04 06 07 08 10 11 16 18 19 20 22 23 28 30 31 32 34 35 40 42 43 44 46 47";
    const char* const poultry2026
        = "01 06 08 09 10 12 13 18 20 21 22 24 25 30 32 33 34 36 37 42 44 45 46 48 49";
    const std::string slip = "家禽各块20，【龙各1，】";
    const std::string settings = path("Voktolm.ini");

    const ToolRun fromFile = run({"tally", "--settings", settings}, slip);
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, board(entries(poultry2024, "20") + "01=1;13=1;25=1;37=1;49=1", "485"));
    EXPECT_EQ(fromFile.err, "");

    const ToolRun filtered = run({"tally", "--settings=" + settings, "--filter-brackets", "真"}, slip);
    EXPECT_EQ(filtered.out, board(entries(poultry2024, "20"), "480"));
    const ToolRun year
        = run({"tally", "--zodiac-year", "2026", "--filter-brackets", "真", "--settings", settings}, slip);
    EXPECT_EQ(year.out, board(entries(poultry2026, "20"), "500"));
    // Without 块 among the keywords the amount is not read.
    const ToolRun keywords = run({"tally", "--settings", settings, "--keywords", "号"}, "家禽各块20，");
    EXPECT_EQ(keywords.exitCode, 0);
    EXPECT_EQ(keywords.out, board("", "0"));
    // The same slip without the file knows no 家禽.
    EXPECT_EQ(
        run({"tally", "--zodiac-year", "2024", "--keywords", "号.块"}, "家禽各块20，").out, board("", "0"));

    // A file that does not name a year follows today's; the settings may come from standard input
    // when the slip does not.
    write("today.ini", lorvane::utf8ToGbk("[类别词]\r\n前三=01.02.03\r\n").bytes());
    write("slip.txt", "马各10 前三各1");
    const int today = lorvane::lunarYearOf(lorvane::SystemClock().now()).value_or(lorvane::FixedZodiacYear);
    const ToolRun todays = run({"tally", "--settings", path("today.ini"), path("slip.txt")});
    EXPECT_EQ(todays.exitCode, 0);
    EXPECT_EQ(todays.out,
        run({"tally", "--settings", "-", "--zodiac-year", std::to_string(today), path("slip.txt")},
            lorvane::utf8ToGbk("[类别词]\r\n前三=01.02.03\r\n").bytes())
            .out);
    EXPECT_NE(todays.out, run({"tally", path("slip.txt")}).out);
}

TEST_F(CliTest, BadArgumentsAndUnreadableFiles)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string errContains;
    } cases[] = {
        {{}, 2, "Usage: lorvane tally"},
        {{"count"}, 2, "unknown command 'count'"},
        {{"tally", "--filter-brackets", "yes"}, 2, "--filter-brackets takes 真 or 假"},
        {{"tally", "--input-encoding", "latin1"}, 2, "--input-encoding takes utf-8 or gbk"},
        {{"tally", "--zodiac-year", "2101"}, 2,
            "--zodiac-year takes a year from 1900 to 2100 or 自动, not '2101'"},
        {{"tally", "--zodiac-year", "马"}, 2, "--zodiac-year takes a year"},
        {{"tally", "--zodiac-year", ""}, 2, "--zodiac-year takes a year"},
        {{"tally", "--zodiac-year"}, 2, "needs a value"},
        {{"tally", "--keywords"}, 2, "needs a value"},
        {{"tally", "--frobnicate"}, 2, "unknown option"},
        {{"tally", "a", "b"}, 2, "more than one slip file"},
        {{"tally", "/nonexistent/slip.txt"}, 1, "cannot read slip file '/nonexistent/slip.txt'"},
        {{"tally", "--board", "/nonexistent/board.txt"}, 1, "cannot read board file"},
        {{"tally", "--settings", "/nonexistent/Voktolm.ini"}, 1,
            "cannot read settings file '/nonexistent/Voktolm.ini'"},
        {{"tally", "--settings"}, 2, "needs a value"},
        {{"tally", "--settings="}, 2, "--settings takes a file"},
        {{"tally", "--settings", "-"}, 2, "the settings and the slip cannot both come from standard input"},
        {{"tally", "--settings", "-", "-"}, 2, "cannot both come from standard input"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        EXPECT_EQ(r.exitCode, c.exitCode) << shown;
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << shown << "\n" << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
    const ToolRun help = run({"tally", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--board FILE"), std::string::npos);
    EXPECT_NE(help.out.find("--zodiac-year YEAR|自动"), std::string::npos);
    EXPECT_NE(help.out.find("--settings FILE"), std::string::npos);
}

} // namespace
