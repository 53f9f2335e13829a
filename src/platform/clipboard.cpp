#include "platform/clipboard.h"

namespace lorvane {

namespace {

// Equal but for carriage returns.
bool sameButLineEnds(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        while (i < a.size() && a[i] == '\r')
            ++i;
        while (j < b.size() && b[j] == '\r')
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (a[i] != b[j])
            return false;
        ++i;
        ++j;
    }
}

} // namespace

void Clipboard::setText(const Text& text)
{
    // Remembered first: a system that tells of the change at once already knows it as ours.
    m_own = text;
    m_hasOwn = true;
    put(text);
}

bool Clipboard::isOwn(std::string_view text) const
{
    return m_hasOwn && sameButLineEnds(text, m_own);
}

} // namespace lorvane
