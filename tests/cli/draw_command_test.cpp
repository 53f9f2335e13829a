/*
 * Runs the command-line tool as a separate process against a small customer book and checks its
 * exit codes, printed text and stored rows. The fixture writes the book through a foreign client,
 * and each command then finds it through the working folder, so state passes from one command to
 * the next only through that book. The first test is one ordered story of payment, close,
 * statements and undo, in which later figures depend on earlier steps. The second runs a table of
 * commands that must be refused.
 */
#include "customers/foreign_client.h"
#include "support/fakes.h"
#include "support/system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <regex>

namespace lorvane {
namespace {

using test::ForeignClient;
using test::gbk;
using test::TempFolder;
using test::ToolRun;
using test::words;

class DrawCliTest : public testing::Test {
protected:
    void SetUp() override
    {
        ForeignClient book(m_folder.file("TolmUser.db"));
        book.createBook();
        book.insertCustomer(gbk("张三"), {{18, "100"}, {7, "1e3"}}, "1100", gbk("18=100\r\n"));
        book.insertCustomer(gbk("李四"), {{1, "333"}}, "333", "");
        book.insertCustomer(gbk("王五"), {}, "", "");
    }

    ToolRun run(const std::vector<std::string>& args) const
    {
        // No command here names a book, so the working folder has to be the one holding
        // TolmUser.db; the tool's output goes to a separate folder.
        return test::runProgram(LORVANE_CLI_PATH, args, "", m_output.path(), m_folder.path());
    }
    ToolRun run(const std::string& args) const { return run(words(args)); }

    // GoogleTest builds a new fixture for each test, so every test starts with a fresh book and no
    // closed draw.
    TempFolder m_folder;
    TempFolder m_output;
};

// The copy time is the only line that differs from run to run.
std::string withoutStamps(const std::string& text)
{
    return std::regex_replace(text, std::regex("〖\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d〗\n"), "〖stamp〗\n");
}

TEST_F(DrawCliTest, ClosesPaysStatesAndUndoesAsTheWindowDoes)
{
    // 王五 pays 50 before any draw: he is owed it.
    const ToolRun paid = run("book pay --customer 王五 --amount 50");
    // A balance is what the customer owes, so a payment is subtracted: 0 - 50 = -50.
    EXPECT_EQ(paid.exitCode, 0) << paid.err;
    EXPECT_EQ(paid.out, "王五\t-50\n");

    const ToolRun closed = run("book close --number 18 --odds 40 --draw 2026-145 --rebate 2.5");
    ASSERT_EQ(closed.exitCode, 0) << closed.err;
    // 张三: 1100 bet, 100 on 18 pays 4000, rebate 27.5; 李四: 333, rebate 8.325 -> 8.33.
    EXPECT_NE(closed.out.find("用户\t下注合计\t中奖\t回水\t本期输赢\t上期结余\t收付款\t本期结余\n"
                              "张三\t1100\t4000\t27.5\t-2927.5\t0\t0\t-2927.5\n"
                              "李四\t333\t0\t8.33\t324.67\t0\t0\t324.67\n"
                              "王五\t0\t0\t0\t0\t0\t50\t-50\n"),
        std::string::npos)
        << closed.out;

    // The number differs but the draw label is the same, and the label alone is enough for the
    // refusal.
    const ToolRun again = run("book close --number 7 --odds 40 --draw 2026-145");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("期号【2026-145】已经结过账"), std::string::npos) << again.err;

    EXPECT_EQ(run("book balances").out, "张三\t-2927.5\n李四\t324.67\n王五\t-50\n");
    // 李四 had 333 on number 1, so a zero here shows that closing emptied the boards.
    EXPECT_EQ(run("book total").out.substr(0, 5), "01=0\n");

    const ToolRun statement = run("book statement --customer 李四");
    EXPECT_EQ(statement.exitCode, 0) << statement.err;
    EXPECT_EQ(withoutStamps(statement.out), "【 <李四> 对账单】\n期号：2026-145\n开奖号码：18\n下注合计：333\n"
                                            "中奖：18=0，赔率 40，派彩 0\n回水：2.5% = 8.33\n本期输赢：324.67\n"
                                            "上期结余：0\n收付款：0\n〖本期结余：324.67〗\n〖stamp〗\n");
    const ToolRun all = run("book statement --draw 2026-145");
    EXPECT_EQ(all.exitCode, 0) << all.err;
    // Every customer's statement, one after another.
    std::size_t statements = 0;
    // Stepping one byte past a match can land inside a character, but UTF-8 continuation bytes
    // cannot start a false match.
    for (std::size_t at = all.out.find("对账单】"); at != std::string::npos; at = all.out.find("对账单】", at + 1))
        ++statements;
    // 王五 placed no bet and still gets a statement.
    EXPECT_EQ(statements, 3u);
    EXPECT_NE(withoutStamps(all.out).find(withoutStamps(statement.out)), std::string::npos);

    const ToolRun draws = run("book draws --csv");
    EXPECT_EQ(draws.exitCode, 0) << draws.err;
    EXPECT_EQ(draws.out.substr(0, draws.out.find('\n')), "期号,日期,开奖号码,赔率,下注合计,庄家输赢");
    // Bets are 1100 + 333 = 1433; the house result is -2927.5 + 324.67 = -2602.83, without 王五's
    // payment of 50.
    EXPECT_NE(draws.out.find(",18,40,1433,-2602.83\n"), std::string::npos) << draws.out;

    const ToolRun undone = run("book undo-close --draw 2026-145");
    EXPECT_EQ(undone.exitCode, 0) << undone.err;
    EXPECT_EQ(run("book draws").out, "");
    // Undoing takes back the draw's results but keeps the payment, so 王五 stays at -50.
    EXPECT_EQ(run("book balances").out, "张三\t0\n李四\t0\n王五\t-50\n");
    // The boards are back as they were stored, texts and all.
    ForeignClient book(m_folder.file("TolmUser.db"));
    // The first row is 张三, inserted first; "1e3" must return as that text, not as 1000.
    const auto rows = book.rows("SELECT H07, H18, heji, danzineirong FROM Vokuser ORDER BY rowid LIMIT 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1e3", "100", "1100", gbk("18=100\r\n").bytes()}));
}

TEST_F(DrawCliTest, RefusesWhatItCannotDo)
{
    // Code 2 marks wrong or missing options, code 1 a well-formed command refused for its values
    // or the book's state. The cases share one book, so "还没有结过账" also relies on the refused closes
    // before it having stored no draw.
    const struct {
        const char* args;
        int code;
        const char* says;
    } cases[] = {
        {"book close --number 18 --odds 40", 2, "close needs --number, --odds and --draw"},
        {"book close --number 50 --odds 40 --draw x", 1, "填写开奖号码错误"},
        {"book close --number 18 --odds 40 --draw x --rebate 10%", 1, "回水“10%”不是"},
        {"book pay --customer 赵六 --amount 10", 1, "已不在用户数据中"},
        {"book pay --customer 张三 --amount 1.005", 1, "金额“1.005”"},
        {"book statement", 1, "还没有结过账"},
        {"book undo-close --draw 2026-001", 1, "没有期号【2026-001】"},
        {"book draws --customer 张三", 2, "--customer belongs to pay and statement"},
    };
    for (const auto& c : cases) {
        const ToolRun result = run(c.args);
        EXPECT_EQ(result.exitCode, c.code) << c.args << "\n" << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.args << "\n" << result.err;
    }
}

} // namespace
} // namespace lorvane
