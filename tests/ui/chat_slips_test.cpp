// Slips straight from the chat, through the real window: texts another program puts on the
// clipboard come into the slip box in order while 监听剪贴板 is ticked, the sender is selected by
// the name the message begins with, nothing is counted before 统计, and every frequent button
// answers to its key.

#include "window_fixture.h"

#include "customers/foreign_client.h"
#include "ui/slip_feed.h"
#include "ui/tally_page.h"
#include "update/help_source.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <map>

namespace lorvane::test {
namespace {

using ui::SlipFeed;

const QString WatchBox = QStringLiteral("A选择框_监听剪贴板");
const QString WaitingLabel = QStringLiteral("A标签_待统计");
const QString SenderLabel = QStringLiteral("A标签_来单用户");
const QString AddSender = QStringLiteral("A按钮_添加用户");
const Text Keywords = gbk("号.数.码.买.下.压");

QString entryName(int number)
{
    return QStringLiteral("HMJE%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The rules alone: what comes in, what waits, what is passed over.
TEST(SlipFeedRules, SlipsComeInOrderAndNothingOfOursOrTwice)
{
    SlipFeed feed;
    feed.startFrom(gbk("07=1"));
    // What the clipboard held before the watch began is not new.
    EXPECT_EQ(feed.offer(gbk("07=1"), false, true, Keywords), SlipFeed::Arrival::Repeat);
    EXPECT_EQ(feed.offer(gbk("好的"), false, true, Keywords), SlipFeed::Arrival::NotASlip);
    EXPECT_EQ(feed.offer(gbk("鼠各10"), false, true, Keywords), SlipFeed::Arrival::IntoBox);
    EXPECT_EQ(feed.offer(gbk("鼠各10"), false, false, Keywords), SlipFeed::Arrival::Repeat);
    EXPECT_EQ(feed.offer(gbk("01=100"), true, true, Keywords), SlipFeed::Arrival::Own);
    EXPECT_EQ(feed.offer(gbk("07=50"), false, false, Keywords), SlipFeed::Arrival::Waiting);
    // A free box takes nothing past a slip that waits: it comes next.
    EXPECT_EQ(feed.offer(gbk("马各20"), false, true, Keywords), SlipFeed::Arrival::Waiting);
    // Not in a row: the same text later is a new copy.
    EXPECT_EQ(feed.offer(gbk("鼠各10"), false, false, Keywords), SlipFeed::Arrival::Waiting);
    EXPECT_EQ(feed.waiting(), 3u);
    EXPECT_EQ(feed.takeNext(), gbk("07=50"));
    EXPECT_EQ(feed.takeNext(), gbk("马各20"));
    EXPECT_EQ(feed.takeNext(), gbk("鼠各10"));
    EXPECT_EQ(feed.takeNext(), std::nullopt);

    for (std::size_t i = 0; i < SlipFeed::MaxWaiting; ++i)
        ASSERT_EQ(feed.offer(gbk("0" + std::to_string(i % 9 + 1) + "=" + std::to_string(i + 1)), false, false,
                      Keywords),
            SlipFeed::Arrival::Waiting);
    EXPECT_EQ(feed.offer(gbk("龙各5"), false, false, Keywords), SlipFeed::Arrival::Refused);
    EXPECT_EQ(feed.waiting(), SlipFeed::MaxWaiting);
}

// The program's own copy is known through the clipboard it went through, whatever the line ends.
TEST(SlipFeedRules, TheClipboardKnowsWhatTheProgramCopied)
{
    FakeClipboard clipboard;
    EXPECT_FALSE(clipboard.isOwn(Text()));
    clipboard.setText(gbk("【 <老王> 统计结果如下】\r\n01=5\r\n"));
    EXPECT_TRUE(clipboard.isOwn(gbk("【 <老王> 统计结果如下】\n01=5\n")));
    EXPECT_FALSE(clipboard.isOwn(gbk("【 <老王> 统计结果如下】\r\n01=6\r\n")));
    clipboard.copyElsewhere(gbk("07=50"));
    EXPECT_FALSE(clipboard.isOwn(clipboard.text()));
}

class ChatSlipsTest : public WindowTest {
protected:
    void writeBook(const std::vector<std::string>& names)
    {
        ForeignClient book(bookPath());
        book.createBook();
        for (const std::string& name : names)
            book.insertCustomer(gbk(name));
    }

    ui::TallyPage* page() const { return m_window->findChild<ui::TallyPage*>(); }

    // Another program copies: the system clipboard changes, not through the program's wrapper.
    void copyInChat(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        // The window hears of it in its event loop; what it does then is done at once, and a
        // slip that waited comes in on the next turn of the loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QString selectedEntry() const
    {
        const QList<QListWidgetItem*> selected = control<QListWidget>(TallyList)->selectedItems();
        return selected.isEmpty() ? QString() : selected.first()->text();
    }

    void press(const QKeySequence& key)
    {
        QApplication::setActiveWindow(m_window.get());
        ASSERT_EQ(QApplication::activeWindow(), m_window.get());
        auto* tallyPage = page();
        const bool wasTallying = tallyPage->isTallying();
        QSignalSpy finished(tallyPage, &ui::TallyPage::tallyFinished);
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : m_window.get();
        QTest::keySequence(target, key);
        if (!wasTallying && tallyPage->isTallying()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
        }
        settle();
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
};

const QKeySequence CtrlEnter(Qt::CTRL | Qt::Key_Return);

TEST_F(ChatSlipsTest, ThreeChatMessagesComeInTurnEachForItsSender)
{
    writeBook({"老王", "陈姐"});
    start();
    // Off by default, and kept in the settings file once ticked.
    EXPECT_FALSE(isOn(WatchBox));
    EXPECT_EQ(settingsFile().readSetting(gbk("设置参数"), gbk("监听剪贴板")), Text());
    click(WatchBox);
    EXPECT_TRUE(isOn(WatchBox));
    EXPECT_EQ(settingsFile().readSetting(gbk("设置参数"), gbk("监听剪贴板")), gbk("真"));

    copyInChat(QStringLiteral("老王：\n鼠各10"));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("鼠各10"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("老王"));
    EXPECT_EQ(textOf(SenderLabel), QStringLiteral("老王"));
    EXPECT_FALSE(control<QPushButton>(AddSender)->isVisible());

    // The box holds a slip not yet counted: the next two wait their turn, beside the box.
    copyInChat(QStringLiteral("陈姐 21:03\n07=50"));
    EXPECT_EQ(textOf(WaitingLabel), QStringLiteral("待统计 1"));
    copyInChat(QStringLiteral("陈姐 21:03\n07=50"));
    EXPECT_EQ(textOf(WaitingLabel), QStringLiteral("待统计 1"));
    copyInChat(QStringLiteral("马各20"));
    EXPECT_EQ(textOf(WaitingLabel), QStringLiteral("待统计 2"));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("鼠各10"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("老王"));
    // Nothing is counted before 统计.
    EXPECT_TRUE(board().empty());
    EXPECT_TRUE(storedAmounts("老王").empty());

    press(CtrlEnter);
    EXPECT_EQ(storedAmounts("老王"), (std::map<int, std::string>{{5, "10"}, {17, "10"}, {29, "10"}, {41, "10"}}));
    // Counted and cleared: the second comes in for its sender, and the box waits for 统计 again.
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("07=50"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("陈姐"));
    EXPECT_EQ(textOf(SenderLabel), QStringLiteral("陈姐"));
    EXPECT_EQ(textOf(WaitingLabel), QStringLiteral("待统计 1"));
    EXPECT_TRUE(storedAmounts("陈姐").empty());

    press(QKeySequence(Qt::Key_F5));
    EXPECT_EQ(storedAmounts("陈姐"), (std::map<int, std::string>{{7, "50"}}));
    // A slip without a name keeps the customer selected.
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("马各20"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("陈姐"));
    EXPECT_EQ(textOf(SenderLabel), QString());
    EXPECT_EQ(textOf(WaitingLabel), QString());

    press(CtrlEnter);
    EXPECT_EQ(storedAmounts("陈姐"),
        (std::map<int, std::string>{{7, "50"}, {11, "20"}, {23, "20"}, {35, "20"}, {47, "20"}}));
    EXPECT_EQ(textOf(SlipBox), QString());

    // 复制 puts the result, pairs and all, on the clipboard: it never comes back in as a slip.
    click(QStringLiteral("A超级按钮_复制"));
    settle();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("07=50")));
    EXPECT_EQ(textOf(SlipBox), QString());
    EXPECT_EQ(textOf(WaitingLabel), QString());
    EXPECT_TRUE(m_prompter.messages.empty());

    // Unticked, nothing arrives.
    click(WatchBox);
    EXPECT_EQ(settingsFile().readSetting(gbk("设置参数"), gbk("监听剪贴板")), gbk("假"));
    copyInChat(QStringLiteral("老王：\n龙各5"));
    EXPECT_EQ(textOf(SlipBox), QString());
    EXPECT_EQ(selectedEntry(), QStringLiteral("陈姐"));
}

TEST_F(ChatSlipsTest, TheSettingIsReadAtStartAndTheBoxFreedByClearingOrGivingUp)
{
    writeBook({"老王", "陈姐"});
    ASSERT_TRUE(settingsFile().loadSettings());
    ASSERT_TRUE(settingsFile().writeWatchClipboard(true));
    // Copied before the start: not a new copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("01=99"));
    start();
    EXPECT_TRUE(isOn(WatchBox));
    settle();
    EXPECT_NE(textOf(SlipBox), QStringLiteral("01=99"));

    copyInChat(QStringLiteral("老王：\n鼠各10"));
    copyInChat(QStringLiteral("07=50"));
    copyInChat(QStringLiteral("好的，收到"));
    copyInChat(QStringLiteral("08=5"));
    EXPECT_EQ(textOf(WaitingLabel), QStringLiteral("待统计 2"));

    // 清单 frees the box.
    click(QStringLiteral("A超级按钮_清单"));
    settle();
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("07=50"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("老王"));
    EXPECT_EQ(textOf(WaitingLabel), QStringLiteral("待统计 1"));

    // Another entry clicked and the slip given up (放弃这张单子): the next comes in for that entry.
    m_prompter.chosen = {2};
    chooseCustomer(2);
    settle();
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].choices.back(), gbk("放弃这张单子"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("陈姐"));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("08=5"));
    EXPECT_EQ(textOf(WaitingLabel), QString());
    EXPECT_TRUE(storedAmounts("老王").empty());
    EXPECT_TRUE(storedAmounts("陈姐").empty());
}

TEST_F(ChatSlipsTest, AnUnknownSenderIsAddedWithOneClick)
{
    writeBook({"老王"});
    start();
    chooseCustomer(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("小李 21:03\n07=50"));
    // 粘贴单子 finds the sender as a copy from the chat does.
    click(QStringLiteral("A超级按钮_粘贴单子"));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("小李 21:03\n07=50"));
    EXPECT_EQ(textOf(SenderLabel), QStringLiteral("小李"));
    // Not 老王's slip: it waits on the total entry, where 统计 stores nothing.
    EXPECT_EQ(selectedEntry(), QStringLiteral("★总单★"));
    ASSERT_TRUE(control<QPushButton>(AddSender)->isVisible());

    click(AddSender);
    EXPECT_EQ(selectedEntry(), QStringLiteral("小李"));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("07=50"));
    EXPECT_EQ(textOf(SenderLabel), QStringLiteral("小李"));
    EXPECT_FALSE(control<QPushButton>(AddSender)->isVisible());
    EXPECT_TRUE(m_prompter.messages.empty());
    click(TallyButton);
    EXPECT_EQ(storedAmounts("小李"), (std::map<int, std::string>{{7, "50"}}));

    // A known sender pasted selects him; the name line is not counted.
    QGuiApplication::clipboard()->setText(QStringLiteral("老王：\n鼠各10"));
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    EXPECT_EQ(selectedEntry(), QStringLiteral("老王"));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("鼠各10"));
}

TEST_F(ChatSlipsTest, EveryFrequentButtonAnswersToItsKey)
{
    writeBook({"老王", "陈姐"});
    start();
    chooseCustomer(1);

    // Each button's tooltip names its key.
    const std::pair<const char16_t*, const char16_t*> tips[] = {
        {u"A超级按钮_统计", u"Ctrl+Enter 或 F5"},
        {u"A超级按钮_粘贴单子", u"Ctrl+Shift+V"},
        {u"A按钮_撤销上次统计", u"Ctrl+Z"},
        {u"A超级按钮_复制", u"F2"},
        {u"A超级按钮_显示总单", u"F3"},
        {u"A超级按钮_全清", u"Ctrl+Delete"},
    };
    const std::string help(builtInHelpPage());
    for (const auto& [name, key] : tips) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        auto* button = control<QPushButton>(QString::fromUtf16(name));
        EXPECT_TRUE(button->toolTip().contains(QString::fromUtf16(key)));
        // The help page lists the key with the button's caption.
        EXPECT_NE(help.find((button->text() + QStringLiteral("：") + QString::fromUtf16(key)).toStdString()),
            std::string::npos);
    }
    EXPECT_NE(help.find("Ctrl+1～Ctrl+6"), std::string::npos);
    EXPECT_NE(help.find("Ctrl+F"), std::string::npos);

    // The keys work with the focus in the slip box, which would keep Ctrl+Z and Ctrl+Enter for itself.
    type(SlipBox, QStringLiteral("鼠各10"));
    control<QPlainTextEdit>(SlipBox)->setFocus();
    press(CtrlEnter);
    EXPECT_EQ(storedAmounts("老王"), (std::map<int, std::string>{{5, "10"}, {17, "10"}, {29, "10"}, {41, "10"}}));
    type(SlipBox, QStringLiteral("07=5"));
    press(QKeySequence(Qt::CTRL | Qt::Key_Enter));
    EXPECT_EQ(storedAmounts("老王").at(7), "5");
    type(SlipBox, QStringLiteral("08=5"));
    press(QKeySequence(Qt::Key_F5));
    EXPECT_EQ(storedAmounts("老王").at(8), "5");

    // Ctrl+Z asks its question first; cancelled, nothing is undone; confirmed, the last tally goes.
    m_prompter.answers = {MessageAnswer::Cancel};
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(storedAmounts("老王").count(8), 1u);
    m_prompter.messages.clear();
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(storedAmounts("老王").count(8), 0u);
    m_prompter.messages.clear();

    // F2 copies the result text.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    press(QKeySequence(Qt::Key_F2));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("【 <老王> 统计结果如下】")));

    // Ctrl+Shift+V pastes.
    QGuiApplication::clipboard()->setText(QStringLiteral("09=1"));
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("09=1"));

    // Ctrl+Delete with a slip not counted in the box asks; No keeps the board, Yes clears it and
    // leaves the slip.
    m_prompter.answers = {MessageAnswer::No};
    press(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].title, gbk("全清"));
    EXPECT_FALSE(board().empty());
    press(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_TRUE(board().empty());
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("09=1"));
    // With nothing uncounted in the box it clears at once.
    m_prompter.messages.clear();
    type(SlipBox, QString());
    type(entryName(3), QStringLiteral("7"));
    press(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_TRUE(board().empty());

    // F3 shows the total slip.
    press(QKeySequence(Qt::Key_F3));
    EXPECT_EQ(selectedEntry(), QStringLiteral("★总单★"));
    EXPECT_EQ(board().at(5), "10");

    // Ctrl+F: typing finds a name, Enter chooses it.
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    auto* find = control<QLineEdit>(QStringLiteral("A编辑框_找用户"));
    EXPECT_TRUE(find->hasFocus());
    // Chinese is typed through an input method, which hands the box the characters chosen.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("陈"));
    QApplication::sendEvent(find, &typed);
    EXPECT_EQ(find->text(), QStringLiteral("陈"));
    EXPECT_EQ(control<QListWidget>(TallyList)->currentRow(), 2);
    EXPECT_EQ(selectedEntry(), QStringLiteral("★总单★"));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(selectedEntry(), QStringLiteral("陈姐"));

    // Ctrl+1 … Ctrl+6 bring each page to the front; page 1's keys answer only on page 1.
    auto* tabs = control<QTabWidget>(QStringLiteral("高级选择夹1"));
    for (int page = 5; page >= 0; --page) {
        press(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + page)));
        EXPECT_EQ(tabs->currentIndex(), page);
        EXPECT_EQ(tabs->tabToolTip(page), QStringLiteral("Ctrl+%1").arg(page + 1));
    }
    press(QKeySequence(Qt::CTRL | Qt::Key_2));
    type(SlipBox, QStringLiteral("10=1"));
    press(QKeySequence(Qt::Key_F5));
    EXPECT_EQ(storedAmounts("陈姐").count(10), 0u);
    EXPECT_TRUE(m_prompter.messages.empty());
}

} // namespace
} // namespace lorvane::test
