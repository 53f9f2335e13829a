/*
 * Builds a PostgreSQL array literal in one string: the constructor opens the brace, each add
 * appends a separator and an element, and take, called once and last, closes it and moves the text
 * out.
 */
#include "customers/server_arrays.h"

#include <charconv>

namespace lorvane::pq {

ArrayParam::ArrayParam(std::size_t expected)
    : m_text("{")
{
    m_text.reserve(expected * 8 + 2);
}

void ArrayParam::next()
{
    // Size 1 is the opening brace alone: 5 then 7 gives "{5", then "{5,7".
    if (m_text.size() > 1)
        m_text += ',';
}

void ArrayParam::add(std::int64_t number)
{
    next();
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    m_text.append(digits, written.ptr);
}

void ArrayParam::addBytes(std::string_view bytes)
{
    static constexpr char Hex[] = "0123456789abcdef";
    next();
    // Quoted: an empty element must be, and an unquoted one reading NULL would be taken for NULL.
    m_text += '"';
    const std::size_t at = m_text.size();
    m_text.resize(at + 2 * bytes.size());
    char* out = m_text.data() + at;
    for (const char c : bytes) {
        // A negative char would index before Hex; as unsigned, 0xC4 gives "c4".
        const auto byte = static_cast<unsigned char>(c);
        *out++ = Hex[byte >> 4];
        *out++ = Hex[byte & 0xF];
    }
    m_text += '"';
}

void ArrayParam::addText(std::string_view text)
{
    next();
    m_text += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            m_text += '\\';
        m_text += c;
    }
    m_text += '"';
}

Param ArrayParam::take()
{
    // With nothing added this leaves "{}", an empty array.
    m_text += '}';
    return Param::text(std::move(m_text));
}

} // namespace lorvane::pq
