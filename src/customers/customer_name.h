#pragma once

// A customer name as the book can hold it. The book keeps names as GBK bytes; a character GBK has
// no form for would be stored as "?", and two names that differ only there (小王🐶 and 小王🐯)
// would be one customer with one customer's figures. So a name is taken exactly or not at all.

#include "interaction/outcome.h"
#include "text/text.h"

#include <string>
#include <string_view>

namespace lorvane {

// The name's GBK bytes when every character of it converts to GBK and back unchanged; otherwise
// the notice `NameNotInGbk` naming the first character that does not (its code point, and the
// character itself where it can be shown), or `NameNotUtf8` naming the first byte that is not
// UTF-8. The empty name converts to the empty text.
Outcome<Text> customerNameFromUtf8(std::string_view utf8);
// The same for a name as the window's text fields hold it.
Outcome<Text> customerNameFromUtf16(std::u16string_view utf16);

// Why a name was refused, for a script's standard error (UTF-8, one line).
std::string nameRefusalText(std::string_view utf8);

} // namespace lorvane
