#include "ui/gbk_bridge.h"

#include "text/gbk.h"

#include <algorithm>

namespace lorvane::ui {

// QString holds UTF-16, which the code page table converts straight into GBK and back.
Text toGbk(const QString& text)
{
    return utf16ToGbk(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

QString fromGbk(const Text& text)
{
    QString shown(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    const std::size_t units = gbkToUtf16(text, reinterpret_cast<char16_t*>(shown.data()));
    shown.truncate(static_cast<qsizetype>(units));
    return shown;
}

Text multiLineToGbk(const QString& text)
{
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return toGbk(crlf);
}

QString multiLineFromGbk(const Text& text)
{
    QString lines = fromGbk(text);
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return lines;
}

int MappedText::shownEnd(std::size_t end) const
{
    // An end inside a character (a lone trail byte, or the CR of a CR LF) takes the whole character.
    if (end == 0 || end + 1 >= at.size() || at[end] != at[end - 1])
        return at[end];
    std::size_t next = end;
    while (next + 1 < at.size() && at[next] == at[end - 1])
        ++next;
    return at[next];
}

MappedText mappedMultiLineFromGbk(const Text& text)
{
    // The decoding stays the bridge's own; only the byte count of each decoded character is read
    // off the bytes. fromGbk makes one character of an ASCII byte, of the euro byte 0x80 and of any
    // byte that starts no character (U+FFFD), and one character other than U+FFFD of a valid pair.
    const QString decoded = fromGbk(text);
    MappedText mapped;
    mapped.shown.reserve(decoded.size());
    mapped.at.resize(text.size() + 1);
    qsizetype unit = 0;
    std::size_t pos = 0;
    while (pos < text.size() && unit < decoded.size()) {
        const auto c = static_cast<unsigned char>(text[pos]);
        std::size_t bytes = c <= 0x80 || decoded[unit] == QChar::ReplacementCharacter ? 1 : 2;
        qsizetype units = decoded[unit].isHighSurrogate() ? 2 : 1;
        const int shownAt = static_cast<int>(mapped.shown.size());
        if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
            bytes = 2;
            units = 2;
            mapped.shown += QLatin1Char('\n');
        } else {
            mapped.shown.append(decoded.constData() + unit, units);
        }
        for (std::size_t k = 0; k < bytes && pos + k < text.size(); ++k)
            mapped.at[pos + k] = shownAt;
        pos += bytes;
        unit += units;
    }
    std::fill(mapped.at.begin() + static_cast<std::ptrdiff_t>(pos), mapped.at.end(),
        static_cast<int>(mapped.shown.size()));
    return mapped;
}

} // namespace lorvane::ui
