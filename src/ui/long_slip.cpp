#include "ui/long_slip.h"

#include <algorithm>

namespace lorvane::ui {

namespace {

// A line longer than this takes the text layout seconds to minutes to wrap, and the window would
// hang meanwhile; such a slip shows every line cut to its start, and a tally counts it whole from
// the board, never from what the box shows.
constexpr qsizetype LongestLaidOutLine = 4000;
constexpr qsizetype ShownLineStart = 1000;

} // namespace

bool hasLineTooLong(const QString& text)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (end - start > LongestLaidOutLine)
            return true;
        start = end + 1;
    }
    return false;
}

QString linesCut(const QString& text)
{
    QString shown = QStringLiteral("【这张单子有很长的行，这里每行只显示开头；统计时按完整的单子计算。】\n");
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const qsizetype length = end - start;
        shown += QStringView(text).mid(start, std::min(length, ShownLineStart));
        if (length > ShownLineStart)
            shown += QStringLiteral("……（此行共 %1 字）").arg(length);
        if (end < text.size())
            shown += QLatin1Char('\n');
        start = end + 1;
    }
    return shown;
}

} // namespace lorvane::ui
