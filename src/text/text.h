#pragma once

// The text layer. Every text inside the program is a GBK byte string: a byte with the top bit set
// starts a two-byte character and takes the next byte with it. Lengths and positions are bytes,
// positions are 1-based, and a failed search gives -1. Every function returns a new value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

using Text = std::string;
using TextList = std::vector<Text>;

// Length in bytes of the character that starts at byte `pos` (0-based) of `s`.
inline std::size_t charLengthAt(std::string_view s, std::size_t pos)
{
    return (static_cast<unsigned char>(s[pos]) >= 0x80 && pos + 1 < s.size()) ? 2 : 1;
}

int textLength(std::string_view s);
Text leftBytes(std::string_view s, int n);
Text rightBytes(std::string_view s, int n);
Text midBytes(std::string_view s, int start, int n);

int findText(std::string_view s, std::string_view sub, int start = 1);
Text replaceAll(
    std::string_view s, std::string_view old, std::string_view replacement, bool caseSensitive = true);
TextList splitText(std::string_view s, std::string_view sep);
Text trimSpaces(std::string_view s);

// 0-based byte offset of the first occurrence of `sub` at a character start at or after `from`
// (itself a character start), or npos. The workhorse behind findText and the passes.
std::size_t findAtCharStart(std::string_view s, std::string_view sub, std::size_t from = 0);

std::int32_t toInteger(std::string_view s);
double toNumber(std::string_view s);
Text integerToText(std::int64_t i);
Text numberToText(double x);
Text twoDigit(int n);

} // namespace lorvane
