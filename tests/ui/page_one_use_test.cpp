// Page 1 under real use: a tally that runs beside a live window, one that fails, amounts that
// must be read whole, customer lists that never lose their selection, and a screen smaller than
// the window.

#include "customers/file_book.h"
#include "tally/tally_notices.h"
#include "ui/board_model.h"
#include "ui/book_model.h"
#include "ui/settings_model.h"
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

#include <QTimer>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace lorvane::test {
namespace {

// The tally function is parked on a flag that this test sets after its clicks. Were the page to
// run it on the window's own thread, the first mouseClick would never return, so reaching the
// checks below already shows that the count runs elsewhere.
TEST_F(WindowTest, WindowAnswersWhileATallyRuns)
{
    start();
    auto* page = m_window->findChild<ui::TallyPage*>();
    // Atomic because the window's thread sets it while the tally's thread polls it. The lambda
    // holds it by reference, so it must outlive the tally; the wait for tallyFinished sees to
    // that.
    std::atomic<bool> release{false};
    page->setTallyFunction([&release](const TallyInput& input) {
        while (!release.load())
            QThread::msleep(5);
        return tallySlip(input);
    });
    type(SlipBox, QStringLiteral("01=5 "));
    auto* tallyButton = control<QPushButton>(TallyButton);
    // The spy is connected before the click, so the signal is recorded however soon it comes.
    QSignalSpy finished(page, &ui::TallyPage::tallyFinished);
    QTest::mouseClick(tallyButton, Qt::LeftButton);

    // The flag is still false here, so the tally cannot have ended and the state read below does
    // not depend on timing.
    ASSERT_TRUE(page->isTallying());
    EXPECT_FALSE(tallyButton->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(QStringLiteral("HMJE01"))->isEnabled());
    // A second press cannot start another, and a tab click is taken at once.
    QTest::mouseClick(tallyButton, Qt::LeftButton);
    auto* tabs = control<QTabWidget>(QStringLiteral("高级选择夹1"));
    // The click goes to the middle of the tab's rectangle, as a user's would, and currentIndex
    // shows it was handled while the tally was still parked. The second click returns to page 0
    // before the tally is let go.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(3).center());
    EXPECT_EQ(tabs->currentIndex(), 3);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());

    release = true;
    // wait() counts signals that arrive while it runs. No events are processed between setting the
    // flag and this call, so a finish delivered through the event loop cannot slip by unseen. The
    // count of 1 after it shows that the second press queued no tally.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(textOf(QStringLiteral("HMJE01")), QStringLiteral("5"));
    EXPECT_TRUE(tallyButton->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(QStringLiteral("HMJE01"))->isEnabled());
}

// A book whose saves wait until the test lets them go, as a slow or silent server does; everything
// else is the real book file's.
class HeldBook : public BookStore {
public:
    // The wrapped book is borrowed, not owned: it must be open already and outlive this object.
    explicit HeldBook(BookStore& book)
        : m_book(book)
    {
    }

    // The two flags are the handshake between the saving thread and the test: waiting is true
    // while a save is parked, release lets it go. Nothing here sets release back to false, so once
    // it is true later saves pass straight through.
    std::atomic<bool> waiting{false};
    std::atomic<bool> release{false};

    bool isOpen() const override { return m_book.isOpen(); }
    Status usable() const override { return m_book.usable(); }
    const std::string& location() const override { return m_book.location(); }
    bool isEmbeddedFile() const override { return m_book.isEmbeddedFile(); }
    void close() override { m_book.close(); }
    Outcome<TextList> listNames() override { return m_book.listNames(); }
    Status insertCustomer(const Text& name) override { return m_book.insertCustomer(name); }
    Status renameCustomer(const Text& from, const Text& to) override { return m_book.renameCustomer(from, to); }
    Status deleteCustomer(const Text& name) override { return m_book.deleteCustomer(name); }
    Status clearCustomer(const Text& name, const LocalTime& time) override { return m_book.clearCustomer(name, time); }
    Status clearAll(const LocalTime& time) override { return m_book.clearAll(time); }
    // The one call that is held. The hold comes before the real save, so while waiting is true the
    // book file has nothing of this tally; the arguments then go on unchanged and the real book's
    // answer is returned.
    Outcome<std::optional<JournaledChange>> saveTally(
        const Text& name, const SavedValues& values, const BoardChange& change) override
    {
        waiting = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Cleared before forwarding, so waiting covers the parked time alone and not the real
        // write.
        waiting = false;
        return m_book.saveTally(name, values, change);
    }
    Outcome<std::optional<CustomerRecord>> loadCustomer(const Text& name) override { return m_book.loadCustomer(name); }
    Outcome<std::optional<JournalEntry>> lastUndoable(const Text& name) override { return m_book.lastUndoable(name); }
    Outcome<std::optional<JournaledChange>> undoLast(
        const Text& name, const LocalTime& time, std::optional<std::int64_t> confirmed) override
    {
        return m_book.undoLast(name, time, confirmed);
    }
    Outcome<std::optional<CountedSlip>> findCountedSlip(const Text& name, std::string_view slip) override
    {
        return m_book.findCountedSlip(name, slip);
    }
    Outcome<std::vector<JournalEntry>> journal(const std::optional<Text>& customer) override
    {
        return m_book.journal(customer);
    }
    Outcome<BookSums> sumAll() override { return m_book.sumAll(); }
    Outcome<std::int64_t> changeMark() override { return m_book.changeMark(); }
    Outcome<BookImage> readImage() override { return m_book.readImage(); }
    Status writeImage(const BookImage& image, bool onlyIntoEmpty) override
    {
        return m_book.writeImage(image, onlyIntoEmpty);
    }
    Outcome<int> mergeCustomer(const Text& name, const LocalTime& time) override
    {
        return m_book.mergeCustomer(name, time);
    }
    Outcome<DrawRecord> closeDraw(const DrawRequest& request) override { return m_book.closeDraw(request); }
    Outcome<DrawRecord> undoClose(const Text& name, const LocalTime& time) override
    {
        return m_book.undoClose(name, time);
    }
    Outcome<Payment> recordPayment(const Text& customer, Cents amount, const LocalTime& time) override
    {
        return m_book.recordPayment(customer, amount, time);
    }
    Outcome<Payment> undoPayment(const Text& customer) override { return m_book.undoPayment(customer); }
    Status setRebateRate(const Text& customer, std::optional<std::int64_t> rate) override
    {
        return m_book.setRebateRate(customer, rate);
    }
    Outcome<std::vector<DrawSummary>> drawHistory() override { return m_book.drawHistory(); }
    Outcome<std::vector<DrawLine>> drawLines(std::optional<std::int64_t> draw, const std::optional<Text>& customer) override
    {
        return m_book.drawLines(draw, customer);
    }
    Outcome<std::vector<Balance>> balances() override { return m_book.balances(); }
    Outcome<std::vector<RebateRate>> rebateRates() override { return m_book.rebateRates(); }
    Outcome<std::vector<Payment>> payments(const std::optional<Text>& customer) override
    {
        return m_book.payments(customer);
    }

private:
    BookStore& m_book;
};

// The tally's save runs beside the window with the board held: a book that does not answer leaves
// the window painting and answering, and its answer is applied when it comes.
TEST_F(WindowTest, WindowAnswersWhileASaveIsHeld)
{
    // The real file stays reachable under its own name, so the checks at the end read what was
    // stored without going through the holding wrapper. It is declared first and so destroyed
    // last, after the wrapper, the models and the page that lean on it.
    FileBook file;
    ASSERT_TRUE(file.open(m_dir.path().toStdString()));
    HeldBook book(file);
    ui::BoardModel board;
    ui::BookModel customers(book, m_clock);
    ui::SettingsModel settings(settingsPath().toStdString());
    const ui::WindowServices services{
        m_prompter, m_input, m_clock, m_clipboard, *m_network, m_starter, m_executableName};
    ui::TallyPage page(services, board, customers, settings);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The list has to be filled before a row can be clicked. The click on row 1 must make 张三 the
    // board's owner, since the stored amounts are read back under that name at the end.
    customers.refillLists();
    auto* list = page.findChild<QListWidget*>(TallyList);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(board.owner(), BoardOwner::customer(gbk("张三")));
    page.findChild<QPlainTextEdit*>(SlipBox)->setPlainText(QStringLiteral("01=5 "));

    // Should the window wait on the book itself, the book is let go after a while all the same, and
    // the window is found to have answered nothing meanwhile.
    std::thread watchdog([&book] {
        // 500 rounds of 10 ms give about 5 seconds, longer than the 3 seconds the test waits for
        // ticks, so the watchdog does not end the hold while a working window is still being
        // watched.
        for (int i = 0; i < 500 && !book.release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        book.release = true;
    });
    // A plain int is enough: the timer's slot and the wait that reads it both run on the test's
    // thread.
    int ticksWhileHeld = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // A tick counts just while a save is parked. Ticks before the save starts or after its
        // release would prove nothing about a window that waits on the book.
        if (book.waiting && !book.release)
            ++ticksWhileHeld;
    });
    ticker.start(5);
    QSignalSpy finished(&page, &ui::TallyPage::tallyFinished);
    auto* tallyButton = page.findChild<QPushButton*>(TallyButton);
    QTest::mouseClick(tallyButton, Qt::LeftButton);
    // At a 5 ms interval, five ticks need roughly 25 ms of a running event loop during the hold.
    const bool answered = QTest::qWaitFor([&] { return ticksWhileHeld >= 5; }, 3000);
    EXPECT_TRUE(answered);
    // These checks hold just while the save is parked. If no ticks came, the watchdog may already
    // have released it, and they would report a second, misleading failure.
    if (answered) {
        EXPECT_TRUE(page.isTallying());
        EXPECT_FALSE(tallyButton->isEnabled());
        EXPECT_FALSE(list->isEnabled());
        EXPECT_FALSE(page.findChild<QLineEdit*>(QStringLiteral("HMJE01"))->isEnabled());
        // A second press starts nothing while the first is being stored.
        QTest::mouseClick(tallyButton, Qt::LeftButton);
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("HMJE01"))->text(), QString());
    }
    // Set before the join, as the watchdog leaves its loop on this flag; otherwise the join would
    // last until its 5 seconds were up.
    book.release = true;
    watchdog.join();
    // wait() returns false for a signal that came before it was called, so a finish already
    // recorded by the spy is accepted as well.
    ASSERT_TRUE(finished.wait(10000) || !finished.isEmpty());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("HMJE01"))->text(), QStringLiteral("5"));
    EXPECT_TRUE(tallyButton->isEnabled());
    // The outer star opens the Outcome, the inner one the optional record. Index 0 is number 1, so
    // the slip's 01=5 is found there. The single journal entry shows that the second press stored
    // nothing.
    EXPECT_EQ((**file.loadCustomer(gbk("张三"))).amounts[0], "5");
    EXPECT_EQ(file.journal(std::nullopt)->size(), 1u);
}

TEST_F(WindowTest, FailedTallyLeavesBoardAndSlipAsTheyWere)
{
    start();
    auto* page = m_window->findChild<ui::TallyPage*>();
    // The box holds 30 before the tally, so a half-applied slip would show: 07 would read 35, or
    // 01 would read 8.
    type(QStringLiteral("HMJE07"), QStringLiteral("30"));
    type(SlipBox, QStringLiteral("07=5 龙各8"));
    // The exception is thrown inside the tally function itself, so it has to be turned into a
    // message by the page and must not escape the click.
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
    // The slip was left in its box, so pressing again is enough. 07 goes from 30 to 30 + 5 = 35
    // and 01 from empty to 8; a trace of the failed run would make either one larger.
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
        // Each round starts from an empty board. Without this the second round would subtract from
        // -2147483648 and not end at -12345678.
        click(QStringLiteral("A超级按钮_全清"));
        for (const QString& amount : steps) {
            // The amount is taken from the selected numbers, so all are selected before each step.
            // Two steps reach the lowest value: 0 - 2147483647 = -2147483647, then less 1 =
            // -2147483648, whose positive form does not fit a signed 32-bit integer.
            click(QStringLiteral("A选择框_全选"));
            type(QStringLiteral("A编辑框_增加减少金额"), amount);
            click(QStringLiteral("A超级按钮_减少"));
        }
        if (steps.size() == 2) {
            EXPECT_EQ(textOf(QStringLiteral("HMJE49")), QStringLiteral("-2147483648"));
        }
        for (int number = 1; number <= 49; ++number) {
            // The number is padded to two digits with a zero, so 1 gives HMJE01 and 49 gives
            // HMJE49.
            auto* entry = control<QLineEdit>(QStringLiteral("HMJE%1").arg(number, 2, 10, QLatin1Char('0')));
            const QString shown = entry->text();
            ASSERT_TRUE(shown.startsWith(QLatin1Char('-'))) << shown.toStdString();
            // The whole text fits the box at the font it is drawn in, or its tooltip holds it whole.
            const bool fits = QFontMetrics(entry->font()).horizontalAdvance(shown) <= entry->width() - 10;
            EXPECT_TRUE(fits || entry->toolTip() == shown) << number;
            // With the cursor at the start, a text too long for its box shows its minus sign and
            // leading digits instead of its tail.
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
        // Five pixels above the bottom edge of the viewport, which lies below the last row as long
        // as the list does not fill its height.
        const QPoint emptyArea(list->viewport()->width() / 2, list->viewport()->height() - 5);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, emptyArea);
        EXPECT_EQ(list->selectedItems().size(), 1) << name.toStdString();
        const QPoint first = list->visualItemRect(list->item(0)).center();
        // Ctrl with a click on a selected row normally takes it out of the selection in Qt's item
        // views, and Ctrl+Space does the same from the keyboard. Both are tried on row 0, which
        // must stay selected and current.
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
    // Each case pairs a screen's free area with the client rectangle expected in it. Where the
    // window has to shrink, 16 pixels of width and 48 of height are left over: 640 - 16 = 624 and
    // 452 - 48 = 404. In the last case the width fits, 976 against 1000 - 16 = 984, so just the
    // height is cut, 700 - 48 = 652.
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
    // Smaller than the 928 x 664 tab widget in both directions, so scrolling is needed both ways.
    m_window->resize(600, 400);
    auto* scroller = m_window->findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    auto* tallyButton = control<QPushButton>(TallyButton);
    scroller->ensureWidgetVisible(tallyButton);
    // visibleRegion leaves out what the scroll area clips, so it is empty for a button scrolled
    // out of sight even though isVisible() would still be true.
    EXPECT_FALSE(tallyButton->visibleRegion().isEmpty());
    click(TallyButton);
    // The tab widget keeps its full size: the small window scrolls over it and does not squeeze
    // the layout.
    EXPECT_EQ(control<QTabWidget>(QStringLiteral("高级选择夹1"))->size(), QSize(928, 664));
}

} // namespace
} // namespace lorvane::test
