#include "ui/risk_chart.h"

#include "ui/number_ball.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lorvane::ui {

namespace {

constexpr int Numbers = BetLedger::Size;
constexpr qreal Margin = 4;
// The part of its column a bar fills; the rest keeps neighbouring bars apart.
constexpr qreal BarShare = 0.75;
// About this many grid lines: enough to read a bar's height off, few enough for their figures.
constexpr int Ticks = 11;

const QString Waiting = QStringLiteral("风险评估后在此显示各号码的风险");
const QString Title = QStringLiteral("各号码风险（开出该号码时的盈亏）");
const QString AxisTitle = QStringLiteral("风险");

const QColor ZeroLine(60, 60, 60);
const QColor KeepLine(0xe6, 0x7e, 0x00);
const QColor GridLine(225, 225, 225);
const QColor Figures(80, 80, 80);
const QColor NoteBackground(255, 255, 225);
const QColor NoteBorder(120, 120, 120);

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString figure(qreal value)
{
    return QString::number(std::llround(value));
}

QFont sized(QFont font, int pixels, bool bold = false)
{
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// 1, 2 or 5 times a power of ten near x: rounded up for a range, to the nearest for a step.
qreal roundNumber(qreal x, bool up)
{
    const qreal power = std::pow(10.0, std::floor(std::log10(x)));
    const qreal leading = x / power;
    qreal rounded = 10;
    if (up) {
        if (leading <= 1)
            rounded = 1;
        else if (leading <= 2)
            rounded = 2;
        else if (leading <= 5)
            rounded = 5;
    } else {
        if (leading < 1.5)
            rounded = 1;
        else if (leading < 3)
            rounded = 2;
        else if (leading < 7)
            rounded = 5;
    }
    return rounded * power;
}

} // namespace

RiskChart::RiskChart(QWidget* parent)
    : QWidget(parent)
    , m_titleFont(sized(font(), 16, true))
    , m_legendFont(sized(font(), 12))
    , m_valueFont(sized(font(), 11))
    , m_numberFont(sized(font(), 12))
    , m_noteFont(sized(font(), 14, true))
    , m_title(Waiting)
{
    // The note follows the cursor from bar to bar without a button held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    layOut();
}

void RiskChart::showRisks(const std::array<std::int32_t, Numbers>& risks, const RiskKeepLine& keepLine)
{
    // A note about a bar of the figures before would now be wrong.
    m_hovered = 0;
    m_risks = risks;
    m_keepLine = keepLine;
    m_title = Title;

    // The plot always shows 0 and the keep line, however the bars lie, with a little room beyond
    // the outermost bar, then widened to round figures.
    const auto [lowest, highest] = std::minmax_element(risks.begin(), risks.end());
    qreal bottom = std::min({qreal(0), qreal(*lowest), qreal(keepLine.risk)});
    qreal top = std::max({qreal(0), qreal(*highest), qreal(keepLine.risk)});
    if (top - bottom < 1)
        top = bottom + 1;
    const qreal room = (top - bottom) * 0.05;
    if (bottom < 0)
        bottom -= room;
    top += room;
    // Risks are whole numbers, and so is every step between grid lines.
    const qreal step = std::max(qreal(1), roundNumber(roundNumber(top - bottom, true) / (Ticks - 1), false));
    m_low = std::floor(bottom / step) * step;
    m_high = std::ceil(top / step) * step;
    m_ticks.clear();
    const auto steps = std::llround((m_high - m_low) / step);
    for (long long i = 0; i <= steps; ++i)
        m_ticks.push_back(m_low + qreal(i) * step);

    layOut();
    update();
}

std::int32_t RiskChart::riskOf(int number) const
{
    if (number < 1 || number > Numbers)
        return 0;
    return m_risks[static_cast<std::size_t>(number - 1)];
}

QString RiskChart::keepLegend() const
{
    if (!m_keepLine)
        return {};
    return QStringLiteral("吃码线：吃码 %1 的风险 %2，线以下的号码有上报")
        .arg(m_keepLine->keep)
        .arg(m_keepLine->risk);
}

void RiskChart::layOut()
{
    const QFontMetricsF title(m_titleFont);
    const QFontMetricsF legend(m_legendFont);
    const QFontMetricsF values(m_valueFont);
    const QFontMetricsF numbers(m_numberFont);

    m_legend = QRectF(Margin, Margin + title.height() + 4, width() - 2 * Margin, legend.height());
    qreal figuresWidth = 0;
    for (qreal tick : m_ticks)
        figuresWidth = std::max(figuresWidth, values.horizontalAdvance(figure(tick)));
    // The axis title stands turned on its side at the very left, the figures between it and the plot.
    const qreal left = Margin + values.height() + 4 + figuresWidth + 6;
    // Two rows of numbers under the plot, odd ones above, even ones below, so that each has the
    // width of two bars to itself.
    const qreal bottom = height() - Margin - 2 * numbers.height() - 6;
    m_plot = QRectF(QPointF(left, m_legend.bottom() + 8), QPointF(width() - 8, bottom));
}

qreal RiskChart::yOf(qreal value) const
{
    return m_plot.bottom() - (value - m_low) / (m_high - m_low) * m_plot.height();
}

qreal RiskChart::barWidth() const
{
    return m_plot.width() / Numbers * BarShare;
}

qreal RiskChart::barCentre(int number) const
{
    return m_plot.left() + m_plot.width() / Numbers * (number - 0.5);
}

QRectF RiskChart::barArea(int number) const
{
    const qreal zero = yOf(0);
    const qreal end = yOf(riskOf(number));
    const qreal half = barWidth() / 2;
    return QRectF(QPointF(barCentre(number) - half, std::min(zero, end)),
        QPointF(barCentre(number) + half, std::max(zero, end)));
}

QRectF RiskChart::numberLabelArea(int number) const
{
    const QFontMetricsF metrics(m_numberFont);
    const qreal width = metrics.horizontalAdvance(twoDigits(number));
    const qreal row = number % 2 == 1 ? 0 : metrics.height();
    return QRectF(barCentre(number) - width / 2, m_plot.bottom() + 6 + row, width, metrics.height());
}

QString RiskChart::hoverNoteText() const
{
    if (m_hovered == 0)
        return {};
    return QStringLiteral("%1号　风险：%2").arg(twoDigits(m_hovered)).arg(riskOf(m_hovered));
}

QRectF RiskChart::hoverNoteArea() const
{
    if (m_hovered == 0)
        return {};
    // Beside the tip of the bar, on whichever side of it the plot has room, and never out of it.
    const QFontMetricsF metrics(m_noteFont);
    const QSizeF size(metrics.horizontalAdvance(hoverNoteText()) + 12, metrics.height() + 8);
    const qreal tipX = barCentre(m_hovered);
    const qreal tipY = yOf(riskOf(m_hovered));
    const qreal half = barWidth() / 2;
    qreal x = tipX + half + 4;
    if (x + size.width() > m_plot.right())
        x = tipX - half - 4 - size.width();
    const qreal y = std::clamp(tipY - size.height() / 2, m_plot.top(), m_plot.bottom() - size.height());
    return QRectF(QPointF(x, y), size);
}

int RiskChart::numberAt(QPointF position) const
{
    if (!m_keepLine || !m_plot.contains(position))
        return 0;
    const int number = std::clamp(
        static_cast<int>((position.x() - m_plot.left()) / (m_plot.width() / Numbers)) + 1, 1, Numbers);
    return std::abs(position.x() - barCentre(number)) <= barWidth() / 2 ? number : 0;
}

void RiskChart::hover(int number)
{
    if (number == m_hovered)
        return;
    m_hovered = number;
    update();
}

void RiskChart::mouseMoveEvent(QMouseEvent* event)
{
    hover(numberAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void RiskChart::leaveEvent(QEvent* event)
{
    hover(0);
    QWidget::leaveEvent(event);
}

void RiskChart::resizeEvent(QResizeEvent* event)
{
    layOut();
    QWidget::resizeEvent(event);
}

void RiskChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setFont(m_titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(Margin, Margin, width() - 2 * Margin, m_legend.top() - Margin),
        Qt::AlignHCenter | Qt::AlignTop, m_title);

    QPen keepPen(KeepLine);
    keepPen.setWidthF(2.5);
    keepPen.setStyle(Qt::DashLine);
    // Only the keep line needs explaining; the colours are the balls' own.
    if (m_keepLine) {
        const QString legend = keepLegend();
        const qreal sample = 30;
        const qreal textWidth = QFontMetricsF(m_legendFont).horizontalAdvance(legend);
        const qreal start = m_legend.center().x() - (sample + 6 + textWidth) / 2;
        painter.setPen(keepPen);
        painter.drawLine(QPointF(start, m_legend.center().y()), QPointF(start + sample, m_legend.center().y()));
        painter.setFont(m_legendFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(start + sample + 6, m_legend.top(), textWidth + 1, m_legend.height()),
            Qt::AlignLeft | Qt::AlignVCenter, legend);
    }

    // The grid lines with their figures, and the axis title turned on its side beside them.
    const QFontMetricsF values(m_valueFont);
    painter.setFont(m_valueFont);
    for (qreal tick : m_ticks) {
        const qreal y = yOf(tick);
        painter.setPen(GridLine);
        painter.drawLine(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
        painter.setPen(Figures);
        painter.drawText(QRectF(Margin, y - values.height() / 2, m_plot.left() - 6 - Margin, values.height()),
            Qt::AlignRight | Qt::AlignVCenter, figure(tick));
    }
    painter.save();
    painter.translate(Margin, m_plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-m_plot.height() / 2, 0, m_plot.height(), values.height()), Qt::AlignCenter, AxisTitle);
    painter.restore();
    painter.setPen(Figures);
    painter.drawLine(m_plot.topLeft(), m_plot.bottomLeft());

    for (int number = 1; number <= Numbers; ++number) {
        if (riskOf(number) == 0)
            continue;
        const QColor colour = NumberBallPicture::colourOf(number);
        painter.setPen(QPen(colour.darker(130), 1));
        painter.setBrush(colour);
        painter.drawRect(barArea(number));
    }

    QPen zeroPen(ZeroLine);
    zeroPen.setWidthF(1.2);
    painter.setPen(zeroPen);
    painter.drawLine(QPointF(m_plot.left(), yOf(0)), QPointF(m_plot.right(), yOf(0)));
    if (m_keepLine) {
        painter.setPen(keepPen);
        const qreal y = yOf(m_keepLine->risk);
        painter.drawLine(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
    }

    painter.setFont(m_numberFont);
    for (int number = 1; number <= Numbers; ++number) {
        painter.setPen(NumberBallPicture::colourOf(number).darker(120));
        painter.drawText(numberLabelArea(number), Qt::AlignCenter, twoDigits(number));
    }

    // Drawn last, so no bar or line covers it.
    if (m_hovered != 0) {
        const QRectF note = hoverNoteArea();
        painter.setPen(NoteBorder);
        painter.setBrush(NoteBackground);
        painter.drawRect(note);
        painter.setFont(m_noteFont);
        painter.setPen(Qt::black);
        painter.drawText(note.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignVCenter, hoverNoteText());
    }
}

} // namespace lorvane::ui
