/*
 * Shows the closed draws, the lines of the selected draw, the customers' balances and a bar chart,
 * and turns the buttons into calls on the book. refresh() reads the book and fills the draw and
 * balance tables, then control runs on through showLines() to showChart(). A table row is also the
 * index into m_draws, m_balances or m_lines, so a table and its vector have to be refilled
 * together and in the same order. The commands take their target from the selection, check the
 * typed text, and report refusals through the prompter.
 */
#include "ui/accounts_window.h"

#include "customers/customer_notices.h"
#include "customers/draw_notices.h"
#include "customers/settlement.h"
#include "ui/book_model.h"
#include "ui/draw_chart.h"
#include "ui/gbk_bridge.h"
#include "ui/settings_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <unordered_map>

namespace lorvane::ui {

namespace {

// Starts with no rows. Whole rows are selected, one at a time, which is what lets the window take
// the row of the first selected item as the selection.
QTableWidget* table(const QStringList& captions, const QString& name, QWidget* parent)
{
    auto* grid = new QTableWidget(0, static_cast<int>(captions.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(captions);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// The row must already exist, so callers set the row count first. The grid owns the items and
// deletes the ones it replaces, so a row can be filled again and again. The first column keeps the
// default alignment; the others are set to the right.
void fillRow(QTableWidget* grid, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        if (column > 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, column, item);
    }
}

QString money(Cents cents)
{
    return fromGbk(centsText(cents));
}

QLineEdit* edit(const QString& name, int width, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFixedWidth(width);
    return box;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(name);
    return push;
}

} // namespace

// Builds and connects the widgets but reads nothing from the book; the tables stay empty until
// showEvent(). Qt::Window makes it a window of its own even when it has a parent.
AccountsWindow::AccountsWindow(WindowServices services, BookModel& book, SettingsModel& settings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_services(services)
    , m_book(book)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("账目"));
    setWindowTitle(QStringLiteral("账目"));
    resize(1000, 720);

    auto* layout = new QVBoxLayout(this);
    auto* closing = new QHBoxLayout;
    m_name = edit(QStringLiteral("账目_期号"), 110, this);
    m_number = edit(QStringLiteral("账目_开奖号码"), 50, this);
    m_odds = edit(QStringLiteral("账目_赔率"), 50, this);
    m_rebate = edit(QStringLiteral("账目_回水"), 60, this);
    // Empty: each customer at his own rate, and one who has none at page 2's 回水.
    m_rebate->setPlaceholderText(QStringLiteral("各自"));
    auto* close = button(QStringLiteral("结账"), QStringLiteral("账目_结账"), this);
    auto* undoClose = button(QStringLiteral("撤销结账"), QStringLiteral("账目_撤销结账"), this);
    closing->addWidget(new QLabel(QStringLiteral("期号："), this));
    closing->addWidget(m_name);
    closing->addWidget(new QLabel(QStringLiteral("开奖号码："), this));
    closing->addWidget(m_number);
    closing->addWidget(new QLabel(QStringLiteral("赔率："), this));
    closing->addWidget(m_odds);
    closing->addWidget(new QLabel(QStringLiteral("统一回水(%)："), this));
    closing->addWidget(m_rebate);
    closing->addWidget(close);
    closing->addWidget(undoClose);
    closing->addStretch();
    layout->addLayout(closing);

    auto* tables = new QHBoxLayout;
    m_drawTable = table({QStringLiteral("期号"), QStringLiteral("日期"), QStringLiteral("号码"),
                            QStringLiteral("下注合计"), QStringLiteral("庄家输赢")},
        QStringLiteral("账目_各期"), this);
    m_lineTable = table({QStringLiteral("用户"), QStringLiteral("下注合计"), QStringLiteral("中奖"),
                            QStringLiteral("回水"), QStringLiteral("本期输赢"), QStringLiteral("上期结余"),
                            QStringLiteral("收付款"), QStringLiteral("本期结余")},
        QStringLiteral("账目_明细"), this);
    m_balanceTable = table({QStringLiteral("用户"), QStringLiteral("结余")}, QStringLiteral("账目_结余"), this);
    // The width is shared 4 : 5 : 2, the largest part going to the line table with its eight
    // columns. In the height the tables and the chart share 3 : 2, while the rows of boxes and
    // buttons take no stretch.
    tables->addWidget(m_drawTable, 4);
    tables->addWidget(m_lineTable, 5);
    tables->addWidget(m_balanceTable, 2);
    layout->addLayout(tables, 3);

    auto* commands = new QHBoxLayout;
    m_amount = edit(QStringLiteral("账目_金额"), 80, this);
    auto* receive = button(QStringLiteral("收款"), QStringLiteral("账目_收款"), this);
    auto* payOut = button(QStringLiteral("付款"), QStringLiteral("账目_付款"), this);
    auto* undoPay = button(QStringLiteral("撤销收付款"), QStringLiteral("账目_撤销收付款"), this);
    m_customerRate = edit(QStringLiteral("账目_用户回水"), 50, this);
    auto* setRate = button(QStringLiteral("设回水"), QStringLiteral("账目_设回水"), this);
    auto* copyOne = button(QStringLiteral("复制对账单"), QStringLiteral("账目_复制对账单"), this);
    auto* copyAll = button(QStringLiteral("复制全部对账单"), QStringLiteral("账目_复制全部对账单"), this);
    commands->addWidget(new QLabel(QStringLiteral("金额："), this));
    commands->addWidget(m_amount);
    commands->addWidget(receive);
    commands->addWidget(payOut);
    commands->addWidget(undoPay);
    commands->addSpacing(16);
    commands->addWidget(new QLabel(QStringLiteral("用户回水(%)："), this));
    commands->addWidget(m_customerRate);
    commands->addWidget(setRate);
    commands->addStretch();
    commands->addWidget(copyOne);
    commands->addWidget(copyAll);
    layout->addLayout(commands);

    m_chart = new DrawChart(this);
    m_chart->setObjectName(QStringLiteral("账目_图"));
    layout->addWidget(m_chart, 2);

    connect(close, &QPushButton::clicked, this, &AccountsWindow::closeDraw);
    connect(undoClose, &QPushButton::clicked, this, &AccountsWindow::undoClose);
    // Both buttons share one handler; the flag decides the sign under which the amount is booked.
    connect(receive, &QPushButton::clicked, this, [this] { recordPayment(true); });
    connect(payOut, &QPushButton::clicked, this, [this] { recordPayment(false); });
    connect(undoPay, &QPushButton::clicked, this, &AccountsWindow::undoPayment);
    connect(setRate, &QPushButton::clicked, this, &AccountsWindow::setRebateRate);
    connect(copyOne, &QPushButton::clicked, this, &AccountsWindow::copyStatement);
    connect(copyAll, &QPushButton::clicked, this, &AccountsWindow::copyAllStatements);
    // Another draw refills the lines and then the chart; another customer changes the chart alone.
    connect(m_drawTable, &QTableWidget::itemSelectionChanged, this, &AccountsWindow::showLines);
    connect(m_balanceTable, &QTableWidget::itemSelectionChanged, this, &AccountsWindow::showChart);
    // Whatever changed the book, here or elsewhere, the window shows it.
    connect(&m_book, &BookModel::accountsChanged, this, [this] {
        // While hidden the window skips the work, since showEvent() reads everything anew anyway.
        if (isVisible())
            refresh();
    });
    connect(&m_book, &BookModel::changedElsewhere, this, [this] {
        if (isVisible())
            refresh();
    });
}

void AccountsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

// Rereads the book and rebuilds the tables while keeping the user's selection. What was selected
// is remembered as a draw and a customer, not as row numbers, because rows may shift when draws or
// customers come and go.
void AccountsWindow::refresh()
{
    // Both must be taken before m_draws and m_balances are replaced: the selection is only a row,
    // and it has its meaning in the old vectors.
    const std::optional<DrawSummary> kept = selectedDraw();
    const std::optional<Text> keptCustomer = selectedCustomer();
    Outcome<std::vector<DrawSummary>> history = m_book.drawHistory();
    // A history or balances that cannot be read show as an empty table, without a notice.
    m_draws = history ? std::move(*history) : std::vector<DrawSummary>();
    Outcome<std::vector<Balance>> balances = m_book.balances();
    m_balances = balances ? std::move(*balances) : std::vector<Balance>();

    // The name box takes the book's proposal at every refresh. The odds differ: while the window
    // is visible, odds already in the box stay, and only an empty box is filled from the settings.
    m_name->setText(fromGbk(m_book.proposedDrawName()));
    if (m_odds->text().isEmpty() || !isVisible())
        m_odds->setText(fromGbk(m_settings.values().settlementOdds));
    {
        // Without the blocker, changing rows and selection would run showChart() in the middle of
        // the refill. It ends with the block, so later clicks by the user are signalled again.
        const QSignalBlocker quiet(m_balanceTable);
        m_balanceTable->setRowCount(static_cast<int>(m_balances.size()));
        int select = -1;
        for (int row = 0; row < static_cast<int>(m_balances.size()); ++row) {
            const Balance& b = m_balances[static_cast<std::size_t>(row)];
            fillRow(m_balanceTable, row, {fromGbk(b.customer), money(b.balance)});
            if (keptCustomer && b.customer == *keptCustomer)
                select = row;
        }
        if (select >= 0)
            m_balanceTable->selectRow(select);
    }
    {
        const QSignalBlocker quiet(m_drawTable);
        m_drawTable->setRowCount(static_cast<int>(m_draws.size()));
        // Falls back to the last row when no draw was selected or the selected one is gone: with
        // 12 draws that is row 11. With no draws it is -1, and nothing is selected.
        int select = static_cast<int>(m_draws.size()) - 1;
        for (int row = 0; row < static_cast<int>(m_draws.size()); ++row) {
            const DrawSummary& d = m_draws[static_cast<std::size_t>(row)];
            fillRow(m_drawTable, row,
                {fromGbk(d.draw.name), fromGbk(formatTimestamp(d.draw.time)).left(10), fromGbk(twoDigit(d.draw.number)),
                    QString::number(d.totalBet), money(d.result)});
            if (kept && d.draw.id == kept->draw.id)
                select = row;
        }
        // What the table still has selected goes by row number, so it is dropped before the row
        // found by draw id is selected.
        m_drawTable->clearSelection();
        if (select >= 0)
            m_drawTable->selectRow(select);
    }
    // Called by hand because the selection signals were blocked above; it ends in showChart(), so
    // the chart is renewed as well.
    showLines();
}

// Returns a copy, so a command can go on using the draw after a refresh has replaced m_draws. The
// row is tested against the vector, and no selection gives nullopt.
std::optional<DrawSummary> AccountsWindow::selectedDraw() const
{
    const QList<QTableWidgetItem*> items = m_drawTable->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    const int row = items.first()->row();
    if (row < 0 || row >= static_cast<int>(m_draws.size()))
        return std::nullopt;
    return m_draws[static_cast<std::size_t>(row)];
}

// The payment and rate commands act on this customer, taken from the balance table and not from
// the line table.
std::optional<Text> AccountsWindow::selectedCustomer() const
{
    const QList<QTableWidgetItem*> items = m_balanceTable->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    const int row = items.first()->row();
    if (row < 0 || row >= static_cast<int>(m_balances.size()))
        return std::nullopt;
    return m_balances[static_cast<std::size_t>(row)].customer;
}

// Fills m_lines with every customer's line for the selected draw. With no draw selected, or lines
// that cannot be read, both m_lines and the table end up empty. The copy commands read m_lines, so
// its order has to stay that of the rows.
void AccountsWindow::showLines()
{
    m_lines.clear();
    if (const std::optional<DrawSummary> draw = selectedDraw()) {
        Outcome<std::vector<DrawLine>> lines = m_book.drawLines(draw->draw.id, std::nullopt);
        if (lines)
            m_lines = std::move(*lines);
    }
    m_lineTable->setRowCount(static_cast<int>(m_lines.size()));
    for (int row = 0; row < static_cast<int>(m_lines.size()); ++row) {
        const DrawLine& l = m_lines[static_cast<std::size_t>(row)];
        fillRow(m_lineTable, row,
            {fromGbk(l.customer), QString::number(l.totalBet), QString::number(l.payout), money(l.rebate),
                money(l.net()), money(l.previous), money(l.payments), money(l.balance)});
    }
    showChart();
}

// Draws one of two charts: the selected customer's result per draw, or, with no customer selected,
// the bookmaker's result per draw from m_draws.
void AccountsWindow::showChart()
{
    std::vector<DrawChart::Bar> bars;
    if (const std::optional<Text> customer = selectedCustomer()) {
        // The customer's result as the bookmaker books it: what the customer lost is his gain.
        const Outcome<std::vector<DrawLine>> lines = m_book.drawLines(std::nullopt, *customer);
        // A line carries only its draw's id, so the bar captions are looked up here. A draw
        // missing from m_draws gets an empty caption.
        std::unordered_map<std::int64_t, QString> names;
        for (const DrawSummary& d : m_draws)
            names.emplace(d.draw.id, fromGbk(d.draw.name));
        // If the lines cannot be read, the chart still gets the customer's title, but with no
        // bars.
        if (lines) {
            for (const DrawLine& line : *lines)
                bars.push_back({names[line.draw], line.net()});
        }
        m_chart->showBars(QStringLiteral("用户【%1】每期输赢（正数：用户输）").arg(fromGbk(*customer)), std::move(bars));
        return;
    }
    for (const DrawSummary& d : m_draws)
        bars.push_back({fromGbk(d.draw.name), d.result});
    m_chart->showBars(QStringLiteral("庄家每期输赢（回水后）"), std::move(bars));
}

// Gathers the refusals from all the boxes before showing them, so the user can correct everything
// in one go. Only when there are none does it ask for confirmation and pass the closing to the
// book.
void AccountsWindow::closeDraw()
{
    Reports refusals;
    const Outcome<std::int32_t> number = readWinningNumber(toGbk(m_number->text()));
    const Outcome<std::int32_t> odds = readSettlementOdds(toGbk(m_odds->text()));
    // The list holds pointers because a braced list of the outcomes themselves would copy them.
    for (const Outcome<std::int32_t>* read : {&number, &odds})
        refusals.insert(refusals.end(), read->reports().begin(), read->reports().end());
    // Stays nullopt when the box is empty or holds only blanks, which means no common rate. Text
    // that cannot be read is a refusal instead, so the two cases are not confused.
    std::optional<std::int64_t> rate;
    if (!m_rebate->text().trimmed().isEmpty()) {
        rate = readRebateRate(toGbk(m_rebate->text()));
        if (!rate)
            refusals.push_back(Report(notices::BadRebateRate, {toGbk(m_rebate->text())}));
    }
    const Text name = toGbk(m_name->text());
    if (name.empty())
        refusals.push_back(Report(notices::DrawNameEmpty));
    // Past this return *number and *odds are read without another test, which relies on a failed
    // reading carrying at least one report.
    if (!refusals.empty()) {
        showReports(m_services.prompter, refusals);
        return;
    }
    // One entry is not counted as a customer, so 8 entries give 7 in the question. The cast comes
    // before the subtraction: with no entries the result is -1, raised to 0 below, where an
    // unsigned size would wrap around.
    const std::int64_t customers = static_cast<std::int64_t>(m_book.entries().size()) - 1;
    const Report question(notices::ConfirmClose,
        {name, twoDigit(*number), integerToText(*odds), integerToText(std::max<std::int64_t>(customers, 0))});
    if (showReport(m_services.prompter, question, MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    // Page 2's 回水 is every customer's rate unless he has his own.
    const std::int64_t defaultRate = readRebateRate(m_settings.values().rebate).value_or(0);
    // A 回水 setting that cannot be read has become a default rate of 0 by now.
    const Outcome<DrawRecord> closed = m_book.closeDraw(name, *number, *odds, rate, defaultRate);
    if (!closed) {
        showReports(m_services.prompter, closed.reports());
        return;
    }
    // Done before the notice, so the tables are up to date when it appears. A draw selected
    // earlier stays selected, so the new one need not be.
    refresh();
    showReport(m_services.prompter, Report(notices::CloseDone, {closed->name}));
}

// Works on the selected draw, whichever it is; beyond that the window checks nothing itself and
// shows the book's refusal if there is one.
void AccountsWindow::undoClose()
{
    const std::optional<DrawSummary> draw = selectedDraw();
    if (!draw) {
        showReport(m_services.prompter, Report(notices::NoDraws));
        return;
    }
    if (showReport(m_services.prompter, Report(notices::ConfirmUndoClose, {draw->draw.name}),
            MessageButtons::OkCancel)
        != MessageAnswer::Ok)
        return;
    const Outcome<DrawRecord> undone = m_book.undoClose(draw->draw.name);
    if (!undone)
        showReports(m_services.prompter, undone.reports());
    // Also runs after a refusal, so the tables show what the book holds at that moment.
    refresh();
}

void AccountsWindow::recordPayment(bool received)
{
    const std::optional<Text> customer = selectedCustomer();
    if (!customer) {
        showReport(m_services.prompter, Report(notices::NoSuchCustomer));
        return;
    }
    const std::optional<Cents> amount = readCents(toGbk(m_amount->text()));
    // Zero and negative amounts are refused, so that the sign comes from the button alone.
    if (!amount || *amount <= 0) {
        showReport(m_services.prompter, Report(notices::BadPaymentAmount, {toGbk(m_amount->text())}));
        return;
    }
    // Money received is positive and money paid out negative: 5000 cents are passed as 5000 by 收款
    // and as -5000 by 付款. The box is cleared only on success, so a refused amount can be
    // corrected. There is no refresh() here; the tables follow when the book signals a change.
    const Outcome<Payment> paid = m_book.recordPayment(*customer, received ? *amount : -*amount);
    if (!paid)
        showReports(m_services.prompter, paid.reports());
    else
        m_amount->clear();
}

void AccountsWindow::undoPayment()
{
    const std::optional<Text> customer = selectedCustomer();
    if (!customer) {
        showReport(m_services.prompter, Report(notices::NoSuchCustomer));
        return;
    }
    // Only the customer is passed, so the choice of the payment to take back lies with the book.
    const Outcome<Payment> undone = m_book.undoPayment(*customer);
    if (!undone)
        showReports(m_services.prompter, undone.reports());
}

void AccountsWindow::setRebateRate()
{
    const std::optional<Text> customer = selectedCustomer();
    if (!customer) {
        showReport(m_services.prompter, Report(notices::NoSuchCustomer));
        return;
    }
    // Emptied: the customer goes back to page 2's 回水.
    std::optional<std::int64_t> rate;
    // Emptiness is tested first because nullopt would otherwise mean two things: a rate to be
    // removed, and a text readRebateRate() could not read.
    if (!m_customerRate->text().trimmed().isEmpty()) {
        rate = readRebateRate(toGbk(m_customerRate->text()));
        if (!rate) {
            showReport(m_services.prompter, Report(notices::BadRebateRate, {toGbk(m_customerRate->text())}));
            return;
        }
    }
    if (const Status set = m_book.setRebateRate(*customer, rate); !set)
        showReports(m_services.prompter, set.reports());
}

// Needs both a draw and a row selected in the line table; the customer selected among the balances
// plays no part. When both are missing, the notice is the one about the draw.
void AccountsWindow::copyStatement()
{
    const std::optional<DrawSummary> draw = selectedDraw();
    const QList<QTableWidgetItem*> items = m_lineTable->selectedItems();
    if (!draw || items.isEmpty() || items.first()->row() >= static_cast<int>(m_lines.size())) {
        showReport(m_services.prompter, Report(draw ? notices::NoSuchCustomer : notices::NoDraws));
        return;
    }
    m_services.clipboard.setText(
        m_book.statement(draw->draw, m_lines[static_cast<std::size_t>(items.first()->row())]));
}

void AccountsWindow::copyAllStatements()
{
    const std::optional<DrawSummary> draw = selectedDraw();
    if (!draw) {
        showReport(m_services.prompter, Report(notices::NoDraws));
        return;
    }
    // One after another, a blank line between, as they are pasted into the chat one by one.
    Text all;
    // m_lines already holds the selected draw's lines, so the statements come in the order of the
    // table, and the book is not asked for the lines again.
    for (const DrawLine& line : m_lines) {
        if (!all.empty())
            all += Text("\r\n");
        all += m_book.statement(draw->draw, line);
    }
    // A draw without lines passes an empty text to the clipboard.
    m_services.clipboard.setText(all);
}

} // namespace lorvane::ui
