#include "ui/number_ball.h"

#include "tally/category_table.h"
#include "text/gbk.h"

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include <array>

namespace lorvane::ui {

namespace {

const QColor Red(0xd3, 0x2f, 0x2f);
const QColor Blue(0x1e, 0x5f, 0xc8);
const QColor Green(0x1f, 0x8f, 0x3a);

// The waves are data of the category table ("红", "蓝", "绿"), not a second copy kept here.
const std::array<QColor, 50>& waveColours()
{
    static const std::array<QColor, 50> colours = [] {
        std::array<QColor, 50> result{};
        const std::array<std::pair<Text, QColor>, 3> waves{{
            {gbkText("红"), Red},
            {gbkText("蓝"), Blue},
            {gbkText("绿"), Green},
        }};
        for (const CategoryRow& row : categoryTable()) {
            for (const auto& [word, colour] : waves) {
                if (row.word != word)
                    continue;
                for (int n : row.numbers)
                    result[static_cast<std::size_t>(n)] = colour;
            }
        }
        return result;
    }();
    return colours;
}

class BallEngine : public QIconEngine {
public:
    explicit BallEngine(int number)
        : m_number(number)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        NumberBallPicture::paint(*painter, rect, m_number);
    }

    // QIcon asks for the pixmap in device pixels and sets the pixel ratio on it afterwards, so
    // painting at exactly the asked size is what keeps the ball sharp on every screen.
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Drawn once per size: the board holds 61 balls, and every repaint of it (a tally holds
        // and frees the board) would otherwise draw them all anew.
        if (m_drawn.size() != size) {
            m_drawn = QPixmap(size);
            m_drawn.fill(Qt::transparent);
            QPainter painter(&m_drawn);
            NumberBallPicture::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), m_number);
        }
        return m_drawn;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine* clone() const override { return new BallEngine(m_number); }

private:
    int m_number;
    QPixmap m_drawn;
};

} // namespace

QColor NumberBallPicture::colourOf(int number)
{
    if (number < 1 || number > 49)
        return QColor(Qt::gray);
    return waveColours()[static_cast<std::size_t>(number)];
}

void NumberBallPicture::paint(QPainter& painter, const QRectF& area, int number)
{
    const qreal side = std::min(area.width(), area.height());
    const QRectF ball(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const QColor colour = colourOf(number);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A light spot up and to the left gives the flat disc the look of a lottery ball.
    QRadialGradient shade(ball.left() + side * 0.35, ball.top() + side * 0.3, side * 0.75);
    shade.setColorAt(0.0, colour.lighter(150));
    shade.setColorAt(0.6, colour);
    shade.setColorAt(1.0, colour.darker(130));
    painter.setPen(QPen(colour.darker(150), std::max<qreal>(1.0, side / 36)));
    painter.setBrush(shade);
    const qreal inset = painter.pen().widthF() / 2;
    painter.drawEllipse(ball.adjusted(inset, inset, -inset, -inset));

    // The digits sit on a white face so that they read on every wave colour.
    const QRectF face = ball.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(face);

    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(side * 0.36)));
    painter.setFont(font);
    painter.setPen(colour.darker(140));
    painter.drawText(face, Qt::AlignCenter, QString::asprintf("%02d", number));
    painter.restore();
}

QIcon NumberBallPicture::icon(int number)
{
    return QIcon(new BallEngine(number));
}

} // namespace lorvane::ui
