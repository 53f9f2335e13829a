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
    if (lead < 0x80)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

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

std::string hex(std::uint32_t value, const char* format)
{
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
    return text;
}

// The first character of a UTF-8 text that does not come back from GBK as it was.
std::optional<std::string_view> firstWithoutGbk(std::string_view utf8)
{
    for (std::size_t at = 0; at < utf8.size();) {
        const std::string_view character
            = utf8.substr(at, sequenceLength(static_cast<unsigned char>(utf8[at])));
        if (gbkToUtf8(utf8ToGbk(character)) != character)
            return character;
        at += character.size();
    }
    return std::nullopt;
}

} // namespace

Outcome<Text> customerNameFromUtf8(std::string_view utf8)
{
    if (const std::size_t bad = firstInvalidUtf8(utf8); bad != std::string_view::npos)
        return Report(notices::NameNotUtf8,
            {utf8ToGbk(hex(static_cast<unsigned char>(utf8[bad]), "0x%02X")),
                integerToText(static_cast<std::int64_t>(bad + 1))});
    if (const std::optional<std::string_view> character = firstWithoutGbk(utf8))
        return Report(notices::NameNotInGbk, {utf8ToGbk(hex(codePoint(*character), "U+%04X"))});
    return utf8ToGbk(utf8);
}

Outcome<Text> customerNameFromUtf16(std::u16string_view utf16)
{
    std::string utf8;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        std::uint32_t unit = utf16[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00
            && utf16[i + 1] < 0xE000)
            unit = 0x10000 + ((unit - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        else if (unit >= 0xD800 && unit < 0xE000)
            // A lone surrogate is no character at all: no GBK form.
            return Report(notices::NameNotInGbk, {utf8ToGbk(hex(unit, "U+%04X"))});
        if (unit < 0x80) {
            utf8 += static_cast<char>(unit);
        } else if (unit < 0x800) {
            utf8 += static_cast<char>(0xC0 | (unit >> 6));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (unit >> 12));
            utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (unit >> 18));
            utf8 += static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return customerNameFromUtf8(utf8);
}

std::string nameRefusalText(std::string_view utf8)
{
    if (const std::size_t bad = firstInvalidUtf8(utf8); bad != std::string_view::npos)
        return "the customer name is not valid UTF-8 (byte " + std::to_string(bad + 1) + ", "
            + hex(static_cast<unsigned char>(utf8[bad]), "0x%02X") + "); nothing stored";
    if (const std::optional<std::string_view> character = firstWithoutGbk(utf8))
        return "the customer name holds '" + std::string(*character) + "' ("
            + hex(codePoint(*character), "U+%04X")
            + "), which the book cannot store (it keeps names in GBK); nothing stored";
    return std::string();
}

} // namespace lorvane
