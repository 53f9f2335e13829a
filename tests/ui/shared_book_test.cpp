// Two windows on one book, as two clerks' computers sharing it: what one stores shows in the
// other within a few seconds, and both counting slips for the same customer lose nothing.

#include "window_fixture.h"

#include "customers/foreign_client.h"

#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <map>

namespace lorvane::test {
namespace {

const QString TallyList = QStringLiteral("A列表框_用户");
const QString SlipBox = QStringLiteral("A编辑框_单子");
const QString TallyButton = QStringLiteral("A超级按钮_统计");
const QString ElsewhereLabel = QStringLiteral("A标签_别处改动");

// Longer than the window's look at the book, shorter than any wait a clerk would notice.
constexpr int FewSeconds = 3 * ui::MainWindow::ElsewhereLookMs;

class SharedBookTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ForeignClient book(bookPath());
        book.createBook();
        book.insertCustomer(gbk("阿强"));
        book.insertCustomer(gbk("小明"));
        start();
        inOther([this] { start(); });
    }

    void TearDown() override
    {
        m_other.reset();
        WindowTest::TearDown();
    }

    // Runs `step` with the other clerk's window as the one the fixture drives.
    template <class Step> void inOther(Step&& step)
    {
        std::swap(m_window, m_other);
        step();
        std::swap(m_window, m_other);
    }

    void tally(const QString& slip)
    {
        type(SlipBox, slip);
        click(TallyButton);
    }

    QString entry(int number) const
    {
        return textOf(QStringLiteral("HMJE%1").arg(number, 2, 10, QLatin1Char('0')));
    }

    std::unique_ptr<ui::MainWindow> m_other;
};

TEST_F(SharedBookTest, WhatOneWindowStoresShowsInTheOther)
{
    // The other window looks at the total slip and at page 3's total entry.
    inOther([this] { showPageOf(control<QTableWidget>(QStringLiteral("C高级表格"))); });

    chooseCustomer(1);
    tally(QStringLiteral("01=10 02=20"));
    EXPECT_EQ(storedAmounts("阿强"), (std::map<int, std::string>{{1, "10"}, {2, "20"}}));

    inOther([this] {
        // The board on ★总单★ was not touched, so it follows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return entry(1) == QStringLiteral("10"); }, FewSeconds));
        EXPECT_EQ(entry(2), QStringLiteral("20"));
        auto* grid = control<QTableWidget>(QStringLiteral("C高级表格"));
        // Page 3's total entry: the total row, then number 01.
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("30"));
        EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("10"));
    });

    // A customer added elsewhere appears in the lists; the selection stays on its entry.
    {
        ForeignClient book(bookPath());
        book.insertCustomer(gbk("新来的"));
    }
    inOther([this] {
        auto* list = control<QListWidget>(TallyList);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 4; }, FewSeconds));
        EXPECT_EQ(list->item(3)->text(), QStringLiteral("新来的"));
        EXPECT_EQ(list->currentRow(), 0);
    });
}

TEST_F(SharedBookTest, BothWindowsCountingOneCustomerLoseNothing)
{
    chooseCustomer(1);
    inOther([this] { chooseCustomer(1); });

    tally(QStringLiteral("01=10"));
    // The other window counts on the board it loaded before: its save adds to what is stored.
    inOther([this] {
        tally(QStringLiteral("03=7"));
        EXPECT_EQ(entry(1), QStringLiteral("10"));
        EXPECT_EQ(entry(3), QStringLiteral("7"));
        EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("17"));
    });
    EXPECT_EQ(storedAmounts("阿强"), (std::map<int, std::string>{{1, "10"}, {3, "7"}}));

    // A board being changed by hand is never overwritten: it says the book changed, and its save
    // adds the hand's change to what the book holds.
    type(QStringLiteral("HMJE05"), QStringLiteral("5"));
    inOther([this] { tally(QStringLiteral("04=4")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !textOf(ElsewhereLabel).isEmpty(); }, FewSeconds));
    EXPECT_NE(control<QLabel>(ElsewhereLabel)->toolTip().indexOf(QStringLiteral("阿强")), -1);
    EXPECT_EQ(entry(4), QString());
    EXPECT_EQ(entry(5), QStringLiteral("5"));
    tally(QStringLiteral("06=6"));
    EXPECT_EQ(storedAmounts("阿强"),
        (std::map<int, std::string>{{1, "10"}, {3, "7"}, {4, "4"}, {5, "5"}, {6, "6"}}));
    EXPECT_EQ(entry(4), QStringLiteral("4"));
    EXPECT_EQ(textOf(ElsewhereLabel), QString());
}

} // namespace
} // namespace lorvane::test
