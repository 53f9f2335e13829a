#pragma once

// The one place where the window's Unicode meets the core's GBK bytes. Widgets hold QString;
// everything handed to or taken from the core passes through these functions.

#include "text/text.h"

#include <QString>

#include <optional>
#include <vector>

namespace lorvane::ui {

// A character with no GBK form becomes "?", as it would on the clipboard of a GBK system.
Text toGbk(const QString& text);
QString fromGbk(const Text& text);

// Multi-line boxes separate lines with "\n"; the core's texts use CR LF.
Text multiLineToGbk(const QString& text);
QString multiLineFromGbk(const Text& text);

// A text as multiLineFromGbk shows it, with where each of its bytes went: `at[b]` is the index in
// `shown` of the character that byte b belongs to, and `at[size]` is the length of `shown`.
struct MappedText {
    QString shown;
    std::vector<int> at;

    // The shown range of the bytes [begin, end), widened to whole characters.
    int shownBegin(std::size_t begin) const { return at[begin]; }
    int shownEnd(std::size_t end) const;
};

MappedText mappedMultiLineFromGbk(const Text& text);

} // namespace lorvane::ui
