// The tally page driven as a user drives it: slips tallied onto the board, the board worked by
// hand, and the result copied for the chat.

#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <map>

namespace lorvane::test {
namespace {

const QString Stamp = QStringLiteral("\n\n【此单已统计 2024/02/10 09:05:03】\n");

QString entryName(int number)
{
    return QStringLiteral("HMJE%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString ballName(int number)
{
    return QStringLiteral("H%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString signName(int row)
{
    return QStringLiteral("肖%1").arg(row, 2, 10, QLatin1Char('0'));
}

class TallyPageTest : public WindowTest {
protected:
    // Every one of the 49 entries, against the expected amounts (all others empty).
    void expectBoard(const std::map<int, QString>& expected)
    {
        for (int n = 1; n <= 49; ++n) {
            const auto it = expected.find(n);
            EXPECT_EQ(textOf(entryName(n)), it == expected.end() ? QString() : it->second) << "number " << n;
        }
    }

    void expectNothingSelected()
    {
        for (int n = 1; n <= 49; ++n)
            EXPECT_FALSE(isOn(ballName(n))) << n;
        for (int k = 1; k <= 12; ++k)
            EXPECT_FALSE(isOn(signName(k))) << k;
        EXPECT_FALSE(isOn(QStringLiteral("A选择框_全选")));
    }

    void expectOnlyNotice()
    {
        ASSERT_EQ(m_prompter.messages.size(), 1u);
        const RecordedMessage& notice = m_prompter.messages.front();
        EXPECT_EQ(notice.icon, MessageIcon::Information);
        EXPECT_EQ(notice.buttons, MessageButtons::Ok);
        EXPECT_EQ(notice.title, gbk("注意"));
        EXPECT_EQ(notice.text, gbk("当前未选择任何用户，只进行统计而已，并未保存任何数据。"));
    }
};

std::map<int, QString> same(std::initializer_list<int> numbers, const QString& amount)
{
    std::map<int, QString> board;
    for (int n : numbers)
        board[n] = amount;
    return board;
}

std::map<int, QString> merged(std::map<int, QString> a, const std::map<int, QString>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

struct TallyCase {
    const char* what;
    QString slip;
    bool autoClear;
    int presses;
    std::map<int, QString> board;
    QString total;
    QString slipAfter;
    // Unsaved changes on the settings page before the tally.
    QString typedKeywords = {};
    bool savedFilterOff = false;
    bool tickedFilter = true;
};

const QString Dragons88 = QStringLiteral("龙马各88");
const QString LongSlip = QStringLiteral("龙各1\n").repeated(60);

const std::vector<TallyCase> TallyCases{
    {"each format, stamped", Dragons88, false, 1,
        same({1, 13, 25, 37, 49, 11, 23, 35, 47}, QStringLiteral("88")), QStringLiteral("792"),
        Dragons88 + Stamp},
    {"pairs, cleared", QStringLiteral("01=58 02=68发03=88财"), true, 1,
        {{1, QStringLiteral("58")}, {2, QStringLiteral("68")}, {3, QStringLiteral("88")}},
        QStringLiteral("214"), QString()},
    {"mixed formats", QStringLiteral("龙马各88，18=99发财"), false, 1,
        merged(same({1, 13, 25, 37, 49, 11, 23, 35, 47}, QStringLiteral("88")), {{18, QStringLiteral("99")}}),
        QStringLiteral("891"), QStringLiteral("龙马各88，18=99发财") + Stamp},
    // The stamp of the first press is bracketed, so the filter keeps it out of the second.
    {"pressed twice", Dragons88, false, 2, same({1, 13, 25, 37, 49, 11, 23, 35, 47}, QStringLiteral("176")),
        QStringLiteral("1584"), Dragons88 + Stamp + Stamp},
    {"long slip scrolls to its end", LongSlip, false, 1, same({1, 13, 25, 37, 49}, QStringLiteral("60")),
        QStringLiteral("300"), LongSlip + Stamp},
    {"keywords as typed, unsaved", QStringLiteral("龙各块100"), true, 1,
        same({1, 13, 25, 37, 49}, QStringLiteral("100")), QStringLiteral("500"), QString(),
        QStringLiteral("号.数.块")},
    {"bracket filter saved on, box unticked", QStringLiteral("（鼠各10）牛各20"), true, 1,
        same({4, 16, 28, 40}, QStringLiteral("20")), QStringLiteral("80"), QString(), QString(), false,
        false},
    {"bracket filter saved off, box ticked", QStringLiteral("（鼠各10）牛各20"), true, 1,
        merged(same({4, 16, 28, 40}, QStringLiteral("20")), same({5, 17, 29, 41}, QStringLiteral("10"))),
        QStringLiteral("120"), QString(), QString(), true, true},
};

// A blank slip counts nothing and says so: nothing stamped into the box, nothing stored.
TEST_F(TallyPageTest, BlankSlipIsNotTallied)
{
    start();
    type(QStringLiteral("HMJE07"), QStringLiteral("30"));
    for (const QString& blank : {QString(), QStringLiteral("  \n\n　")}) {
        type(SlipBox, blank);
        m_prompter.messages.clear();
        click(TallyButton);
        ASSERT_EQ(m_prompter.messages.size(), 1u);
        EXPECT_EQ(m_prompter.messages[0].title, gbk("注意"));
        EXPECT_EQ(m_prompter.messages[0].text, gbk("单子是空的，没有统计。"));
        EXPECT_EQ(textOf(SlipBox), blank);
        expectBoard({{7, QStringLiteral("30")}});
    }
}

TEST_F(TallyPageTest, TallyFromSlipBoxToBoard)
{
    for (const TallyCase& c : TallyCases) {
        SCOPED_TRACE(c.what);
        m_prompter.messages.clear();
        start();
        if (c.savedFilterOff) {
            click(QStringLiteral("D选择框_过滤括号内容"));
            click(QStringLiteral("D超级按钮_保存设置"));
        }
        if (isOn(QStringLiteral("D选择框_过滤括号内容")) != c.tickedFilter)
            click(QStringLiteral("D选择框_过滤括号内容"));
        if (isOn(QStringLiteral("D选择框_统计后自动清空单子")) != c.autoClear)
            click(QStringLiteral("D选择框_统计后自动清空单子"));
        if (!c.typedKeywords.isEmpty())
            type(QStringLiteral("D编辑框_关键字"), c.typedKeywords);

        type(SlipBox, c.slip);
        for (int press = 0; press < c.presses; ++press) {
            if (press > 0) {
                // The stamp tells the slip was counted: counting it again must be chosen.
                m_prompter.messages.clear();
                m_prompter.chosen = {0};
            }
            click(TallyButton);
            if (press > 0) {
                ASSERT_FALSE(m_prompter.messages.empty());
                EXPECT_EQ(m_prompter.messages.front().title, gbk("重复统计"));
                m_prompter.messages.erase(m_prompter.messages.begin());
            }
            expectOnlyNotice();
        }

        expectBoard(c.board);
        EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), c.total);
        EXPECT_EQ(textOf(SlipBox), c.slipAfter);
        auto* slipBox = control<QPlainTextEdit>(SlipBox);
        EXPECT_TRUE(slipBox->textCursor().atEnd());
        EXPECT_EQ(slipBox->verticalScrollBar()->value(), slipBox->verticalScrollBar()->maximum());
        if (c.slip == LongSlip) {
            EXPECT_GT(slipBox->verticalScrollBar()->maximum(), 0);
        }
        EXPECT_TRUE(control<QPushButton>(TallyButton)->isEnabled());

        m_window.reset();
        QFile::remove(settingsPath());
    }
}

TEST_F(TallyPageTest, NoSecondTallyWhileOneRuns)
{
    start();
    type(SlipBox, QStringLiteral("05=10"));
    // The notice is the tally's own modal box; a press of 统计 behind it must not count again.
    int pressesWhileOpen = 0;
    m_prompter.whileShown = [&] {
        if (pressesWhileOpen++ == 0)
            click(TallyButton);
    };
    click(TallyButton);

    EXPECT_EQ(pressesWhileOpen, 1);
    expectBoard({{5, QStringLiteral("10")}});
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("10"));
}

// A stamped slip was counted: pressing 统计 again asks first, and declining is what Enter and
// Escape do; lines added after the stamp can be counted alone.
TEST_F(TallyPageTest, StampedSlipIsNotCountedAgainUnlessChosen)
{
    start();
    if (isOn(QStringLiteral("D选择框_统计后自动清空单子")))
        click(QStringLiteral("D选择框_统计后自动清空单子"));
    type(SlipBox, QStringLiteral("05=10"));
    click(TallyButton);
    const QString once = QStringLiteral("05=10") + Stamp;
    ASSERT_EQ(textOf(SlipBox), once);

    // A double click: the second press finds the stamp, and the default declines.
    m_prompter.messages.clear();
    click(TallyButton);
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    const RecordedMessage& asked = m_prompter.messages[0];
    EXPECT_EQ(asked.icon, MessageIcon::Warning);
    EXPECT_EQ(asked.text, gbk("这张单子 09:05:03 已经统计过，再统计会重复计算。"));
    EXPECT_EQ(asked.choices, (TextList{gbk("再统计一次"), gbk("取消")}));
    expectBoard({{5, QStringLiteral("10")}});
    EXPECT_EQ(textOf(SlipBox), once);

    // A line pasted below: only that line is counted; the box keeps all of it, stamped again.
    type(SlipBox, once + QStringLiteral("06=7"));
    m_prompter.messages.clear();
    m_prompter.chosen = {0};
    click(TallyButton);
    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[0].choices, (TextList{gbk("只统计新增部分"), gbk("再统计一次"), gbk("取消")}));
    expectBoard({{5, QStringLiteral("10")}, {6, QStringLiteral("7")}});
    EXPECT_EQ(textOf(SlipBox), once + QStringLiteral("06=7") + Stamp);

    // Counted again on purpose (nothing follows the last stamp now): everything in the box once more.
    m_prompter.messages.clear();
    m_prompter.chosen = {0};
    click(TallyButton);
    expectBoard({{5, QStringLiteral("20")}, {6, QStringLiteral("14")}});
}

TEST_F(TallyPageTest, HelpTextTalliedRightAfterStart)
{
    start();
    // The help is no slip: the tally doubts it, and only counts it as read when told to.
    m_prompter.chosen = {0};
    click(TallyButton);
    ASSERT_FALSE(m_prompter.messages.empty());
    EXPECT_EQ(m_prompter.messages.front().title, gbk("可能读错"));
    m_prompter.messages.erase(m_prompter.messages.begin());

    // The two pair examples ("01=58 02=68发03=88财" and "01=58/02=68#") stand in quotes, not brackets,
    // so they count with the filter on, and so does "18=99". The bracketed remarks are cut out. The
    // first "各" after the last amount mark is the one in "含有“各”", so that segment's amount is the
    // "2" of the next line's "2."; it goes to the numbers of 金 from "下注金额" before it, while the
    // 龙马 at the segment's end lies after that "各" and gets nothing.
    std::map<int, QString> board = same({2, 3, 10, 11, 24, 25, 32, 33, 40, 41}, QStringLiteral("2"));
    board[1] = QStringLiteral("116");
    board[2] = QStringLiteral("138");
    board[3] = QStringLiteral("90");
    board[18] = QStringLiteral("99");
    expectBoard(board);
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("459"));
    // No bad amount among the examples; only the notice, then the default auto-clear.
    expectOnlyNotice();
    EXPECT_EQ(textOf(SlipBox), QString());
}

TEST_F(TallyPageTest, BoardOperationsFollowTheirSelectionRules)
{
    start();
    // 全清 on the untouched board still ends with the total showing 0.
    click(QStringLiteral("A超级按钮_全清"));
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("0"));

    // A sign selects its row, whatever the single balls were; turning it off clears them all.
    click(ballName(13));
    click(signName(1));
    for (int n : {1, 13, 25, 37, 49})
        EXPECT_TRUE(isOn(ballName(n))) << n;
    click(signName(1));
    for (int n : {1, 13, 25, 37, 49})
        EXPECT_FALSE(isOn(ballName(n))) << n;

    // Select-all and its undoing reach every sign and every ball.
    click(QStringLiteral("A选择框_全选"));
    for (int k = 1; k <= 12; ++k)
        EXPECT_TRUE(isOn(signName(k))) << k;
    for (int n = 1; n <= 49; ++n)
        EXPECT_TRUE(isOn(ballName(n))) << n;
    click(QStringLiteral("A选择框_全选"));
    expectNothingSelected();

    // 兔 on and 14 off leaves 02, 26 and 38 to be raised.
    click(signName(2));
    click(ballName(14));
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("10"));
    click(QStringLiteral("A超级按钮_增加"));
    expectBoard({{2, QStringLiteral("10")}, {26, QStringLiteral("10")}, {38, QStringLiteral("10")}});
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("30"));
    expectNothingSelected();

    // Lowering by a negative amount raises; every adjustment ends with nothing selected.
    click(ballName(2));
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("-5"));
    click(QStringLiteral("A超级按钮_减少"));
    expectBoard({{2, QStringLiteral("15")}, {26, QStringLiteral("10")}, {38, QStringLiteral("10")}});
    expectNothingSelected();

    // An amount that is no whole number is refused with its text; no entry and no button changes.
    type(entryName(7), QStringLiteral("12abc"));
    click(ballName(7));
    click(ballName(8));
    for (const QString& refused : {QString(), QStringLiteral("1OO"), QStringLiteral("5O"), QStringLiteral("abc")}) {
        type(QStringLiteral("A编辑框_增加减少金额"), refused);
        click(QStringLiteral("A超级按钮_增加"));
        ASSERT_EQ(m_prompter.messages.size(), 1u);
        EXPECT_EQ(m_prompter.messages[0].title, gbk("错误"));
        EXPECT_EQ(m_prompter.messages[0].text,
            gbk("“增加/减少金额”里的“" + refused.toStdString() + "”不是整数，请重新填写。"));
        m_prompter.messages.clear();
        expectBoard({{2, QStringLiteral("15")}, {7, QStringLiteral("12abc")}, {26, QStringLiteral("10")},
            {38, QStringLiteral("10")}});
        EXPECT_TRUE(isOn(ballName(7)));
        EXPECT_TRUE(isOn(ballName(8)));
    }

    // A zero amount changes no value but rewrites the selected entries as plain numbers.
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("0"));
    click(QStringLiteral("A超级按钮_增加"));
    expectBoard({{2, QStringLiteral("15")}, {7, QStringLiteral("12")}, {8, QStringLiteral("0")},
        {26, QStringLiteral("10")}, {38, QStringLiteral("10")}});
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("47"));

    // Nothing selected: the adjustment still clears the selection, which select-all had left on.
    click(QStringLiteral("A选择框_全选"));
    click(ballName(3));
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("0"));
    click(QStringLiteral("A超级按钮_减少"));
    expectNothingSelected();

    // 全清 empties the board and the selection but leaves the slip.
    type(SlipBox, QStringLiteral("鼠各5"));
    click(signName(5));
    click(QStringLiteral("A超级按钮_全清"));
    expectBoard({});
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("0"));
    expectNothingSelected();
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("鼠各5"));
    EXPECT_TRUE(m_prompter.messages.empty());
}

TEST_F(TallyPageTest, SlipBoxIsPastedAndEmptied)
{
    start();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard arrives as GBK text; what GBK cannot hold arrives as "?".
    clipboard->setText(QStringLiteral("龙各5\r\n01=2 ") + QString::fromUcs4(U"\U0001F3B2"));
    click(QStringLiteral("A超级按钮_粘贴单子"));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("龙各5\n01=2 ?"));

    click(QStringLiteral("A超级按钮_清单"));
    EXPECT_EQ(textOf(SlipBox), QString());

    type(SlipBox, QStringLiteral("old"));
    clipboard->clear();
    click(QStringLiteral("A超级按钮_粘贴单子"));
    EXPECT_EQ(textOf(SlipBox), QString());
    EXPECT_TRUE(m_prompter.messages.empty());
}

TEST_F(TallyPageTest, ResultTextIsCopiedByteForByte)
{
    start();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("untouched"));

    // Nothing tallied yet: the copy is refused and the clipboard keeps what it had.
    click(QStringLiteral("A超级按钮_复制"));
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(m_prompter.messages[0].title, gbk("提示"));
    EXPECT_EQ(m_prompter.messages[0].text, gbk("请先进行统计，再复制统计结果。"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("untouched"));

    type(entryName(1), QStringLiteral("100"));
    type(entryName(2), QStringLiteral("x7"));
    type(entryName(49), QStringLiteral("-30"));
    m_clock.time = {2025, 12, 1, 23, 0, 59};
    click(QStringLiteral("A超级按钮_复制"));
    EXPECT_EQ(m_prompter.messages.size(), 1u);

    Text expected = gbk("【 <★总单★> 统计结果如下】\r\n01=100\r\n02=x7\r\n");
    for (int n = 3; n <= 48; ++n)
        expected += twoDigit(n) + "=\r\n";
    expected += "49=-30\r\n" + gbk("〖合计：70〗\r\n〖2025/12/01 23:00:59〗\r\n");
    EXPECT_EQ(m_clipboard.text(), expected);
}

} // namespace
} // namespace lorvane::test
