// Nothing counted twice and nothing doubtful passed silently, through the window and against a
// real book file: a doubted slip is held until the bookmaker answers, a slip a selection put back
// is not counted again, and the last change can be undone.

#include "window_fixture.h"

#include "customers/foreign_client.h"
#include "ui/audit_window.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <map>

namespace lorvane::test {
namespace {

const QString UndoButton = QStringLiteral("A按钮_撤销上次统计");

QString entryName(int number)
{
    return QStringLiteral("HMJE%1").arg(number, 2, 10, QLatin1Char('0'));
}

class CountedOnceTest : public WindowTest {
protected:

    void writeBook(const std::vector<std::string>& names)
    {
        ForeignClient book(bookPath());
        book.createBook();
        for (const std::string& name : names)
            book.insertCustomer(gbk(name));
    }

    std::map<int, std::string> board() const
    {
        std::map<int, std::string> amounts;
        for (int n = 1; n <= 49; ++n) {
            const QString text = textOf(entryName(n));
            if (!text.isEmpty())
                amounts[n] = text.toStdString();
        }
        return amounts;
    }

    ui::AuditWindow* auditWindow() const { return m_window->findChild<ui::AuditWindow*>(); }
};

const QString ChenSlip = QStringLiteral("陈小姐：老板，帮我下\n蛇各号100 兔各码50\n大单各20\n48=500\n谢谢");

// The slip whose customer's name rides on its first bet: asked before anything is written, and
// 不计入 leaves board, box and book as they were; 计入 counts it as read.
TEST_F(CountedOnceTest, DoubtedSlipIsHeldUntilTheBookmakerAnswers)
{
    writeBook({"陈小姐"});
    start();
    chooseCustomer(1);
    type(SlipBox, ChenSlip);

    m_prompter.chosen = {2};
    click(TallyButton);
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    const RecordedMessage& asked = m_prompter.messages[0];
    EXPECT_EQ(asked.title, gbk("可能读错"));
    EXPECT_EQ(asked.text.view().rfind(gbk("这张单子有 "), 0), 0u) << gbkToUtf8(asked.text);
    EXPECT_NE(asked.text.view().find(gbk("“小”")), std::string_view::npos) << gbkToUtf8(asked.text);
    EXPECT_EQ(asked.choices, (TextList{gbk("计入"), gbk("查看明细"), gbk("不计入")}));
    EXPECT_TRUE(board().empty());
    EXPECT_EQ(textOf(SlipBox), ChenSlip);
    EXPECT_TRUE(storedAmounts("陈小姐").empty());
    EXPECT_TRUE(control<QPushButton>(TallyButton)->isEnabled());

    // Counted as read, on purpose: the board and the book both take it.
    m_prompter.messages.clear();
    m_prompter.chosen = {0};
    click(TallyButton);
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("3760"));
    EXPECT_EQ(storedAmounts("陈小姐"), board());
    EXPECT_EQ(textOf(SlipBox), QString());
}

// 查看明细 holds the tally in the audit window until its own 计入 or 不计入.
TEST_F(CountedOnceTest, DoubtsAreAnsweredInTheAuditWindow)
{
    writeBook({"陈小姐"});
    start();
    chooseCustomer(1);
    for (const bool count : {false, true}) {
        SCOPED_TRACE(count);
        type(SlipBox, ChenSlip);
        m_prompter.messages.clear();
        m_prompter.chosen = {1};
        click(TallyButton);
        ui::AuditWindow* window = auditWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        ASSERT_TRUE(window->isHolding());
        // The board is held still meanwhile: nothing else can be laid on it.
        EXPECT_FALSE(control<QPushButton>(TallyButton)->isEnabled());
        EXPECT_TRUE(board().empty());

        auto* answer = window->findChild<QPushButton*>(
            count ? QStringLiteral("A按钮_明细计入") : QStringLiteral("A按钮_明细不计入"));
        ASSERT_NE(answer, nullptr);
        QTest::mouseClick(answer, Qt::LeftButton);
        EXPECT_FALSE(window->isHolding());
        // Counted, the tally is stored beside the window, and the board is let go when the book
        // has answered.
        EXPECT_TRUE(QTest::qWaitFor([&] { return control<QPushButton>(TallyButton)->isEnabled(); }, 10000));
        EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), count ? QStringLiteral("3760") : QStringLiteral("0"));
        EXPECT_EQ(storedAmounts("陈小姐"), board());
    }
}

// Selecting a customer puts their counted slip back in the box: a line pasted below it is counted
// alone, once; the old slip is not counted again.
TEST_F(CountedOnceTest, SlipPutBackBySelectionCountsOnlyItsNewLines)
{
    writeBook({"阿强"});
    start();
    chooseCustomer(1);
    type(SlipBox, QStringLiteral("01=10 02=20"));
    click(TallyButton);
    ASSERT_EQ(textOf(SlipBox), QString());
    chooseCustomer(0);
    chooseCustomer(1);
    ASSERT_EQ(textOf(SlipBox), QStringLiteral("01=10 02=20"));

    type(SlipBox, QStringLiteral("01=10 02=20\n03=30"));
    m_prompter.messages.clear();
    m_prompter.chosen = {0};
    click(TallyButton);
    ASSERT_FALSE(m_prompter.messages.empty());
    EXPECT_EQ(m_prompter.messages[0].text, gbk("这张单子 09:05:03 已经统计过，再统计会重复计算。"));
    EXPECT_EQ(m_prompter.messages[0].choices, (TextList{gbk("只统计新增部分"), gbk("再统计一次"), gbk("取消")}));
    const std::map<int, std::string> expected{{1, "10"}, {2, "20"}, {3, "30"}};
    EXPECT_EQ(board(), expected);
    EXPECT_EQ(storedAmounts("阿强"), expected);

    // The same slip again, as a double click would: Enter declines.
    chooseCustomer(0);
    chooseCustomer(1);
    m_prompter.messages.clear();
    click(TallyButton);
    EXPECT_EQ(board(), expected);
    EXPECT_EQ(storedAmounts("阿强"), expected);
}

// 撤销上次统计 walks back through the customer's changes, board, book and page 3 alike, also after
// the program was restarted.
TEST_F(CountedOnceTest, UndoWalksBackThroughTheJournal)
{
    writeBook({"阿强"});
    start();
    chooseCustomer(1);
    type(SlipBox, QStringLiteral("01=10"));
    click(TallyButton);
    type(SlipBox, QStringLiteral("02=20"));
    click(TallyButton);
    ASSERT_EQ(storedAmounts("阿强"), (std::map<int, std::string>{{1, "10"}, {2, "20"}}));

    // Cancelled: nothing changes.
    m_prompter.messages.clear();
    m_prompter.answers = {MessageAnswer::Cancel};
    click(UndoButton);
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_NE(m_prompter.messages[0].text.view().find(gbk("20")), std::string_view::npos)
        << gbkToUtf8(m_prompter.messages[0].text);
    EXPECT_EQ(board(), (std::map<int, std::string>{{1, "10"}, {2, "20"}}));

    m_prompter.messages.clear();
    m_prompter.answers = {MessageAnswer::Ok};
    click(UndoButton);
    EXPECT_EQ(board(), (std::map<int, std::string>{{1, "10"}}));
    EXPECT_EQ(storedAmounts("阿强"), board());

    // After a restart the journal still knows the first tally.
    m_window.reset();
    start();
    chooseCustomer(1);
    m_prompter.messages.clear();
    m_prompter.answers = {MessageAnswer::Ok};
    click(UndoButton);
    EXPECT_TRUE(board().empty());
    EXPECT_TRUE(storedAmounts("阿强").empty());

    // Nothing left: said, nothing changed.
    m_prompter.messages.clear();
    click(UndoButton);
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_TRUE(board().empty());
}

} // namespace
} // namespace lorvane::test
