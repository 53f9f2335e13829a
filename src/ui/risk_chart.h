#pragma once

#include "risk/risk_desk.h"

#include <QChartView>

#include <array>
#include <cstdint>
#include <vector>

class QBarCategoryAxis;
class QBarSet;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QStackedBarSeries;
class QLineSeries;
class QValueAxis;

namespace lorvane::ui {

// The 49 risks of the last assessment as one bar per number in the colour of its ball: profits
// above the zero line, losses below it, and the keep line across. Hovering a bar names its number
// and risk.
class RiskChart : public QChartView {
    Q_OBJECT

public:
    explicit RiskChart(QWidget* parent = nullptr);

    // risks[n − 1] is number n's risk.
    void showRisks(const std::array<std::int32_t, BetLedger::Size>& risks, const RiskKeepLine& keepLine);

    // The note beside a hovered bar: its number and risk. Hidden while no bar is hovered.
    bool isHoverNoteShown() const;
    QString hoverNoteText() const;
    QRectF hoverNoteArea() const;

private:
    QString hoverText(int number) const;
    void showHovered(bool inside, int index);
    void placeNumberLabels(const QRectF& plotArea);

    QChart* m_chart;
    QStackedBarSeries* m_bars;
    // One set per ball colour; a set holds its numbers' risks and 0 for every other number, so the
    // stack of each number is that number's one bar.
    std::vector<QBarSet*> m_waves;
    QLineSeries* m_keepLine;
    QLineSeries* m_zeroLine;
    QBarCategoryAxis* m_numbers;
    QValueAxis* m_values;
    std::array<QGraphicsSimpleTextItem*, BetLedger::Size> m_numberLabels{};
    QGraphicsRectItem* m_callout;
    QGraphicsSimpleTextItem* m_calloutText;
    std::array<std::int32_t, BetLedger::Size> m_risks{};
};

} // namespace lorvane::ui
