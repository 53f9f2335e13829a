#pragma once

// The characters of a GBK slip as the doubts read them: each one a number, and sets of them.

#include "text/gbk.h"
#include "text/text.h"

#include <bitset>
#include <cstdint>
#include <string_view>

namespace lorvane::slipchars {

// A one-byte character is its byte, a two-byte character its lead byte above its second, so the
// two kinds never compare equal.
using Code = std::uint32_t;

inline Code codeOf(std::string_view gbk, std::size_t pos = 0)
{
    const auto lead = static_cast<unsigned char>(gbk[pos]);
    if (charLengthAt(gbk, pos) == 1)
        return lead;
    return Code{lead} << 8 | static_cast<unsigned char>(gbk[pos + 1]);
}

class CharSet {
public:
    CharSet() = default;
    // The characters of a UTF-8 literal.
    explicit CharSet(const char* utf8) { addAll(gbkText(utf8)); }
    void add(Code c) { m_bits.set(c & 0xFFFF); }
    void addAll(std::string_view gbk)
    {
        for (std::size_t pos = 0; pos < gbk.size(); pos += charLengthAt(gbk, pos))
            add(codeOf(gbk, pos));
    }
    bool has(Code c) const { return m_bits.test(c & 0xFFFF); }

private:
    std::bitset<65536> m_bits;
};

inline constexpr Code WideZero = 0xA3B0; // ０

inline bool isHalfDigit(Code c)
{
    return c >= '0' && c <= '9';
}

inline bool isWideDigit(Code c)
{
    return c >= WideZero && c <= WideZero + 9;
}

inline bool isDigit(Code c)
{
    return isHalfDigit(c) || isWideDigit(c);
}

// The text between Chinese quotation marks, as the reasons quote the slip.
inline Text quoted(std::string_view gbk)
{
    static const Text open = gbkText("“");
    static const Text close = gbkText("”");
    return open + Text(gbk) + close;
}

} // namespace lorvane::slipchars
