#include "ui/risk_chart.h"

#include "ui/number_ball.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCursor>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QToolTip>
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
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    // A snapshot is read, not watched: bars that grow in would show figures that are not there yet.
    m_chart->setAnimationOptions(QChart::NoAnimation);

    auto* bars = new QStackedBarSeries;
    bars->setBarWidth(0.75);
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
        bars->append(wave);
        m_waves.push_back(wave);
        connect(wave, &QBarSet::hovered, this, &RiskChart::showHovered);
    }
    m_chart->addSeries(bars);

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
    QFont small = font();
    small.setPixelSize(11);
    m_numbers->setLabelsFont(small);
    m_numbers->setLabelsAngle(-90);
    m_numbers->setGridLineVisible(false);
    m_numbers->setTitleText(QStringLiteral("号码"));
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

    // Only the keep line needs explaining; the colours are the balls' own.
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    for (QLegendMarker* marker : m_chart->legend()->markers()) {
        if (marker->series() != m_keepLine)
            marker->setVisible(false);
    }
    m_keepLine->setVisible(false);
}

void RiskChart::showRisks(const std::array<std::int32_t, Numbers>& risks, const RiskKeepLine& keepLine)
{
    m_risks = risks;
    for (int number = 1; number <= Numbers; ++number) {
        const QColor colour = NumberBallPicture::colourOf(number);
        for (QBarSet* wave : m_waves)
            wave->replace(number - 1, wave->color() == colour ? risks[static_cast<std::size_t>(number - 1)] : 0);
    }

    m_keepLine->replace(
        QList<QPointF>{QPointF(LeftEdge, keepLine.risk), QPointF(RightEdge, keepLine.risk)});
    m_keepLine->setName(QStringLiteral("吃码线：吃码 %1 的风险 %2，线下的号码有上报")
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
    m_values->applyNiceNumbers();
}

QString RiskChart::hoverText(int number) const
{
    if (number < 1 || number > Numbers)
        return {};
    return QStringLiteral("%1号　风险：%2").arg(twoDigits(number)).arg(m_risks[static_cast<std::size_t>(number - 1)]);
}

void RiskChart::showHovered(bool inside, int index)
{
    if (inside)
        QToolTip::showText(QCursor::pos(), hoverText(index + 1), this);
    else
        QToolTip::hideText();
}

} // namespace lorvane::ui
