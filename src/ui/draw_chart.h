#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace lorvane::ui {

// The result of each of the last draws as a bar, drawn as the risk chart is: gains above the zero
// line in green, losses below it in red, round figures at the left, the draws' names under their
// bars. The bookmaker's result after rebates, or one customer's, as the window chooses.
class DrawChart : public QWidget {
    Q_OBJECT

public:
    // The most draws shown; the oldest fall off to the left.
    static constexpr int MostDraws = 30;

    explicit DrawChart(QWidget* parent = nullptr);

    // One bar per draw, oldest first: its name and its result in 分.
    struct Bar {
        QString name;
        std::int64_t cents = 0;
    };
    void showBars(const QString& title, std::vector<Bar> bars);

    QString title() const { return m_title; }
    const std::vector<Bar>& bars() const { return m_bars; }
    QRectF plotArea() const { return m_plot; }
    QRectF barArea(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    qreal yOf(qreal value) const;

    QFont m_titleFont;
    QFont m_valueFont;
    QFont m_nameFont;
    QString m_title;
    std::vector<Bar> m_bars;
    qreal m_low = -1;
    qreal m_high = 1;
    std::vector<qreal> m_ticks;
    QRectF m_plot;
};

} // namespace lorvane::ui
