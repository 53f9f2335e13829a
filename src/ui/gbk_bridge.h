#pragma once

// The one place where the window's Unicode meets the core's GBK bytes. Widgets hold QString;
// everything handed to or taken from the core passes through these functions.

#include "text/text.h"

#include <QString>

namespace lorvane::ui {

// A character with no GBK form becomes "?", as it would on the clipboard of a GBK system.
Text toGbk(const QString& text);
QString fromGbk(const Text& text);

// Multi-line boxes separate lines with "\n"; the core's texts use CR LF.
Text multiLineToGbk(const QString& text);
QString multiLineFromGbk(const Text& text);

} // namespace lorvane::ui
