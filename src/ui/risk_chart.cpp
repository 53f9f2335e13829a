#include "ui/risk_chart.h"

#include "ui/number_ball.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace lorvane::ui {

namespace {

constexpr int Numbers = BetLedger::Size;

// On a bar-category axis a category's centre is its index, so these reach from edge to edge.
constexpr qreal LeftEdge = -0.5;
constexpr qreal RightEdge = Numbers - 0.5;

const QString Waiting = QStringLiteral("风险评估后在此显示各号码的风险");
const QString Title = QStringLiteral("各号码风险（开出该号码时的盈亏）");

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

RiskChart::RiskChart(QWidget* parent)
    : QChartView(parent)
    , m_chart(new QChart)
    , m_keepLine(new QLineSeries)
    , m_zeroLine(new QLineSeries)
    , m_numbers(new QBarCategoryAxis)
    , m_values(new QValueAxis)
{
    setRenderHint(QPainter::Antialiasing);
    setChart(m_chart);
    m_chart->setTitle(Waiting);
    QFont titleFont = font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    // Every pixel of width goes to the 49 bars.
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundRoundness(0);
    // A snapshot is read, not watched: bars that grow in would show figures that are not there yet.
    m_chart->setAnimationOptions(QChart::NoAnimation);

    m_bars = new QStackedBarSeries;
    m_bars->setBarWidth(0.75);
    for (int number = 1; number <= Numbers; ++number) {
        const QColor colour = NumberBallPicture::colourOf(number);
        const auto same = std::find_if(
            m_waves.begin(), m_waves.end(), [&](QBarSet* set) { return set->color() == colour; });
        if (same != m_waves.end())
            continue;
        auto* wave = new QBarSet(QString());
        wave->setColor(colour);
        wave->setBorderColor(colour.darker(130));
        for (int i = 0; i < Numbers; ++i)
            wave->append(0);
        m_bars->append(wave);
        m_waves.push_back(wave);
        connect(wave, &QBarSet::hovered, this, &RiskChart::showHovered);
    }
    m_chart->addSeries(m_bars);

    QPen zeroPen(QColor(60, 60, 60));
    zeroPen.setWidthF(1.2);
    m_zeroLine->setPen(zeroPen);
    m_zeroLine->append(LeftEdge, 0);
    m_zeroLine->append(RightEdge, 0);
    m_chart->addSeries(m_zeroLine);

    QPen keepPen(QColor(0xe6, 0x7e, 0x00));
    keepPen.setWidthF(2.5);
    keepPen.setStyle(Qt::DashLine);
    m_keepLine->setPen(keepPen);
    m_chart->addSeries(m_keepLine);

    QStringList categories;
    for (int number = 1; number <= Numbers; ++number)
        categories << twoDigits(number);
    m_numbers->append(categories);
    m_numbers->setGridLineVisible(false);
    // The axis would cut every label to "…": it allows each little more than a bar's width less a
    // padding on either side. The numbers are written under their bars here instead.
    m_numbers->setLabelsVisible(false);
    QFont small = font();
    small.setPixelSize(11);
    m_values->setLabelFormat(QStringLiteral("%.0f"));
    m_values->setLabelsFont(small);
    m_values->setTitleText(QStringLiteral("风险"));
    m_values->setRange(-1, 1);
    m_chart->addAxis(m_numbers, Qt::AlignBottom);
    m_chart->addAxis(m_values, Qt::AlignLeft);
    for (QAbstractSeries* series : m_chart->series()) {
        series->attachAxis(m_numbers);
        series->attachAxis(m_values);
    }

    // Odd numbers in the upper row, even ones in the lower, so that each label has two bars' width.
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    const int labelRow = QFontMetrics(labelFont).height();
    for (int number = 1; number <= Numbers; ++number) {
        auto* label = new QGraphicsSimpleTextItem(twoDigits(number), m_chart);
        label->setFont(labelFont);
        label->setBrush(NumberBallPicture::colourOf(number).darker(120));
        m_numberLabels[static_cast<std::size_t>(number - 1)] = label;
    }
    m_chart->setMargins(QMargins(4, 4, 8, 2 * labelRow + 4));

    // Hovering a bar shows a note beside it, drawn in the chart so it is there whatever the window
    // system does with tooltips.
    m_callout = new QGraphicsRectItem(m_chart);
    m_callout->setBrush(QColor(255, 255, 225));
    m_callout->setPen(QPen(QColor(120, 120, 120)));
    m_callout->setZValue(10);
    m_calloutText = new QGraphicsSimpleTextItem(m_callout);
    QFont calloutFont = font();
    calloutFont.setPixelSize(14);
    calloutFont.setBold(true);
    m_calloutText->setFont(calloutFont);
    m_callout->hide();
    connect(m_chart, &QChart::plotAreaChanged, this, &RiskChart::placeNumberLabels);

    // Only the keep line needs explaining; the colours are the balls' own. It stands above the plot,
    // out of the way of the numbers.
    m_chart->legend()->setAlignment(Qt::AlignTop);
    for (QLegendMarker* marker : m_chart->legend()->markers()) {
        if (marker->series() != m_keepLine)
            marker->setVisible(false);
    }
    m_keepLine->setVisible(false);
}

void RiskChart::showRisks(const std::array<std::int32_t, Numbers>& risks, const RiskKeepLine& keepLine)
{
    // A note about a bar of the figures before would now be wrong.
    m_callout->hide();
    m_risks = risks;
    for (int number = 1; number <= Numbers; ++number) {
        const QColor colour = NumberBallPicture::colourOf(number);
        for (QBarSet* wave : m_waves)
            wave->replace(
                number - 1, wave->color() == colour ? risks[static_cast<std::size_t>(number - 1)] : 0);
    }

    m_keepLine->replace(QList<QPointF>{QPointF(LeftEdge, keepLine.risk), QPointF(RightEdge, keepLine.risk)});
    m_keepLine->setName(QStringLiteral("吃码线：吃码 %1 的风险 %2，线以下的号码有上报")
                            .arg(keepLine.keep)
                            .arg(keepLine.risk));
    m_keepLine->setVisible(true);
    // Hiding and showing a series brings its marker back.
    for (QLegendMarker* marker : m_chart->legend()->markers())
        marker->setVisible(marker->series() == m_keepLine);
    m_chart->setTitle(Title);

    // The axis always shows 0 and the keep line, however the bars lie.
    const auto [low, high] = std::minmax_element(risks.begin(), risks.end());
    qreal bottom = std::min({qreal(0), qreal(*low), qreal(keepLine.risk)});
    qreal top = std::max({qreal(0), qreal(*high), qreal(keepLine.risk)});
    if (top - bottom < 1)
        top = bottom + 1;
    const qreal room = (top - bottom) * 0.05;
    m_values->setRange(bottom < 0 ? bottom - room : bottom, top + room);
    // Nice steps from about ten ticks, so the axis does not stretch far beyond the bars.
    m_values->setTickCount(11);
    m_values->applyNiceNumbers();
}

void RiskChart::placeNumberLabels(const QRectF& plotArea)
{
    const qreal gap = 6;
    for (int number = 1; number <= Numbers; ++number) {
        QGraphicsSimpleTextItem* label = m_numberLabels[static_cast<std::size_t>(number - 1)];
        const qreal centre = m_chart->mapToPosition(QPointF(number - 1, 0), m_bars).x();
        const QRectF box = label->boundingRect();
        const qreal row = number % 2 == 1 ? 0 : box.height();
        label->setPos(centre - box.width() / 2, plotArea.bottom() + gap + row);
    }
}

QString RiskChart::hoverText(int number) const
{
    if (number < 1 || number > Numbers)
        return {};
    return QStringLiteral("%1号　风险：%2")
        .arg(twoDigits(number))
        .arg(m_risks[static_cast<std::size_t>(number - 1)]);
}

bool RiskChart::isHoverNoteShown() const
{
    return m_callout->isVisible();
}

QString RiskChart::hoverNoteText() const
{
    return m_calloutText->text();
}

QRectF RiskChart::hoverNoteArea() const
{
    return m_callout->sceneBoundingRect();
}

void RiskChart::showHovered(bool inside, int index)
{
    if (!inside) {
        m_callout->hide();
        return;
    }
    // Beside the tip of the bar, on whichever side of it the plot has room.
    m_calloutText->setText(hoverText(index + 1));
    const QRectF text = m_calloutText->boundingRect();
    const QSizeF size = text.size() + QSizeF(12, 8);
    m_calloutText->setPos(6, 4);
    m_callout->setRect(QRectF(QPointF(0, 0), size));
    const QRectF plot = m_chart->plotArea();
    const qreal risk = m_risks[static_cast<std::size_t>(index)];
    const QPointF tip = m_chart->mapToPosition(QPointF(index, risk), m_bars);
    const qreal halfBar = plot.width() / Numbers / 2;
    qreal x = tip.x() + halfBar + 4;
    if (x + size.width() > plot.right())
        x = tip.x() - halfBar - 4 - size.width();
    const qreal y = std::clamp(tip.y() - size.height() / 2, plot.top(), plot.bottom() - size.height());
    m_callout->setPos(x, y);
    m_callout->show();
}

} // namespace lorvane::ui
