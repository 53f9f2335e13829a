#pragma once

// Perl-style regular expressions over GBK text. Matching runs on Unicode decoded from GBK, so a
// Chinese character is one character for [^0-9]; \d means the ASCII digits only. Match texts come
// back as the original bytes.

#include "text/text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lorvane {

struct RegexMatch {
    bool found = false;
    Text text;
};

inline const Text& matchText(const RegexMatch& m)
{
    return m.text;
}

class RegexPattern {
public:
    enum Flags { NoFlags = 0, MultiLine = 2 };

    RegexPattern();
    RegexPattern(std::string_view pattern, int flags);
    ~RegexPattern();
    RegexPattern(const RegexPattern&) = delete;
    RegexPattern& operator=(const RegexPattern&) = delete;

    bool compile(std::string_view pattern, int flags);
    bool isValid() const;

    TextList allMatchTexts(std::string_view text) const;
    RegexMatch firstMatch(std::string_view text);
    RegexMatch nextMatch();
    Text replaceAllMatches(std::string_view text, std::string_view replacement) const;

    // Every non-empty, non-overlapping match, left to right, as byte ranges of `text`.
    std::vector<std::pair<std::size_t, std::size_t>> matchRanges(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace lorvane
