#pragma once

// A private-profile INI file as Windows reads and writes one (GetPrivateProfileStringA and
// WritePrivateProfileStringA), over GBK bytes. Section and key names compare without regard to
// ASCII case, blanks around names and values do not count, a ";" line is a comment, and the first
// of duplicate sections or keys wins. Writing changes one line, or adds one, and keeps every other
// byte of the file.

#include "text/text.h"

#include <optional>
#include <string>
#include <string_view>

namespace lorvane {

// The longest value a read gives back; the rest of a longer value is cut off.
inline constexpr std::size_t MaxIniValueLength = 10239;

// The value of a key in INI content, untruncated, or nothing when the section or key is missing.
std::optional<Text> findIniValue(std::string_view content, std::string_view section, std::string_view key);

// The content with the key set to the value: replaced in place, added at the end of its section,
// or added in a new section at the end. Nothing when the key already holds exactly this value, when
// section or key is empty, or when a name or the value holds a line break (the file has no way to
// keep one).
std::optional<std::string> withIniValue(
    std::string_view content, std::string_view section, std::string_view key, std::string_view value);

// Reads a value from the file; a missing file, section or key reads as the empty text.
Text readIniValue(const std::string& path, std::string_view section, std::string_view key);

// Writes a value into the file, creating file, section and key as needed. False when the file
// could not be read or replaced, section or key is empty, or a name or the value holds a line
// break; the file is then as it was.
bool writeIniValue(
    const std::string& path, std::string_view section, std::string_view key, std::string_view value);

} // namespace lorvane
