#include "settings/ini_file.h"

#include "platform/files.h"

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

// Blanks are one-byte characters, but the trailing end is found by walking characters: the
// second byte of a broken two-byte character may be a space and then belongs to that character.
std::string_view trimBlanks(std::string_view s)
{
    std::size_t begin = 0;
    while (begin < s.size() && isBlank(s[begin]))
        ++begin;
    std::size_t end = begin;
    for (std::size_t pos = begin; pos < s.size();) {
        const std::size_t len = charLengthAt(s, pos);
        if (len > 1 || !isBlank(s[pos]))
            end = pos + len;
        pos += len;
    }
    return s.substr(begin, end - begin);
}

// 0-based offset of the one-byte character c at a character start, or npos.
std::size_t findChar(std::string_view s, char c, std::size_t from = 0)
{
    for (std::size_t pos = from; pos < s.size(); pos += charLengthAt(s, pos)) {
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
bool equalNames(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t pos = 0; pos < a.size();) {
        const std::size_t len = charLengthAt(a, pos);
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

void classify(std::string_view content, Line& line)
{
    std::string_view text = content.substr(line.begin, line.contentEnd - line.begin);
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    if (text.empty() || text.front() == ';')
        return;
    if (text.front() == '[') {
        // Scanned by characters: "]" is also the second byte of some Chinese characters.
        const std::size_t close = findChar(text, ']', 1);
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = trimBlanks(text.substr(1, close - 1));
        }
        return;
    }
    const std::size_t equals = findChar(text, '=');
    if (equals == std::string_view::npos)
        return;
    const std::string_view name = trimBlanks(text.substr(0, equals));
    if (name.empty())
        return;
    line.kind = LineKind::Key;
    line.name = name;
    line.value = trimBlanks(text.substr(equals + 1));
}

struct Location {
    std::vector<Line> lines;
    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> keyLine;
    std::optional<std::size_t> lastKeyLine; // of the section, when the key is missing
};

// Only the first section of a name counts; a later duplicate is neither read nor written.
Location locate(std::string_view content, std::string_view section, std::string_view key)
{
    Location at;
    at.lines = splitLines(content);
    for (std::size_t i = 0; i < at.lines.size(); ++i) {
        Line& line = at.lines[i];
        classify(content, line);
        if (line.kind == LineKind::Section) {
            if (at.sectionLine)
                break;
            if (equalNames(line.name, section))
                at.sectionLine = i;
        } else if (line.kind == LineKind::Key && at.sectionLine) {
            if (equalNames(line.name, key)) {
                at.keyLine = i;
                break;
            }
            at.lastKeyLine = i;
        }
    }
    return at;
}

// What a read hands out: a value in matching quotes loses them, and an over-long value is cut
// at the last whole character that fits.
Text readableValue(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front()) {
        std::size_t lastStart = 0;
        for (std::size_t pos = 0; pos < value.size(); pos += charLengthAt(value, pos))
            lastStart = pos;
        if (lastStart == value.size() - 1)
            value = value.substr(1, value.size() - 2);
    }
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

} // namespace

std::optional<Text> findIniValue(std::string_view content, std::string_view section, std::string_view key)
{
    section = trimBlanks(section);
    key = trimBlanks(key);
    if (section.empty() || key.empty())
        return std::nullopt;
    const Location at = locate(content, section, key);
    if (!at.keyLine)
        return std::nullopt;
    return readableValue(at.lines[*at.keyLine].value);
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

std::optional<std::string> withIniValue(
    std::string_view content, std::string_view section, std::string_view key, std::string_view value)
{
    section = trimBlanks(section);
    key = trimBlanks(key);
    if (!writable(section, key, value))
        return std::nullopt;
    const Location at = locate(content, section, key);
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

Text readIniValue(const std::string& path, std::string_view section, std::string_view key)
{
    const std::optional<std::string> content = readFileBytes(path);
    if (!content)
        return {};
    return findIniValue(*content, section, key).value_or(Text());
}

bool writeIniValue(
    const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    if (!writable(trimBlanks(section), trimBlanks(key), value))
        return false;
    std::string content;
    switch (fileState(path)) {
    case FileState::Exists: {
        // A file that exists but cannot be read must not be replaced by one holding a single key.
        std::optional<std::string> existing = readFileBytes(path);
        if (!existing)
            return false;
        content = std::move(*existing);
        break;
    }
    case FileState::Missing:
        break;
    case FileState::Unknown:
        return false;
    }
    const std::optional<std::string> changed = withIniValue(content, section, key, value);
    if (!changed)
        return true;
    return replaceFileContent(path, *changed).ok();
}

} // namespace lorvane
