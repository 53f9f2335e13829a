#include "text/gbk.h"

#include <array>
#include <iconv.h>
#include <stdexcept>

namespace lorvane {

namespace {

constexpr char32_t kEuro = 0x20AC;
constexpr char32_t kReplacement = 0xFFFD;
// Private codes for bytes that form no GBK character: above every code point a GBK character
// decodes to, so no pattern literal, digit or ASCII class can match them.
constexpr char32_t kPrivateBase = 0xF0000;

// The code page, learnt once from iconv: two-byte codes to code points and back.
struct GbkTables {
    std::array<char32_t, 0x10000> toUnicode{}; // index lead << 8 | trail; 0 where there is no character
    std::array<std::uint16_t, 0x10000> fromUnicode{}; // BMP code point to GBK code; 0 where none

    GbkTables()
    {
        iconv_t cd = iconv_open("UTF-32LE", "CP936");
        // Without the code page every Chinese character would turn into "?" and no bet would
        // be recognised: better to stop than to count wrong.
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert from CP936 (are the gconv modules installed?)");
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                unsigned char out[8] = {};
                char* inPtr = in;
                char* outPtr = reinterpret_cast<char*>(out);
                std::size_t inLeft = 2;
                std::size_t outLeft = sizeof out;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)
                    || inLeft != 0 || sizeof out - outLeft != 4)
                    continue;
                const char32_t cp
                    = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
                if (cp < 0x80 || cp > 0xFFFF)
                    continue;
                const unsigned code = lead << 8 | trail;
                toUnicode[code] = cp;
                if (fromUnicode[cp] == 0)
                    fromUnicode[cp] = static_cast<std::uint16_t>(code);
            }
        }
        iconv_close(cd);
    }
};

const GbkTables& tables()
{
    static const GbkTables instance;
    return instance;
}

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
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

std::string gbkToUtf8(std::string_view gbk)
{
    const GbkTables& t = tables();
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    for (std::size_t pos = 0; pos < gbk.size();) {
        const auto c = static_cast<unsigned char>(gbk[pos]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++pos;
        } else if (c == 0x80) {
            appendUtf8(out, kEuro);
            ++pos;
        } else if (pos + 1 < gbk.size()
            && t.toUnicode[c << 8 | static_cast<unsigned char>(gbk[pos + 1])] != 0) {
            appendUtf8(out, t.toUnicode[c << 8 | static_cast<unsigned char>(gbk[pos + 1])]);
            pos += 2;
        } else {
            appendUtf8(out, kReplacement);
            ++pos;
        }
    }
    return out;
}

std::string utf8ToGbk(std::string_view utf8)
{
    const GbkTables& t = tables();
    std::string out;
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
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp == kEuro) {
            out.push_back('\x80');
        } else if (cp <= 0xFFFF && t.fromUnicode[cp] != 0) {
            out.push_back(static_cast<char>(t.fromUnicode[cp] >> 8));
            out.push_back(static_cast<char>(t.fromUnicode[cp] & 0xFF));
        } else {
            out.push_back('?');
        }
    }
    return out;
}

void decodeForMatching(std::string_view gbk, std::u32string& units, std::vector<std::uint32_t>& offsets)
{
    const GbkTables& t = tables();
    units.resize(gbk.size());
    offsets.resize(gbk.size() + 1);
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < gbk.size(); ++count) {
        offsets[count] = static_cast<std::uint32_t>(pos);
        const auto c = static_cast<unsigned char>(gbk[pos]);
        if (c < 0x80) {
            units[count] = c;
            ++pos;
        } else if (pos + 1 < gbk.size()) {
            const unsigned code = c << 8 | static_cast<unsigned char>(gbk[pos + 1]);
            const char32_t cp = t.toUnicode[code];
            units[count] = cp != 0 ? cp : kPrivateBase + code;
            pos += 2;
        } else {
            units[count] = kPrivateBase + c;
            ++pos;
        }
    }
    offsets[count] = static_cast<std::uint32_t>(gbk.size());
    units.resize(count);
    offsets.resize(count + 1);
}

} // namespace lorvane
