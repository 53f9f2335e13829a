#include "ui/tally_page.h"

#include "board/board_notices.h"
#include "tally/category_table.h"
#include "tally/tally_notices.h"
#include "ui/gbk_bridge.h"
#include "ui/number_ball.h"
#include "ui/settings_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace lorvane::ui {

namespace {

// What the slip box shows before the first slip: how to write the two bet formats.
const QString FormatHelp = QStringLiteral(
    "　　两种格式具体说明：\n"
    "\n"
    "　　格式一：“各**”。\n"
    "\n"
    "　　支持自定义为：各80、各号100、各数150……。\n"
    "　　注意：\n"
    "　　1.下注金额前面必须含有“各”或“各号、各数”等关键字；\n"
    "　　2.金额必须为半角数字（如“各80”，不支持“各十五块”）；如果金额是负数（如：各-90），则表示各减90。。\n"
    "\n"
    "\n"
    "　　格式二：“号码=金额”。\n"
    "\n"
    "　　如“01=58 02=68发03=88财”。\n"
    "　　注意：\n"
    "　　1.“=”左右两边不能含有其它字符（如“01 = 50”将不能识别）；\n"
    "　　2.金额后面必须有其它字符隔开，如“01=58/02=68#”。\n"
    "\n"
    "　　支持两种格式混合统计。如“龙马各88，18=99发财”。\n");

constexpr int RowHeight = 44;
constexpr int BoardTop = 65;

QPoint numberPlace(int number)
{
    // Number 49 closes the first row's sign on a row of its own under the fourth column.
    if (number == 49)
        return {384, 593};
    const int column = (number - 1) / 12;
    const int row = (number - 1) % 12;
    return {60 + 108 * column, BoardTop + RowHeight * row};
}

// The style's own pressed look is too faint to tell a selected number at a glance; selected
// balls and signs get a strong amber ground instead.
const QString BoardToggleStyle = QStringLiteral(
    "QPushButton[boardToggle=\"true\"] {"
    " border: 1px solid #a8a8a8; border-radius: 4px; background: #f7f7f7; }"
    "QPushButton[boardToggle=\"true\"]:hover { border-color: #3d7fd6; }"
    "QPushButton[boardToggle=\"true\"]:checked { border: 2px solid #c77800; background: #ffc233; }");

QString twoDigits(int number)
{
    return QString::asprintf("%02d", number);
}

} // namespace

TallyPage::TallyPage(
    WindowServices services, const SettingsPage& settings, SettingsStore& store, QWidget* parent)
    : DesignedPage(parent)
    , m_services(services)
    , m_settings(settings)
    , m_store(store)
    , m_engine(services.prompter)
{
    canvas()->setStyleSheet(BoardToggleStyle);
    const auto& captions = signCaptions();
    for (int row = 1; row <= 12; ++row) {
        auto* sign = place(new QPushButton(fromGbk(captions[static_cast<std::size_t>(row - 1)]), canvas()),
            QStringLiteral("肖") + twoDigits(row), 16, BoardTop + RowHeight * (row - 1), 36, 36);
        sign->setCheckable(true);
        sign->setProperty("boardToggle", true);
        connect(sign, &QPushButton::clicked, this, [this, row] { toggleSign(row); });
        m_signs[static_cast<std::size_t>(row - 1)] = sign;
    }

    for (int number = 1; number <= BetLedger::Size; ++number) {
        const QPoint at = numberPlace(number);
        auto* ball = place(
            new QPushButton(canvas()), QStringLiteral("H") + twoDigits(number), at.x(), at.y(), 36, 36);
        ball->setCheckable(true);
        ball->setProperty("boardToggle", true);
        ball->setIcon(NumberBallPicture::icon(number));
        ball->setIconSize(QSize(30, 30));
        ball->setToolTip(twoDigits(number));
        auto* entry = place(
            new QLineEdit(canvas()), QStringLiteral("HMJE") + twoDigits(number), at.x() + 36, at.y(), 64, 36);
        connect(entry, &QLineEdit::textChanged, this, &TallyPage::recomputeTotal);
        m_numbers[static_cast<std::size_t>(number - 1)] = ball;
        m_entries[static_cast<std::size_t>(number - 1)] = entry;
    }

    m_selectAll = place(
        new QCheckBox(QStringLiteral("全选"), canvas()), QStringLiteral("A选择框_全选"), 16, 593, 80, 36);
    place(new QLabel(QStringLiteral("合计："), canvas()), QStringLiteral("A标签_合计"), 96, 593, 64, 36);
    m_total = place(new QLabel(canvas()), QStringLiteral("A标签_总金额"), 160, 593, 216, 36);

    m_customers = place(new QListWidget(canvas()), QStringLiteral("A列表框_用户"), 500, 65, 108, 448);
    m_customers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_slip
        = place(new QPlainTextEdit(FormatHelp, canvas()), QStringLiteral("A编辑框_单子"), 616, 65, 296, 448);

    auto* clearAll = place(new QPushButton(QStringLiteral("全清"), canvas()),
        QStringLiteral("A超级按钮_全清"), 500, 533, 72, 40);
    auto* clearSlipButton = place(new QPushButton(QStringLiteral("清单"), canvas()),
        QStringLiteral("A超级按钮_清单"), 585, 533, 72, 40);
    auto* subtract = place(new QPushButton(QStringLiteral("-减少"), canvas()),
        QStringLiteral("A超级按钮_减少"), 670, 533, 72, 40);
    m_amount = place(new QLineEdit(canvas()), QStringLiteral("A编辑框_增加减少金额"), 755, 533, 72, 40);
    auto* add = place(new QPushButton(QStringLiteral("+增加"), canvas()), QStringLiteral("A超级按钮_增加"),
        840, 533, 72, 40);
    auto* copy = place(new QPushButton(QStringLiteral("复制"), canvas()), QStringLiteral("A超级按钮_复制"),
        500, 589, 96, 40);
    place(new QPushButton(QStringLiteral("显示总单"), canvas()), QStringLiteral("A超级按钮_显示总单"), 605,
        589, 96, 40);
    auto* paste = place(new QPushButton(QStringLiteral("粘贴单子"), canvas()),
        QStringLiteral("A超级按钮_粘贴单子"), 710, 589, 96, 40);
    m_tallyButton = place(new QPushButton(QStringLiteral("统计"), canvas()), QStringLiteral("A超级按钮_统计"),
        816, 589, 96, 40);

    connect(m_selectAll, &QCheckBox::clicked, this, &TallyPage::toggleSelectAll);
    connect(clearAll, &QPushButton::clicked, this, &TallyPage::clearBoard);
    connect(clearSlipButton, &QPushButton::clicked, this, &TallyPage::clearSlip);
    connect(subtract, &QPushButton::clicked, this, [this] { adjust(false); });
    connect(add, &QPushButton::clicked, this, [this] { adjust(true); });
    connect(copy, &QPushButton::clicked, this, &TallyPage::copyResultText);
    connect(paste, &QPushButton::clicked, this, &TallyPage::pasteSlip);
    connect(m_tallyButton, &QPushButton::clicked, this, &TallyPage::tally);
}

void TallyPage::showCustomerNames(const QStringList& names)
{
    m_customers->clear();
    m_customers->addItems(names);
    m_customers->setCurrentRow(0);
}

void TallyPage::tally()
{
    // A message box inside the passes runs its own event loop; a second press arriving there
    // must not start a tally over the same board.
    if (m_tallying)
        return;
    const QScopedValueRollback busy(m_tallying, true);
    m_tallyButton->setEnabled(false);

    const Text slip = multiLineToGbk(m_slip->toPlainText());
    const BetLedger before = ledger();
    BetLedger after = before;
    m_engine.run(slip, m_settings.keywordText(), m_store.filterBracketsSetting(), after);
    showLedger(before, after);

    if (selectedCustomerRow() == 0)
        showNotice(m_services.prompter, notices::NotSaved);

    const Text slipAfter = slipAfterTally(slip, m_settings.autoClear(), m_services.clock.now());
    m_slip->setPlainText(multiLineFromGbk(slipAfter));
    m_slip->moveCursor(QTextCursor::End);
    m_slip->verticalScrollBar()->setValue(m_slip->verticalScrollBar()->maximum());
    m_tallyButton->setEnabled(true);
}

void TallyPage::recomputeTotal()
{
    m_total->setText(fromGbk(totalCaption(ledger())));
}

void TallyPage::toggleSign(int row)
{
    const bool on = m_signs[static_cast<std::size_t>(row - 1)]->isChecked();
    for (int number : numbersOfSign(row))
        m_numbers[static_cast<std::size_t>(number - 1)]->setChecked(on);
}

void TallyPage::toggleSelectAll(bool ticked)
{
    if (ticked)
        selectAll();
    else
        clearSelection();
}

void TallyPage::selectAll()
{
    for (QPushButton* sign : m_signs)
        sign->setChecked(true);
    for (QPushButton* number : m_numbers)
        number->setChecked(true);
}

void TallyPage::clearSelection()
{
    m_selectAll->setChecked(false);
    for (QPushButton* sign : m_signs)
        sign->setChecked(false);
    for (QPushButton* number : m_numbers)
        number->setChecked(false);
}

void TallyPage::adjust(bool upward)
{
    const BetLedger before = ledger();
    BetLedger after = before;
    adjustSelected(after, selection(), toGbk(m_amount->text()), upward);
    showLedger(before, after);
    clearSelection();
}

void TallyPage::clearBoard()
{
    clearSelection();
    const BetLedger before = ledger();
    BetLedger after = before;
    lorvane::clearBoard(after);
    showLedger(before, after);
    // Emptying an already empty board writes nothing, yet the total must end showing 0.
    recomputeTotal();
}

void TallyPage::clearSlip()
{
    m_slip->clear();
}

void TallyPage::pasteSlip()
{
    m_slip->setPlainText(multiLineFromGbk(m_services.clipboard.text()));
}

void TallyPage::copyResultText()
{
    const Text total = toGbk(m_total->text());
    if (!hasTallyResult(total)) {
        showNotice(m_services.prompter, notices::NothingToCopy);
        return;
    }
    m_services.clipboard.setText(resultText(ledger(), total, selectedCustomerName(), m_services.clock.now()));
}

BetLedger TallyPage::ledger() const
{
    BetLedger result;
    for (int number = 1; number <= BetLedger::Size; ++number)
        result.setEntry(number, toGbk(m_entries[static_cast<std::size_t>(number - 1)]->text()));
    return result;
}

void TallyPage::showLedger(const BetLedger& before, const BetLedger& after)
{
    // Compared as GBK so that an entry the operation left alone keeps exactly what was typed.
    for (int number = 1; number <= BetLedger::Size; ++number) {
        if (after.entry(number) != before.entry(number))
            m_entries[static_cast<std::size_t>(number - 1)]->setText(fromGbk(after.entry(number)));
    }
}

NumberSelection TallyPage::selection() const
{
    NumberSelection selected{};
    for (std::size_t i = 0; i < selected.size(); ++i)
        selected[i] = m_numbers[i]->isChecked();
    return selected;
}

int TallyPage::selectedCustomerRow() const
{
    const QList<QListWidgetItem*> selected = m_customers->selectedItems();
    return selected.isEmpty() ? -1 : m_customers->row(selected.first());
}

Text TallyPage::selectedCustomerName() const
{
    const QList<QListWidgetItem*> selected = m_customers->selectedItems();
    return selected.isEmpty() ? Text() : toGbk(selected.first()->text());
}

} // namespace lorvane::ui
