#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace lorvane::ui {

// The picture of a board number: a ball in the number's colour wave with its two digits on it.
// It is painted, not stored, so it stays sharp at every size and device pixel ratio.
class NumberBallPicture {
public:
    // The wave colour of `number` (1..49), as the category table's colour rows assign it.
    static QColor colourOf(int number);

    static void paint(QPainter& painter, const QRectF& area, int number);

    // An icon that paints the ball afresh for whatever size and pixel ratio is asked of it.
    static QIcon icon(int number);
};

} // namespace lorvane::ui
