// The settings file on any bytes. Reading and writing a key in any content must not crash; a
// value written with plain names reads back as written, and writing it again changes nothing;
// loading the settings repairs the file so that a second load changes no byte of it; and what
// the settings page saves, a load gives back, or the save is refused whole.

#include "platform/files.h"
#include "settings/ini_file.h"
#include "settings/settings_notices.h"
#include "settings/settings_store.h"
#include "support/temp_folder.h"
#include "text/gbk.h"
#include "text/text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace lorvane;

void show(const char* name, std::string_view bytes)
{
    std::fprintf(stderr, "%s (%zu bytes): ", name, bytes.size());
    for (unsigned char c : bytes)
        std::fprintf(stderr, c >= 0x20 && c < 0x7F && c != '\\' ? "%c" : "\\x%02X", c);
    std::fprintf(stderr, "\n");
}

[[noreturn]] void fail(const char* what, const std::string& content, std::string_view section = {},
    std::string_view key = {}, std::string_view value = {})
{
    std::fprintf(stderr, "%s\n", what);
    show("content", content);
    show("section", section);
    show("key", key);
    show("value", value);
    std::abort();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Whether a one-byte character c stands at a character start.
bool hasCharacter(std::string_view s, char c)
{
    for (std::size_t pos = 0; pos < s.size(); pos += charLengthAt(s, pos))
        if (s[pos] == c)
            return true;
    return false;
}

// What a reader gets back unchanged: no blanks at either end (a two-byte character ending in a
// space byte is no blank), no line break, no quotes around it, not cut by the length limit.
bool isPlainValue(std::string_view value)
{
    if (hasLineBreak(value) || value.size() >= MaxIniValueLength)
        return false;
    if (!value.empty() && isBlank(value.front()))
        return false;
    std::size_t lastStart = 0;
    for (std::size_t pos = 0; pos < value.size(); pos += charLengthAt(value, pos))
        lastStart = pos;
    if (!value.empty() && lastStart == value.size() - 1 && isBlank(value.back()))
        return false;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return false;
    return true;
}

// A section name that a header line can carry and a key name that a key line can carry. A name
// that ends in half a character would take the "]" or "=" after it as its second byte.
bool isPlainName(std::string_view name, bool isKey)
{
    if (name.empty() || !isPlainValue(name) || name.front() == '"' || name.front() == '\'')
        return false;
    std::size_t lastStart = 0;
    for (std::size_t pos = 0; pos < name.size(); pos += charLengthAt(name, pos))
        lastStart = pos;
    if (lastStart == name.size() - 1 && static_cast<unsigned char>(name.back()) >= 0x80)
        return false;
    if (isKey)
        return name.front() != ';' && name.front() != '[' && !hasCharacter(name, '=');
    return !hasCharacter(name, ']');
}

const std::string& settingsPath()
{
    // A folder in memory when the system has one: the store flushes every write to disk.
    struct InMemory {
        InMemory()
        {
            std::error_code error;
            if (std::filesystem::is_directory("/dev/shm", error))
                setenv("TMPDIR", "/dev/shm", 1);
        }
    };
    static const InMemory inMemory;
    static const test::TempFolder folder;
    static const std::string path = folder.file("Voktolm.ini");
    return path;
}

void checkIniFunctions(const std::string& content, const std::string& section, const std::string& key,
    const std::string& value)
{
    const std::optional<Text> read = findIniValue(content, section, key);
    if (read && read->size() > MaxIniValueLength)
        fail("a read gave more than the longest value", content);

    const std::optional<std::string> written = withIniValue(content, section, key, value);
    if (!isPlainName(section, false) || !isPlainName(key, true) || !isPlainValue(value))
        return;
    const std::string& after = written ? *written : content;
    if (findIniValue(after, section, key) != Text(value))
        fail("a written value does not read back", content, section, key, value);
    if (withIniValue(after, section, key, value))
        fail("writing the same value again changed the content", content, section, key, value);
}

// A writable file gives no report on loading but the one that it now is GBK.
bool onlyEncodingReports(const Reports& reports)
{
    for (const Report& report : reports) {
        if (!report.is(notices::SettingsStoredAsGbk))
            return false;
    }
    return true;
}

// A save of a writable file fails only by refusing what the file cannot hold.
bool refusedAsNotWritable(const Status& saved)
{
    return saved.reports().size() == 1 && saved.reports()[0].is(notices::SettingsNotSaved)
        && saved.reports()[0].arguments().size() == 2
        && saved.reports()[0].arguments()[1] == utf8ToGbk(notices::settings_reasons::NotWritable);
}

void checkStore(const std::string& content, bool filter, bool autoClear, const std::string& keywords)
{
    const std::string& path = settingsPath();
    if (!replaceFileContent(path, content))
        fail("cannot write the test file", content);
    SettingsStore store(path);
    const Outcome<SettingsValues> firstLoad = store.loadSettings();
    if (!onlyEncodingReports(firstLoad.reports()))
        fail("loading a writable file reported a fault", content);
    const SettingsValues& first = firstLoad.value();
    const std::optional<std::string> repaired = readFileBytes(path);
    const Outcome<SettingsValues> secondLoad = store.loadSettings();
    if (!secondLoad.reports().empty())
        fail("a second load reported something", content);
    const SettingsValues& second = secondLoad.value();
    if (readFileBytes(path) != repaired)
        fail("a second repair changed the file", content);
    if (first != second)
        fail("a second load gave other values", content);
    if (first.odds.empty() || first.rebate.empty() || first.keywords.empty() || first.settlementOdds.empty())
        fail("a repaired key reads empty", content);

    const Status saved = store.saveSettings(filter, autoClear, keywords);
    const Outcome<SettingsValues> afterSave = store.loadSettings();
    const SettingsValues& loaded = afterSave.value();
    if (!saved) {
        if (!refusedAsNotWritable(saved))
            fail("a save of a writable file failed", content);
        // Refused means refused whole: not one byte of the file, not one value.
        if (readFileBytes(path) != repaired || loaded != second)
            fail("a refused save changed something", content);
        return;
    }
    if (!onlyEncodingReports(saved.reports()))
        fail("a save reported a fault", content);
    if (loaded.filterBrackets != filter || loaded.autoClear != autoClear) {
        std::fprintf(stderr, "saved %d %d, loaded %d %d\n", filter, autoClear, loaded.filterBrackets,
            loaded.autoClear);
        fail("saved switches do not load back", content);
    }
    if (isPlainValue(keywords) && loaded.keywords != (keywords.empty() ? defaultKeywords() : Text(keywords)))
        fail("saved keywords do not load back", content);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool filter = input.ConsumeBool();
    const bool autoClear = input.ConsumeBool();
    const std::string section = input.ConsumeRandomLengthString(24);
    const std::string key = input.ConsumeRandomLengthString(24);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::string content = input.ConsumeRemainingBytesAsString();
    checkIniFunctions(content, section, key, value);
    checkStore(content, filter, autoClear, value);
    return 0;
}
