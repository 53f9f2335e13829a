// The number balls: the wave colour of every number, painted sharp at the screen's pixel ratio.

#include "ui/number_ball.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace lorvane::test {
namespace {

enum class Wave { Red, Blue, Green };

Wave dominant(QColor c)
{
    if (c.red() > c.green() && c.red() > c.blue())
        return Wave::Red;
    return c.blue() > c.green() ? Wave::Blue : Wave::Green;
}

TEST(NumberBallPicture, EveryNumberWearsItsWaveAtEveryPixelRatio)
{
    const std::vector<int> red{1, 2, 7, 8, 12, 13, 18, 19, 23, 24, 29, 30, 34, 35, 40, 45, 46};
    const std::vector<int> blue{3, 4, 9, 10, 14, 15, 20, 25, 26, 31, 36, 37, 41, 42, 47, 48};
    for (int n = 1; n <= 49; ++n) {
        const Wave wave = std::count(red.begin(), red.end(), n) ? Wave::Red
            : std::count(blue.begin(), blue.end(), n)           ? Wave::Blue
                                                                : Wave::Green;
        EXPECT_EQ(dominant(ui::NumberBallPicture::colourOf(n)), wave) << n;

        for (const qreal ratio : {1.0, 2.0, 1.5}) {
            const QPixmap pixmap = ui::NumberBallPicture::icon(n).pixmap(QSize(30, 30), ratio);
            // Painted at device resolution, not an enlarged small picture.
            EXPECT_EQ(pixmap.size(), QSize(30, 30) * ratio) << n << " at " << ratio;
            EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), ratio);
            const QImage image = pixmap.toImage();
            const int side = image.width();
            // The rim of the ball carries the colour; the corner stays clear.
            EXPECT_EQ(dominant(image.pixelColor(side / 2, side / 10 + 1)), wave) << n << " at " << ratio;
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        }
    }
}

} // namespace
} // namespace lorvane::test
