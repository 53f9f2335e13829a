#include "ui/board_panel.h"

#include "tally/category_table.h"
#include "ui/board_model.h"
#include "ui/gbk_bridge.h"
#include "ui/number_ball.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>

namespace lorvane::ui {

namespace {

constexpr int RowHeight = 44;
constexpr int BoardTop = 65;
// Wide and tall enough for every board control at its designed place, and no wider: the customer
// list starts at x = 500.
constexpr QSize PanelSize(496, 640);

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

// An amount must be read whole: a cut "-12345678" reads as a win. The entry is right-aligned and
// its font shrinks until the text fits; what still does not fit shows whole in the tooltip.
void fitAmount(QLineEdit* entry, const QFont& base)
{
    const QString text = entry->text();
    // The frame and the line edit's own margins take about five pixels on each side.
    const int room = entry->width() - 10;
    QFont font = base;
    const bool pointSized = base.pointSizeF() > 0;
    qreal size = pointSized ? base.pointSizeF() : base.pixelSize();
    constexpr qreal Smallest = 5;
    while (QFontMetrics(font).horizontalAdvance(text) > room && size > Smallest) {
        size = std::max(Smallest, size - 0.5);
        if (pointSized)
            font.setPointSizeF(size);
        else
            font.setPixelSize(static_cast<int>(size));
    }
    if (font != entry->font())
        entry->setFont(font);
    const bool fits = QFontMetrics(font).horizontalAdvance(text) <= room;
    entry->setToolTip(fits ? QString() : text);
}

template <typename Control>
Control* placed(Control* control, const QString& objectName, int x, int y, int width, int height)
{
    control->setObjectName(objectName);
    control->setGeometry(x, y, width, height);
    return control;
}

} // namespace

BoardPanel::BoardPanel(BoardModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_zodiacYear(FixedZodiacYear)
{
    setObjectName(QStringLiteral("boardPanel"));
    resize(PanelSize);
    setStyleSheet(BoardToggleStyle);

    const auto& captions = signCaptions(m_zodiacYear);
    for (int row = 1; row <= 12; ++row) {
        auto* sign = placed(new QPushButton(fromGbk(captions[static_cast<std::size_t>(row - 1)]), this),
            QStringLiteral("肖") + twoDigits(row), 16, BoardTop + RowHeight * (row - 1), 36, 36);
        sign->setCheckable(true);
        sign->setProperty("boardToggle", true);
        connect(sign, &QPushButton::clicked, this, [this, row] { toggleSign(row); });
        m_signs[static_cast<std::size_t>(row - 1)] = sign;
    }

    for (int number = 1; number <= BetLedger::Size; ++number) {
        const QPoint at = numberPlace(number);
        auto* ball = placed(new QPushButton(this), QStringLiteral("H") + twoDigits(number), at.x(), at.y(), 36, 36);
        ball->setCheckable(true);
        ball->setProperty("boardToggle", true);
        ball->setIcon(NumberBallPicture::icon(number));
        ball->setIconSize(QSize(30, 30));
        ball->setToolTip(twoDigits(number));
        auto* entry
            = placed(new QLineEdit(this), QStringLiteral("HMJE") + twoDigits(number), at.x() + 36, at.y(), 64, 36);
        entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        connect(entry, &QLineEdit::textChanged, this, [entry, base = entry->font()] { fitAmount(entry, base); });
        connect(entry, &QLineEdit::textChanged, this, [this, number] { entryEdited(number); });
        m_numbers[static_cast<std::size_t>(number - 1)] = ball;
        m_entries[static_cast<std::size_t>(number - 1)] = entry;
    }

    m_selectAll = placed(new QCheckBox(QStringLiteral("全选"), this), QStringLiteral("A选择框_全选"), 16, 593, 80, 36);
    placed(new QLabel(QStringLiteral("合计："), this), QStringLiteral("A标签_合计"), 96, 593, 64, 36);
    m_total = placed(new QLabel(this), QStringLiteral("A标签_总金额"), 160, 593, 216, 36);

    connect(m_selectAll, &QCheckBox::clicked, this, &BoardPanel::toggleSelectAll);
    connect(&m_model, &BoardModel::ledgerChanged, this, &BoardPanel::showLedger);
    showLedger();
}

void BoardPanel::showLedger()
{
    // Compared as GBK so that an entry the model did not change keeps exactly what was typed.
    const QScopedValueRollback<bool> showing(m_showing, true);
    const BetLedger& ledger = m_model.ledger();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Text& wanted = ledger.entry(static_cast<int>(i + 1));
        if (wanted != m_shown[i]) {
            m_shown[i] = wanted;
            m_entries[i]->setText(fromGbk(wanted));
            m_entries[i]->setCursorPosition(0);
        }
    }
    m_total->setText(fromGbk(m_model.totalCaption()));
}

void BoardPanel::entryEdited(int number)
{
    if (m_showing)
        return;
    const auto i = static_cast<std::size_t>(number - 1);
    m_shown[i] = toGbk(m_entries[i]->text());
    m_model.setEntry(number, m_shown[i]);
}

NumberSelection BoardPanel::selection() const
{
    NumberSelection selected{};
    for (std::size_t i = 0; i < selected.size(); ++i)
        selected[i] = m_numbers[i]->isChecked();
    return selected;
}

void BoardPanel::clearSelection()
{
    m_selectAll->setChecked(false);
    for (QPushButton* sign : m_signs)
        sign->setChecked(false);
    for (QPushButton* number : m_numbers)
        number->setChecked(false);
}

void BoardPanel::showZodiacYear(int year)
{
    if (year == m_zodiacYear)
        return;
    m_zodiacYear = year;
    const auto& captions = signCaptions(year);
    for (std::size_t row = 0; row < m_signs.size(); ++row)
        m_signs[row]->setText(fromGbk(captions[row]));
}

void BoardPanel::toggleSign(int row)
{
    const bool on = m_signs[static_cast<std::size_t>(row - 1)]->isChecked();
    for (int number : numbersOfSign(row))
        m_numbers[static_cast<std::size_t>(number - 1)]->setChecked(on);
}

void BoardPanel::toggleSelectAll(bool ticked)
{
    if (ticked)
        selectAll();
    else
        clearSelection();
}

void BoardPanel::selectAll()
{
    for (QPushButton* sign : m_signs)
        sign->setChecked(true);
    for (QPushButton* number : m_numbers)
        number->setChecked(true);
}

} // namespace lorvane::ui
