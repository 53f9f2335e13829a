/*
 * Drives the accounts window through the real controls, over a customer book written to disk
 * before the main window starts. Helpers look controls up by object name, so renaming a widget
 * breaks the lookups here. The one test is a single sequence in which each step needs the state
 * left by the one before: close a draw, copy the statements, take a payment, undo the closing.
 * Amounts are seen from the bookmaker's side, so a customer's win is negative.
 */
#include "customers/draw_book.h"
#include "customers/foreign_client.h"
#include "ui/accounts_window.h"
#include "ui/draw_chart.h"
#include "window_fixture.h"

#include <QPushButton>
#include <QTableWidget>

#include <cstdlib>

namespace lorvane::test {
namespace {

class AccountsWindowTest : public WindowTest {
protected:
    // The customers are stored before start(), so the window comes up with their bets already in
    // the book.
    void SetUp() override
    {
        WindowTest::SetUp();
        ForeignClient book(bookPath());
        book.createBook();
        book.insertCustomer(gbk("张三"), {{18, "100"}}, "100", gbk("18=100"));
        book.insertCustomer(gbk("李四"), {{1, "200"}}, "200", gbk("01=200"));
        // A customer without bets: he gets neither a line in the closed draw nor a statement,
        // which is why two of each are expected below.
        book.insertCustomer(gbk("王五"), {}, "", "");
        start();
    }

    // May return null: the ASSERT macros need a void function, so this one only records the
    // failure and the caller has to stop the test itself.
    ui::AccountsWindow* openAccounts()
    {
        click(QStringLiteral("C按钮_账目"));
        auto* window = m_window->findChild<ui::AccountsWindow*>();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(window && window->isVisible());
        return window;
    }

    void press(const QString& name) { control<QPushButton>(name)->click(); }

    // A missing item and an empty one both read as an empty string.
    QString cell(const QString& table, int row, int column) const
    {
        const QTableWidgetItem* item = control<QTableWidget>(table)->item(row, column);
        return item ? item->text() : QString();
    }
};

TEST_F(AccountsWindowTest, ClosingADrawEmptiesTheBoardsAndEveryStatementCanBeCopied)
{
    ui::AccountsWindow* window = openAccounts();
    ASSERT_NE(window, nullptr);
    // The first draw of the year is proposed, at the settlement odds in force.
    EXPECT_EQ(textOf(QStringLiteral("账目_期号")), QStringLiteral("2024-001"));
    EXPECT_EQ(textOf(QStringLiteral("账目_赔率")), QStringLiteral("40"));
    type(QStringLiteral("账目_开奖号码"), QStringLiteral("18"));
    press(QStringLiteral("账目_结账"));

    // Page 2's 回水 (10) for everyone: 张三 100 on 18 pays 4000, less 10 rebate; 李四 loses 200
    // less 20.
    auto* lines = control<QTableWidget>(QStringLiteral("账目_明细"));
    ASSERT_EQ(lines->rowCount(), 2);
    // 100 staked - 4000 paid out - 10 rebate = -3910.
    EXPECT_EQ(cell(QStringLiteral("账目_明细"), 0, 4), QStringLiteral("-3910"));
    EXPECT_EQ(cell(QStringLiteral("账目_明细"), 1, 4), QStringLiteral("180"));
    // The draw's total over both customers: -3910 + 180 = -3730.
    EXPECT_EQ(cell(QStringLiteral("账目_各期"), 0, 4), QStringLiteral("-3730"));
    EXPECT_TRUE(storedAmounts("张三").empty());
    EXPECT_TRUE(storedAmounts("李四").empty());
    // The next draw is proposed at once.
    EXPECT_EQ(textOf(QStringLiteral("账目_期号")), QStringLiteral("2024-002"));

    press(QStringLiteral("账目_复制全部对账单"));
    const Text expected = gbk("【 <张三> 对账单】\r\n期号：2024-001\r\n开奖号码：18\r\n下注合计：100\r\n"
                              "中奖：18=100，赔率 40，派彩 4000\r\n回水：10% = 10\r\n本期输赢：-3910\r\n"
                              "上期结余：0\r\n收付款：0\r\n〖本期结余：-3910〗\r\n〖2024/02/10 09:05:03〗\r\n"
                              "\r\n"
                              "【 <李四> 对账单】\r\n期号：2024-001\r\n开奖号码：18\r\n下注合计：200\r\n"
                              "中奖：18=0，赔率 40，派彩 0\r\n回水：10% = 20\r\n本期输赢：180\r\n"
                              "上期结余：0\r\n收付款：0\r\n〖本期结余：180〗\r\n〖2024/02/10 09:05:03〗\r\n");
    // Compared as UTF-8 so that a failure prints readable text.
    EXPECT_EQ(gbkToUtf8(m_clipboard.text()), gbkToUtf8(expected));

    // The chart shows the bookmaker's result, and the selected customer's.
    ASSERT_EQ(window->chart()->bars().size(), 1u);
    // The bars count in cents: -3730 becomes -373000.
    EXPECT_EQ(window->chart()->bars()[0].cents, -373000);
    EXPECT_FALSE(window->chart()->barArea(0).isEmpty());

    // 收款 of 李四 moves his balance.
    control<QTableWidget>(QStringLiteral("账目_结余"))->selectRow(1);
    EXPECT_EQ(window->chart()->bars()[0].cents, 18000);
    type(QStringLiteral("账目_金额"), QStringLiteral("100"));
    press(QStringLiteral("账目_收款"));
    // 180 owed less the 100 received leaves 80.
    EXPECT_EQ(cell(QStringLiteral("账目_结余"), 1, 1), QStringLiteral("80"));

    // Pictures are taken only when the variable is set, and before the undo, while the closed draw
    // is still on show.
    if (const char* folder = std::getenv("LORVANE_SCREENSHOT_DIR")) {
        window->resize(1000, 720);
        window->grab().save(QString::fromUtf8(folder) + QStringLiteral("/accounts_window.png"));
        m_window->grab().save(QString::fromUtf8(folder) + QStringLiteral("/customers_page.png"));
    }

    // Undone, the boards are back and the draw is gone.
    control<QTableWidget>(QStringLiteral("账目_各期"))->selectRow(0);
    press(QStringLiteral("账目_撤销结账"));
    EXPECT_EQ(control<QTableWidget>(QStringLiteral("账目_各期"))->rowCount(), 0);
    EXPECT_EQ(storedAmounts("张三"), (std::map<int, std::string>{{18, "100"}}));
    // With the draw removed, its number is free and is proposed again.
    EXPECT_EQ(textOf(QStringLiteral("账目_期号")), QStringLiteral("2024-001"));
}

} // namespace
} // namespace lorvane::test
