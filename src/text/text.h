#pragma once

// The text layer. Every text inside the program is a GBK byte string: a byte with the top bit set
// starts a two-byte character and takes the next byte with it. Lengths and positions are bytes,
// positions are 1-based, and a failed search gives -1. Every function returns a new value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace lorvane {

// A text in the program's own encoding, GBK bytes. It is a type of its own so that the compiler
// refuses a UTF-8 string where GBK is meant, and the other way round: bytes become a Text only by
// saying which they are (Text(bytes) for bytes known to be GBK, utf8ToGbk() for UTF-8, the
// window's toGbk()), and leave it for anything but the text layer only through bytes(). The text
// layer reads a Text as a byte view.
//
// A string literal becomes a Text byte for byte: ASCII, or GBK written as escapes ("\xD6\xD0").
// The sources are UTF-8, so a Chinese literal goes through gbkText().
class Text {
public:
    Text() = default;
    // Up to the first NUL, as a C string reads: a char buffer is taken as what was written into it.
    template <std::size_t N>
    Text(const char (&literal)[N]) // NOLINT(google-explicit-constructor)
        : m_bytes(literal, lengthUpToNul(literal, N))
    {
    }
    template <class S, std::enable_if_t<std::is_same_v<S, std::string>, int> = 0>
    explicit Text(S bytes)
        : m_bytes(std::move(bytes))
    {
    }
    template <class V, std::enable_if_t<std::is_same_v<V, std::string_view>, int> = 0>
    explicit Text(V bytes)
        : m_bytes(bytes)
    {
    }
    Text(const char* begin, const char* end)
        : m_bytes(begin, end)
    {
    }
    Text(std::size_t count, char byte)
        : m_bytes(count, byte)
    {
    }

    const std::string& bytes() const& { return m_bytes; }
    std::string bytes() && { return std::move(m_bytes); }
    std::string_view view() const { return m_bytes; }
    operator std::string_view() const { return m_bytes; } // NOLINT(google-explicit-constructor)

    bool empty() const { return m_bytes.empty(); }
    std::size_t size() const { return m_bytes.size(); }
    char operator[](std::size_t i) const { return m_bytes[i]; }
    char front() const { return m_bytes.front(); }
    char back() const { return m_bytes.back(); }
    std::string::const_iterator begin() const { return m_bytes.begin(); }
    std::string::const_iterator end() const { return m_bytes.end(); }

    Text substr(std::size_t pos, std::size_t count = std::string::npos) const
    {
        return Text(m_bytes.substr(pos, count));
    }

    void clear() { m_bytes.clear(); }
    void reserve(std::size_t n) { m_bytes.reserve(n); }
    void push_back(char byte) { m_bytes.push_back(byte); }
    void pop_back() { m_bytes.pop_back(); }

    Text& append(const Text& t)
    {
        m_bytes.append(t.m_bytes);
        return *this;
    }
    // A view into a GBK text: the text layer's slices. A std::string must say that it is GBK by
    // becoming a Text.
    template <class V, std::enable_if_t<std::is_same_v<V, std::string_view>, int> = 0> Text& append(V gbk)
    {
        m_bytes.append(gbk);
        return *this;
    }
    Text& assign(std::string_view gbk)
    {
        m_bytes.assign(gbk);
        return *this;
    }
    Text& operator+=(const Text& t) { return append(t); }
    Text& operator+=(char byte)
    {
        m_bytes.push_back(byte);
        return *this;
    }

    friend Text operator+(Text a, const Text& b) { return std::move(a.append(b)); }
    friend Text operator+(Text a, char b) { return std::move(a += b); }

    friend bool operator==(const Text& a, const Text& b) = default;
    friend auto operator<=>(const Text& a, const Text& b) = default;

private:
    static std::size_t lengthUpToNul(const char* s, std::size_t capacity)
    {
        const char* nul = std::char_traits<char>::find(s, capacity, '\0');
        return nul ? static_cast<std::size_t>(nul - s) : capacity;
    }

    std::string m_bytes;
};

using TextList = std::vector<Text>;

// Length in bytes of the character that starts at byte `pos` (0-based) of `s`.
inline std::size_t charLengthAt(std::string_view s, std::size_t pos)
{
    return (static_cast<unsigned char>(s[pos]) >= 0x80 && pos + 1 < s.size()) ? 2 : 1;
}

int textLength(std::string_view s);
Text leftBytes(std::string_view s, int n);
Text rightBytes(std::string_view s, int n);
Text midBytes(std::string_view s, int start, int n);

int findText(std::string_view s, std::string_view sub, int start = 1);
Text replaceAll(
    std::string_view s, std::string_view old, std::string_view replacement, bool caseSensitive = true);
TextList splitText(std::string_view s, std::string_view sep);
Text trimSpaces(std::string_view s);

// 0-based byte offset of the first occurrence of `sub` at a character start at or after `from`
// (itself a character start), or npos. The workhorse behind findText and the passes.
std::size_t findAtCharStart(std::string_view s, std::string_view sub, std::size_t from = 0);

std::int32_t toInteger(std::string_view s);
double toNumber(std::string_view s);
Text integerToText(std::int64_t i);
Text numberToText(double x);
Text twoDigit(int n);

} // namespace lorvane

template <> struct std::hash<lorvane::Text> {
    std::size_t operator()(const lorvane::Text& t) const noexcept
    {
        return std::hash<std::string_view>()(t.view());
    }
};
