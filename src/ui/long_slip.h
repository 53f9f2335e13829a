#pragma once

#include <QString>

namespace lorvane::ui {

// Whether a slip has a line too long for a text box to lay out in reasonable time.
bool hasLineTooLong(const QString& text);
// The slip for a read-only look: a note first, then every line cut to its start.
QString linesCut(const QString& text);

} // namespace lorvane::ui
