#include "ui/risk_page.h"

#include "risk/risk_notices.h"
#include "ui/board_model.h"
#include "ui/gbk_bridge.h"
#include "ui/grid.h"
#include "ui/risk_chart.h"
#include "ui/settings_model.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace lorvane::ui {

namespace {

const QColor BallBackground(236, 236, 236);
constexpr int BallColumnWidth = 35;
// A font height in the Windows sense: the whole line, ascent and descent, in pixels.
constexpr int GridFontHeight = 22;

const QString ShowChart = QStringLiteral("显示风险图");
const QString ShowGrid = QStringLiteral("显示风险表");

// The largest font of the family whose line is no taller than `height`, so that the 25 rows
// sharing the designed height show every figure whole.
QFont fontOfHeight(QFont font, int height)
{
    for (int pixels = height; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= height)
            break;
    }
    return font;
}

bool isBallColumn(int column)
{
    return column % RiskGrid::BlockColumns == RiskGrid::Ball;
}

} // namespace

RiskPage::RiskPage(WindowServices services, const BoardModel& board, SettingsModel& settings, QWidget* parent)
    : DesignedPage(parent)
    , m_services(services)
    , m_board(board)
    , m_settings(settings)
{
    QStringList captions;
    for (const Text& caption : RiskGrid::headerCaptions())
        captions << fromGbk(caption);
    m_grid = place(
        makeGrid(RiskGrid::Rows + 1, captions, canvas()), QStringLiteral("B高级表格"), 16, 48, 720, 600);
    m_grid->setFont(fontOfHeight(m_grid->font(), GridFontHeight));
    makeTextsFit(m_grid);
    // The header row is a row of the designed grid and shows in the same font, except where a
    // caption is wider than its narrow ball column.
    m_grid->horizontalHeader()->setFont(m_grid->font());
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->horizontalHeader()->setMinimumSectionSize(BallColumnWidth);
    // The 25 rows share what the header leaves of the designed height, so the whole table is seen
    // at once and no scroll bar takes width from the figures.
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The figure columns share the width beside the two ball columns evenly, about 80 each.
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        if (isBallColumn(column)) {
            m_grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
            m_grid->setColumnWidth(column, BallColumnWidth);
            makeBallColumn(m_grid, column);
            QTableWidgetItem* header = m_grid->horizontalHeaderItem(column);
            header->setFont(fontToFit(m_grid->font(), header->text(), BallColumnWidth - 4));
        } else {
            m_grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    }

    // The chart stands where the grid stands and is shown instead of it.
    m_chart = place(new RiskChart(canvas()), QStringLiteral("B风险图"), 16, 48, 720, 600);
    m_chart->hide();

    struct SummaryRow {
        const char16_t* captionName;
        const char16_t* valueName;
        int y;
    };
    static constexpr SummaryRow Summary[] = {
        {u"B标签1", u"B标签_合计", 48},
        {u"B标签2", u"B标签_个数", 79},
        {u"B标签3", u"B标签_盈利", 111},
        {u"B标签4", u"B标签_亏损", 143},
        {u"B标签5", u"B标签_总风险", 175},
        {u"B标签6", u"B标签_平均", 207},
    };
    const RiskLabels& summaryCaptions = riskLabelCaptions();
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const SummaryRow& row = Summary[i];
        place(new QLabel(fromGbk(summaryCaptions[i]), canvas()), QString::fromUtf16(row.captionName), 752,
            row.y, 48, 32);
        m_values[i] = place(new QLabel(canvas()), QString::fromUtf16(row.valueName), 800, row.y, 112, 32);
    }

    auto* assess = place(new QPushButton(QStringLiteral("风险评估"), canvas()),
        QStringLiteral("B超级按钮_风险评估"), 752, 247, 160, 40);
    auto* copy = place(new QPushButton(QStringLiteral("复制上报数据"), canvas()),
        QStringLiteral("B超级按钮_复制上报数据"), 752, 295, 160, 40);
    place(new QLabel(QStringLiteral("评估赔率："), canvas()), QStringLiteral("B标签_评估赔率"), 752, 351, 88,
        40);
    m_odds = place(
        new QLineEdit(QStringLiteral("40"), canvas()), QStringLiteral("B编辑框_赔率"), 840, 351, 72, 40);
    place(new QLabel(QStringLiteral("评估回水(%)："), canvas()), QStringLiteral("B标签_评估回水"), 752, 399,
        88, 40);
    m_rebate = place(
        new QLineEdit(QStringLiteral("10"), canvas()), QStringLiteral("B编辑框_回水"), 840, 399, 72, 40);
    auto* save = place(new QPushButton(QStringLiteral("保存赔率回水"), canvas()),
        QStringLiteral("B超级按钮_保存赔率回水"), 752, 448, 160, 40);
    place(new QLabel(QStringLiteral("自定义吃码："), canvas()), QStringLiteral("B标签_自定义吃码"), 752, 504,
        88, 40);
    m_keep = place(new QLineEdit(QStringLiteral("100"), canvas()), QStringLiteral("B编辑框_自定义吃码"), 840,
        504, 72, 40);
    auto* keep = place(new QPushButton(QStringLiteral("自定义吃码"), canvas()),
        QStringLiteral("B超级按钮_自定义吃码"), 752, 552, 160, 40);
    // The one free strip of the page, under the commands and beside the grid's last rows.
    m_chartToggle
        = place(new QPushButton(ShowChart, canvas()), QStringLiteral("B超级按钮_风险图"), 752, 600, 160, 40);

    connect(assess, &QPushButton::clicked, this, &RiskPage::assessRisk);
    connect(copy, &QPushButton::clicked, this, &RiskPage::copyReportUp);
    connect(save, &QPushButton::clicked, this, &RiskPage::saveRiskParameters);
    connect(keep, &QPushButton::clicked, this, &RiskPage::applyCustomKeep);
    connect(m_chartToggle, &QPushButton::clicked, this, &RiskPage::toggleChart);
    connect(&m_settings, &SettingsModel::changed, this, &RiskPage::showParametersInForce);
    showParametersInForce();
}

RiskParameters RiskPage::parametersInForce() const
{
    return {m_settings.values().odds, m_settings.values().rebate};
}

void RiskPage::showParametersInForce()
{
    // Other settings change as the user types them on page 4; the boxes here keep what is typed
    // in them until their own values in force change.
    RiskParameters inForce = parametersInForce();
    if (inForce.odds == m_shownInForce.odds && inForce.rebate == m_shownInForce.rebate)
        return;
    m_odds->setText(fromGbk(inForce.odds));
    m_rebate->setText(fromGbk(inForce.rebate));
    m_shownInForce = std::move(inForce);
}

void RiskPage::assessRisk()
{
    if (const Status assessed = m_desk.assessRisk(m_board.ledger(), parametersInForce()); !assessed)
        showReports(m_services.prompter, assessed.reports());
    else
        showAssessment();
}

void RiskPage::applyCustomKeep()
{
    if (const Status kept = m_desk.applyCustomKeep(toGbk(m_keep->text())); !kept)
        showReports(m_services.prompter, kept.reports());
    else
        showAssessment();
}

void RiskPage::copyReportUp()
{
    m_services.clipboard.setText(m_desk.reportUpText(m_services.clock.now()));
}

void RiskPage::saveRiskParameters()
{
    // The grid keeps the figures of the last assessment until the next one. What was stored is in
    // force at once, the odds also when the rebate is then refused.
    const Status saved = m_settings.saveRiskParameters(toGbk(m_odds->text()), toGbk(m_rebate->text()));
    const RiskParameters working = parametersInForce();
    // The boxes show the odds and rebate in use: a refused text never stands there as if it were.
    if (!saved) {
        m_odds->setText(fromGbk(working.odds));
        m_rebate->setText(fromGbk(working.rebate));
    }
    showReports(m_services.prompter, saved.reports());
}

void RiskPage::toggleChart()
{
    const bool toChart = m_chart->isHidden();
    m_chart->setVisible(toChart);
    m_grid->setVisible(!toChart);
    m_chartToggle->setText(toChart ? ShowGrid : ShowChart);
}

void RiskPage::makeCells()
{
    QFont bold = m_grid->font();
    bold.setBold(true);
    for (int row = 0; row < RiskGrid::Rows; ++row) {
        for (int column = 0; column < RiskGrid::Columns; ++column) {
            auto* item = new QTableWidgetItem;
            // Figures to read and select, never to edit: the next command rewrites them all.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (isBallColumn(column)) {
                item->setBackground(BallBackground);
                if (const int number = RiskGrid::ballNumber(row, column))
                    item->setData(BallNumberRole, number);
            } else {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (row == RiskGrid::TotalsRow && column >= RiskGrid::TotalsCaptionColumn)
                item->setFont(bold);
            m_grid->setItem(row, column, item);
        }
    }
}

void RiskPage::showAssessment()
{
    // The cells appear with the first assessment: until then the grid shows no balls either.
    if (m_grid->item(0, 0) == nullptr)
        makeCells();
    showGridTexts(m_grid, m_desk.grid(), 0);

    const RiskLabels& labels = m_desk.labels();
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(fromGbk(labels[i]));

    if (const std::optional<RiskKeepLine>& keepLine = m_desk.keepLine())
        m_chart->showRisks(m_desk.risks(), *keepLine);
}

} // namespace lorvane::ui
