#include "settings/ini_file.h"

#include "platform/files.h"
#include "text/gbk.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace lorvane {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// In UTF-8 the lead byte tells the length; a stray byte counts as a character of its own.
std::size_t charLength(std::string_view s, std::size_t pos, IniEncoding encoding)
{
    if (encoding == IniEncoding::Gbk)
        return charLengthAt(s, pos);
    const auto lead = static_cast<unsigned char>(s[pos]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, s.size() - pos);
}

// Blanks are one-byte characters, but the trailing end is found by walking characters: the
// second byte of a broken two-byte character may be a space and then belongs to that character.
std::string_view trimBlanks(std::string_view s, IniEncoding encoding)
{
    std::size_t begin = 0;
    while (begin < s.size() && isBlank(s[begin]))
        ++begin;
    std::size_t end = begin;
    for (std::size_t pos = begin; pos < s.size();) {
        const std::size_t len = charLength(s, pos, encoding);
        if (len > 1 || !isBlank(s[pos]))
            end = pos + len;
        pos += len;
    }
    return s.substr(begin, end - begin);
}

// 0-based offset of the one-byte character c at a character start, or npos.
std::size_t findChar(std::string_view s, char c, IniEncoding encoding, std::size_t from = 0)
{
    for (std::size_t pos = from; pos < s.size(); pos += charLength(s, pos, encoding)) {
        if (s[pos] == c)
            return pos;
    }
    return std::string_view::npos;
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold, and only as characters of their own: the second byte of a Chinese
// character may look like a letter, and folding it would make two different characters equal.
bool equalNames(std::string_view a, std::string_view b, IniEncoding encoding)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t pos = 0; pos < a.size();) {
        const std::size_t len = charLength(a, pos, encoding);
        if (len == 1) {
            if (foldAscii(a[pos]) != foldAscii(b[pos]))
                return false;
        } else if (a.compare(pos, len, b, pos, len) != 0) {
            return false;
        }
        pos += len;
    }
    return true;
}

enum class LineKind { Other, Section, Key };

struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0; // where the line break starts
    std::size_t end = 0; // after the line break
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

// Lines end at CR LF, LF or a lone CR, found byte by byte: a stray lead byte right before a line
// break must not swallow it, or one broken byte would merge two lines.
std::vector<Line> splitLines(std::string_view content)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        Line line;
        line.begin = pos;
        while (pos < content.size() && !isLineBreak(content[pos]))
            ++pos;
        line.contentEnd = pos;
        if (pos < content.size()) {
            const bool crLf = content[pos] == '\r' && pos + 1 < content.size() && content[pos + 1] == '\n';
            pos += crLf ? 2 : 1;
        }
        line.end = pos;
        lines.push_back(line);
    }
    return lines;
}

void classify(std::string_view content, Line& line, IniEncoding encoding)
{
    std::string_view text = content.substr(line.begin, line.contentEnd - line.begin);
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    if (text.empty() || text.front() == ';')
        return;
    if (text.front() == '[') {
        // Scanned by characters: "]" is also the second byte of some Chinese characters.
        const std::size_t close = findChar(text, ']', encoding, 1);
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = trimBlanks(text.substr(1, close - 1), encoding);
        }
        return;
    }
    const std::size_t equals = findChar(text, '=', encoding);
    if (equals == std::string_view::npos)
        return;
    const std::string_view name = trimBlanks(text.substr(0, equals), encoding);
    if (name.empty())
        return;
    line.kind = LineKind::Key;
    line.name = name;
    line.value = trimBlanks(text.substr(equals + 1), encoding);
}

struct Location {
    std::vector<Line> lines;
    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> keyLine;
    std::optional<std::size_t> lastKeyLine; // of the section, when the key is missing
};

// Only the first section of a name counts; a later duplicate is neither read nor written.
Location locate(
    std::string_view content, std::string_view section, std::string_view key, IniEncoding encoding)
{
    Location at;
    at.lines = splitLines(content);
    for (std::size_t i = 0; i < at.lines.size(); ++i) {
        Line& line = at.lines[i];
        classify(content, line, encoding);
        if (line.kind == LineKind::Section) {
            if (at.sectionLine)
                break;
            if (equalNames(line.name, section, encoding))
                at.sectionLine = i;
        } else if (line.kind == LineKind::Key && at.sectionLine) {
            if (equalNames(line.name, key, encoding)) {
                at.keyLine = i;
                break;
            }
            at.lastKeyLine = i;
        }
    }
    return at;
}

// A value in matching quotes loses them on reading.
std::string_view unquoted(std::string_view value, IniEncoding encoding)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front()) {
        std::size_t lastStart = 0;
        for (std::size_t pos = 0; pos < value.size(); pos += charLength(value, pos, encoding))
            lastStart = pos;
        if (lastStart == value.size() - 1)
            value = value.substr(1, value.size() - 2);
    }
    return value;
}

// An over-long GBK value is cut at the last whole character that fits.
Text cutToLongestValue(std::string_view value)
{
    std::size_t end = 0;
    while (end < value.size()) {
        const std::size_t next = end + charLengthAt(value, end);
        if (next > MaxIniValueLength)
            break;
        end = next;
    }
    return Text(value.substr(0, end));
}

bool endsWithLineBreak(std::string_view s)
{
    return !s.empty() && isLineBreak(s.back());
}

const char* const CrLf = "\r\n";

// The line of an existing key, the names trimmed as the private-profile functions trim them;
// nothing for an empty name or a key that is not there.
std::optional<Location> locateKey(
    std::string_view content, std::string_view section, std::string_view key, IniEncoding encoding)
{
    section = trimBlanks(section, encoding);
    key = trimBlanks(key, encoding);
    if (section.empty() || key.empty())
        return std::nullopt;
    Location at = locate(content, section, key, encoding);
    if (!at.keyLine)
        return std::nullopt;
    return at;
}

// What a read hands the program, always GBK: a UTF-8 file's value is turned first, as the cut
// belongs to the GBK the value becomes.
Text valueAsRead(std::string_view value, IniEncoding encoding)
{
    return cutToLongestValue(encoding == IniEncoding::Gbk ? Text(value) : utf8ToGbk(value));
}

Text nameAsRead(std::string_view name, IniEncoding encoding)
{
    return encoding == IniEncoding::Gbk ? Text(name) : utf8ToGbk(name);
}

} // namespace

std::optional<Text> findIniValue(
    std::string_view content, std::string_view section, std::string_view key, IniEncoding encoding)
{
    const std::optional<Location> at = locateKey(content, section, key, encoding);
    if (!at)
        return std::nullopt;
    const std::string_view value = unquoted(at->lines[*at->keyLine].value, encoding);
    return valueAsRead(value, encoding);
}

std::vector<IniEntry> iniSectionEntries(
    std::string_view content, std::string_view section, IniEncoding encoding)
{
    std::vector<IniEntry> entries;
    section = trimBlanks(section, encoding);
    if (section.empty())
        return entries;
    std::vector<Line> lines = splitLines(content);
    bool inSection = false;
    for (Line& line : lines) {
        classify(content, line, encoding);
        if (line.kind == LineKind::Section) {
            // Only the first section of a name counts, as for a single key.
            if (inSection)
                break;
            inSection = equalNames(line.name, section, encoding);
        } else if (line.kind == LineKind::Key && inSection) {
            const bool again = std::any_of(entries.begin(), entries.end(),
                [&](const IniEntry& e) { return equalNames(e.key, line.name, encoding); });
            if (again)
                continue;
            const std::string_view value = unquoted(line.value, encoding);
            entries.push_back({nameAsRead(line.name, encoding), valueAsRead(value, encoding)});
        }
    }
    return entries;
}

std::optional<std::string> withoutIniKey(
    std::string_view content, std::string_view section, std::string_view key, IniEncoding encoding)
{
    const std::optional<Location> at = locateKey(content, section, key, encoding);
    if (!at)
        return std::nullopt;
    const Line& line = at->lines[*at->keyLine];
    std::string result(content.substr(0, line.begin));
    result.append(content.substr(line.end));
    return result;
}

namespace {

// A line break in a name or value would end its line early and put the rest on lines of its own,
// where it could stand as any other key or section.
bool holdsLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool writable(std::string_view section, std::string_view key, std::string_view value)
{
    return !section.empty() && !key.empty() && !holdsLineBreak(section) && !holdsLineBreak(key)
        && !holdsLineBreak(value);
}

} // namespace

bool isWritableIniKey(std::string_view section, std::string_view key, std::string_view value)
{
    return writable(trimBlanks(section, IniEncoding::Gbk), trimBlanks(key, IniEncoding::Gbk), value);
}

std::optional<std::string> withIniValue(std::string_view content, std::string_view section,
    std::string_view key, std::string_view value, IniEncoding encoding)
{
    section = trimBlanks(section, encoding);
    key = trimBlanks(key, encoding);
    if (!writable(section, key, value))
        return std::nullopt;
    const Location at = locate(content, section, key, encoding);
    std::string result;
    if (at.keyLine) {
        const Line& line = at.lines[*at.keyLine];
        if (line.value == value)
            return std::nullopt;
        // The key keeps the spelling the file gave it.
        result.append(content.substr(0, line.begin));
        result.append(line.name).append("=").append(value);
        result.append(content.substr(line.contentEnd));
    } else if (at.sectionLine) {
        const Line& after = at.lines[at.lastKeyLine.value_or(*at.sectionLine)];
        result.append(content.substr(0, after.end));
        if (after.contentEnd == after.end)
            result.append(CrLf);
        result.append(key).append("=").append(value).append(CrLf);
        result.append(content.substr(after.end));
    } else {
        result.append(content);
        if (!content.empty() && !endsWithLineBreak(content))
            result.append(CrLf);
        result.append("[").append(section).append("]").append(CrLf);
        result.append(key).append("=").append(value).append(CrLf);
    }
    if (result == content)
        return std::nullopt;
    return result;
}

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool isPlainAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// An ASCII name reads the same in either encoding and so tells nothing.
bool namesOneOf(std::string_view content, std::span<const std::string> names)
{
    for (const std::string& name : names) {
        if (!isPlainAscii(name) && content.find(name) != std::string_view::npos)
            return true;
    }
    return false;
}

// Whether `gbk`, the UTF-8 content turned into GBK, says all that the content says and reads the
// same: every character has a GBK form, and none is the euro sign, the one character above ASCII
// with a one-byte code, which the text layer would read as the start of a two-byte one.
bool turnsIntoGbkWhole(std::string_view utf8, std::string_view gbk)
{
    return gbk.find('\x80') == std::string_view::npos && gbkToUtf8(gbk) == utf8;
}

} // namespace

IniDocument::IniDocument(std::string bytes, std::span<const std::string> knownNames)
{
    if (bytes.starts_with(ByteOrderMark)) {
        m_byteOrderMark = true;
        bytes.erase(0, ByteOrderMark.size());
    }
    m_content = std::move(bytes);
    if (firstInvalidUtf8(m_content) == std::string_view::npos
        && (m_byteOrderMark || (!isPlainAscii(m_content) && namesOneOf(m_content, knownNames))))
        m_encoding = IniEncoding::Utf8;
}

std::optional<Text> IniDocument::find(std::string_view section, std::string_view key) const
{
    if (m_encoding == IniEncoding::Gbk)
        return findIniValue(m_content, section, key);
    return findIniValue(m_content, gbkToUtf8(section), gbkToUtf8(key), IniEncoding::Utf8);
}

Text IniDocument::read(std::string_view section, std::string_view key) const
{
    return find(section, key).value_or(Text());
}

std::vector<IniEntry> IniDocument::entries(std::string_view section) const
{
    if (m_encoding == IniEncoding::Gbk)
        return iniSectionEntries(m_content, section);
    return iniSectionEntries(m_content, gbkToUtf8(section), IniEncoding::Utf8);
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value)
{
    if (!isWritableIniKey(section, key, value))
        return false;
    return edit(section, key, value, withIniValue);
}

bool IniDocument::remove(std::string_view section, std::string_view key)
{
    return edit(section, key, {},
        [](std::string_view content, std::string_view s, std::string_view k, std::string_view,
            IniEncoding encoding) { return withoutIniKey(content, s, k, encoding); });
}

bool IniDocument::edit(std::string_view section, std::string_view key, std::string_view value,
    const std::function<std::optional<std::string>(
        std::string_view, std::string_view, std::string_view, std::string_view, IniEncoding)>& change)
{
    std::optional<std::string> changed;
    if (m_encoding == IniEncoding::Gbk) {
        changed = change(m_content, section, key, value, IniEncoding::Gbk);
    } else {
        // Turned only by a change that changes something: writing back a value the file already
        // holds leaves the file as the user wrote it.
        const Text gbk = m_byteOrderMark ? Text() : utf8ToGbk(m_content);
        if (!m_byteOrderMark && turnsIntoGbkWhole(m_content, gbk)) {
            changed = change(gbk, section, key, value, IniEncoding::Gbk);
            if (changed) {
                m_encoding = IniEncoding::Gbk;
                m_turnedIntoGbk = true;
            }
        } else {
            const std::string utf8Section = gbkToUtf8(section);
            const std::string utf8Key = gbkToUtf8(key);
            const std::string utf8Value = gbkToUtf8(value);
            // Broken GBK has no UTF-8 form; stored anyway, it would come back as something else.
            if (utf8ToGbk(utf8Section) != section || utf8ToGbk(utf8Key) != key
                || utf8ToGbk(utf8Value) != value)
                return false;
            changed = change(m_content, utf8Section, utf8Key, utf8Value, IniEncoding::Utf8);
        }
    }
    if (changed) {
        m_content = std::move(*changed);
        m_changed = true;
    }
    return true;
}

std::string IniDocument::bytes() const
{
    return m_byteOrderMark ? std::string(ByteOrderMark) + m_content : m_content;
}

IniFileRead readIniFile(const std::string& path, std::span<const std::string> knownNames)
{
    FileContent content = readRegularFile(path);
    if (!content.bytes)
        return {std::nullopt, std::move(content.status)};
    return {IniDocument(std::move(*content.bytes), knownNames), {}};
}

FileStatus storeIniFile(const std::string& path, const IniDocument& document)
{
    return replaceFileContent(path, document.bytes());
}

Text readIniValue(const std::string& path, std::string_view section, std::string_view key)
{
    const IniFileRead file = readIniFile(path);
    return file.document ? file.document->read(section, key) : Text();
}

bool writeIniValue(
    const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    IniFileRead file = readIniFile(path);
    // A file that exists but cannot be read must not be replaced by one holding a single key.
    if (!file.document && file.status.fault != FileFault::Missing)
        return false;
    IniDocument document = file.document ? std::move(*file.document) : IniDocument();
    if (!document.set(section, key, value))
        return false;
    return !document.changed() || storeIniFile(path, document).ok();
}

} // namespace lorvane
