#pragma once

#include "risk/risk_desk.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lorvane::ui {

// The 49 risks of the last assessment as one bar per number in the colour of its ball: profits
// above the zero line, losses below it, the dashed keep line across with its legend above the
// plot, and the numbers written under their bars. Hovering a bar shows its number and risk beside
// it. Painted by the widget itself: the window then needs no chart library on any system.
class RiskChart : public QWidget {
    Q_OBJECT

public:
    explicit RiskChart(QWidget* parent = nullptr);

    // risks[n − 1] is number n's risk.
    void showRisks(const std::array<std::int32_t, BetLedger::Size>& risks, const RiskKeepLine& keepLine);

    // What the chart shows, in the widget's own coordinates.
    QString title() const { return m_title; }
    // Number n's risk as its bar stands; 0 before the first assessment.
    std::int32_t riskOf(int number) const;
    std::optional<RiskKeepLine> keepLine() const { return m_keepLine; }
    // The legend beside the dashed sample of the keep line; empty before the first assessment.
    QString keepLegend() const;
    QRectF plotArea() const { return m_plot; }
    // The bar of number n, from the zero line to its risk.
    QRectF barArea(int number) const;
    // Where number n's two digits are written under the plot.
    QRectF numberLabelArea(int number) const;
    // The values at the lower and the upper edge of the plot.
    qreal lowestValue() const { return m_low; }
    qreal highestValue() const { return m_high; }
    // The height in the plot where `value` stands.
    qreal yOf(qreal value) const;

    // The note beside a hovered bar: its number and risk. Hidden while no bar is hovered.
    bool isHoverNoteShown() const { return m_hovered != 0; }
    QString hoverNoteText() const;
    QRectF hoverNoteArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void layOut();
    qreal barCentre(int number) const;
    qreal barWidth() const;
    int numberAt(QPointF position) const;
    void hover(int number);

    QFont m_titleFont;
    QFont m_legendFont;
    QFont m_valueFont;
    QFont m_numberFont;
    QFont m_noteFont;

    QString m_title;
    std::array<std::int32_t, BetLedger::Size> m_risks{};
    std::optional<RiskKeepLine> m_keepLine;
    // The value range of the plot and the values that get a grid line and a figure at the left.
    qreal m_low = -1;
    qreal m_high = 1;
    std::vector<qreal> m_ticks;

    // Laid out from the size and the ticks.
    QRectF m_legend;
    QRectF m_plot;
    // The number whose bar is hovered, 0 for none.
    int m_hovered = 0;
};

} // namespace lorvane::ui
