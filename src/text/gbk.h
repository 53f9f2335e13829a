#pragma once

// Conversion between GBK and Unicode, exactly as Windows converts code page 936: 0x80 is the euro
// sign, and the user-defined areas are the private-use characters from U+E000 on (gbk_table.h).

#include "text/text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lorvane {

// GBK to UTF-8. A byte that starts no valid character becomes U+FFFD on its own, and decoding
// resumes at the next byte, so nothing around a broken byte is lost.
std::string gbkToUtf8(std::string_view gbk);

// UTF-8 to GBK. A character with no GBK form, and every malformed UTF-8 byte, becomes "?".
Text utf8ToGbk(std::string_view utf8);

// The same two conversions with UTF-16, the form the window's texts are in, without going through
// UTF-8. GBK to UTF-16 writes at most one unit per byte into `out`, which must have room for
// gbk.size() units, and returns how many it wrote. UTF-16 to GBK turns a character with no GBK form
// (one outside the Basic Multilingual Plane included) and every lone surrogate into "?".
std::size_t gbkToUtf16(std::string_view gbk, char16_t* out);
Text utf16ToGbk(std::u16string_view utf16);

// The 0-based offset of the first byte that starts no well-formed UTF-8 character (an overlong
// form, a surrogate or a truncated sequence included), or npos when the whole text is UTF-8.
std::size_t firstInvalidUtf8(std::string_view text);

// The decoding the regular expressions match on: one code unit per character of the text layer
// (so a match always starts and ends on a character boundary), valid GBK characters as their
// Unicode code points, anything else as a private code that matches no literal, digit or class
// range a pattern of ours could name. `offsets` has one entry per unit plus the end, in bytes.
void decodeForMatching(std::string_view gbk, std::u32string& units, std::vector<std::uint32_t>& offsets);

} // namespace lorvane

namespace lorvane {
// A program literal (this source is UTF-8) in the GBK form the core works in.
inline Text gbkText(std::string_view utf8)
{
    return utf8ToGbk(utf8);
}

// A Text is GBK already: converting it again would garble every Chinese character. (Templates, so
// that a string literal still takes the UTF-8 overload.)
template <class T, std::enable_if_t<std::is_same_v<T, Text>, int> = 0> Text utf8ToGbk(const T&) = delete;
template <class T, std::enable_if_t<std::is_same_v<T, Text>, int> = 0>
std::size_t firstInvalidUtf8(const T&) = delete;
template <class T, std::enable_if_t<std::is_same_v<T, Text>, int> = 0> Text gbkText(const T&) = delete;
} // namespace lorvane
