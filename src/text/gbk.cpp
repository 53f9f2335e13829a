/*
 * Converts text between GBK, UTF-8 and UTF-16 and decodes GBK into fixed-size units for the
 * regular expressions. Each conversion walks its input once, taking one character or one bad byte
 * at a time, and goes through a Unicode code point that the cp936 tables map to or from GBK. Bad
 * input never stops a conversion: a substitute is written and the walk goes on. The decoding for
 * matching differs from the others in how it divides broken bytes and 0x80, because its units must
 * line up with the characters of the text layer.
 */
#include "text/gbk.h"

#include "text/gbk_table.h"

namespace lorvane {

namespace {

constexpr char32_t kEuro = 0x20AC;
constexpr char32_t kReplacement = 0xFFFD;
// Private codes for bytes that form no GBK character: above every code point a GBK character
// decodes to, so no pattern literal, digit or ASCII class can match them.
constexpr char32_t kPrivateBase = 0xF0000;

// The ranges pick the shortest form, and the code point is not checked. The euro sign 0x20AC takes
// the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at `pos`; returns its length, or 0 if the byte there starts none.
std::size_t decodeUtf8(std::string_view s, std::size_t pos, char32_t& cp)
{
    // Needs pos inside the text. When the result is 0, cp may hold a half-built value and must not
    // be used.
    const auto c = static_cast<unsigned char>(s[pos]);
    std::size_t len;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        // A continuation byte (80-BF) or a byte from F8 up, neither of which can start a sequence.
        return 0;
    }
    if (pos + len > s.size())
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto d = static_cast<unsigned char>(s[pos + i]);
        if ((d & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // `min` refuses overlong forms: C0 80 has the right shape but decodes to 0, below the 0x80 a
    // two-byte form must reach. Surrogates and values past the end of Unicode are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// One character in GBK: "?" when it has no GBK form.
void appendInGbk(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    const unsigned code = cp936::fromUnicode(cp);
    // The table answers 0 for a character it does not have; U+0000 itself never gets here, since
    // ASCII is handled above.
    if (code == 0) {
        out.push_back('?');
        return;
    }
    // The euro sign is the one character above ASCII with a one-byte code.
    if (code > 0xFF)
        out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

} // namespace

std::string gbkToUtf8(std::string_view gbk)
{
    std::string out;
    // A guess for speed, not a limit: a two-byte character often takes three bytes in UTF-8.
    out.reserve(gbk.size() + gbk.size() / 2);
    for (std::size_t pos = 0; pos < gbk.size();) {
        const auto c = static_cast<unsigned char>(gbk[pos]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++pos;
        } else if (c == 0x80) {
            // 0x80 is settled before the pair lookup, so the byte after it is decoded on its own.
            appendUtf8(out, kEuro);
            ++pos;
        } else if (const char32_t cp
                   = pos + 1 < gbk.size() ? cp936::toUnicode(c, static_cast<unsigned char>(gbk[pos + 1])) : 0;
                   cp != 0) {
            appendUtf8(out, cp);
            pos += 2;
        } else {
            // Only the lead is given up. For 0x81 followed by "1" the result is U+FFFD and then
            // "1", so the digit survives.
            appendUtf8(out, kReplacement);
            ++pos;
        }
    }
    return out;
}

Text utf8ToGbk(std::string_view utf8)
{
    std::string out;
    // Enough for every input: ASCII and bad bytes give one byte each, and a longer sequence gives
    // at most two.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, pos, cp);
        if (len == 0) {
            out.push_back('?');
            ++pos;
            continue;
        }
        pos += len;
        appendInGbk(out, cp);
    }
    return Text(std::move(out));
}

std::size_t gbkToUtf16(std::string_view gbk, char16_t* out)
{
    char16_t* const start = out;
    for (std::size_t pos = 0; pos < gbk.size();) {
        const auto c = static_cast<unsigned char>(gbk[pos]);
        if (c < 0x80) {
            *out++ = c;
            ++pos;
        } else if (c == 0x80) {
            *out++ = static_cast<char16_t>(kEuro);
            ++pos;
        } else if (const char32_t cp
                   = pos + 1 < gbk.size() ? cp936::toUnicode(c, static_cast<unsigned char>(gbk[pos + 1])) : 0;
                   cp != 0) {
            // Code page 936 has no character beyond the Basic Multilingual Plane: one unit for two
            // bytes.
            *out++ = static_cast<char16_t>(cp);
            pos += 2;
        } else {
            *out++ = static_cast<char16_t>(kReplacement);
            ++pos;
        }
    }
    // No terminating zero is written, so the caller has to go by this count.
    return static_cast<std::size_t>(out - start);
}

Text utf16ToGbk(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size() * 2);
    for (std::size_t pos = 0; pos < utf16.size(); ++pos) {
        const char16_t unit = utf16[pos];
        // Skipping the low half here, on top of the loop's own step, makes a pair such as D83D
        // DE00 one "?" instead of two.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A pair is one character, which GBK cannot hold; a lone half is no character at all.
            if (unit <= 0xDBFF && pos + 1 < utf16.size() && utf16[pos + 1] >= 0xDC00
                && utf16[pos + 1] <= 0xDFFF)
                ++pos;
            out.push_back('?');
            continue;
        }
        // Outside the surrogates a unit is its own code point.
        appendInGbk(out, unit);
    }
    return Text(std::move(out));
}

std::size_t firstInvalidUtf8(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(text, pos, cp);
        if (len == 0)
            return pos;
        pos += len;
    }
    return std::string_view::npos;
}

void decodeForMatching(std::string_view gbk, std::u32string& units, std::vector<std::uint32_t>& offsets)
{
    // Sized for the worst case of one unit per byte, then cut to the real count at the end, so the
    // loop can write by index.
    units.resize(gbk.size());
    offsets.resize(gbk.size() + 1);
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < gbk.size(); ++count) {
        offsets[count] = static_cast<std::uint32_t>(pos);
        const auto c = static_cast<unsigned char>(gbk[pos]);
        if (c < 0x80) {
            units[count] = c;
            // 0x80 gets no case of its own here: like every byte from 0x80 up it takes the next
            // byte with it, as the text layer counts characters.
            ++pos;
        } else if (pos + 1 < gbk.size()) {
            const unsigned code = c << 8 | static_cast<unsigned char>(gbk[pos + 1]);
            const char32_t cp = cp936::toUnicode(c, static_cast<unsigned char>(gbk[pos + 1]));
            // Both bytes go into the private code, so different invalid pairs stay different: 81
            // 31 becomes 0xF8131.
            units[count] = cp != 0 ? cp : kPrivateBase + code;
            pos += 2;
        } else {
            // A lone last byte gives 0xF0080 to 0xF00FF, below the codes of the pairs, which start
            // at 0xF8000.
            units[count] = kPrivateBase + c;
            ++pos;
        }
    }
    // The end entry lets unit i span offsets[i] to offsets[i + 1] for the last unit too. A
    // two-byte character followed by "1" gives two units and the offsets 0, 2, 3.
    offsets[count] = static_cast<std::uint32_t>(gbk.size());
    units.resize(count);
    offsets.resize(count + 1);
}

} // namespace lorvane
