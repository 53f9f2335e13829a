#include "ui/customers_page.h"

#include "ui/customer_list.h"
#include "ui/grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace lorvane::ui {

CustomersPage::CustomersPage(QWidget* parent)
    : DesignedPage(parent)
{
    m_customers = place(new CustomerList(canvas()), QStringLiteral("C列表框_用户"), 16, 48, 160, 544);

    auto* grid = place(
        makeGrid(51, {QStringLiteral("号码"), QStringLiteral("金额"), QStringLiteral("结算")}, canvas()),
        QStringLiteral("C高级表格"), 192, 48, 352, 544);
    grid->setColumnWidth(0, 80);
    grid->setColumnWidth(1, 120);
    grid->setColumnWidth(2, 120);

    place(new QPlainTextEdit(canvas()), QStringLiteral("C编辑框_单子内容"), 560, 48, 352, 544);

    struct Command {
        const char16_t* caption;
        const char16_t* name;
        int x;
    };
    static constexpr Command Commands[] = {
        {u"添加用户", u"C超级按钮_添加用户", 16},
        {u"删除用户", u"C超级按钮_删除用户", 144},
        {u"修改名称", u"C超级按钮_修改名称", 272},
        {u"清除数据", u"C超级按钮_清除数据", 400},
    };
    for (const Command& command : Commands)
        place(new QPushButton(QString::fromUtf16(command.caption), canvas()),
            QString::fromUtf16(command.name), command.x, 608, 112, 40);

    place(new QLabel(QStringLiteral("赔率："), canvas()), QStringLiteral("C标签1"), 528, 608, 56, 40);
    m_settlementOdds = place(
        new QLineEdit(QStringLiteral("40"), canvas()), QStringLiteral("C编辑框_结算赔率"), 584, 608, 56, 40);
    place(new QLabel(QStringLiteral("开奖号码："), canvas()), QStringLiteral("C标签2"), 656, 608, 72, 40);
    place(
        new QLineEdit(QStringLiteral("18"), canvas()), QStringLiteral("C编辑框_开奖号码"), 728, 608, 56, 40);
    place(new QPushButton(QStringLiteral("结算"), canvas()), QStringLiteral("C超级按钮_结算"), 800, 608, 112,
        40);
}

void CustomersPage::showCustomerNames(const QStringList& names)
{
    m_customers->clear();
    m_customers->addItems(names);
    m_customers->setCurrentRow(0);
}

void CustomersPage::showSettlementOdds(const QString& odds)
{
    m_settlementOdds->setText(odds);
}

} // namespace lorvane::ui
