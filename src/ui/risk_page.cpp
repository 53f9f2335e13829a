#include "ui/risk_page.h"

#include "ui/grid.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace lorvane::ui {

RiskPage::RiskPage(QWidget* parent)
    : DesignedPage(parent)
{
    const QStringList half{QStringLiteral("号码"), QStringLiteral("金额"), QStringLiteral("风险"),
        QStringLiteral("吃码"), QStringLiteral("上报")};
    m_grid = place(makeGrid(26, half + half, canvas()), QStringLiteral("B高级表格"), 16, 48, 720, 600);
    // Eight columns of 80 beside two of 35 leave no room for the vertical scroll bar inside 720,
    // so the figure columns share what is left and the grid never scrolls sideways.
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        if (column % 5 == 0) {
            m_grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
            m_grid->setColumnWidth(column, 35);
        } else {
            m_grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    }

    struct SummaryRow {
        const char16_t* caption;
        const char16_t* captionName;
        const char16_t* valueName;
        int y;
    };
    static constexpr SummaryRow Summary[] = {
        {u"合计：", u"B标签1", u"B标签_合计", 48},
        {u"个数：", u"B标签2", u"B标签_个数", 79},
        {u"盈利：", u"B标签3", u"B标签_盈利", 111},
        {u"亏损：", u"B标签4", u"B标签_亏损", 143},
        {u"风险：", u"B标签5", u"B标签_总风险", 175},
        {u"平均：", u"B标签6", u"B标签_平均", 207},
    };
    for (const SummaryRow& row : Summary) {
        place(new QLabel(QString::fromUtf16(row.caption), canvas()), QString::fromUtf16(row.captionName), 752,
            row.y, 48, 32);
        place(new QLabel(canvas()), QString::fromUtf16(row.valueName), 800, row.y, 112, 32);
    }

    place(new QPushButton(QStringLiteral("风险评估"), canvas()), QStringLiteral("B超级按钮_风险评估"), 752,
        247, 160, 40);
    place(new QPushButton(QStringLiteral("复制上报数据"), canvas()), QStringLiteral("B超级按钮_复制上报数据"),
        752, 295, 160, 40);
    place(new QLabel(QStringLiteral("评估赔率："), canvas()), QStringLiteral("B标签_评估赔率"), 752, 351, 88,
        40);
    m_odds = place(
        new QLineEdit(QStringLiteral("40"), canvas()), QStringLiteral("B编辑框_赔率"), 840, 351, 72, 40);
    place(new QLabel(QStringLiteral("评估回水(%)："), canvas()), QStringLiteral("B标签_评估回水"), 752, 399,
        88, 40);
    m_rebate = place(
        new QLineEdit(QStringLiteral("10"), canvas()), QStringLiteral("B编辑框_回水"), 840, 399, 72, 40);
    place(new QPushButton(QStringLiteral("保存赔率回水"), canvas()), QStringLiteral("B超级按钮_保存赔率回水"),
        752, 448, 160, 40);
    place(new QLabel(QStringLiteral("自定义吃码："), canvas()), QStringLiteral("B标签_自定义吃码"), 752, 504,
        88, 40);
    place(new QLineEdit(QStringLiteral("100"), canvas()), QStringLiteral("B编辑框_自定义吃码"), 840, 504, 72,
        40);
    place(new QPushButton(QStringLiteral("自定义吃码"), canvas()), QStringLiteral("B超级按钮_自定义吃码"),
        752, 552, 160, 40);
}

void RiskPage::showRiskParameters(const QString& odds, const QString& rebate)
{
    m_odds->setText(odds);
    m_rebate->setText(rebate);
}

} // namespace lorvane::ui
