/*
 * Turns a typed name into GBK bytes only if every character survives the trip to GBK and back, and
 * otherwise reports the first obstacle. The checks walk the text one character at a time and stop
 * at the first that comes back different; the whole name is converted only after that walk finds
 * nothing. The UTF-8 paths look for invalid bytes first, because the walk trusts lead bytes, while
 * the UTF-16 path catches broken surrogates as it goes. No state is kept between calls.
 */
#include "customers/customer_name.h"

#include "customers/customer_notices.h"
#include "text/gbk.h"

#include <cstdio>
#include <optional>

namespace lorvane {

namespace {

// How many bytes the UTF-8 character starting with `lead` takes; the text is valid UTF-8.
std::size_t sequenceLength(unsigned char lead)
{
    // Valid text never puts a continuation byte (0x80 to 0xBF) here, so upper bounds are enough:
    // 0xE7 is below 0xF0 and gives 3.
    if (lead < 0x80)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

// The length of `character` picks the case, so it must be exactly one whole sequence. E7 8E 8B
// gives 0x7000 + 0x380 + 0x0B = U+738B.
std::uint32_t codePoint(std::string_view character)
{
    const auto byte
        = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(character[i])); };
    switch (character.size()) {
    case 1:
        return byte(0);
    case 2:
        return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
        return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
        return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6)
            | (byte(3) & 0x3F);
    }
}

// `format` must take exactly one unsigned int.
std::string hex(std::uint32_t value, const char* format)
{
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
    return text;
}

// `unit` must not be a surrogate half, which would come out as three bytes that are not valid
// UTF-8. 0x1F436 becomes F0 9F 90 B6.
void appendUtf8(std::string& out, std::uint32_t unit)
{
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit < 0x10000) {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (unit >> 18));
        out += static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

} // namespace

std::string codePointText(char32_t codePoint)
{
    return hex(codePoint, "U+%04X");
}

std::optional<CharacterNotInGbk> firstCharacterNotInGbk(std::string_view utf8)
{
    std::size_t position = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::string_view character = utf8.substr(at, sequenceLength(static_cast<unsigned char>(utf8[at])));
        ++position;
        // A character without a GBK form comes back as something else, such as "?", and is caught;
        // a real "?" comes back as itself and passes.
        if (gbkToUtf8(utf8ToGbk(character)) != character)
            return CharacterNotInGbk{position, codePoint(character), std::string(character)};
        at += character.size();
    }
    return std::nullopt;
}

std::optional<CharacterNotInGbk> firstCharacterNotInGbk(std::u16string_view utf16)
{
    std::size_t position = 0;
    std::string character;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        ++position;
        std::uint32_t unit = utf16[i];
        // Pairs are tested before lone halves, since a high half meets both conditions. D83D DC36
        // gives 0x10000 + 0xF400 + 0x36 = 0x1F436, and `++i` consumes the low half so that the
        // pair counts as one position.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00
            && utf16[i + 1] < 0xE000)
            unit = 0x10000 + ((unit - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        else if (unit >= 0xD800 && unit < 0xE000)
            // A lone surrogate is no character at all: no GBK form.
            return CharacterNotInGbk{position, unit, std::string()};
        character.clear();
        appendUtf8(character, unit);
        if (gbkToUtf8(utf8ToGbk(character)) != character)
            return CharacterNotInGbk{position, unit, character};
    }
    return std::nullopt;
}

Outcome<Text> customerNameFromUtf8(std::string_view utf8)
{
    // `bad` counts from 0, the notice from 1.
    if (const std::size_t bad = firstInvalidUtf8(utf8); bad != std::string_view::npos)
        return Report(notices::NameNotUtf8,
            {utf8ToGbk(hex(static_cast<unsigned char>(utf8[bad]), "0x%02X")),
                integerToText(static_cast<std::int64_t>(bad + 1))});
    if (const std::optional<CharacterNotInGbk> stray = firstCharacterNotInGbk(utf8))
        return Report(notices::NameNotInGbk, {utf8ToGbk(codePointText(stray->codePoint))});
    return utf8ToGbk(utf8);
}

Outcome<Text> customerNameFromUtf16(std::u16string_view utf16)
{
    if (const std::optional<CharacterNotInGbk> stray = firstCharacterNotInGbk(utf16))
        return Report(notices::NameNotInGbk, {utf8ToGbk(codePointText(stray->codePoint))});
    return utf16ToGbk(utf16);
}

// Tests in the same order as `customerNameFromUtf8`, so both give the same cause; an acceptable
// name, the empty one included, yields an empty string.
std::string nameRefusalText(std::string_view utf8)
{
    if (const std::size_t bad = firstInvalidUtf8(utf8); bad != std::string_view::npos)
        return "the customer name is not valid UTF-8 (byte " + std::to_string(bad + 1) + ", "
            + hex(static_cast<unsigned char>(utf8[bad]), "0x%02X") + "); nothing stored";
    if (const std::optional<CharacterNotInGbk> stray = firstCharacterNotInGbk(utf8))
        return "the customer name holds '" + stray->utf8 + "' (" + codePointText(stray->codePoint)
            + "), which the book cannot store (it keeps names in GBK); nothing stored";
    return std::string();
}

} // namespace lorvane
