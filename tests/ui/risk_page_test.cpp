// Page 2 driven as a user drives it: the board assessed at the saved odds and rebate, the keep
// re-split, the report-up list copied, the parameters saved, and the risks read off the chart.

#include "window_fixture.h"

#include "risk/risk_notices.h"
#include "ui/grid.h"
#include "ui/number_ball.h"
#include "ui/risk_chart.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <map>

namespace lorvane::test {
namespace {

const QStringList ValueLabels{QStringLiteral("B标签_合计"), QStringLiteral("B标签_个数"),
    QStringLiteral("B标签_盈利"), QStringLiteral("B标签_亏损"), QStringLiteral("B标签_总风险"),
    QStringLiteral("B标签_平均")};

// Total 10000; at odds 40 and rebate 10 the average is 225.
const std::map<int, QString> Board{
    {7, QStringLiteral("500")}, {13, QStringLiteral("100")}, {20, QStringLiteral("9400")}};

// A number's five cells as the grid shows them: amount, risk, keep, report-up.
struct RowCase {
    int number;
    QString amount;
    QString risk;
    QString keep;
    QString reportUp;
};

class RiskPageTest : public WindowTest {
protected:
    QTableWidget* grid() const { return control<QTableWidget>(QStringLiteral("B高级表格")); }

    // By designed row: the header is row 0, so designed row r is table row r − 1.
    QString cell(int designedRow, int column) const
    {
        const QTableWidgetItem* item = grid()->item(designedRow - 1, column);
        return item == nullptr ? QString() : item->text();
    }

    QStringList numberRow(int number) const
    {
        const int row = number <= 25 ? number : number - 25;
        const int first = number <= 25 ? 1 : 6;
        return {cell(row, first), cell(row, first + 1), cell(row, first + 2), cell(row, first + 3)};
    }

    void expectRows(const std::vector<RowCase>& rows) const
    {
        for (const RowCase& r : rows)
            EXPECT_EQ(numberRow(r.number), (QStringList{r.amount, r.risk, r.keep, r.reportUp})) << r.number;
    }

    QStringList gridTexts() const
    {
        QStringList texts;
        for (int row = 0; row < grid()->rowCount(); ++row)
            for (int column = 0; column < grid()->columnCount(); ++column)
                texts << (grid()->item(row, column) == nullptr ? QString()
                                                               : grid()->item(row, column)->text());
        return texts;
    }

    QStringList labels() const
    {
        QStringList values;
        for (const QString& name : ValueLabels)
            values << textOf(name);
        return values;
    }

    void typeBoard(const std::map<int, QString>& board)
    {
        for (const auto& [number, amount] : board)
            type(QStringLiteral("HMJE%1").arg(number, 2, 10, QLatin1Char('0')), amount);
    }

    void expectOnlyMessage(const Notice& notice, std::string_view tail = {})
    {
        ASSERT_EQ(m_prompter.messages.size(), 1u);
        const RecordedMessage& shown = m_prompter.messages.front();
        EXPECT_EQ(shown.icon, notice.icon);
        EXPECT_EQ(shown.title, gbk(notice.title));
        EXPECT_EQ(shown.text, tail.empty() ? noticeText(notice) : fillNoticeText(notice, {Text(tail)}));
        EXPECT_EQ(shown.buttons, MessageButtons::Ok);
        m_prompter.messages.clear();
    }

    ui::RiskChart* chart() const { return control<ui::RiskChart>(QStringLiteral("B风险图")); }

    // Moves the mouse over the chart as a user does, a bar's centre or a place beside the bars.
    void moveMouseTo(QPointF position)
    {
        QMouseEvent move(QEvent::MouseMove, position, chart()->mapToGlobal(position), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart(), &move);
    }
};

TEST_F(RiskPageTest, AssessesTheTalliedBoardIntoGridAndLabels)
{
    start();
    type(SlipBox, QStringLiteral("07=500 13=100 20=9400#"));
    click(TallyButton);
    ASSERT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("10000"));
    m_prompter.messages.clear();

    click(QStringLiteral("B超级按钮_风险评估"));
    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_EQ(labels(),
        (QStringList{QStringLiteral("10000"), QStringLiteral("3"), QStringLiteral("47"), QStringLiteral("2"),
            QStringLiteral("-367000"), QStringLiteral("225")}));
    expectRows({
        {7, QStringLiteral("500"), QStringLiteral("-11000"), QStringLiteral("225"), QStringLiteral("275")},
        {13, QStringLiteral("100"), QStringLiteral("5000"), QStringLiteral("100"), QString()},
        {20, QStringLiteral("9400"), QStringLiteral("-367000"), QStringLiteral("225"),
            QStringLiteral("9175")},
        // No bet: an empty amount and keep, the risk of the rebate alone.
        {1, QString(), QStringLiteral("9000"), QString(), QString()},
        {25, QString(), QStringLiteral("9000"), QString(), QString()},
        {26, QString(), QStringLiteral("9000"), QString(), QString()},
        {49, QString(), QStringLiteral("9000"), QString(), QString()},
    });
    // The totals row closes the right block.
    EXPECT_EQ(cell(25, 5), QString());
    EXPECT_EQ(cell(25, 6), QString());
    EXPECT_EQ(cell(25, 7), QStringLiteral("合计"));
    EXPECT_EQ(cell(25, 8), QStringLiteral("550"));
    EXPECT_EQ(cell(25, 9), QStringLiteral("9450"));

    // Balls in the number columns, on grey in every row; figures right-aligned; bold totals.
    QTableWidget* table = grid();
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(row).arg(column).toStdString());
            const QTableWidgetItem* item = table->item(row, column);
            ASSERT_NE(item, nullptr);
            EXPECT_FALSE(item->flags() & Qt::ItemIsEditable);
            if (column % 5 == 0) {
                const int ball = column == 0 ? row + 1 : (row < 24 ? row + 26 : 0);
                EXPECT_EQ(item->data(ui::BallNumberRole).toInt(), ball);
                EXPECT_EQ(item->text(), QString());
                EXPECT_EQ(item->background().color(), QColor(236, 236, 236));
            } else {
                EXPECT_EQ(item->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
                EXPECT_EQ(item->font().bold(), row == 24 && column >= 7);
            }
        }
    }
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The whole table at one glance: every row shown, the figures in a 22-pixel line, the header 30.
    EXPECT_EQ(table->horizontalHeader()->height(), 30);
    EXPECT_LE(QFontMetrics(table->font()).height(), 22);
    EXPECT_GE(QFontMetrics(table->font()).height(), 18);
    EXPECT_EQ(table->horizontalHeader()->font(), table->font());
    EXPECT_EQ(table->columnWidth(0), 35);
    EXPECT_EQ(table->columnWidth(5), 35);
    for (int column : {1, 4, 6, 9})
        EXPECT_GE(table->columnWidth(column), 80) << column;
    const int lastRowBottom = table->rowViewportPosition(24) + table->rowHeight(24);
    EXPECT_LE(lastRowBottom, table->viewport()->height());
    EXPECT_GE(table->rowHeight(24), QFontMetrics(table->font()).height());
    EXPECT_EQ(table->verticalScrollBar()->maximum(), 0);

    // A snapshot: the board changes, the grid does not until the next press; pressing again
    // without a change gives the same page.
    const QStringList assessed = gridTexts();
    typeBoard({{7, QStringLiteral("900")}});
    EXPECT_EQ(gridTexts(), assessed);
    typeBoard({{7, QStringLiteral("500")}});
    click(QStringLiteral("B超级按钮_风险评估"));
    EXPECT_EQ(gridTexts(), assessed);
    EXPECT_TRUE(m_prompter.messages.empty());
}

TEST_F(RiskPageTest, NothingToAssessBeforeATally)
{
    start();
    click(QStringLiteral("B超级按钮_风险评估"));
    expectOnlyMessage(notices::NoRiskData);
    EXPECT_EQ(labels(), QStringList(6, QString()));
    EXPECT_EQ(gridTexts(), QStringList(250, QString()));

    // Nothing assessed yet, so no keep amount is in range and the list is empty.
    click(QStringLiteral("B超级按钮_自定义吃码"));
    expectOnlyMessage(notices::BadCustomKeep, "0");
    click(QStringLiteral("B超级按钮_复制上报数据"));
    EXPECT_EQ(m_clipboard.text(), gbk("【上报数据如下】\r\n〖合计：〗\r\n〖2024/02/10 09:05:03〗\r\n"));
    EXPECT_TRUE(m_prompter.messages.empty());

    // A board whose entries cancel out has nothing at risk either.
    typeBoard({{1, QStringLiteral("50")}, {2, QStringLiteral("-50")}});
    click(QStringLiteral("B超级按钮_风险评估"));
    expectOnlyMessage(notices::NoRiskData);
    EXPECT_EQ(gridTexts(), QStringList(250, QString()));
}

TEST_F(RiskPageTest, CustomKeepAndTheCopiedReportUpList)
{
    m_clock.time = {2025, 12, 31, 23, 59, 7};
    start();
    typeBoard(Board);
    click(QStringLiteral("B超级按钮_风险评估"));
    click(QStringLiteral("B超级按钮_复制上报数据"));
    EXPECT_EQ(m_clipboard.text(),
        gbk("【上报数据如下】\r\n07=275\r\n20=9175\r\n〖合计：9450〗\r\n〖2025/12/31 23:59:07〗\r\n"));
    const QStringList assessedLabels = labels();

    // Kept as typed, counted as its number; an amount equal to it passes "0" up, no bet keeps "0".
    type(QStringLiteral("B编辑框_自定义吃码"), QStringLiteral("１００"));
    click(QStringLiteral("B超级按钮_自定义吃码"));
    EXPECT_TRUE(m_prompter.messages.empty());
    expectRows({
        {7, QStringLiteral("500"), QStringLiteral("-11000"), QStringLiteral("１００"), QStringLiteral("400")},
        {13, QStringLiteral("100"), QStringLiteral("5000"), QStringLiteral("１００"), QStringLiteral("0")},
        {20, QStringLiteral("9400"), QStringLiteral("-367000"), QStringLiteral("１００"),
            QStringLiteral("9300")},
        {1, QString(), QStringLiteral("9000"), QStringLiteral("0"), QString()},
        {49, QString(), QStringLiteral("9000"), QStringLiteral("0"), QString()},
    });
    EXPECT_EQ(cell(25, 7), QStringLiteral("合计"));
    EXPECT_EQ(cell(25, 8), QStringLiteral("300"));
    EXPECT_EQ(cell(25, 9), QStringLiteral("9700"));
    EXPECT_EQ(labels(), assessedLabels);

    click(QStringLiteral("B超级按钮_复制上报数据"));
    EXPECT_EQ(m_clipboard.text(),
        gbk("【上报数据如下】\r\n07=400\r\n20=9300\r\n〖合计：9700〗\r\n〖2025/12/31 23:59:07〗\r\n"));

    // Out of range 1 to the largest amount: refused, the grid as it was.
    const QStringList split = gridTexts();
    for (const QString& refused : {QStringLiteral("9401"), QStringLiteral("0")}) {
        type(QStringLiteral("B编辑框_自定义吃码"), refused);
        click(QStringLiteral("B超级按钮_自定义吃码"));
        expectOnlyMessage(notices::BadCustomKeep, "9400");
        EXPECT_EQ(gridTexts(), split);
    }
    // No whole number: refused with the text as typed, the grid as it was.
    for (const char* refused : {"abc", "1OO", "100元"}) {
        type(QStringLiteral("B编辑框_自定义吃码"), QString::fromUtf8(refused));
        click(QStringLiteral("B超级按钮_自定义吃码"));
        expectOnlyMessage(notices::CustomKeepNotANumber, gbk(refused));
        EXPECT_EQ(gridTexts(), split);
    }
    // The largest amount itself is accepted.
    type(QStringLiteral("B编辑框_自定义吃码"), QStringLiteral("9400"));
    click(QStringLiteral("B超级按钮_自定义吃码"));
    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_EQ(numberRow(20),
        (QStringList{
            QStringLiteral("9400"), QStringLiteral("-367000"), QStringLiteral("9400"), QStringLiteral("0")}));

    // A new assessment brings back the split at the average.
    click(QStringLiteral("B超级按钮_风险评估"));
    EXPECT_EQ(numberRow(7),
        (QStringList{
            QStringLiteral("500"), QStringLiteral("-11000"), QStringLiteral("225"), QStringLiteral("275")}));
}

TEST_F(RiskPageTest, OddsAndRebateComeFromTheFileAndChangeOnlyWhenSaved)
{
    SettingsStore file = settingsFile();
    ASSERT_TRUE(file.writeSetting(gbk("风险参数"), gbk("赔率"), "50"));
    ASSERT_TRUE(file.writeSetting(gbk("风险参数"), gbk("回水"), "5"));
    start();
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_赔率")), QStringLiteral("50"));
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_回水")), QStringLiteral("5"));

    // 10000 × 0.95 ÷ 50.
    typeBoard(Board);
    click(QStringLiteral("B超级按钮_风险评估"));
    EXPECT_EQ(textOf(QStringLiteral("B标签_平均")), QStringLiteral("190"));

    // Typed, not saved: no effect.
    type(QStringLiteral("B编辑框_赔率"), QStringLiteral("45"));
    type(QStringLiteral("B编辑框_回水"), QStringLiteral("8"));
    click(QStringLiteral("B超级按钮_风险评估"));
    EXPECT_EQ(textOf(QStringLiteral("B标签_平均")), QStringLiteral("190"));
    EXPECT_EQ(numberRow(7)[1], QStringLiteral("-15500"));

    // Saved: in the file as typed, and in use from the next assessment on, not before.
    const QStringList before = gridTexts();
    click(QStringLiteral("B超级按钮_保存赔率回水"));
    expectOnlyMessage(notices::RiskParametersSaved);
    EXPECT_EQ(settingsFile().readSetting(gbk("风险参数"), gbk("赔率")), "45");
    EXPECT_EQ(settingsFile().readSetting(gbk("风险参数"), gbk("回水")), "8");
    EXPECT_EQ(gridTexts(), before);
    EXPECT_EQ(textOf(QStringLiteral("B标签_平均")), QStringLiteral("190"));
    click(QStringLiteral("B超级按钮_风险评估"));
    // 10000 × 0.92 ÷ 45 = 204.4; 10000 − 500 × 45 − 800.
    EXPECT_EQ(textOf(QStringLiteral("B标签_平均")), QStringLiteral("204"));
    EXPECT_EQ(numberRow(7)[1], QStringLiteral("-13300"));

    // The next start reads them back.
    m_window.reset();
    start();
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_赔率")), QStringLiteral("45"));
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_回水")), QStringLiteral("8"));
    typeBoard(Board);
    click(QStringLiteral("B超级按钮_风险评估"));
    EXPECT_EQ(textOf(QStringLiteral("B标签_平均")), QStringLiteral("204"));
}

// What counts is what this window loaded or saved: a file changed behind its back counts only from
// the next start, and the boxes keep showing the odds in force.
TEST_F(RiskPageTest, AssessesAtTheOddsInForceNotAtTheFile)
{
    start();
    typeBoard(Board);
    ASSERT_TRUE(settingsFile().writeSetting(gbk("风险参数"), gbk("赔率"), "50"));
    ASSERT_TRUE(settingsFile().writeSetting(gbk("风险参数"), gbk("回水"), "5"));
    click(QStringLiteral("B超级按钮_风险评估"));
    // 10000 × 0.9 ÷ 40, not 10000 × 0.95 ÷ 50.
    EXPECT_EQ(textOf(QStringLiteral("B标签_平均")), QStringLiteral("225"));
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_赔率")), QStringLiteral("40"));
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_回水")), QStringLiteral("10"));
}

TEST_F(RiskPageTest, RefusedOddsAndRebateAreNotSaved)
{
    start();
    typeBoard(Board);

    // Odds without a whole part would divide by zero: refused, nothing stored, nothing in use.
    type(QStringLiteral("B编辑框_赔率"), QStringLiteral("0.5"));
    type(QStringLiteral("B编辑框_回水"), QStringLiteral("5"));
    click(QStringLiteral("B超级按钮_保存赔率回水"));
    expectOnlyMessage(notices::BadOdds);
    EXPECT_EQ(settingsFile().readSetting(gbk("风险参数"), gbk("赔率")), "40");
    EXPECT_EQ(settingsFile().readSetting(gbk("风险参数"), gbk("回水")), "10");
    click(QStringLiteral("B超级按钮_风险评估"));
    EXPECT_EQ(textOf(QStringLiteral("B标签_平均")), QStringLiteral("225"));

    // Lookalike letters are no number in either box: refused with the text, nothing stored.
    type(QStringLiteral("B编辑框_赔率"), QStringLiteral("1o"));
    click(QStringLiteral("B超级按钮_保存赔率回水"));
    expectOnlyMessage(notices::OddsNotANumber, "1o");
    // The boxes go back to the odds and rebate in use.
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_赔率")), QStringLiteral("40"));
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_回水")), QStringLiteral("10"));
    type(QStringLiteral("B编辑框_赔率"), QStringLiteral("20"));
    type(QStringLiteral("B编辑框_回水"), QStringLiteral("1o"));
    click(QStringLiteral("B超级按钮_保存赔率回水"));
    expectOnlyMessage(notices::RebateNotANumber, "1o");
    EXPECT_EQ(settingsFile().readSetting(gbk("风险参数"), gbk("赔率")), "40");
    EXPECT_EQ(settingsFile().readSetting(gbk("风险参数"), gbk("回水")), "10");

    // A refused rebate leaves the odds saved before it.
    type(QStringLiteral("B编辑框_赔率"), QStringLiteral("20"));
    type(QStringLiteral("B编辑框_回水"), QStringLiteral("-1"));
    click(QStringLiteral("B超级按钮_保存赔率回水"));
    expectOnlyMessage(notices::BadRebate);
    EXPECT_EQ(settingsFile().readSetting(gbk("风险参数"), gbk("赔率")), "20");
    EXPECT_EQ(settingsFile().readSetting(gbk("风险参数"), gbk("回水")), "10");
    click(QStringLiteral("B超级按钮_风险评估"));
    // 10000 × 0.9 ÷ 20.
    EXPECT_EQ(textOf(QStringLiteral("B标签_平均")), QStringLiteral("450"));
}

TEST_F(RiskPageTest, HandEditedOddsWithoutWholePartRefuseTheAssessment)
{
    ASSERT_TRUE(settingsFile().writeSetting(gbk("风险参数"), gbk("赔率"), "0.5"));
    start();
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_赔率")), QStringLiteral("0.5"));
    typeBoard(Board);
    click(QStringLiteral("B超级按钮_风险评估"));
    expectOnlyMessage(notices::BadOdds);
    EXPECT_EQ(gridTexts(), QStringList(250, QString()));
    EXPECT_EQ(labels(), QStringList(6, QString()));
}

TEST_F(RiskPageTest, ChartShowsEveryRiskInItsBallColourWithTheKeepLine)
{
    start();
    auto* toggle = control<QPushButton>(QStringLiteral("B超级按钮_风险图"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("显示风险图"));
    ASSERT_NE(chart(), nullptr);
    EXPECT_FALSE(chart()->isVisibleTo(m_window.get()));

    typeBoard(Board);
    click(QStringLiteral("B超级按钮_风险评估"));
    click(QStringLiteral("B超级按钮_风险图"));
    EXPECT_TRUE(chart()->isVisible());
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_EQ(chart()->geometry(), grid()->geometry());
    EXPECT_EQ(toggle->text(), QStringLiteral("显示风险表"));

    // Each number's bar is its risk, in its ball's colour alone: profits reach up from the zero
    // line, losses down from it.
    const QImage shown = chart()->grab().toImage();
    const qreal scale = shown.devicePixelRatio();
    const qreal zero = chart()->yOf(0);
    for (int number = 1; number <= 49; ++number) {
        SCOPED_TRACE(number);
        const auto it = Board.find(number);
        const int amount = it == Board.end() ? 0 : it->second.toInt();
        const int risk = 10000 - amount * 40 - 1000;
        EXPECT_EQ(chart()->riskOf(number), risk);
        const QRectF bar = chart()->barArea(number);
        EXPECT_NEAR(risk < 0 ? bar.top() : bar.bottom(), zero, 0.5);
        EXPECT_NEAR(risk < 0 ? bar.bottom() : bar.top(), chart()->yOf(risk), 0.5);
        const QPointF middle = bar.center() * scale;
        EXPECT_EQ(shown.pixelColor(middle.toPoint()), ui::NumberBallPicture::colourOf(number));
    }
    EXPECT_TRUE(chart()->plotArea().contains(chart()->barArea(20)));

    // Every number is written under its own bar, and no two numbers overlap.
    const qreal barPitch = chart()->plotArea().width() / 49;
    for (int number = 1; number <= 49; ++number) {
        SCOPED_TRACE(number);
        const QRectF label = chart()->numberLabelArea(number);
        EXPECT_NEAR(label.center().x(), chart()->barArea(number).center().x(), 1.0);
        EXPECT_GE(label.top(), chart()->plotArea().bottom());
        EXPECT_TRUE(QRectF(chart()->rect()).contains(label));
        for (int other = 1; other <= 49; ++other) {
            if (other != number) {
                EXPECT_FALSE(label.intersects(chart()->numberLabelArea(other))) << other;
            }
        }
    }
    EXPECT_GT(barPitch, 8.0);

    // The value axis holds the deepest loss and the highest profit.
    EXPECT_LE(chart()->lowestValue(), -367000);
    EXPECT_GE(chart()->highestValue(), 9000);

    // At the average the keep line is where a number with 225 stands.
    ASSERT_TRUE(chart()->keepLine().has_value());
    EXPECT_EQ(chart()->keepLine()->risk, 0);
    EXPECT_TRUE(chart()->keepLegend().startsWith(QStringLiteral("吃码线")));
    EXPECT_TRUE(chart()->keepLegend().contains(QStringLiteral("吃码 225")));

    // A custom keep moves the line, not the bars.
    type(QStringLiteral("B编辑框_自定义吃码"), QStringLiteral("100"));
    click(QStringLiteral("B超级按钮_自定义吃码"));
    ASSERT_TRUE(chart()->keepLine().has_value());
    EXPECT_EQ(chart()->keepLine()->risk, 5000);
    EXPECT_TRUE(chart()->keepLegend().contains(QStringLiteral("吃码 100")));
    EXPECT_EQ(chart()->riskOf(7), -11000);

    // Hovering a bar names the number and its risk beside it, inside the plot; leaving hides it.
    EXPECT_FALSE(chart()->isHoverNoteShown());
    for (int number : {7, 49}) {
        moveMouseTo(chart()->barArea(number).center());
        EXPECT_TRUE(chart()->isHoverNoteShown());
        EXPECT_TRUE(chart()->plotArea().contains(chart()->hoverNoteArea()));
    }
    EXPECT_EQ(chart()->hoverNoteText(), QStringLiteral("49号　风险：9000"));
    moveMouseTo(chart()->barArea(7).center());
    EXPECT_EQ(chart()->hoverNoteText(), QStringLiteral("07号　风险：-11000"));
    const qreal between = (chart()->barArea(7).right() + chart()->barArea(8).left()) / 2;
    moveMouseTo(QPointF(between, chart()->barArea(7).center().y()));
    EXPECT_FALSE(chart()->isHoverNoteShown());
    moveMouseTo(chart()->barArea(7).center());
    EXPECT_TRUE(chart()->isHoverNoteShown());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart(), &leave);
    EXPECT_FALSE(chart()->isHoverNoteShown());

    // A new board, a new assessment: the chart follows while it is shown.
    typeBoard({{7, QStringLiteral("1000")}});
    click(QStringLiteral("B超级按钮_风险评估"));
    EXPECT_EQ(chart()->riskOf(7), 10500 - 40000 - 1050);

    click(QStringLiteral("B超级按钮_风险图"));
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_FALSE(chart()->isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral("显示风险图"));
}

TEST(GridTexts, FigureWiderThanItsCellIsDrawnSmallerNotCut)
{
    QFont font;
    font.setPixelSize(19);
    struct Case {
        QString text;
        int width;
    };
    for (const Case& c : {Case{QStringLiteral("-11000"), 75}, Case{QStringLiteral("-375990000"), 75},
             Case{QStringLiteral("-2147483648"), 60}, Case{QStringLiteral("号码"), 31}}) {
        SCOPED_TRACE(c.text.toStdString());
        const QFont fitted = ui::fontToFit(font, c.text, c.width);
        EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(c.text), c.width);
        if (QFontMetrics(font).horizontalAdvance(c.text) <= c.width) {
            EXPECT_EQ(fitted, font);
        } else {
            EXPECT_LT(fitted.pixelSize(), font.pixelSize());
            // As large as fits: one pixel more would not.
            QFont larger = fitted;
            larger.setPixelSize(fitted.pixelSize() + 1);
            EXPECT_GT(QFontMetrics(larger).horizontalAdvance(c.text), c.width);
        }
    }
    // A font given in points is measured in the pixels it comes out at.
    QFont points;
    points.setPointSize(40);
    EXPECT_LE(QFontMetrics(ui::fontToFit(points, QStringLiteral("-375990000"), 75))
                  .horizontalAdvance(QStringLiteral("-375990000")),
        75);
}

} // namespace
} // namespace lorvane::test
