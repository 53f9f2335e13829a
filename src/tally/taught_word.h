#pragma once

// A word the bookmaker teaches the tally, as the settings file holds it (taught_words.h checks it and
// reads its meaning). The category table takes these words as they are, so it needs no more of them.

#include "text/text.h"

#include <vector>

namespace lorvane {

struct TaughtWord {
    Text word; // GBK
    Text meaning; // GBK: signs, table words or numbers 01-49, separated by "."

    bool operator==(const TaughtWord&) const = default;
};

// In the order the settings file lists them. Where a word stands twice the first one counts, as the
// file's first key of a name does.
using TaughtWords = std::vector<TaughtWord>;

} // namespace lorvane
