#pragma once

// UTF-8 to UTF-16 and back for the Windows calls of the platform module; nothing outside
// platform/ sees a wide string.

#include <string>
#include <string_view>

namespace lorvane::windows {

// Malformed UTF-8 becomes U+FFFD, as the system's own conversion makes it.
std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view utf16);

} // namespace lorvane::windows
