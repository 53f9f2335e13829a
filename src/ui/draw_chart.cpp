/*
 * Draws amounts as bars around a zero line on a scale of round figures. New bars first fix the
 * scale and its ticks, then the plot rectangle, whose left edge depends on the widest tick figure,
 * and then ask for a repaint. Resizing recomputes only the rectangle. Painting and the bar
 * rectangles both read this stored state through the same value-to-pixel mapping, so they agree.
 */
#include "ui/draw_chart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lorvane::ui {

namespace {

constexpr qreal Margin = 4;
constexpr qreal BarShare = 0.7;
// The number of ticks aimed at; rounding the step and both ends changes how many are drawn.
constexpr int Ticks = 7;

const QColor ZeroLine(60, 60, 60);
const QColor GridLine(225, 225, 225);
const QColor Figures(80, 80, 80);
const QColor Gain(0x2e, 0x8b, 0x57);
const QColor Loss(0xc0, 0x39, 0x2b);

QFont sized(QFont font, int pixels, bool bold = false)
{
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// 1, 2 or 5 times a power of ten at or above x.
qreal roundUp(qreal x)
{
    // x must be above zero for the logarithm. For 258.3 the power is 100 and the leading part
    // 2.583, which gives 500.
    const qreal power = std::pow(10.0, std::floor(std::log10(x)));
    const qreal leading = x / power;
    return (leading <= 1 ? 1 : leading <= 2 ? 2 : leading <= 5 ? 5 : 10) * power;
}

QString figure(qreal value)
{
    return QString::number(std::llround(value));
}

} // namespace

DrawChart::DrawChart(QWidget* parent)
    : QWidget(parent)
    , m_titleFont(sized(font(), 14, true))
    , m_valueFont(sized(font(), 11))
    , m_nameFont(sized(font(), 11))
    , m_title(QStringLiteral("结账后在此显示每期的输赢"))
{
    // Qt no longer clears the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(160);
    layOut();
}

void DrawChart::showBars(const QString& title, std::vector<Bar> bars)
{
    if (bars.size() > MostDraws)
        bars.erase(bars.begin(), bars.end() - MostDraws);
    m_title = title;
    m_bars = std::move(bars);
    // In whole amounts: a bar's height is read off in the units the clerk counts in.
    qreal bottom = 0;
    // Both ends start at 0, so the zero line stays on the scale even when every draw gained or
    // every draw lost.
    qreal top = 0;
    for (const Bar& bar : m_bars) {
        bottom = std::min(bottom, qreal(bar.cents) / 100);
        top = std::max(top, qreal(bar.cents) / 100);
    }
    // Without this, bars that are all zero would hand roundUp a zero.
    if (top - bottom < 1)
        top = bottom + 1;
    // Results from -300 to 1250 span 1550; a sixth is 258.3, so the step is 500 and the scale runs
    // from -500 to 1500 with five ticks. A step of at least 1 keeps the figures whole.
    const qreal step = std::max(qreal(1), roundUp((top - bottom) / (Ticks - 1)));
    m_low = std::floor(bottom / step) * step;
    m_high = std::ceil(top / step) * step;
    if (m_high <= m_low)
        m_high = m_low + step;
    m_ticks.clear();
    // The half step lets in the tick at m_high even if the repeated sum lands slightly above it.
    for (qreal tick = m_low; tick <= m_high + step / 2; tick += step)
        m_ticks.push_back(tick);
    layOut();
    update();
}

QRectF DrawChart::barArea(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_bars.size()))
        return {};
    const qreal column = m_plot.width() / qreal(std::max<std::size_t>(m_bars.size(), 1));
    // In a plot 300 wide with 10 bars, a column is 30 and its bar 21, with 4.5 free on each side.
    const qreal left = m_plot.left() + column * index + column * (1 - BarShare) / 2;
    const qreal value = qreal(m_bars[static_cast<std::size_t>(index)].cents) / 100;
    const qreal zero = yOf(0);
    const qreal end = yOf(value);
    // Pixel y grows downwards, so a loss ends below the zero line; min and max keep the
    // rectangle's height from going negative. A zero result has no height.
    return QRectF(QPointF(left, std::min(zero, end)), QPointF(left + column * BarShare, std::max(zero, end)));
}

qreal DrawChart::yOf(qreal value) const
{
    // m_low falls on the plot's bottom edge and m_high on its top; the two must differ.
    return m_plot.bottom() - (value - m_low) / (m_high - m_low) * m_plot.height();
}

void DrawChart::layOut()
{
    const QFontMetricsF title(m_titleFont);
    const QFontMetricsF values(m_valueFont);
    const QFontMetricsF names(m_nameFont);
    qreal figureWidth = values.horizontalAdvance(QStringLiteral("-0"));
    for (const qreal tick : m_ticks)
        figureWidth = std::max(figureWidth, values.horizontalAdvance(figure(tick)));
    const qreal top = Margin + title.height() + Margin;
    const qreal left = Margin + figureWidth + Margin;
    const qreal bottom = height() - Margin - names.height() - Margin;
    // Keeps the plot at least one pixel high when the widget is too low for title and names.
    m_plot = QRectF(QPointF(left, top), QPointF(width() - Margin, std::max(top + 1, bottom)));
}

void DrawChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void DrawChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setFont(m_titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, Margin, width(), m_plot.top() - Margin), Qt::AlignHCenter | Qt::AlignTop, m_title);
    // Without bars only the title shows, which at first is the hint set by the constructor.
    if (m_bars.empty())
        return;

    painter.setFont(m_valueFont);
    for (const qreal tick : m_ticks) {
        const qreal y = yOf(tick);
        painter.setPen(GridLine);
        painter.drawLine(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
        painter.setPen(Figures);
        painter.drawText(QRectF(0, y - 8, m_plot.left() - Margin, 16), Qt::AlignRight | Qt::AlignVCenter,
            figure(tick));
    }

    painter.setFont(m_nameFont);
    const qreal column = m_plot.width() / qreal(m_bars.size());
    // A name wider than its column shows its end, where draws differ.
    const QFontMetricsF names(m_nameFont);
    for (int i = 0; i < static_cast<int>(m_bars.size()); ++i) {
        const Bar& bar = m_bars[static_cast<std::size_t>(i)];
        painter.fillRect(barArea(i), bar.cents >= 0 ? Gain : Loss);
        const QString name = names.elidedText(bar.name, Qt::ElideLeft, column);
        painter.setPen(Figures);
        painter.drawText(QRectF(m_plot.left() + column * i, m_plot.bottom() + Margin, column, names.height()),
            Qt::AlignHCenter | Qt::AlignTop, name);
    }
    // Drawn last, so that the line lies over the bars' edges.
    painter.setPen(QPen(ZeroLine, 1.5));
    painter.drawLine(QPointF(m_plot.left(), yOf(0)), QPointF(m_plot.right(), yOf(0)));
}

} // namespace lorvane::ui
