// Slips written in shapes the tally does not read, through the window and against a real book
// file: the doubt offers the slip rewritten, and a slip without a single bet is never taken for
// counted.

#include "window_fixture.h"

#include "customers/file_book.h"
#include "customers/foreign_client.h"

#include "ui/audit_window.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace lorvane::test {
namespace {

class SlipRewriteTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ForeignClient book(bookPath());
        book.createBook();
        book.insertCustomer(gbk("张三"));
        start();
        click(QStringLiteral("D选择框_统计后自动清空单子")); // keep the slip, stamped
        chooseCustomer(1);
        m_prompter.messages.clear();
    }

    bool said(const char* text) const
    {
        return std::any_of(m_prompter.messages.begin(), m_prompter.messages.end(),
            [&](const RecordedMessage& m) { return m.text == gbk(text); });
    }
};

// 按建议改写 puts the rewritten slip in the box and counts it by the usual rules: the board, the
// book and the slip stored with them say the same thing.
TEST_F(SlipRewriteTest, AcceptedRewriteIsCountedAsTheCustomerMeantIt)
{
    type(SlipBox, QStringLiteral("18 = 50 鼠各10"));
    m_prompter.chosen = {3};
    click(TallyButton);
    ASSERT_FALSE(m_prompter.messages.empty());
    const RecordedMessage& asked = m_prompter.messages[0];
    EXPECT_EQ(asked.title, gbk("可能读错"));
    EXPECT_EQ(asked.choices, (TextList{gbk("计入"), gbk("查看明细"), gbk("不计入"), gbk("按建议改写")}));
    EXPECT_NE(asked.text.view().find(gbk("“18 = 50”没有计入：等号两边有空格")), std::string_view::npos)
        << gbkToUtf8(asked.text);

    const std::map<int, std::string> meant{{5, "10"}, {17, "10"}, {18, "50"}, {29, "10"}, {41, "10"}};
    EXPECT_EQ(storedAmounts("张三"), meant);
    EXPECT_TRUE(textOf(SlipBox).startsWith(QStringLiteral("18=50 鼠各10\n\n【此单已统计 ")))
        << textOf(SlipBox).toStdString();
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("90"));
    // Counted once: only the question of the first tally was asked.
    EXPECT_EQ(m_prompter.messages.size(), 1u);
}

// The journal keeps what the customer sent beside the rewritten slip that was counted; a slip
// counted as sent has nothing beside it.
TEST_F(SlipRewriteTest, AcceptedRewriteIsJournaledBesideTheCustomersOwnText)
{
    type(SlipBox, QStringLiteral("18 = 50 鼠各10"));
    m_prompter.chosen = {3};
    click(TallyButton);
    type(SlipBox, QStringLiteral("07=5"));
    click(TallyButton);

    FileBook book;
    ASSERT_TRUE(book.openReadOnly(bookPath()).ok());
    const Outcome<std::vector<JournalEntry>> entries = book.journal(gbk("张三"));
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].slip, gbk("18=50 鼠各10"));
    EXPECT_EQ((*entries)[0].originalSlip, gbk("18 = 50 鼠各10"));
    EXPECT_EQ((*entries)[0].totalChange(), 90);
    EXPECT_EQ((*entries)[1].slip, gbk("07=5"));
    EXPECT_EQ((*entries)[1].originalSlip, "");
}

// 计入 and 不计入 still do as they did: the slip as read, or nothing.
TEST_F(SlipRewriteTest, CountAndDropStillWork)
{
    type(SlipBox, QStringLiteral("18 = 50 鼠各10"));
    m_prompter.chosen = {2};
    click(TallyButton);
    EXPECT_TRUE(storedAmounts("张三").empty());
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("18 = 50 鼠各10"));

    m_prompter.chosen = {0};
    click(TallyButton);
    const std::map<int, std::string> asRead{{5, "10"}, {17, "10"}, {18, "10"}, {29, "10"}, {41, "10"}};
    EXPECT_EQ(storedAmounts("张三"), asRead);
}

// In 统计明细 each doubt is rewritten on its own: the selected one, and the slip is counted afresh;
// a doubt without a plain reading cannot be.
TEST_F(SlipRewriteTest, AuditWindowRewritesTheSelectedDoubt)
{
    type(SlipBox, QStringLiteral("5 15各20\n马各\n18 = 50"));
    m_prompter.chosen = {1};
    click(TallyButton);
    auto* window = m_window->findChild<ui::AuditWindow*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isHolding());
    auto* doubts = window->findChild<QListWidget*>(QStringLiteral("A列表框_明细疑问"));
    auto* rewrite = window->findChild<QPushButton*>(QStringLiteral("A按钮_明细改写"));
    ASSERT_NE(doubts, nullptr);
    ASSERT_NE(rewrite, nullptr);
    ASSERT_EQ(doubts->count(), 3);
    EXPECT_EQ(doubts->item(2)->text(),
        QStringLiteral("第 3 行：“18 = 50”没有计入：等号两边有空格　建议改为“18=50”"));
    EXPECT_TRUE(rewrite->isEnabled());
    doubts->setCurrentRow(1);
    EXPECT_FALSE(rewrite->isEnabled());

    // The first alone: the others stay as written and are asked about again, while 统计明细 shows
    // the slip as rewritten and its own doubts, not the tally before.
    doubts->setCurrentRow(0);
    m_prompter.chosen = {2};
    int doubtsShown = -1;
    QString slipShown;
    m_prompter.whileShown = [&] {
        doubtsShown = doubts->count();
        slipShown = window->findChild<QPlainTextEdit*>(QStringLiteral("A编辑框_明细单子"))->toPlainText();
    };
    QTest::mouseClick(rewrite, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return control<QPushButton>(TallyButton)->isEnabled(); }, 10000));
    m_prompter.whileShown = nullptr;
    EXPECT_EQ(doubtsShown, 2);
    EXPECT_EQ(slipShown, QStringLiteral("05 15各20\n马各\n18 = 50"));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("05 15各20\n马各\n18 = 50"));
    ASSERT_FALSE(m_prompter.messages.empty());
    EXPECT_NE(
        m_prompter.messages.back().text.view().find(gbk("这张单子有 2 处可能读错")), std::string_view::npos)
        << gbkToUtf8(m_prompter.messages.back().text);
    EXPECT_TRUE(storedAmounts("张三").empty());
    EXPECT_TRUE(control<QPushButton>(TallyButton)->isEnabled());
}

// "同上" and a slip of greetings hold no bet: nothing is stored, the box keeps the slip, and the
// clerk is told so, also after choosing 计入 for a doubted one.
TEST_F(SlipRewriteTest, SlipWithoutBetsIsNotCounted)
{
    for (const QString& slip : {QStringLiteral("同上"), QStringLiteral("谢谢老板")}) {
        SCOPED_TRACE(slip.toStdString());
        m_prompter.messages.clear();
        m_prompter.chosen = {0};
        type(SlipBox, slip);
        click(TallyButton);
        EXPECT_TRUE(said("这张单子没有读到任何下注，没有统计。"));
        EXPECT_FALSE(said("当前未选择任何用户，只进行统计而已，并未保存任何数据。"));
        EXPECT_TRUE(storedAmounts("张三").empty());
        EXPECT_EQ(textOf(SlipBox), slip);
        EXPECT_TRUE(control<QPushButton>(TallyButton)->isEnabled());
    }
}

} // namespace
} // namespace lorvane::test
