// Page 1 under real use: a tally that runs beside a live window, one that fails, amounts that
// must be read whole, customer lists that never lose their selection, and a screen smaller than
// the window.

#include "tally/tally_notices.h"
#include "ui/tally_page.h"
#include "window_fixture.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <atomic>
#include <new>

namespace lorvane::test {
namespace {

TEST_F(WindowTest, WindowAnswersWhileATallyRuns)
{
    start();
    auto* page = m_window->findChild<ui::TallyPage*>();
    std::atomic<bool> release{false};
    page->setTallyFunction([&release](const TallyInput& input) {
        while (!release.load())
            QThread::msleep(5);
        return tallySlip(input);
    });
    type(SlipBox, QStringLiteral("01=5 "));
    auto* tallyButton = control<QPushButton>(TallyButton);
    QSignalSpy finished(page, &ui::TallyPage::tallyFinished);
    QTest::mouseClick(tallyButton, Qt::LeftButton);

    ASSERT_TRUE(page->isTallying());
    EXPECT_FALSE(tallyButton->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(QStringLiteral("HMJE01"))->isEnabled());
    // A second press cannot start another, and a tab click is taken at once.
    QTest::mouseClick(tallyButton, Qt::LeftButton);
    auto* tabs = control<QTabWidget>(QStringLiteral("高级选择夹1"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(3).center());
    EXPECT_EQ(tabs->currentIndex(), 3);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());

    release = true;
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(textOf(QStringLiteral("HMJE01")), QStringLiteral("5"));
    EXPECT_TRUE(tallyButton->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(QStringLiteral("HMJE01"))->isEnabled());
}

TEST_F(WindowTest, FailedTallyLeavesBoardAndSlipAsTheyWere)
{
    start();
    auto* page = m_window->findChild<ui::TallyPage*>();
    type(QStringLiteral("HMJE07"), QStringLiteral("30"));
    type(SlipBox, QStringLiteral("07=5 龙各8"));
    page->setTallyFunction([](const TallyInput&) -> Outcome<TallyResult> { throw std::bad_alloc(); });
    m_prompter.messages.clear();
    click(TallyButton);

    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(m_prompter.messages[0].text, noticeText(notices::TallyFailed));
    EXPECT_EQ(textOf(QStringLiteral("HMJE07")), QStringLiteral("30"));
    EXPECT_EQ(textOf(QStringLiteral("HMJE01")), QString());
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("07=5 龙各8"));

    // The program goes on: the next tally counts as usual.
    page->setTallyFunction(tallySlip);
    click(TallyButton);
    EXPECT_EQ(textOf(QStringLiteral("HMJE07")), QStringLiteral("35"));
    EXPECT_EQ(textOf(QStringLiteral("HMJE01")), QStringLiteral("8"));
}

TEST_F(WindowTest, EveryAmountIsReadWhole)
{
    start();
    // The longest 32-bit amount, -2147483648, and an eight-digit loss.
    for (const QStringList& steps : {QStringList{QStringLiteral("2147483647"), QStringLiteral("1")},
             QStringList{QStringLiteral("12345678")}}) {
        click(QStringLiteral("A超级按钮_全清"));
        for (const QString& amount : steps) {
            click(QStringLiteral("A选择框_全选"));
            type(QStringLiteral("A编辑框_增加减少金额"), amount);
            click(QStringLiteral("A超级按钮_减少"));
        }
        if (steps.size() == 2) {
            EXPECT_EQ(textOf(QStringLiteral("HMJE49")), QStringLiteral("-2147483648"));
        }
        for (int number = 1; number <= 49; ++number) {
            auto* entry = control<QLineEdit>(QStringLiteral("HMJE%1").arg(number, 2, 10, QLatin1Char('0')));
            const QString shown = entry->text();
            ASSERT_TRUE(shown.startsWith(QLatin1Char('-'))) << shown.toStdString();
            // The whole text fits the box at the font it is drawn in, or its tooltip holds it whole.
            const bool fits = QFontMetrics(entry->font()).horizontalAdvance(shown) <= entry->width() - 10;
            EXPECT_TRUE(fits || entry->toolTip() == shown) << number;
            EXPECT_EQ(entry->cursorPosition(), 0);
        }
    }
    EXPECT_EQ(textOf(QStringLiteral("HMJE01")), QStringLiteral("-12345678"));
}

TEST_F(WindowTest, CustomerListsNeverLoseTheirSelection)
{
    start();
    for (const QString& name : {TallyList, CustomerList}) {
        auto* list = control<QListWidget>(name);
        ASSERT_NE(list, nullptr);
        showPageOf(list);
        const QPoint emptyArea(list->viewport()->width() / 2, list->viewport()->height() - 5);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, emptyArea);
        EXPECT_EQ(list->selectedItems().size(), 1) << name.toStdString();
        const QPoint first = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, first);
        EXPECT_EQ(list->selectedItems().size(), 1) << name.toStdString();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        EXPECT_EQ(list->selectedItems().size(), 1) << name.toStdString();
        EXPECT_EQ(list->currentRow(), 0);
    }
}

// On a screen smaller than the designed window the window opens inside it, and the pages scroll
// with every control still at its designed place and reachable.
TEST(WindowPlacement, OpensWithinTheAvailableArea)
{
    const QSize client(976, 712);
    const struct {
        QRect available;
        QRect expected;
    } cases[] = {
        {{0, 0, 1920, 1040}, {50, 50, 976, 712}},
        {{0, 0, 1280, 900}, {50, 50, 976, 712}},
        {{0, 0, 640, 452}, {0, 0, 624, 404}}, // 1280 x 900 at scale 2, less a task bar
        {{100, 30, 1000, 700}, {100, 30, 976, 652}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::windowPlacement(client, c.available), c.expected) << c.available.width();
}

TEST_F(WindowTest, PagesScrollInASmallWindow)
{
    start();
    m_window->resize(600, 400);
    auto* scroller = m_window->findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    auto* tallyButton = control<QPushButton>(TallyButton);
    scroller->ensureWidgetVisible(tallyButton);
    EXPECT_FALSE(tallyButton->visibleRegion().isEmpty());
    click(TallyButton);
    EXPECT_EQ(control<QTabWidget>(QStringLiteral("高级选择夹1"))->size(), QSize(928, 664));
}

} // namespace
} // namespace lorvane::test
