#pragma once

// A customer name as the book can hold it. The book keeps names as GBK bytes; a character GBK has
// no form for would be stored as "?", and two names that differ only there (小王🐶 and 小王🐯)
// would be one customer with one customer's figures. So a name is taken exactly or not at all.

#include "interaction/outcome.h"
#include "text/text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane {

// The first character of a text that does not convert to GBK and back unchanged (an emoji, a
// character GBK lacks, a lone surrogate): where it stands, counted in characters from 1, its code
// point, and the character in UTF-8 (empty for a lone surrogate). The one check behind every name
// the tool and the window take and every text the window's input dialog takes.
struct CharacterNotInGbk {
    std::size_t position = 0;
    char32_t codePoint = 0;
    std::string utf8;
};
// `utf8` must be valid UTF-8.
std::optional<CharacterNotInGbk> firstCharacterNotInGbk(std::string_view utf8);
std::optional<CharacterNotInGbk> firstCharacterNotInGbk(std::u16string_view utf16);
// "U+1F436".
std::string codePointText(char32_t codePoint);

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
