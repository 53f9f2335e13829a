#include "ui/customers_page.h"

#include "ui/accounts_window.h"
#include "ui/book_model.h"
#include "ui/customer_list.h"
#include "ui/gbk_bridge.h"
#include "ui/grid.h"
#include "ui/long_slip.h"
#include "ui/number_ball.h"
#include "ui/settings_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace lorvane::ui {

namespace {

// The designed font height of 22 is a Windows cell height, leading included; the same letters
// are about 16 pixels as Qt measures a font, and fit the designed rows of 26.
constexpr int CellFontPixels = 16;
// As large as a designed row of 26 allows beside its grid line, so the digits stay readable.
constexpr QSize BallSize(24, 24);

// The grid's designed rows below the header; designed row r is table row r - 1.
constexpr int tableRow(int designedRow)
{
    return designedRow - 1;
}

} // namespace

CustomersPage::CustomersPage(
    WindowServices services, BookModel& book, SettingsModel& settings, QWidget* parent)
    : DesignedPage(parent)
    , m_services(services)
    , m_book(book)
    , m_settings(settings)
{
    m_customers = place(new CustomerList(canvas()), QStringLiteral("C列表框_用户"), 16, 48, 160, 544);

    m_grid = place(makeGrid(SettlementGrid::Rows,
                       {QStringLiteral("号码"), QStringLiteral("金额"), QStringLiteral("结算")}, canvas()),
        QStringLiteral("C高级表格"), 192, 48, 352, 544);
    m_grid->setColumnWidth(SettlementGrid::PictureColumn, 80);
    m_grid->setColumnWidth(SettlementGrid::AmountColumn, 120);
    m_grid->setColumnWidth(SettlementGrid::SettlementColumn, 120);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    makePictureColumn(m_grid, SettlementGrid::PictureColumn, BallSize);
    QFont cellFont = m_grid->font();
    cellFont.setPixelSize(CellFontPixels);
    m_grid->horizontalHeader()->setFont(cellFont);
    QFont totalFont = cellFont;
    totalFont.setBold(true);
    for (int row = SettlementGrid::TotalRow; row < SettlementGrid::Rows; ++row) {
        for (int column = 0; column < SettlementGrid::Columns; ++column) {
            auto* item = new QTableWidgetItem;
            item->setFont(row == SettlementGrid::TotalRow ? totalFont : cellFont);
            if (column != SettlementGrid::PictureColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(tableRow(row), column, item);
        }
    }

    m_slip = place(new QPlainTextEdit(canvas()), QStringLiteral("C编辑框_单子内容"), 560, 48, 352, 544);

    auto* add = place(new QPushButton(QStringLiteral("添加用户"), canvas()),
        QStringLiteral("C超级按钮_添加用户"), 16, 608, 112, 40);
    m_delete = place(new QPushButton(QStringLiteral("删除用户"), canvas()),
        QStringLiteral("C超级按钮_删除用户"), 144, 608, 112, 40);
    m_rename = place(new QPushButton(QStringLiteral("修改名称"), canvas()),
        QStringLiteral("C超级按钮_修改名称"), 272, 608, 112, 40);
    auto* clear = place(new QPushButton(QStringLiteral("清除数据"), canvas()),
        QStringLiteral("C超级按钮_清除数据"), 400, 608, 112, 40);

    place(new QLabel(QStringLiteral("赔率："), canvas()), QStringLiteral("C标签1"), 528, 608, 56, 40);
    m_settlementOdds = place(
        new QLineEdit(QStringLiteral("40"), canvas()), QStringLiteral("C编辑框_结算赔率"), 584, 608, 56, 40);
    place(new QLabel(QStringLiteral("开奖号码："), canvas()), QStringLiteral("C标签2"), 656, 608, 72, 40);
    m_winningNumber = place(
        new QLineEdit(QStringLiteral("18"), canvas()), QStringLiteral("C编辑框_开奖号码"), 728, 608, 56, 40);
    auto* settleButton = place(new QPushButton(QStringLiteral("结算"), canvas()),
        QStringLiteral("C超级按钮_结算"), 800, 608, 112, 40);

    // Not one of the designed controls: the strip between the slip box and 结算 is free.
    auto* accounts = place(new QPushButton(QStringLiteral("结账/账目"), canvas()),
        QStringLiteral("C按钮_账目"), 800, 592, 112, 16);
    QFont small = accounts->font();
    small.setPixelSize(11);
    accounts->setFont(small);
    connect(accounts, &QPushButton::clicked, this, &CustomersPage::openAccounts);

    // The total entry is selected from the start, so the two commands that need a customer wait.
    setCustomerButtonsEnabled(CustomerDesk::customerButtonsEnabled(0));

    connect(m_customers, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectedRow() >= 0)
            showSelected();
    });
    connect(add, &QPushButton::clicked, this, &CustomersPage::addCustomer);
    connect(m_rename, &QPushButton::clicked, this, &CustomersPage::renameCustomer);
    connect(m_delete, &QPushButton::clicked, this, &CustomersPage::deleteCustomer);
    connect(clear, &QPushButton::clicked, this, &CustomersPage::clearCustomerData);

    // Whichever page changed the book, the list and the selected entry's figures follow.
    connect(&m_book, &BookModel::listsChanged, this, &CustomersPage::showCustomerNames);
    connect(&m_book, &BookModel::customerChanged, this, &CustomersPage::showSelected);
    connect(&m_book, &BookModel::changedElsewhere, this, &CustomersPage::followElsewhere);
    connect(settleButton, &QPushButton::clicked, this, &CustomersPage::settle);
    connect(m_winningNumber, &QLineEdit::textChanged, this, &CustomersPage::checkWinningNumber);
    connect(m_settlementOdds, &QLineEdit::textChanged, this, &CustomersPage::checkSettlementOdds);
}

void CustomersPage::showCustomerNames()
{
    {
        const QSignalBlocker quiet(m_customers);
        m_customers->clear();
        m_customers->addItems(m_book.shownEntries());
        m_customers->setCurrentRow(0);
    }
    setCustomerButtonsEnabled(CustomerDesk::customerButtonsEnabled(0));
    // The list's selected entry is the total entry, and the page shows what that means.
    showSelected();
}

void CustomersPage::followElsewhere(bool listsMoved)
{
    if (listsMoved) {
        // The entry shown stays selected under its name, wherever the list now has it.
        const QList<QListWidgetItem*> selected = m_customers->selectedItems();
        const QString name = selected.isEmpty() ? QString() : selected.first()->text();
        {
            const QSignalBlocker quiet(m_customers);
            m_customers->clear();
            m_customers->addItems(m_book.shownEntries());
            m_customers->setCurrentRow(0);
        }
        const qsizetype again = m_book.shownEntries().indexOf(name);
        selectCustomer(again > 0 ? static_cast<int>(again) : 0);
    }
    showSelected();
}

void CustomersPage::showSelected()
{
    // The total entry is summed over the whole book: a page nobody looks at is brought up to date
    // when it is shown, not after every tally on page 1.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    showPage(m_book.customerPage(selectedRow()));
}

void CustomersPage::showEvent(QShowEvent* event)
{
    DesignedPage::showEvent(event);
    if (m_stale)
        showSelected();
}

std::optional<Text> CustomersPage::askName(const NameQuestion& question)
{
    return m_services.input.askText(question.title, question.prompt, question.initial);
}

bool CustomersPage::confirmed(const std::optional<Report>& question)
{
    return question
        && showReport(m_services.prompter, *question, MessageButtons::OkCancel) == MessageAnswer::Ok;
}

void CustomersPage::addCustomer()
{
    apply(m_book.addCustomer(askName(m_book.addCustomerQuestion())));
}

void CustomersPage::renameCustomer()
{
    const int row = selectedRow();
    if (const std::optional<NameQuestion> question = m_book.renameQuestion(row))
        apply(m_book.renameCustomer(row, askName(*question)));
}

void CustomersPage::deleteCustomer()
{
    const int row = selectedRow();
    if (confirmed(m_book.deleteQuestion(row)))
        apply(m_book.deleteCustomer(row));
}

void CustomersPage::clearCustomerData()
{
    const int row = selectedRow();
    if (confirmed(m_book.clearQuestion(row)))
        apply(m_book.clearCustomerData(row));
}

void CustomersPage::apply(const PageCommandOutcome& outcome)
{
    // The lists and stored figures have followed already; the page selects and shows what the
    // command names.
    if (outcome) {
        if (outcome->select)
            selectCustomer(*outcome->select);
        if (outcome->page)
            showPage(*outcome->page);
        else if (outcome->select)
            showSelected();
    }
    showReports(m_services.prompter, outcome.reports());
}

void CustomersPage::selectCustomer(int row)
{
    const QSignalBlocker quiet(m_customers);
    m_customers->setCurrentRow(row);
    setCustomerButtonsEnabled(CustomerDesk::customerButtonsEnabled(row));
}

void CustomersPage::showPage(const CustomerPageView& view)
{
    for (int row = SettlementGrid::TotalRow; row < SettlementGrid::Rows; ++row) {
        const int number = SettlementGrid::pictureNumber(row);
        QTableWidgetItem* picture = m_grid->item(tableRow(row), SettlementGrid::PictureColumn);
        picture->setIcon(number > 0 ? NumberBallPicture::icon(number) : QIcon());
        picture->setToolTip(number > 0 ? QString::asprintf("%02d", number) : QString());
    }
    showGridTexts(m_grid, view.grid, SettlementGrid::TotalRow);
    const QString slip = multiLineFromGbk(view.slip);
    m_slip->setPlainText(hasLineTooLong(slip) ? linesCut(slip) : slip);
    setCustomerButtonsEnabled(view.customerButtonsEnabled);
}

void CustomersPage::showSettlementOddsInForce()
{
    // Filled as the file held it and then checked once, as a typed change is: a stored text that
    // is no valid odds is reported, a valid one is written back unchanged.
    {
        const QSignalBlocker quiet(m_settlementOdds);
        m_settlementOdds->setText(fromGbk(m_settings.values().settlementOdds));
    }
    checkSettlementOdds();
}

int CustomersPage::selectedRow() const
{
    const QList<QListWidgetItem*> selected = m_customers->selectedItems();
    return selected.isEmpty() ? -1 : m_customers->row(selected.first());
}

void CustomersPage::setCustomerButtonsEnabled(bool enabled)
{
    m_delete->setEnabled(enabled);
    m_rename->setEnabled(enabled);
}

void CustomersPage::settle()
{
    // 结算 settles at the odds in force, which the box shows. A box that holds a text it refused is
    // settled with that text, so that the refusal is said again and nothing is settled at odds
    // other than those shown.
    const Text typed = toGbk(m_settlementOdds->text());
    const Text& inForce = m_settings.values().settlementOdds;
    const std::string_view odds = typed == inForce ? std::string_view(inForce) : std::string_view(typed);
    // What the book holds for the selected entry is what is settled, whatever the grid showed.
    const Outcome<CustomerPageView> settled
        = m_book.settle(selectedRow(), toGbk(m_winningNumber->text()), odds);
    if (!settled) {
        showReports(m_services.prompter, settled.reports());
        return;
    }
    showPage(*settled);
}

void CustomersPage::checkWinningNumber()
{
    if (const Status checked = lorvane::checkWinningNumber(toGbk(m_winningNumber->text())); !checked)
        showReports(m_services.prompter, checked.reports());
}

void CustomersPage::checkSettlementOdds()
{
    // Valid odds are in force as typed, as the box shows them.
    const Status checked = m_settings.setSettlementOdds(toGbk(m_settlementOdds->text()));
    if (!checked) {
        showReports(m_services.prompter, checked.reports());
        return;
    }
    // A file that cannot take the odds is said once, not at every key typed while it stays so.
    if (!checked.reports().empty() && !m_settlementOddsUnsaved)
        showReports(m_services.prompter, checked.reports());
    m_settlementOddsUnsaved = !checked.reports().empty();
}

void CustomersPage::openAccounts()
{
    if (!m_accounts)
        m_accounts = new AccountsWindow(m_services, m_book, m_settings, this);
    m_accounts->show();
    m_accounts->raise();
    m_accounts->activateWindow();
}

} // namespace lorvane::ui
