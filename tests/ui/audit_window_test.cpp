// The audit window: a tally's slip coloured by what each part of it gave, the table of its rows,
// and the way to it from page 1 and from the last 下注金额有错 box.

#include "tally/tally_notices.h"
#include "tally/tally_slip.h"
#include "ui/audit_window.h"
#include "ui/gbk_bridge.h"
#include "ui/tally_page.h"
#include "window_fixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>

namespace lorvane::test {
namespace {

// Slip bytes and where they show: each byte range as the range of the shown text it lands in.
struct MappingCase {
    const char* what;
    Text slip;
    QString shown;
    std::vector<std::pair<std::size_t, std::size_t>> bytes;
    std::vector<std::pair<int, int>> shownRanges;
};

TEST(MappedSlipText, EveryByteRangeLandsOnWholeShownCharacters)
{
    const std::vector<MappingCase> cases{
        {"ascii and CR LF", "01=5\r\nab", QStringLiteral("01=5\nab"), {{0, 4}, {4, 6}, {6, 8}, {0, 8}},
            {{0, 4}, {4, 5}, {5, 7}, {0, 7}}},
        // 中文 is D6 D0 CE C4: two bytes for one character each.
        {"two-byte characters", gbk("中文各5"), QStringLiteral("中文各5"), {{0, 2}, {2, 4}, {4, 7}},
            {{0, 1}, {1, 2}, {2, 4}}},
        // The euro byte alone, a lead byte before an ASCII byte, and a lone CR stay one character
        // each; a range ending inside a character, or inside CR LF, takes all of it.
        {"bytes that start no pair",
            Text("\x80"
                 "a\x81"
                 "!\rc\r\n"),
            QString::fromUtf16(u"€a\uFFFD!\rc\n"), {{0, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 7}, {6, 7}, {0, 8}},
            {{0, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 7}, {6, 7}, {0, 7}}},
        {"range ending inside a pair", gbk("中文"), QStringLiteral("中文"), {{0, 1}, {1, 3}},
            {{0, 1}, {0, 2}}},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::MappedText mapped = ui::mappedMultiLineFromGbk(c.slip);
        EXPECT_EQ(mapped.shown, c.shown);
        EXPECT_EQ(mapped.shown, ui::multiLineFromGbk(c.slip));
        ASSERT_EQ(mapped.at.size(), c.slip.size() + 1);
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            const auto [begin, end] = c.bytes[i];
            EXPECT_EQ(mapped.shownBegin(begin), c.shownRanges[i].first) << begin;
            EXPECT_EQ(mapped.shownEnd(end), c.shownRanges[i].second) << end;
        }
    }
}

// A hand-made audit over a slip of a few lines: the amount of line 1 read from line 2, an amount
// with no number, a remark, chatter, and after a stretch of blank lines a bad amount.
const QString BlankLines = QStringLiteral("\n").repeated(80);

TallyAudit handMadeAudit()
{
    TallyAudit audit;
    audit.slip = gbk("01各五十\r\n02各5，\r\n（老客户）谢谢\r\n");
    for (int i = 0; i < 80; ++i)
        audit.slip += "\r\n";
    audit.slip += gbk("龙各0\r\n");
    const auto row = [&audit](AuditKind kind, const char* text, int first, int last) {
        AuditRow r;
        r.kind = kind;
        r.begin = static_cast<std::uint32_t>(audit.slip.view().find(gbk(text)));
        r.end = r.begin + static_cast<std::uint32_t>(gbk(text).size());
        r.firstLine = first;
        r.lastLine = last;
        return r;
    };
    AuditRow each = row(AuditKind::Each, "01各五十\r\n02", 1, 2);
    each.hasAmount = true;
    each.amount = 2;
    each.count = 1;
    each.numbers = 1; // 01
    AuditRow noNumber = row(AuditKind::NoNumber, "各5", 2, 2);
    noNumber.hasAmount = true;
    noNumber.amount = 5;
    AuditRow bad = row(AuditKind::BadAmount, "龙各0", 84, 84);
    bad.hasAmount = true;
    audit.rows = {each, noNumber, row(AuditKind::Bracket, "（老客户）", 3, 3),
        row(AuditKind::Ignored, "谢谢", 3, 3), bad};
    return audit;
}

const QString HandMadeSlip
    = QStringLiteral("01各五十\n02各5，\n（老客户）谢谢\n") + BlankLines + QStringLiteral("龙各0\n");

class AuditWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.showAudit(handMadeAudit());
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_slip = m_window.findChild<QPlainTextEdit*>(QStringLiteral("A编辑框_明细单子"));
        m_table = m_window.findChild<QTableView*>(QStringLiteral("A表格_明细"));
        ASSERT_NE(m_slip, nullptr);
        ASSERT_NE(m_table, nullptr);
    }

    QString cell(int row, int column) const { return m_table->model()->index(row, column).data().toString(); }

    // The background the slip view paints under the character at this position, if any.
    QColor backgroundAt(int position) const
    {
        QTextCursor cursor(m_slip->document());
        cursor.setPosition(position + 1); // the format of the character before the cursor
        const QTextCharFormat format = cursor.charFormat();
        return format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color() : QColor();
    }

    void clickRow(int row)
    {
        m_table->scrollTo(m_table->model()->index(row, 2));
        QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {},
            m_table->visualRect(m_table->model()->index(row, 2)).center());
    }

    QString toolTipAt(int position)
    {
        QTextCursor cursor(m_slip->document());
        cursor.setPosition(position);
        m_slip->setTextCursor(cursor);
        m_slip->ensureCursorVisible();
        const QPoint at = m_slip->cursorRect(cursor).center() + QPoint(3, 0);
        QHelpEvent event(QEvent::ToolTip, at, m_slip->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(m_slip->viewport(), &event);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        // hideText() lets the tip fade out later; the next look must not find it still there.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel"))
                top->hide();
        }
        return text;
    }

    ui::AuditWindow m_window;
    QPlainTextEdit* m_slip = nullptr;
    QTableView* m_table = nullptr;
};

TEST_F(AuditWindowTest, ShowsTheSlipTheRowsAndTheirSummary)
{
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("统计明细"));
    EXPECT_TRUE(m_window.isWindow());
    EXPECT_FALSE(m_window.isModal());
    EXPECT_EQ(m_slip->toPlainText(), HandMadeSlip);
    EXPECT_TRUE(m_slip->isReadOnly());

    const QStringList header{QStringLiteral("行"), QStringLiteral("类型"), QStringLiteral("原文"),
        QStringLiteral("金额"), QStringLiteral("个数"), QStringLiteral("合计"), QStringLiteral("疑问")};
    QAbstractItemModel* model = m_table->model();
    ASSERT_EQ(model->columnCount(), header.size());
    for (int c = 0; c < header.size(); ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), header[c]);

    const std::vector<QStringList> rows{
        {QStringLiteral("1-2"), QStringLiteral("各"), QStringLiteral("01各五十⏎02"), QStringLiteral("2"),
            QStringLiteral("1"), QStringLiteral("2"), QString()},
        {QStringLiteral("2"), QStringLiteral("无号"), QStringLiteral("各5"), QStringLiteral("5"),
            QStringLiteral("0"), QStringLiteral("0"), QString()},
        {QStringLiteral("3"), QStringLiteral("括号"), QStringLiteral("（老客户）"), QString(), QString(),
            QString(), QString()},
        {QStringLiteral("3"), QStringLiteral("忽略"), QStringLiteral("谢谢"), QString(), QString(),
            QString(), QString()},
        {QStringLiteral("84"), QStringLiteral("错"), QStringLiteral("龙各0"), QStringLiteral("0"),
            QStringLiteral("0"), QStringLiteral("0"), QString()},
    };
    ASSERT_EQ(model->rowCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < header.size(); ++c)
            EXPECT_EQ(cell(r, c), rows[r][c]) << r << "," << c;
    }
    EXPECT_EQ(m_window.findChild<QLabel*>(QStringLiteral("A标签_明细合计"))->text(),
        QStringLiteral("共 1 注，合计 2；错 1 处；未计入 2 处"));
    // Without doubts there is no list of them and nothing to decide.
    EXPECT_FALSE(m_window.findChild<QListWidget*>(QStringLiteral("A列表框_明细疑问"))->isVisible());
    EXPECT_FALSE(m_window.findChild<QWidget*>(QStringLiteral("A分组_明细待定"))->isVisible());

    // A bad amount that does not read as a number shows none.
    TallyAudit noDigits = handMadeAudit();
    noDigits.rows[4].hasAmount = false;
    m_window.showAudit(noDigits);
    EXPECT_EQ(cell(4, 3), QString());
    EXPECT_EQ(cell(0, 3), QStringLiteral("2"));
}

TEST_F(AuditWindowTest, ColoursTheSlipByRowAndTellsTheRowOverIt)
{
    const QColor green = backgroundAt(HandMadeSlip.indexOf(QStringLiteral("01")));
    const QColor amber = backgroundAt(HandMadeSlip.indexOf(QStringLiteral("各5")));
    const QColor grey = backgroundAt(HandMadeSlip.indexOf(QStringLiteral("老客户")));
    const QColor red = backgroundAt(HandMadeSlip.indexOf(QStringLiteral("龙各0")));
    const std::vector<QColor> distinct{green, amber, grey, red};
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        ASSERT_TRUE(distinct[i].isValid()) << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(distinct[i], distinct[j]) << i << " " << j;
    }
    // Green, amber and red as a reader sees them, each light enough for black text.
    EXPECT_GT(green.green(), green.red());
    EXPECT_GT(red.red(), red.green());
    EXPECT_GT(amber.red(), amber.blue());
    for (const QColor& colour : distinct)
        EXPECT_GT(colour.lightness(), 170);

    // The amount "02" of the next line is still the first bet's text; chatter is amber like 无号.
    EXPECT_EQ(backgroundAt(HandMadeSlip.indexOf(QStringLiteral("02"))), green);
    EXPECT_EQ(backgroundAt(HandMadeSlip.indexOf(QStringLiteral("谢谢"))), amber);
    // Text in no row keeps the plain look.
    EXPECT_FALSE(backgroundAt(HandMadeSlip.indexOf(QStringLiteral("，"))).isValid());

    EXPECT_EQ(
        toolTipAt(HandMadeSlip.indexOf(QStringLiteral("五"))), QStringLiteral("各 第1-2行 金额 2 × 1 = 2\n号码：01"));
    EXPECT_EQ(toolTipAt(HandMadeSlip.indexOf(QStringLiteral("老"))), QStringLiteral("括号 第3行"));
    EXPECT_EQ(toolTipAt(HandMadeSlip.indexOf(QStringLiteral("龙"))),
        QStringLiteral("错 第84行 金额 0，金额有错，未计入"));
    EXPECT_EQ(toolTipAt(HandMadeSlip.indexOf(QStringLiteral("，"))), QString());
}

TEST_F(AuditWindowTest, ARowClickSelectsItsTextInTheSlip)
{
    auto* scroll = m_slip->verticalScrollBar();
    ASSERT_EQ(scroll->value(), 0);

    clickRow(4);
    EXPECT_EQ(m_slip->textCursor().selectedText(), QStringLiteral("龙各0"));
    // The slip has scrolled down to the bad amount, far below the first lines.
    EXPECT_GT(scroll->value(), 0);
    EXPECT_TRUE(m_slip->viewport()->rect().contains(m_slip->cursorRect().center()));

    clickRow(0);
    EXPECT_EQ(m_slip->textCursor().selectedText(),
        QStringLiteral("01各五十") + QChar(QChar::ParagraphSeparator) + QStringLiteral("02"));
    EXPECT_EQ(scroll->value(), 0);
}

// Doubts over the hand-made audit: the amount of line 1 read from line 2, the bad amount far below,
// and a stated total that belongs to no row.
std::vector<Doubt> handMadeDoubts()
{
    const auto doubt = [](DoubtKind kind, int first, int last, std::size_t row, const char* reason) {
        Doubt d;
        d.kind = kind;
        d.firstLine = first;
        d.lastLine = last;
        d.row = row;
        d.reason = gbk(reason);
        return d;
    };
    return {doubt(DoubtKind::AmountElsewhere, 1, 2, 0, "金额“五十”不是数字，这一注取了第 2 行的 02 作金额"),
        doubt(DoubtKind::StatedTotal, 3, 3, Doubt::NoRow, "客户写的合计 50，统计出 2"),
        doubt(DoubtKind::NotADigit, 84, 84, 4, "金额“０”不是数字，这一注没有计入")};
}

TEST_F(AuditWindowTest, DoubtRowsStandOutWithTheirReasons)
{
    const QColor red = backgroundAt(HandMadeSlip.indexOf(QStringLiteral("龙各0")));
    const QColor green = backgroundAt(HandMadeSlip.indexOf(QStringLiteral("01")));
    m_window.showAudit(handMadeAudit(), handMadeDoubts());

    auto* list = m_window.findChild<QListWidget*>(QStringLiteral("A列表框_明细疑问"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    const QStringList listed{QStringLiteral("第 1-2 行：金额“五十”不是数字，这一注取了第 2 行的 02 作金额"),
        QStringLiteral("第 3 行：客户写的合计 50，统计出 2"), QStringLiteral("第 84 行：金额“０”不是数字，这一注没有计入")};
    ASSERT_EQ(list->count(), listed.size());
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->text(), listed[i]) << i;
    EXPECT_FALSE(m_window.findChild<QWidget*>(QStringLiteral("A分组_明细待定"))->isVisible());
    EXPECT_EQ(m_window.findChild<QLabel*>(QStringLiteral("A标签_明细合计"))->text(),
        QStringLiteral("共 1 注，合计 2；错 1 处；未计入 2 处；疑问 3 处"));

    // The reason stands in the 疑问 column and in the tooltips of the row and of its slip text.
    EXPECT_EQ(cell(0, 6), QStringLiteral("金额“五十”不是数字，这一注取了第 2 行的 02 作金额"));
    EXPECT_EQ(cell(1, 6), QString());
    EXPECT_EQ(cell(4, 6), QStringLiteral("金额“０”不是数字，这一注没有计入"));
    QAbstractItemModel* model = m_table->model();
    EXPECT_EQ(model->index(0, 6).data(Qt::ToolTipRole).toString(),
        QStringLiteral("各 第1-2行 金额 2 × 1 = 2\n号码：01\n疑问：金额“五十”不是数字，这一注取了第 2 行的 02 作金额"));
    EXPECT_EQ(toolTipAt(HandMadeSlip.indexOf(QStringLiteral("五"))),
        QStringLiteral("各 第1-2行 金额 2 × 1 = 2\n号码：01\n疑问：金额“五十”不是数字，这一注取了第 2 行的 02 作金额"));

    // Their own colour, in the table beside the kind and in the slip over it, apart from every kind's.
    const QColor violet = model->index(0, 2).data(Qt::BackgroundRole).value<QColor>();
    ASSERT_TRUE(violet.isValid());
    const QColor amber = model->index(1, 1).data(Qt::BackgroundRole).value<QColor>();
    const QColor grey = model->index(2, 1).data(Qt::BackgroundRole).value<QColor>();
    for (const QColor& kind : {red, green, amber, grey})
        EXPECT_NE(violet, kind);
    EXPECT_GT(violet.lightness(), 170);
    EXPECT_EQ(model->index(4, 0).data(Qt::BackgroundRole).value<QColor>(), violet);
    EXPECT_EQ(model->index(4, 1).data(Qt::BackgroundRole).value<QColor>(), red);
    EXPECT_FALSE(model->index(1, 2).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(backgroundAt(HandMadeSlip.indexOf(QStringLiteral("01"))), violet);
    EXPECT_EQ(backgroundAt(HandMadeSlip.indexOf(QStringLiteral("龙各0"))), violet);
    EXPECT_EQ(backgroundAt(HandMadeSlip.indexOf(QStringLiteral("谢谢"))), amber);

    // A click on a doubt shows its row; one without a row changes nothing.
    list->setCurrentRow(2);
    EXPECT_EQ(m_table->currentIndex().row(), 4);
    EXPECT_EQ(m_slip->textCursor().selectedText(), QStringLiteral("龙各0"));
    list->setCurrentRow(1);
    EXPECT_EQ(m_table->currentIndex().row(), 4);
    list->setCurrentRow(0);
    EXPECT_EQ(m_slip->textCursor().selectedText(),
        QStringLiteral("01各五十") + QChar(QChar::ParagraphSeparator) + QStringLiteral("02"));
}

// A held tally opens at its first doubt and waits for 计入 or 不计入; whatever else ends the hold
// (closing the window, another audit) counts nothing.
TEST_F(AuditWindowTest, AHeldTallyWaitsForCountOrDrop)
{
    QSignalSpy counted(&m_window, &ui::AuditWindow::countHeld);
    QSignalSpy dropped(&m_window, &ui::AuditWindow::dropHeld);
    auto* strip = m_window.findChild<QWidget*>(QStringLiteral("A分组_明细待定"));
    auto* count = m_window.findChild<QPushButton*>(QStringLiteral("A按钮_明细计入"));
    auto* drop = m_window.findChild<QPushButton*>(QStringLiteral("A按钮_明细不计入"));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("计入"));
    EXPECT_EQ(drop->text(), QStringLiteral("不计入"));

    // The first doubt is the bad amount far down the slip: the window opens there.
    std::vector<Doubt> doubts = handMadeDoubts();
    std::rotate(doubts.begin(), doubts.begin() + 2, doubts.end());
    m_window.showHeldTally(handMadeAudit(), doubts);
    EXPECT_TRUE(m_window.isHolding());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(m_table->currentIndex().row(), 4);
    EXPECT_EQ(m_slip->textCursor().selectedText(), QStringLiteral("龙各0"));
    EXPECT_GT(m_slip->verticalScrollBar()->value(), 0);
    QTest::mouseClick(count, Qt::LeftButton);
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_FALSE(m_window.isHolding());
    EXPECT_FALSE(strip->isVisible());
    // The audit stays to be read after the decision.
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_EQ(m_slip->toPlainText(), HandMadeSlip);

    m_window.showHeldTally(handMadeAudit(), handMadeDoubts());
    QTest::mouseClick(drop, Qt::LeftButton);
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(dropped.count(), 1);

    m_window.showHeldTally(handMadeAudit(), handMadeDoubts());
    m_window.close();
    EXPECT_EQ(dropped.count(), 2);
    m_window.show();
    m_window.showHeldTally(handMadeAudit(), handMadeDoubts());
    m_window.showAudit(handMadeAudit());
    EXPECT_EQ(dropped.count(), 3);
    EXPECT_FALSE(strip->isVisible());
    m_window.close();
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(dropped.count(), 3);
}

// A real tally of a slip whose customer's name rides on the first bet: the doubt the core finds
// is the one shown, at its row.
TEST_F(AuditWindowTest, ShowsTheDoubtsOfARealTally)
{
    TallyInput input;
    input.slip = gbk("陈小姐：老板，帮我下\r\n蛇各号100 兔各码50\r\n谢谢");
    input.keywordText = gbk("号.数.码.买.下.压");
    input.doubts = true;
    const Outcome<TallyResult> outcome = tallySlip(input);
    ASSERT_TRUE(outcome.ok());
    m_window.showHeldTally(outcome.value().audit, outcome.value().doubts);
    auto* list = m_window.findChild<QListWidget*>(QStringLiteral("A列表框_明细疑问"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("第 1-2 行：“陈小姐：”里的“小”按 01–24 计入了下一注"));
    EXPECT_EQ(m_slip->textCursor().selectedText(),
        QStringLiteral("小姐：老板，帮我下") + QChar(QChar::ParagraphSeparator) + QStringLiteral("蛇各号100 "));
    m_window.close();
}

// A tally whose outcome is made here: the board unchanged, these messages, this audit. Stored or
// not, the store's own message follows them.
ui::TallyPage::TallyFunction tallyGiving(Reports reports, TallyAudit audit)
{
    return [reports, audit](const TallyInput& input) {
        TallyResult result;
        result.ledger = input.ledger;
        result.slip = input.slip;
        result.audit = input.audit ? audit : TallyAudit{};
        Outcome<TallyResult> outcome(std::move(result));
        outcome.reports() = reports;
        return outcome;
    };
}

class AuditFromPageOne : public WindowTest {
protected:
    ui::TallyPage* page() const { return m_window->findChild<ui::TallyPage*>(); }
    ui::AuditWindow* auditWindow() const { return m_window->findChild<ui::AuditWindow*>(); }
    QString shownSlip() const
    {
        return auditWindow()->findChild<QPlainTextEdit*>(QStringLiteral("A编辑框_明细单子"))->toPlainText();
    }
};

TEST_F(AuditFromPageOne, ButtonOpensTheLastTallysAudit)
{
    start();
    auto* button = control<QPushButton>(QStringLiteral("A按钮_查看明细"));
    EXPECT_EQ(button->text(), QStringLiteral("查看明细"));
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    // The button sits in the strip under the designed controls, inside the page.
    auto* tabs = control<QWidget>(QStringLiteral("高级选择夹1"));
    const QRect place(button->mapTo(tabs, QPoint(0, 0)), button->size());
    EXPECT_GE(place.top(), 629);
    EXPECT_LE(place.bottom(), 660);
    EXPECT_FALSE(place.intersects(QRect(816, 589, 96, 40)));

    // The real tally, slip cleared afterwards: the window shows the slip as it was tallied.
    type(SlipBox, QStringLiteral("龙马各88\n01=5 "));
    click(TallyButton);
    EXPECT_EQ(textOf(SlipBox), QString());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(auditWindow(), nullptr);
    click(QStringLiteral("A按钮_查看明细"));
    ui::AuditWindow* window = auditWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->window(), window);
    EXPECT_EQ(shownSlip(), QStringLiteral("龙马各88\n01=5 "));

    // A later tally shows in the open window without the window raising itself over the board;
    // the window stays the one window.
    m_window->activateWindow();
    QApplication::setActiveWindow(m_window.get());
    ASSERT_EQ(QApplication::activeWindow(), m_window.get());
    page()->setTallyFunction(tallyGiving({}, handMadeAudit()));
    type(SlipBox, QStringLiteral("x"));
    click(TallyButton);
    EXPECT_EQ(shownSlip(), HandMadeSlip);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), m_window.get());
    window->close();
    click(QStringLiteral("A按钮_查看明细"));
    EXPECT_EQ(auditWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(m_window->findChildren<ui::AuditWindow*>().size(), 1);
}

TEST_F(AuditFromPageOne, LastBadAmountOffersTheAudit)
{
    const Report bad(notices::BadAmount);
    const Report notSaved(notices::NotSaved);
    for (const MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "yes" : "no");
        start();
        // The total slip's board is stored nowhere, and the store says so after the tally's reports.
        page()->setTallyFunction(tallyGiving({bad, bad, bad}, handMadeAudit()));
        m_prompter.messages.clear();
        m_prompter.answers = {MessageAnswer::Ok, MessageAnswer::Ok, answer, MessageAnswer::Ok};
        click(TallyButton);

        ASSERT_EQ(m_prompter.messages.size(), 4u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(m_prompter.messages[i].icon, MessageIcon::Error);
            EXPECT_EQ(m_prompter.messages[i].title, gbk("错误"));
            EXPECT_EQ(m_prompter.messages[i].text, gbk("下注金额有错，请重新核对。"));
            EXPECT_EQ(m_prompter.messages[i].buttons, MessageButtons::Ok);
        }
        const RecordedMessage& asked = m_prompter.messages[2];
        EXPECT_EQ(asked.icon, MessageIcon::Error);
        EXPECT_EQ(asked.title, gbk("错误"));
        EXPECT_EQ(asked.text, gbk("下注金额有错，请重新核对。\r\n\r\n要打开统计明细查看出错的位置吗？"));
        EXPECT_EQ(asked.buttons, MessageButtons::YesNo);
        EXPECT_EQ(m_prompter.messages[3].text, notSaved.text());
        EXPECT_EQ(m_prompter.messages[3].buttons, MessageButtons::Ok);

        if (answer == MessageAnswer::Yes) {
            ASSERT_NE(auditWindow(), nullptr);
            EXPECT_TRUE(auditWindow()->isVisible());
            EXPECT_EQ(shownSlip(), HandMadeSlip);
        } else {
            EXPECT_TRUE(auditWindow() == nullptr || !auditWindow()->isVisible());
        }
        m_window.reset();
    }
}

// A long slip is laid out beside the window: the button returns at once and the audit follows;
// a tally that ends meanwhile brings its own audit instead.
TEST_F(AuditFromPageOne, ALongSlipsAuditFollowsAndTheLatestTallyWins)
{
    start();
    QString longSlip;
    while (longSlip.size() < 70000)
        longSlip += QStringLiteral("01各5，谢谢\n");
    type(SlipBox, longSlip);
    click(TallyButton);
    click(QStringLiteral("A按钮_查看明细"));
    ASSERT_NE(auditWindow(), nullptr);

    const QString nextSlip = longSlip + QStringLiteral("02各6，");
    type(SlipBox, nextSlip);
    click(TallyButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return auditWindow()->isVisible() && shownSlip() == nextSlip; }, 20000));
    auto* table = auditWindow()->findChild<QTableView*>(QStringLiteral("A表格_明细"));
    const int rows = table->model()->rowCount();
    EXPECT_EQ(table->model()->index(rows - 1, 2).data().toString(), QStringLiteral("02各6，"));
}

TEST_F(AuditFromPageOne, NoQuestionWithoutABadAmount)
{
    start();
    page()->setTallyFunction(tallyGiving({}, handMadeAudit()));
    click(TallyButton);
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(auditWindow(), nullptr);
}

} // namespace
} // namespace lorvane::test
