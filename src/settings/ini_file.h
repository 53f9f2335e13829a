#pragma once

// A private-profile INI file as Windows reads and writes one (GetPrivateProfileStringA and
// WritePrivateProfileStringA), over GBK bytes (UTF-8 ones only as IniDocument tells). Section and
// key names compare without regard to ASCII case, blanks around names and values do not count, a
// ";" line is a comment, and the first of duplicate sections or keys wins. Writing changes one
// line, or adds one, and keeps every other byte of the file.

#include "platform/files.h"
#include "text/text.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

// The longest value a read gives back; the rest of a longer value is cut off.
inline constexpr std::size_t MaxIniValueLength = 10239;

// How the bytes of INI content are taken: names, values and the content all in one of them.
enum class IniEncoding { Gbk, Utf8 };

// The value of a key in INI content, in GBK and cut to the longest value a read gives (a UTF-8
// content's value is turned into GBK before the cut), or nothing when the section or key is
// missing.
std::optional<Text> findIniValue(std::string_view content, std::string_view section, std::string_view key,
    IniEncoding encoding = IniEncoding::Gbk);

// The content with the key set to the value: replaced in place, added at the end of its section,
// or added in a new section at the end. Nothing when the key already holds exactly this value, when
// section or key is empty, or when a name or the value holds a line break (the file has no way to
// keep one).
std::optional<std::string> withIniValue(std::string_view content, std::string_view section,
    std::string_view key, std::string_view value, IniEncoding encoding = IniEncoding::Gbk);

struct IniEntry {
    Text key; // as the file spells it, in GBK
    Text value; // as findIniValue reads it

    bool operator==(const IniEntry&) const = default;
};

// The keys of a section with their values, in file order, as GetPrivateProfileSectionA lists them
// but with the reading rules above: only the first section of the name, the first of duplicate
// keys, values unquoted and cut. Empty when the section is missing.
std::vector<IniEntry> iniSectionEntries(
    std::string_view content, std::string_view section, IniEncoding encoding = IniEncoding::Gbk);

// The content without the key's line, as WritePrivateProfileStringA deletes a key given no value.
// Nothing when the key is not there.
std::optional<std::string> withoutIniKey(std::string_view content, std::string_view section,
    std::string_view key, IniEncoding encoding = IniEncoding::Gbk);

// Whether a key may be written at all: section and key not empty, and no line break in a name or
// the value.
bool isWritableIniKey(std::string_view section, std::string_view key, std::string_view value);

// The content of an INI file as read, with reads and changes in GBK whatever the file holds.
//
// The program writes GBK, but a file edited by hand may come back in UTF-8. A file that starts with
// a UTF-8 byte order mark is UTF-8 when the rest is; one without the mark is UTF-8 only when its
// bytes are valid UTF-8 with characters beyond ASCII and name one of `knownNames` (UTF-8) in UTF-8:
// GBK text is hardly ever valid UTF-8, and a name the program itself writes settles it. Anything
// else is GBK.
//
// A change keeps the mark and the UTF-8 it announces, so that the editor that wrote the file reads
// it as it left it. A UTF-8 file without the mark is turned into GBK at its first change, unless a
// character in it has no GBK form, or is the euro sign (one byte above ASCII in GBK, which the
// text layer reads as the start of a two-byte character); it then stays UTF-8, as turning it
// would lose that character.
class IniDocument {
public:
    // A file not there yet: empty, GBK.
    IniDocument() = default;
    IniDocument(std::string bytes, std::span<const std::string> knownNames);

    IniEncoding encoding() const { return m_encoding; }
    bool hasByteOrderMark() const { return m_byteOrderMark; }

    // The value in GBK, cut to the longest value a read gives, or nothing when section or key is
    // missing. Section and key are GBK.
    std::optional<Text> find(std::string_view section, std::string_view key) const;
    // The value, or the empty text when section or key is missing.
    Text read(std::string_view section, std::string_view key) const;

    // Sets a key as withIniValue does, in memory (all in GBK). False when refused (see
    // isWritableIniKey, and in content kept in UTF-8 a name or value that is no valid GBK); the
    // content is then as it was.
    bool set(std::string_view section, std::string_view key, std::string_view value);

    // The keys and values of a section, in GBK (see iniSectionEntries).
    std::vector<IniEntry> entries(std::string_view section) const;
    // Deletes a key, in memory. False when refused (a name that is no valid GBK in content kept in
    // UTF-8); a key that is not there is no change.
    bool remove(std::string_view section, std::string_view key);

    // The bytes to store: the mark when the file had one, then the content.
    std::string bytes() const;
    // Whether a set changed the content.
    bool changed() const { return m_changed; }
    // Whether the content was UTF-8 and is now GBK.
    bool turnedIntoGbk() const { return m_turnedIntoGbk; }

private:
    // Applies a change made on content in the given encoding (set's or remove's), turning UTF-8
    // content into GBK as the class says.
    bool edit(std::string_view section, std::string_view key, std::string_view value,
        const std::function<std::optional<std::string>(
            std::string_view, std::string_view, std::string_view, std::string_view, IniEncoding)>& change);

    std::string m_content; // after the mark, in m_encoding
    IniEncoding m_encoding = IniEncoding::Gbk;
    bool m_byteOrderMark = false;
    bool m_changed = false;
    bool m_turnedIntoGbk = false;
};

// The file read into a document, or why it could not be: FileFault::Missing when nothing is there.
// Only a regular file is read (readRegularFile).
struct IniFileRead {
    std::optional<IniDocument> document;
    FileStatus status;
};
IniFileRead readIniFile(const std::string& path, std::span<const std::string> knownNames = {});

// Replaces the file with the document's bytes, crash-safely (replaceFileContent).
FileStatus storeIniFile(const std::string& path, const IniDocument& document);

// Reads a value from the file; a missing or unreadable file, section or key reads as the empty
// text.
Text readIniValue(const std::string& path, std::string_view section, std::string_view key);

// Writes a value into the file, creating file, section and key as needed. False when the file
// could not be read or replaced, section or key is empty, or a name or the value holds a line
// break; the file is then as it was.
bool writeIniValue(
    const std::string& path, std::string_view section, std::string_view key, std::string_view value);

} // namespace lorvane
